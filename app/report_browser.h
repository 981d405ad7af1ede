#pragma once

#include <QtWidgets/QTextBrowser>

// The new-mail window's view of a message header report: HTML rendered as
// text, never run and never fetching anything; a clicked link goes to the
// window, which decides where it may lead.
namespace app {

class ReportBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  static constexpr int kFontFixed = 7;         // points, for fixed-pitch text
  static constexpr int kFontProportional = 9;  // points, for everything else

  explicit ReportBrowser(QWidget* parent = nullptr);

  // A report names images, style sheets and frames of its service; none is
  // loaded, from the network or from a file beside it.
  QVariant loadResource(int type, const QUrl& name) override;
};

}  // namespace app

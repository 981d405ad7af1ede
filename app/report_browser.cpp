#include "app/report_browser.h"

#include <QtGui/QImage>
#include <QtGui/QPalette>
#include <QtGui/QTextDocument>

namespace app {

ReportBrowser::ReportBrowser(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("ReportViewer"));
  // The window decides what a click opens (OnURLClick with AutoHandle false).
  setOpenLinks(false);
  setOpenExternalLinks(false);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  setPalette(colours);
  QFont proportional = font();
  proportional.setPointSize(kFontProportional);
  document()->setDefaultFont(proportional);
  document()->setDefaultStyleSheet(
      QStringLiteral("pre, tt, code, kbd, samp { font-family: monospace; font-size: %1pt; }")
          .arg(kFontFixed));
}

QVariant ReportBrowser::loadResource(int type, const QUrl&) {
  // Answering nothing is not enough: the document then reads an image's file
  // itself. An empty value of the right kind ends the search.
  if (type == QTextDocument::ImageResource) {
    static const QImage blank = [] {
      QImage image(1, 1, QImage::Format_ARGB32);
      image.fill(Qt::transparent);
      return image;
    }();
    return blank;
  }
  return QString();
}

}  // namespace app

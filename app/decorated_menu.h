#pragma once

#include <QtWidgets/QMenu>

// The tray menu's look: a vertical gradient bar down the left edge carrying the
// product's name and version, items in bold blue Arial, each with a small
// picture.
namespace app {

class DecoratedMenu : public QMenu {
  Q_OBJECT

 public:
  static constexpr int kBarWidth = 22;

  DecoratedMenu(const QString& barText, QWidget* parent = nullptr);

  // The pictures of the tray menu's items, drawn at the menu's icon size.
  enum class Picture { Check, Options, Header, Web, Exit };
  static QIcon PictureIcon(Picture picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_barText;
};

}  // namespace app

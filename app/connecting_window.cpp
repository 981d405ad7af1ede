/*
 * Builds the fixed-size connecting dialog: the program's envelope picture, a bold status label and
 * a Cancel button, all at set pixel positions. The dialog is centred on the primary screen when it
 * is made. Its only handler passes Cancel to the tray controller's dialer.
 */
#include "app/connecting_window.h"

#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/tray_controller.h"

namespace app {
namespace {

constexpr int kClientWidth = 309;
constexpr int kClientHeight = 78;
constexpr int kTextPixels = 11;  // Arial of the label and the button
// The program's own picture: its envelope, at the size of the image box.
constexpr const char* kPicture = ":/icons/CICON/32.png";

QFont Arial(bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(kTextPixels);
  font.setBold(bold);
  return font;
}

}  // namespace

TForm9::TForm9(TForm3& trayApp, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_trayApp(trayApp) {
  setObjectName(QStringLiteral("TForm9"));
  setWindowTitle(QStringLiteral("Connecting to "));
  setFixedSize(kClientWidth, kClientHeight);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setGeometry(27, 21, 32, 32);
  Image1->setPixmap(QPixmap(QString::fromLatin1(kPicture)));
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(Arial(true));
  Label1->move(86, 23);
  // The label starts at x 86 and keeps 8 pixels clear of the right edge, so it is at least 309 -
  // 86 - 8 = 215 pixels wide whatever text it gets.
  Label1->setMinimumWidth(kClientWidth - 86 - 8);
  Button1 = new QPushButton(QStringLiteral("Cancel"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setFont(Arial(false));
  Button1->setGeometry(240, 48, 59, 25);
  connect(Button1, &QPushButton::clicked, this, &TForm9::Button1Click);
  // Centring uses the window's own fixed rect. With no primary screen the window keeps its default
  // position.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

// Only asks the dialer to stop; this handler does not close or hide the window.
void TForm9::Button1Click() { m_trayApp.RasDialer->Cancel(); }

}  // namespace app

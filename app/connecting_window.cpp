#include "app/connecting_window.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/tray_controller.h"

namespace app {

TForm9::TForm9(TForm3& trayApp, QWidget* parent) : QWidget(parent), m_trayApp(trayApp) {
  setObjectName(QStringLiteral("TForm9"));
  setWindowTitle(QStringLiteral("Connecting to "));
  setFixedSize(309, 78);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(86, 23);
  Button1 = new QPushButton(QStringLiteral("Cancel"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(240, 48, 59, 25);
  connect(Button1, &QPushButton::clicked, this, [this] { m_trayApp.RasDialer->Cancel(); });
}

}  // namespace app

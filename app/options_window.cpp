#include "app/options_window.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>

#include "app/tray_controller.h"

namespace app {

TForm1::TForm1(TForm3& trayApp, QWidget* parent)
    : QWidget(parent), m_trayApp(trayApp), m_player(std::make_unique<platform::TPlayerWave>()) {
  setObjectName(QStringLiteral("TForm1"));
  setWindowTitle(QStringLiteral("Options for Vornel Inboxer"));
  setFixedSize(371, 322);
  m_player->Async = true;
  ApplyTimer(m_settings, *m_trayApp.Timer1);
}

TForm1::~TForm1() = default;

void TForm1::closeEvent(QCloseEvent* event) {
  ApplyTimer(m_settings, *m_trayApp.Timer1);
  QWidget::closeEvent(event);
}

}  // namespace app

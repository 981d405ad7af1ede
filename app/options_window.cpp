#include "app/options_window.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>

#include "app/tray_controller.h"
#include "base/exception.h"
#include "os/message_box.h"

namespace app {

TForm1::TForm1(TForm3& trayApp, std::string dataDir, QWidget* parent)
    : QWidget(parent),
      m_trayApp(trayApp),
      m_dataDir(std::move(dataDir)),
      m_player(std::make_unique<platform::TPlayerWave>()) {
  setObjectName(QStringLiteral("TForm1"));
  setWindowTitle(QStringLiteral("Options for Vornel Inboxer"));
  setFixedSize(371, 322);
  m_player->Async = true;
  platform::RasDialer& dialer = *m_trayApp.RasDialer;
  try {
    if (auto service =
            config::LoadSettings(m_settings, m_dataDir, dialer.Entries(), *m_trayApp.Timer1)) {
      dialer.SetService(*service);
    }
    config::LoadProfiles(m_table, m_dataDir, m_profiles);
  } catch (const base::Exception& e) {
    // A table that cannot be read whole is not half trusted: the program runs
    // on with no accounts, and the user learns why.
    m_table.CloseTable();
    m_profiles.entries.clear();
    m_profiles.ProfileCount = 0;
    os::ShowMessage(e.Message());
  }
}

TForm1::~TForm1() {
  m_table.CloseTable();
  try {
    config::SaveSettings(m_settings, m_dataDir);
  } catch (const base::Exception& e) {
    // The program is ending: say what was not kept rather than lose it silently.
    os::ShowMessage(e.Message());
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  config::ApplyTimer(m_settings, *m_trayApp.Timer1);
  QWidget::closeEvent(event);
}

}  // namespace app

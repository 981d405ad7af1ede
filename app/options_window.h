#pragma once

#include <QtWidgets/QWidget>
#include <memory>
#include <string>

#include "config/profile_list.h"
#include "config/profile_table.h"
#include "config/settings.h"
#include "platform/player_wave.h"

// The options window (TForm1): created hidden at start-up, it owns the live
// settings, the open profile table with its list and the sound player for the
// whole run. Its creation loads the settings (arming the check timer) and opens
// the table; it arms the timer again whenever it closes; its destruction at
// exit closes the table and writes the settings back.
namespace app {

class TForm3;
using config::Settings;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  TForm1(TForm3& trayApp, std::string dataDir, QWidget* parent = nullptr);
  ~TForm1() override;

  Settings& LiveSettings() { return m_settings; }
  config::ProfileTable& Table() { return m_table; }
  config::ProfileList& Profiles() { return m_profiles; }
  const std::string& DataDir() const { return m_dataDir; }
  platform::TPlayerWave& PlayerWave() { return *m_player; }
  // Tests substitute a player that records instead of sounding.
  void SetPlayerWave(std::unique_ptr<platform::TPlayerWave> player) {
    m_player = std::move(player);
  }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TForm3& m_trayApp;
  std::string m_dataDir;
  Settings m_settings;
  config::ProfileTable m_table;
  config::ProfileList m_profiles;
  std::unique_ptr<platform::TPlayerWave> m_player;
};

}  // namespace app

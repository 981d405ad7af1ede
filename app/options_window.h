#pragma once

#include <QtWidgets/QWidget>
#include <memory>

#include "app/settings_standin.h"
#include "platform/player_wave.h"

// The options window (TForm1): created hidden at start-up, it holds the live
// settings and the sound player for the whole run, arms the check timer when
// it is created and whenever it closes, and keeps the settings at exit.
namespace app {

class TForm3;
using Settings = standin::Settings;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(TForm3& trayApp, QWidget* parent = nullptr);
  ~TForm1() override;

  Settings& LiveSettings() { return m_settings; }
  platform::TPlayerWave& PlayerWave() { return *m_player; }
  // Tests substitute a player that records instead of sounding.
  void SetPlayerWave(std::unique_ptr<platform::TPlayerWave> player) {
    m_player = std::move(player);
  }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TForm3& m_trayApp;
  Settings m_settings;
  std::unique_ptr<platform::TPlayerWave> m_player;
};

}  // namespace app

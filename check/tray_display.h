#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class TrayIcon;
class TPlayerWave;
}  // namespace platform

namespace check {

// What the tray shows and plays. The tray controller owns the program's and
// hands it to the check cycle and the windows; the command line has none.
class TrayDisplay {
 public:
  virtual ~TrayDisplay() = default;
  // The program's own image; the hint stays.
  virtual void ShowIdle() = 0;
  // The checking animation; the hint stays.
  virtual void ShowChecking() = 0;
  // The new-mail animation, the count's image among its frames, and its hint.
  virtual void ShowNewMail(std::int32_t totalNew, const std::string& time) = 0;
  virtual void ShowNoMail(const std::string& time) = 0;
  virtual void SetHint(const std::string& hint) = 0;  // ANSI
  virtual void PlaySound(const std::string& file, bool loop) = 0;
  // Stops the sound, a looping one for good.
  virtual void StopSound() = 0;
};

// The tray display on the program's tray icon and wave player. The player is
// asked for when needed: the window that owns it comes after the icon's.
class TrayIconDisplay : public TrayDisplay {
 public:
  static constexpr std::uint32_t kCheckingFrameMs = 150;
  static constexpr std::uint32_t kNewMailFrameMs = 500;
  static constexpr std::uint32_t kNoMailFrameMs = 1000;

  TrayIconDisplay(platform::TrayIcon& icon, std::function<platform::TPlayerWave&()> player);

  void ShowIdle() override;
  void ShowChecking() override;
  void ShowNewMail(std::int32_t totalNew, const std::string& time) override;
  void ShowNoMail(const std::string& time) override;
  void SetHint(const std::string& hint) override;
  void PlaySound(const std::string& file, bool loop) override;
  void StopSound() override;

 private:
  platform::TrayIcon& m_icon;
  std::function<platform::TPlayerWave&()> m_player;
};

}  // namespace check

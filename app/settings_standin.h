#pragma once

#include <QtCore/QTimer>
#include <string>

// Until the settings file is read and written: the live settings record with
// its built-in defaults, and the check timer armed from it. The options window
// is the only user; it swaps this for the settings file's own record.
namespace app::standin {

struct Settings {
  bool AutoCheck = true;
  int Time = 10;  // minutes, 1 to 1440
  bool StartCheck = true;
  bool DbClickCheck = false;
  bool PlayCheck = false;
  std::string Playfile;
  bool Loopcheck = false;
  bool Internet = false;
  int RAS = 0;
  bool NoHangup = false;
  bool Hangup = false;
  bool CheckOnline = false;
  std::string Proxy;
  std::string Proxyport;
  std::string Proxyuser;
  std::string Proxypasswd;
};

inline void ApplyTimer(const Settings& settings, QTimer& timer) {
  constexpr int kMsPerMinute = 60000;
  timer.setInterval(settings.Time * kMsPerMinute);
  if (settings.AutoCheck) {
    timer.start();
  } else {
    timer.stop();
  }
}

}  // namespace app::standin

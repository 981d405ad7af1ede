#pragma once

#include <functional>
#include <string>

#include "check/account_grid.h"
#include "check/tray_display.h"
#include "check/tray_state.h"
#include "config/profile_list.h"
#include "config/profile_table.h"
#include "config/settings.h"
#include "net/http_client.h"
#include "platform/ras_dialer.h"

class QTimer;

namespace check {

// What the check cycle shows besides the tray icon: the connecting window
// while it dials, the busy cursor and the default beep. The program shows
// them with widgets; the command line and tests use their own.
class CheckDisplay {
 public:
  virtual ~CheckDisplay() = default;
  virtual void SetConnectingCaption(const std::string& caption) = 0;  // ANSI
  // Brings the program forward and shows the connecting window.
  virtual void ShowConnecting() = 0;
  virtual void CloseConnecting() = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  virtual void Beep() = 0;
};

// A display that shows nothing.
class NoCheckDisplay : public CheckDisplay {
 public:
  void SetConnectingCaption(const std::string&) override {}
  void ShowConnecting() override {}
  void CloseConnecting() override {}
  void SetBusyCursor(bool) override {}
  void Beep() override {}
};

// Everything one check reads and changes, owned elsewhere: by the tray
// controller and its windows in the program, by the command in `check`.
struct CheckContext {
  TrayState& state;
  const config::Settings& settings;
  const config::ProfileList& profiles;
  config::ProfileTable& table;
  AccountGrid& grid;
  QTimer& Timer1;  // the periodic check
  QTimer& Timer6;  // the notification step, 500 ms after a complete check
  platform::RasDialer& dialer;
  CheckDisplay& display;
  std::string dataDir;          // ends in '/'
  TrayDisplay* tray = nullptr;  // none on the command line
  // The time of day as LastCheckTime holds it; LongTimeOfDay when not set.
  std::function<std::string()> timeOfDay;
  // Performs the configured client's request (HttpClient::Get); tests answer
  // in its place.
  std::function<void(net::HttpClient&)> fetch;
};

}  // namespace check

#pragma once

#include <cstdint>
#include <string>

namespace check {

// The hint of the tray icon while nothing is to be told.
inline constexpr char kIdleHint[] = "Vornel Inboxer";

// The tray controller's process-wide state, shared with the check cycle:
// the cycle records the outcome of a check here and the notification step
// turns it into the tray's display.
struct TrayState {
  bool FirstShow = true;        // the main form has not been shown yet
  bool ByHand = false;          // the running check was started from the menu or a double-click
  std::int32_t TotalNew = 0;    // new messages of the last check, over all accounts
  std::string LastCheckTime;    // ANSI; when the last complete check ended
  bool NewMailPending = false;  // the check found new mail; the notification step shows it
  bool NoMailPending = false;   // the check found none
  bool SoundPending = false;    // the notification step plays the wave file
  bool NewMailShown = false;    // the tray shows new mail: a double-click opens its window
};

}  // namespace check

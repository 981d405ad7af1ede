#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/connecting_window.h"
#include "app/new_mail_window.h"
#include "app/options_window.h"
#include "app/tray_controller.h"
#include "os/message_box.h"
#include "os/seam.h"

namespace app {

// The program's four windows, created in their order at start-up and destroyed
// in reverse, so the options window keeps the settings before the tray icon
// leaves the tray. The message boxes come first: what the start-up has to say
// (a bad setting, a table that cannot be read) reaches the user in a box.
class ProgramWindows {
 public:
  // messages is installed before anything else and until EndMessageBoxes;
  // checkCycle replaces the mail check, and dialer the dial-up component,
  // when given.
  ProgramWindows(const std::string& dataDir, std::unique_ptr<os::MessageSink> messages,
                 TForm3::CheckCycleFn checkCycle = {},
                 std::unique_ptr<platform::RasDialer> dialer = nullptr);
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  // From here on messages go to standard error: a box would hold up the end
  // of a session.
  void EndMessageBoxes();

 private:
  std::unique_ptr<os::MessageSink> m_messages;
  std::optional<os::ScopedInstall<os::MessageSink, os::SetMessageSink>> m_messagesInstalled;

 public:
  std::unique_ptr<TForm3> trayApp;
  std::unique_ptr<TForm2> newMail;
  std::unique_ptr<TForm1> options;
  std::unique_ptr<TForm9> connecting;
};

}  // namespace app

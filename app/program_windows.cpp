/*
 * Builds the tray window first, then the new-mail, options and connecting windows, each given the
 * tray window and registered back on it, with a message sink installed throughout; destruction
 * ends message boxes, then unregisters and destroys each window in reverse order, tray last.
 */
#include "app/program_windows.h"

#include <utility>

#include "app/tray_check.h"

namespace app {

ProgramWindows::ProgramWindows(const std::string& dataDir,
                               std::unique_ptr<os::MessageSink> messages,
                               TForm3::CheckCycleFn checkCycle,
                               std::unique_ptr<platform::RasDialer> dialer)
    : m_messages(std::move(messages)), m_messagesInstalled(std::in_place, m_messages.get()) {
  trayApp = std::make_unique<TForm3>(std::move(dialer));
  // With no check cycle supplied, the tray's default one is used.
  trayApp->CheckCycle = checkCycle ? std::move(checkCycle) : MakeTrayCheckCycle(*trayApp);
  newMail = std::make_unique<TForm2>(*trayApp);
  trayApp->NewMailWindow = newMail.get();
  options = std::make_unique<TForm1>(*trayApp, dataDir);
  trayApp->OptionsWindow = options.get();
  connecting = std::make_unique<TForm9>(*trayApp);
  trayApp->ConnectingWindow = connecting.get();
}

void ProgramWindows::EndMessageBoxes() {
  // The installation holds the sink's raw pointer, so it ends before the sink is freed.
  m_messagesInstalled.reset();
  m_messages.reset();
}

ProgramWindows::~ProgramWindows() {
  EndMessageBoxes();
  // Cleared first, so the tray never points at a window being destroyed.
  trayApp->ConnectingWindow = nullptr;
  connecting.reset();
  trayApp->OptionsWindow = nullptr;
  options.reset();
  trayApp->NewMailWindow = nullptr;
  newMail.reset();
  trayApp.reset();
}

}  // namespace app

#include "app/tray_program.h"

#include <QtWidgets/QApplication>
#include <memory>

#include "app/connecting_window.h"
#include "app/decorated_menu.h"
#include "app/new_mail_window.h"
#include "app/options_window.h"
#include "app/signal_exit.h"
#include "app/system_tray_shell.h"
#include "app/tray_check.h"
#include "app/widget_application.h"
#include "app/widget_message_sink.h"

namespace app {

int RunTrayProgram(const CommandLine& commandLine, int argc, char** argv,
                   TForm3::CheckCycleFn checkCycle) {
  QApplication application(argc, argv);
  QApplication::setWindowIcon(SystemTrayShell::IconOf(os::LoadIcon("CICON")));
  QApplication::setApplicationName(QString::fromLatin1(TForm3::kTitle));
  // The program lives in the tray: closing a window never ends it.
  QApplication::setQuitOnLastWindowClosed(false);

  // The desktop's services outlive every window that calls them.
  SystemTrayShell shell;
  os::SetShell(&shell);
  DesktopInput input;
  os::SetInputSource(&input);
  WidgetApplication desktop;
  os::SetApplication(&desktop);

  int status = 0;
  {
    // The windows in their order; they go in reverse, so the options window
    // keeps the settings before the tray icon leaves the tray.
    TForm3 trayApp;
    desktop.SetMainForm(&trayApp);
    trayApp.CheckCycle = checkCycle ? std::move(checkCycle) : MakeTrayCheckCycle(trayApp);
    TForm2 newMailWindow(trayApp);
    trayApp.NewMailWindow = &newMailWindow;
    TForm1 optionsWindow(trayApp, commandLine.dataDir);
    trayApp.OptionsWindow = &optionsWindow;
    TForm9 connectingWindow(trayApp);
    trayApp.ConnectingWindow = &connectingWindow;
    shell.SetContextMenu(trayApp.PopupMenu1);

    SignalExit signalExit([&trayApp] { trayApp.Exit1Click(); });
    auto messages = std::make_unique<WidgetMessageSink>();
    trayApp.show();
    status = QApplication::exec();
    // What goes wrong while the program ends is told on standard error: a
    // box would hold up the end of a session.
    messages.reset();
    shell.SetContextMenu(nullptr);
    desktop.SetMainForm(nullptr);
  }
  os::SetApplication(nullptr);
  os::SetInputSource(nullptr);
  os::SetShell(nullptr);
  return status;
}

}  // namespace app

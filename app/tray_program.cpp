#include "app/tray_program.h"

#include <QtWidgets/QApplication>
#include <memory>
#include <optional>

#include "app/decorated_menu.h"
#include "app/program_windows.h"
#include "app/signal_exit.h"
#include "app/system_tray_shell.h"
#include "app/widget_application.h"
#include "app/widget_message_sink.h"
#include "config/stale_files.h"
#include "os/seam.h"
#include "platform/previous_instance.h"

namespace app {

int RunTrayProgram(const check::CommandLine& commandLine, int argc, char** argv,
                   TForm3::CheckCycleFn checkCycle) {
  // X shared memory makes every repaint wait for the server before the next:
  // two more wake-ups per frame of the tray's animation, for images of a few
  // hundred pixels. A user's own setting stands.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  // Whether another copy runs is known before any form exists; the tray
  // form's guard acts on it. The commands take no part: they run beside a
  // copy in the tray.
  platform::ScopedPreviousInstance previousInstance(
      std::make_unique<platform::TPreviousInstance>(argc > 0 ? argv[0] : ""));
  QApplication application(argc, argv);
  QApplication::setWindowIcon(SystemTrayShell::IconOf(os::LoadIcon("CICON")));
  QApplication::setApplicationName(QString::fromLatin1(TForm3::kTitle));
  // The program lives in the tray: closing a window never ends it.
  QApplication::setQuitOnLastWindowClosed(false);

  // The desktop's services outlive every window that calls them.
  SystemTrayShell shell;
  os::ScopedInstall<os::Shell, os::SetShell> shellInstalled(&shell);
  DesktopInput input;
  os::ScopedInstall<os::InputSource, os::SetInputSource> inputInstalled(&input);
  WidgetApplication desktop;
  os::ScopedInstall<os::Application, os::SetApplication> desktopInstalled(&desktop);

  // What a killed run left half-written never becomes a file of its own.
  config::RemoveStaleTemporaryFiles(commandLine.dataDir);

  int status = 0;
  {
    std::optional<ProgramWindows> windows;
    try {
      windows.emplace(commandLine.dataDir, std::make_unique<WidgetMessageSink>(),
                      std::move(checkCycle));
    } catch (const platform::ESecondCopy&) {
      return 0;
    }
    TForm3& trayApp = *windows->trayApp;
    desktop.SetMainForm(&trayApp);
    shell.SetContextMenu(trayApp.PopupMenu1);

    SignalExit signalExit([&trayApp] { trayApp.Exit1Click(); });
    trayApp.show();
    status = QApplication::exec();
    windows->EndMessageBoxes();
    shell.SetContextMenu(nullptr);
    desktop.SetMainForm(nullptr);
  }
  return status;
}

}  // namespace app

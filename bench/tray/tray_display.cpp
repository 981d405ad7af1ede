// The tray program with a check that always ends the same way, so the program
// can be watched sitting in one display:
//   tray_display idle      the idle image (no check)
//   tray_display newmail   12 new messages: two frames alternating every 600 ms
//   tray_display nomail    the no-mail image
#include <QtCore/QTimer>
#include <cstdio>
#include <string>

#include "app/tray_program.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "idle";
  if (mode != "idle" && mode != "newmail" && mode != "nomail") {
    std::fputs("usage: tray_display idle|newmail|nomail\n", stderr);
    return 2;
  }
  check::CommandLine commandLine;
  return app::RunTrayProgram(commandLine, argc, argv, [mode](app::TForm3& form) {
    if (mode == "idle") return;
    // What the end of a complete check leaves for the notification step.
    form.TotalNew = mode == "newmail" ? 12 : 0;
    form.LastCheckTime = "12:00:00";
    (mode == "newmail" ? form.NewMailPending : form.NoMailPending) = true;
    form.Timer6->start();
  });
}

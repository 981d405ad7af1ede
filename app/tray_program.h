#pragma once

#include "app/tray_controller.h"
#include "check/command_line.h"

namespace app {

// The program in the tray: starts up, runs until " Exit Inboxer", the end of
// the session (SIGTERM) or Ctrl+C, and returns the exit status. checkCycle
// replaces the mail check (for benchmarks of the tray's displays).
int RunTrayProgram(const check::CommandLine& commandLine, int argc, char** argv,
                   TForm3::CheckCycleFn checkCycle = {});

}  // namespace app

#pragma once

#include "check/command_line.h"

namespace app {

// Runs the command of the command line (the tray program when there is none)
// and returns the process's exit status.
int RunCommand(const check::CommandLine& commandLine, int argc, char** argv);

}  // namespace app

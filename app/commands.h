#pragma once

#include "app/command_line.h"

namespace app {

constexpr int kExitUsage = 2;

// Runs the command of the command line (the tray program when there is none)
// and returns the process's exit status.
int RunCommand(const CommandLine& commandLine, int argc, char** argv);

}  // namespace app

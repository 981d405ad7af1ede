#pragma once

#include "check/command_line.h"

namespace check {

// inboxer [--dir DIR] check: one check cycle of the data directory's accounts,
// without a tray or windows, as a check started by hand. Prints one line per
// fetched account, DESCRIPTION<TAB>NEW<TAB>STATUS (STATUS empty or "Error"),
// in the grid's order, then "total<TAB>N", in UTF-8; messages go to standard
// error. Loads the settings as the program does, creating the file when it is
// missing, and never writes them. Returns 0 when every enabled account was
// fetched, 1 when one was not or the check ended early, kExitUsage for
// arguments.
int RunCheckCommand(const CommandLine& commandLine, int argc, char** argv);

}  // namespace check

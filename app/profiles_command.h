#pragma once

#include "app/command_line.h"

namespace app {

// inboxer [--dir DIR] profiles [add|set|delete ...]: lists, adds, changes and
// deletes accounts in the data directory's profile table, by the same steps
// as the options window. Arguments and output are UTF-8. Returns the exit
// status: 0, kExitUsage for a wrong argument, text the table cannot hold or a
// description that is not there (nothing is written then), 1 when the table
// fails.
int RunProfilesCommand(const CommandLine& commandLine, int argc, char** argv);

}  // namespace app

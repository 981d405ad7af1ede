#pragma once

#include "check/command_line.h"

namespace check {

// inboxer [--dir DIR] profiles [add|set|delete ...]: lists, adds, changes and
// deletes accounts in the data directory's profile table, by the same steps
// as the options window. Arguments and output are UTF-8. Returns the exit
// status: 0, kExitUsage for a wrong argument, text the table cannot hold or
// that is longer than its field, a description that is not there, or one for
// `add` that is blank or there already (nothing is written then), 1 when the
// table fails. A command refused because another changed the table
// meanwhile opens it again and retries, for up to the table's lock timeout.
int RunProfilesCommand(const CommandLine& commandLine, int argc, char** argv);

}  // namespace check

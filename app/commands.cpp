/*
 * Dispatches a parsed command line by its command name. "profiles" and "check" go to their own
 * runners, and any other non-empty name prints an error with the usage text and returns
 * kExitUsage. A command line with no name starts the tray program.
 */
#include "app/commands.h"

#include "app/tray_program.h"

#include <cstdio>

#include "check/check_command.h"
#include "check/profiles_command.h"

namespace app {

int RunCommand(const check::CommandLine& commandLine, int argc, char** argv) {
  if (commandLine.command == "profiles") return check::RunProfilesCommand(commandLine, argc, argv);
  if (commandLine.command == "check") return check::RunCheckCommand(commandLine, argc, argv);
  if (!commandLine.command.empty()) {
    std::fprintf(stderr, "inboxer: unknown command: %s\n\n%s", commandLine.command.c_str(),
                 check::UsageText().c_str());
    return check::kExitUsage;
  }
  return RunTrayProgram(commandLine, argc, argv);
}

}  // namespace app

#include "app/commands.h"

#include "app/tray_program.h"

#include <cstdio>

#include "app/check_command.h"
#include "app/profiles_command.h"

namespace app {

int RunCommand(const CommandLine& commandLine, int argc, char** argv) {
  if (commandLine.command == "profiles") return RunProfilesCommand(commandLine, argc, argv);
  if (commandLine.command == "check") return RunCheckCommand(commandLine, argc, argv);
  if (!commandLine.command.empty()) {
    std::fprintf(stderr, "inboxer: unknown command: %s\n\n%s", commandLine.command.c_str(),
                 UsageText().c_str());
    return kExitUsage;
  }
  return RunTrayProgram(commandLine, argc, argv);
}

}  // namespace app

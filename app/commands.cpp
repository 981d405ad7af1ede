#include "app/commands.h"

#include <QtCore/QCoreApplication>
#include <cstdio>

#include "app/profiles_command.h"

namespace app {

int RunCommand(const CommandLine& commandLine, int argc, char** argv) {
  if (commandLine.command == "profiles") return RunProfilesCommand(commandLine, argc, argv);
  if (!commandLine.command.empty()) {
    std::fprintf(stderr, "inboxer: unknown command: %s\n\n%s", commandLine.command.c_str(),
                 UsageText().c_str());
    return kExitUsage;
  }
  QCoreApplication application(argc, argv);
  std::fprintf(stderr, "inboxer: the tray program is not built yet; data directory: %s\n",
               commandLine.dataDir.c_str());
  return 0;
}

}  // namespace app

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/commands.h"
#include "os/paths.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::ParseCommandLine(args, os::ExecutableDirectory());
  if (!parsed.commandLine) {
    std::fprintf(stderr, "inboxer: %s\n\n%s", parsed.error.c_str(), app::UsageText().c_str());
    return app::kExitUsage;
  }
  const app::CommandLine& cl = *parsed.commandLine;
  if (cl.help) {
    std::fputs(app::UsageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::puts("Inboxer " INBOXER_VERSION);
    return 0;
  }
  return app::RunCommand(cl, argc, argv);
}

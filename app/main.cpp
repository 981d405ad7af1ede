/*
 * Program entry. It parses the arguments after the program's name against the executable's
 * directory. A parse error prints the message with the usage text and returns kExitUsage. Help and
 * version requests print to stdout and return 0, and anything else goes to RunCommand.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.h"
#include "check/command_line.h"
#include "os/paths.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  check::ParseResult parsed = check::ParseCommandLine(args, os::ExecutableDirectory());
  if (!parsed.commandLine) {
    std::fprintf(stderr, "inboxer: %s\n\n%s", parsed.error.c_str(), check::UsageText().c_str());
    return check::kExitUsage;
  }
  const check::CommandLine& cl = *parsed.commandLine;
  if (cl.help) {
    std::fputs(check::UsageText().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::puts("Inboxer " INBOXER_VERSION);
    return 0;
  }
  // The untouched argc and argv go along with the parsed line.
  return app::RunCommand(cl, argc, argv);
}

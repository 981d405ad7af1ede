/*
 * Reads the program's arguments: options are read in order until the first argument that does not
 * start with '-', which becomes the command and takes every later argument as its own. A bad
 * option or directory returns an error message and no command line.
 */
#include "check/command_line.h"

#include <filesystem>

namespace check {

std::string UsageText() {
  return "Usage: inboxer [--dir DIR] [--help] [--version] [COMMAND [ARGS...]]\n"
         "\n"
         "Without a command, starts the mail checker in the system tray.\n"
         "\n"
         "Options:\n"
         "  --dir DIR    keep the settings, the accounts and the reports in DIR\n"
         "               (default: the directory of the executable)\n"
         "  --help       show this text\n"
         "  --version    show the version\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args,
                             const std::string& defaultDataDir) {
  CommandLine result;
  result.dataDir = defaultDataDir;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      result.help = true;
    } else if (arg == "--version") {
      result.version = true;
    } else if (arg == "--dir" || arg.rfind("--dir=", 0) == 0) {
      std::string dir;
      if (arg == "--dir") {
        if (i + 1 >= args.size()) return {std::nullopt, "--dir needs a directory"};
        dir = args[++i];
      } else {
        dir = arg.substr(6);
      }
      std::error_code error;
      // The error_code overload keeps is_directory from throwing, so a path that cannot be checked
      // counts as not a directory.
      if (dir.empty() || !std::filesystem::is_directory(dir, error)) {
        return {std::nullopt, "Not a directory: " + dir};
      }
      // The separator is added only when missing, so "/tmp" and "/tmp/" both give "/tmp/".
      result.dataDir = dir.back() == '/' ? dir : dir + '/';
    } else if (arg.rfind('-', 0) == 0) {
      return {std::nullopt, "Unknown option: " + arg};
    } else {
      // i stays at the command, so a command can never start with '-'.
      break;
    }
  }
  if (i < args.size()) {
    result.command = args[i];
    result.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  }
  return {result, {}};
}

}  // namespace check

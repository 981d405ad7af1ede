#pragma once

#include <optional>
#include <string>
#include <vector>

namespace check {

// The exit status of a command line or command arguments that are wrong.
constexpr int kExitUsage = 2;

// inboxer [--dir DIR] [--help] [--version] [COMMAND [ARGS...]]
struct CommandLine {
  std::string dataDir;  // with a trailing separator; the executable's directory by default
  bool help = false;
  bool version = false;
  std::string command;  // empty: the tray program
  std::vector<std::string> args;
};

struct ParseResult {
  std::optional<CommandLine> commandLine;
  std::string error;  // set when commandLine is empty
};

// Global options come before the command; everything after the command
// belongs to it. --dir must name an existing directory.
ParseResult ParseCommandLine(const std::vector<std::string>& args,
                             const std::string& defaultDataDir);

std::string UsageText();

}  // namespace check

#include "check/profiles_command.h"

#include <QtCore/QCoreApplication>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "check/profile_text.h"
#include "config/dbf_error.h"
#include "config/password.h"
#include "config/profile.h"
#include "config/profile_list.h"
#include "os/tick.h"

namespace check {
namespace {

constexpr int kExitFailure = 1;
constexpr const char* kOn = "on";
constexpr const char* kOff = "off";

const char* const kProfilesUsage =
    "Usage: inboxer [--dir DIR] profiles\n"
    "       inboxer [--dir DIR] profiles add DESCRIPTION LOGIN PASSWORD [--off]\n"
    "       inboxer [--dir DIR] profiles set DESCRIPTION [--login L] [--password P] [--on|--off]\n"
    "       inboxer [--dir DIR] profiles delete DESCRIPTION\n"
    "\n"
    "Without a subcommand, lists the accounts, one a line: DESCRIPTION, LOGIN and on|off\n"
    "(whether mail checks include it), separated by tabs. \"--\" ends the options.\n";

// A refusal that leaves the table as it was: the message goes to standard error
// with exit status kExitUsage.
struct Refusal {
  std::string message;
  bool showUsage = false;
};

struct Request {
  std::string subcommand;
  std::vector<std::string> positional;
  std::optional<std::string> login;
  std::optional<std::string> password;
  std::optional<bool> check;
};

Request ParseArguments(const std::vector<std::string>& args) {
  Request request;
  std::size_t i = 0;
  if (!args.empty() && args[0].rfind("--", 0) != 0) request.subcommand = args[i++];
  if (!request.subcommand.empty() && request.subcommand != "add" && request.subcommand != "set" &&
      request.subcommand != "delete") {
    throw Refusal{"unknown subcommand: " + request.subcommand, true};
  }
  bool optionsEnded = false;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.rfind("--", 0) != 0) {
      request.positional.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--on" || arg == "--off") {
      if (request.check) throw Refusal{"give --on or --off once", true};
      request.check = arg == "--on";
    } else if ((arg == "--login" || arg == "--password") && request.subcommand == "set") {
      std::optional<std::string>& value = arg == "--login" ? request.login : request.password;
      if (value) throw Refusal{arg + " given twice", true};
      if (i + 1 >= args.size()) throw Refusal{arg + " needs a value", true};
      value = args[++i];
    } else {
      throw Refusal{"unknown option: " + arg, true};
    }
  }
  std::size_t wanted = request.subcommand.empty() ? 0 : request.subcommand == "add" ? 3 : 1;
  if (request.positional.size() != wanted) {
    throw Refusal{"wrong number of arguments" +
                      (request.subcommand.empty() ? std::string() : " for " + request.subcommand),
                  true};
  }
  if (request.subcommand.empty() && request.check) throw Refusal{"unknown option", true};
  if (request.subcommand == "delete" && request.check)
    throw Refusal{"delete takes no options", true};
  if (request.subcommand == "set" && !request.login && !request.password && !request.check) {
    throw Refusal{"set needs --login, --password, --on or --off", true};
  }
  return request;
}

std::string Quoted(const std::string& utf8) { return "\"" + utf8 + "\""; }

struct Values {
  std::string description;
  std::optional<std::string> login;
  std::optional<std::string> password;
};

// The width of a field: the open table's, or a new table's.
std::size_t FieldWidth(const config::ProfileTable& table, const char* field) {
  if (table.Active()) return table.FieldWidth(field);
  for (const config::DbfFieldSpec& spec : config::ProfileFields()) {
    if (base::SameText(spec.name, field)) return spec.width;
  }
  return 0;
}

Values ConvertValues(const Request& request, std::optional<config::DbfCodePage> page,
                     const config::ProfileTable& table) {
  Values values;
  try {
    if (!request.positional.empty()) {
      values.description = ProfileFieldText(request.positional[0], "description", page,
                                            FieldWidth(table, config::kFieldProfile));
    }
    std::optional<std::string> login =
        request.subcommand == "add" ? std::optional(request.positional[1]) : request.login;
    std::optional<std::string> password =
        request.subcommand == "add" ? std::optional(request.positional[2]) : request.password;
    if (login) {
      values.login =
          ProfileFieldText(*login, "login name", page, FieldWidth(table, config::kFieldName));
    }
    if (password) values.password = ProfilePasswordText(*password, page);
  } catch (const EProfileText& e) {
    throw Refusal{e.Message()};
  }
  return values;
}

int List(config::ProfileTable& table, const config::ProfileList& list) {
  for (const std::string& entry : list.entries) {
    // Looked up as the check cycle looks it up: a description read with a
    // character that has no ANSI form finds no record, and is skipped by checks.
    config::Profile profile =
        config::ReadProfile(table, entry).value_or(config::Profile{entry, "", "", false});
    std::printf("%s\t%s\t%s\n", base::AnsiToUtf8Field(entry).c_str(),
                base::AnsiToUtf8Field(profile.Name).c_str(), profile.Check ? kOn : kOff);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "inboxer: profiles: cannot write the list\n");
    return kExitFailure;
  }
  return 0;
}

// retrying: an earlier attempt was refused because another program changed
// the table, and this one runs on the table as it is now.
int Run(const CommandLine& commandLine, bool retrying) {
  Request request = ParseArguments(commandLine.args);
  config::ProfileTable table;
  table.SetDBFPath(commandLine.dataDir);
  bool exists = table.Exists();
  // Refuse before anything is written: a new table will hold OEM text; an
  // existing one names its code page in its header, known once it is open.
  Values values = ConvertValues(
      request, exists ? std::nullopt : std::optional(config::DbfCodePage::Oem437), table);
  // The check cycle stops at a profile without a description.
  if (request.subcommand == "add" && base::Trim(values.description).empty()) {
    throw Refusal{"the description is empty"};
  }
  if (!exists && (request.subcommand == "set" || request.subcommand == "delete")) {
    throw Refusal{"no profile is named " + Quoted(request.positional[0])};
  }
  config::ProfileList list;
  config::LoadProfiles(table, commandLine.dataDir, list);
  if (table.Active()) values = ConvertValues(request, table.CodePage(), table);
  if (request.subcommand.empty()) return List(table, list);
  if (request.subcommand == "add") {
    // Lookups would reach only the first of two.
    if (table.FindProfile(values.description)) {
      throw Refusal{"a profile named " + Quoted(request.positional[0]) + " exists already"};
    }
    bool check = request.check.value_or(true);
    config::AddProfile(table, {values.description, *values.login, *values.password, check});
    return 0;
  }
  bool done = request.subcommand == "set"
                  ? config::ChangeProfile(table, values.description,
                                          {values.login, values.password, request.check})
                  : config::DeleteProfile(table, values.description);
  // A delete whose mark reached the table before another program packed it
  // finds nothing the second time: the profile is gone, as asked.
  if (!done && !(retrying && request.subcommand == "delete")) {
    throw Refusal{"no profile is named " + Quoted(request.positional[0])};
  }
  return 0;
}

// Commands started together take turns: one refused because another changed
// the table meanwhile opens it again and retries, for as long as a write
// waits for the table's lock.
int RunInTurn(const CommandLine& commandLine) {
  const std::uint32_t start = os::GetTickCount();
  for (bool retrying = false;; retrying = true) {
    try {
      return Run(commandLine, retrying);
    } catch (const config::EDbfChanged&) {
      if (os::Elapsed(start) >= config::DbfFile::kLockTimeoutMs) throw;
    }
  }
}

}  // namespace

int RunProfilesCommand(const CommandLine& commandLine, int argc, char** argv) {
  // Waits for a locked table run on the event loop.
  QCoreApplication application(argc, argv);
  try {
    return RunInTurn(commandLine);
  } catch (const Refusal& refusal) {
    std::fprintf(stderr, "inboxer: profiles: %s\n", refusal.message.c_str());
    if (refusal.showUsage) std::fprintf(stderr, "\n%s", kProfilesUsage);
    return kExitUsage;
  } catch (const base::Exception& error) {
    std::fprintf(stderr, "inboxer: profiles: %s\n", error.Message().c_str());
    return kExitFailure;
  }
}

}  // namespace check

/*
 * Runs one check cycle from the command line. It loads the settings and profiles, builds a
 * CheckContext with a display that shows nothing and no tray, and runs CheckCycle. It then stops
 * the timers and closes the table. An early end goes to standard error, then each filled grid row
 * and the total go to standard output. Messages the cycle raises go to standard error as UTF-8.
 */
#include "check/check_command.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <cstdio>
#include <string>

#include "base/exception.h"
#include "base/strings.h"
#include "base/utf8.h"
#include "check/check_cycle.h"
#include "os/message_box.h"
#include "os/seam.h"

namespace check {
namespace {

// Returned for a profile-load failure, an output error, an early end or any failed account.
constexpr int kExitIncomplete = 1;

const char* const kCheckUsage =
    "Usage: inboxer [--dir DIR] check\n"
    "\n"
    "Checks every account once and prints DESCRIPTION, NEW and STATUS of each\n"
    "fetched account, separated by tabs, then \"total\" and the sum.\n";

// Messages as their text, one a line, in the terminal's UTF-8.
class TerminalMessageSink : public os::MessageSink {
 public:
  void Show(const std::string& text) override {
    std::fprintf(stderr, "%s\n", base::AnsiToUtf8(text).c_str());
    std::fflush(stderr);
  }

 private:
  os::ScopedInstall<os::MessageSink, os::SetMessageSink> m_installed{this};
};

// kComplete and any other end give nullptr, so no early-end line is printed for them.
const char* EarlyEnd(CheckEnd end) {
  switch (end) {
    case CheckEnd::kNoAccounts:
      return "there are no accounts";
    case CheckEnd::kOffline:
      return "no connection is up and the options say to check only while on-line";
    case CheckEnd::kDialFailed:
      return "the dial-up connection could not be made";
    case CheckEnd::kAborted:
      return "the check was stopped";
    default:
      return nullptr;
  }
}

// Returns false when standard output cannot be flushed or has an error, such as a closed pipe.
bool Print(const AccountGrid& grid, std::int32_t total) {
  for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) {
    // A cycle that ended early leaves its empty row for the next account.
    if (grid.Cells(0, row).empty()) continue;
    // The field form turns a tab or line break in a description into "?", so it cannot break the
    // tab-separated columns.
    std::printf("%s\t%d\t%s\n", base::AnsiToUtf8Field(grid.Cells(0, row)).c_str(),
                grid.NewCount(row), base::AnsiToUtf8Field(grid.Cells(1, row)).c_str());
  }
  std::printf("total\t%d\n", total);
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace

int RunCheckCommand(const CommandLine& commandLine, int argc, char** argv) {
  if (!commandLine.args.empty()) {
    std::fprintf(stderr, "inboxer: check: takes no arguments\n\n%s", kCheckUsage);
    return kExitUsage;
  }
  // Created only after the arguments pass, so a usage error needs no application.
  QCoreApplication application(argc, argv);
  TerminalMessageSink messages;

  TrayState state;
  // Typed by the user: a check by hand, which the on-line rule does not hold back.
  state.ByHand = true;
  config::Settings settings;
  QTimer timer1;
  QTimer timer6;
  platform::RasDialer dialer;
  // The dialer gets a service only when the settings name one.
  if (auto service =
          config::LoadSettings(settings, commandLine.dataDir, dialer.Entries(), timer1)) {
    dialer.SetService(*service);
  }
  config::ProfileTable table;
  config::ProfileList profiles;
  try {
    config::LoadProfiles(table, commandLine.dataDir, profiles);
  } catch (const base::Exception& e) {
    // LoadSettings was handed timer1, so it is stopped before returning early.
    timer1.stop();
    std::fprintf(stderr, "inboxer: check: %s\n", base::AnsiToUtf8(e.Message()).c_str());
    return kExitIncomplete;
  }
  AccountGrid grid;
  NoCheckDisplay display;
  // No tray, and timeOfDay and fetch left empty, so the cycle uses its own defaults.
  CheckContext context{state,   settings, profiles, table,   grid,
                       timer1,  timer6,   dialer,   display, commandLine.dataDir,
                       nullptr, {},       {}};
  CheckCycle cycle;
  const CheckResult result = cycle.Run(context);
  timer1.stop();
  timer6.stop();
  table.CloseTable();

  // The reason follows after ": " only when it is non-empty.
  if (const char* why = EarlyEnd(result.end)) {
    std::fprintf(stderr, "inboxer: check: %s%s%s\n", why, result.reason.empty() ? "" : ": ",
                 base::AnsiToUtf8(result.reason).c_str());
  }
  // Printed even after an early end, so the accounts already fetched still appear.
  if (!Print(grid, state.TotalNew)) {
    std::fprintf(stderr, "inboxer: check: cannot write the result\n");
    return kExitIncomplete;
  }
  // A complete cycle with one failed account still exits with 1.
  const bool complete = result.end == CheckEnd::kComplete && result.failedAccounts == 0;
  return complete ? 0 : kExitIncomplete;
}

}  // namespace check

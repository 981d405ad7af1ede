#pragma once

#include <string>
#include <string_view>

#include "check/check_context.h"

namespace check {

// How a check cycle ended.
enum class CheckEnd {
  kComplete,    // every account was walked; the notification step follows
  kBusy,        // a cycle was running already, so this start was ignored
  kNoAccounts,  // the account list is empty
  kOffline,     // "check only while on-line" and no connection is up
  kDialFailed,  // the dial failed, timed out or was cancelled
  kAborted,     // the program is ending
  kUnexpected,  // an error other than an account's transport error; its message was shown
};

struct CheckResult {
  CheckEnd end = CheckEnd::kComplete;
  int failedAccounts = 0;  // enabled accounts whose page was not fetched
  std::string reason;      // ANSI; why a dial failed or what ended the cycle unexpectedly
};

// The current time of day in the system's long time format (LongTime), as ANSI
// text.
std::string LongTimeOfDay();

// "http://" host "/cgi-bin/start?login=" login "&passwd=" password
// "&frames=no&curmbox=ACTIVE", nothing escaped: the service takes the query as sent.
std::string LoginUrl(std::string_view loginHost, std::string_view login, std::string_view password);

// One pass over all accounts (Timer1Timer): dials when told to, fetches the
// inbox page of every enabled account with its own HttpClient, writes its
// report, fills the account grid, hangs up by the rules, and leaves the
// outcome in the tray state for the notification step (Timer6).
//
// An account's transport error (or a page too large to read) is shown as
// "Error : " and its message, and the next account follows. Any other error
// ends the cycle: the tray gets its idle image back, the account's client is
// released, the message is shown. Every cycle that ends early re-arms Timer1
// when AutoCheck is on, and every cycle clears ByHand when it ends.
class CheckCycle {
 public:
  // A cycle runs to its end before another starts: a start while one runs
  // (from a wait inside it) is ignored and returns kBusy.
  CheckResult Run(CheckContext& context);
  bool Running() const { return m_running; }
  // Ends the running cycle early: its request is cancelled and no further
  // account is requested. Safe to call from a handler that runs during a wait.
  void Abort();

 private:
  enum class Fetch { kFetched, kFailed, kAborted };

  CheckResult Walk(CheckContext& context);
  bool Dial(CheckContext& context, std::string& reason);
  Fetch FetchAccount(CheckContext& context, const std::string& CurrentProfile,
                     const std::string& login, const std::string& password);
  void Finish(CheckContext& context);

  bool m_running = false;
  bool m_aborted = false;
  net::HttpClient* m_client = nullptr;  // the account's client while it waits
};

}  // namespace check

#include "check/check_cycle.h"

#include <QtCore/QLocale>
#include <QtCore/QTime>
#include <QtCore/QTimer>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "base/host_port.h"
#include "check/ansi_text.h"
#include "check/inbox_scan.h"
#include "check/long_time.h"
#include "check/page_lines.h"
#include "check/savedata.h"
#include "config/profile.h"
#include "net/socket_errors.h"
#include "os/message_box.h"

namespace check {
namespace {

// The failures that cost one account its fetch, not the whole cycle.
bool IsAccountError(const base::Exception& e) {
  return dynamic_cast<const net::ESocketError*>(&e) ||
         dynamic_cast<const net::ETimedOutError*>(&e) ||
         dynamic_cast<const net::ECanceledError*>(&e) ||
         dynamic_cast<const net::EWinsockDLLError*>(&e) || dynamic_cast<const EPageTooLarge*>(&e);
}

// A page may claim any count: a negative one would hide the other accounts'
// new mail, and a sum past the type's range would wrap.
std::int32_t AddCount(std::int32_t total, std::int32_t count) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  if (count <= 0) return total;
  return count > kMax - total ? kMax : total + count;
}

void RestoreIdleTray(CheckContext& c) {
  if (!c.tray) return;
  c.tray->ShowIdle();
  c.tray->SetHint(kIdleHint);
}

// Closes the connecting window and restores the cursor however the dial ends.
class DialScreen {
 public:
  explicit DialScreen(CheckDisplay& display) : m_display(display) {}
  ~DialScreen() {
    m_display.CloseConnecting();
    m_display.SetBusyCursor(false);
  }
  DialScreen(const DialScreen&) = delete;
  DialScreen& operator=(const DialScreen&) = delete;

 private:
  CheckDisplay& m_display;
};

}  // namespace

std::string LongTimeOfDay() { return ToAnsi(LongTime(QLocale::system(), QTime::currentTime())); }

std::string LoginUrl(std::string_view loginHost, std::string_view login,
                     std::string_view password) {
  std::string url = "http://";
  url += loginHost;
  url += "/cgi-bin/start?login=";
  url += login;
  url += "&passwd=";
  url += password;
  url += "&frames=no&curmbox=ACTIVE";
  return url;
}

CheckResult CheckCycle::Run(CheckContext& c) {
  if (m_running) return {CheckEnd::kBusy, 0, {}};
  m_running = true;
  m_aborted = false;
  CheckResult result;
  try {
    result = Walk(c);
  } catch (const base::Exception& e) {
    result = {CheckEnd::kUnexpected, 0, e.Message()};
  } catch (const std::exception& e) {
    result = {CheckEnd::kUnexpected, 0, e.what()};
  }
  if (result.end == CheckEnd::kUnexpected || result.end == CheckEnd::kAborted) RestoreIdleTray(c);
  if (result.end != CheckEnd::kComplete && c.settings.AutoCheck) c.Timer1.start();
  c.state.ByHand = false;
  // Shown while the cycle still holds its place: a start during the message waits its turn.
  if (result.end == CheckEnd::kUnexpected) os::ShowMessage(result.reason);
  m_running = false;
  return result;
}

void CheckCycle::Abort() {
  if (!m_running) return;
  m_aborted = true;
  if (m_client) m_client->Cancel();
}

CheckResult CheckCycle::Walk(CheckContext& c) {
  const config::Settings& s = c.settings;
  if (c.tray) c.tray->StopSound();
  c.state.TotalNew = 0;
  c.Timer1.stop();
  // A fresh grid: the title row and one empty row for the first account.
  c.grid.SetRowCount(1);
  c.grid.SetRowCount(2);
  c.grid.SetFixedRows(1);
  c.grid.SetTitles();

  const base::StringList& entries = c.profiles.entries;
  // A blank description sorts first; the accounts after it are still accounts.
  if (std::all_of(entries.begin(), entries.end(), [](const std::string& e) { return e.empty(); })) {
    return {CheckEnd::kNoAccounts, 0, {}};
  }

  const bool dialUp = !s.Internet;
  if (s.CheckOnline && dialUp && !c.dialer.IsConnected() && !c.state.ByHand) {
    return {CheckEnd::kOffline, 0, {}};
  }
  if (dialUp && s.RAS != 0) {
    std::string reason;
    if (!Dial(c, reason)) return {CheckEnd::kDialFailed, 0, reason};
  }

  if (c.tray) c.tray->ShowChecking();

  CheckResult result;
  const int accounts = c.profiles.ProfileCount;
  for (int i = 1; i <= accounts; ++i) {
    if (m_aborted) return {CheckEnd::kAborted, result.failedAccounts, {}};
    // Looked up at the moment it is reached: the list may change during a wait.
    const std::size_t index = static_cast<std::size_t>(i - 1);
    const std::string CurrentProfile = index < entries.size() ? entries[index] : std::string();
    // A position without a description is a profile the options window is adding.
    if (CurrentProfile.empty()) continue;
    if (c.tray) c.tray->SetHint("Checking " + CurrentProfile);
    const std::optional<config::Profile> profile = config::ReadProfile(c.table, CurrentProfile);
    if (!profile || !profile->Check) continue;
    switch (FetchAccount(c, CurrentProfile, profile->Name, profile->Password)) {
      case Fetch::kFetched:
        break;
      case Fetch::kFailed:
        ++result.failedAccounts;
        break;
      case Fetch::kAborted:
        return {CheckEnd::kAborted, result.failedAccounts + 1, {}};
    }
  }
  Finish(c);
  return result;
}

bool CheckCycle::Dial(CheckContext& c, std::string& reason) {
  c.display.SetConnectingCaption("Connecting to " + c.dialer.Service());
  c.display.SetBusyCursor(true);
  DialScreen screen(c.display);
  if (!c.dialer.IsConnected()) c.display.ShowConnecting();
  try {
    c.dialer.Connect();
  } catch (const base::Exception& e) {
    reason = e.Message();
    return false;
  }
  return true;
}

CheckCycle::Fetch CheckCycle::FetchAccount(CheckContext& c, const std::string& CurrentProfile,
                                           const std::string& login, const std::string& password) {
  const config::Settings& s = c.settings;
  auto client = std::make_unique<net::HttpClient>();
  struct Release {
    net::HttpClient*& current;
    ~Release() { current = nullptr; }
  } release{m_client};
  m_client = client.get();
  try {
    // A login that cannot be sent (a line break in it) fails its own account only.
    if (!s.Proxy.empty()) {
      client->SetProxy(base::JoinHostPort(s.Proxy, s.Proxyport));
      client->ProxyUserName = s.Proxyuser;
      client->ProxyPassword = s.Proxypasswd;
    } else {
      client->SetProxy("");
    }
    client->SetURL(LoginUrl(s.LoginHost, login, password));
    client->SetWinsockLoaded(true);
    if (c.fetch) {
      c.fetch(*client);
    } else {
      client->Get();
    }
    const ScanOutcome outcome =
        Savedata(c.dataDir, CurrentProfile, client->Body.Data(), ServiceAddress(s.LoginHost));
    const std::int32_t count = AddCount(0, outcome.AccountNew);
    const int row = c.grid.RowCount() - 1;
    c.grid.SetCells(0, row, CurrentProfile);
    c.grid.SetCells(1, row, outcome.AccountStatus);
    c.grid.SetNewCount(row, count);
    c.state.TotalNew = AddCount(c.state.TotalNew, count);
    c.grid.SetRowCount(row + 2);
    return Fetch::kFetched;
  } catch (const base::Exception& e) {
    if (m_aborted) return Fetch::kAborted;
    if (!IsAccountError(e)) throw;
    os::ShowMessage("Error : " + e.Message());
    return Fetch::kFailed;
  }
}

void CheckCycle::Finish(CheckContext& c) {
  const config::Settings& s = c.settings;
  c.grid.SetRowCount(c.grid.RowCount() - 1);
  bool hungUp = false;
  if (s.Hangup() && c.dialer.OwnConnection()) {
    c.dialer.HangUp();
    hungUp = true;
  }
  if (c.tray) c.tray->ShowIdle();
  c.state.LastCheckTime = c.timeOfDay ? c.timeOfDay() : LongTimeOfDay();
  if (c.state.TotalNew > 0) {
    if (s.PlayCheck && !s.Playfile.empty()) c.state.SoundPending = true;
    if (s.PlayCheck && s.Playfile.empty()) c.display.Beep();
    c.state.NewMailPending = true;
  } else {
    // One hang-up is enough: Hangup may have ended the line already.
    if (!s.NoHangup() && c.dialer.OwnConnection() && !hungUp) c.dialer.HangUp();
    c.state.NoMailPending = true;
  }
  c.Timer6.start();
}

}  // namespace check

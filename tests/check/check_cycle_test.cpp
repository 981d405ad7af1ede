// The check cycle's steps and rules, with the account's request answered in
// place of the network (the transport has its own tests).
#include <gtest/gtest.h>

#include <filesystem>

#include "check/page_lines.h"
#include "tests/check/check_fixture.h"
#include "tests/support/inbox_page.h"

namespace check::testing {
namespace {

constexpr const char* kHost = "127.0.0.1:8025";
// The page has no message count, and the cycle marks such an account Error in the grid without
// counting it as failed.
const std::string kErrorPage =
    "<html><body>\r\n<p>Reason: the password is not right.</p>\r\n<p>Try again.</p>\r\n"
    "</body></html>\r\n";

// The login between "login=" and "&passwd=" of a login URL.
std::string LoginOf(const std::string& url) {
  // Both markers must be present. The +6 skips "login=", so for "...?login=ann&passwd=pw1..." the
  // result is "ann".
  const std::size_t from = url.find("login=") + 6;
  return url.substr(from, url.find("&passwd=") - from);
}

class CheckCycleTest : public CheckFixture {
 protected:
  // Each request is recorded in requested and seen, handed first to answer (which may throw or
  // start a nested cycle), and then answered with the page stored under its login.
  CheckCycleTest() {
    settings.LoginHost = kHost;
    fetch = [this](net::HttpClient& client) {
      const std::string login = LoginOf(client.URL());
      requested.push_back(login);
      seen.push_back(
          {client.URL(), client.Proxy(), client.ProxyUserName, client.ProxyPassword, client.Host});
      if (answer) answer(login);
      // A login with no page gets an empty body, because operator[] inserts an empty string for
      // it.
      client.Body.Write(pages[login]);
    };
  }

  // What the client held when the request was made: the URL, the proxy address, the proxy
  // credentials and the Host header value.
  struct Seen {
    std::string url, proxy, user, password, host;
  };
  std::map<std::string, std::string> pages;              // by login
  std::function<void(const std::string& login)> answer;  // runs first; may throw
  std::vector<std::string> requested;
  std::vector<Seen> seen;
};

TEST_F(CheckCycleTest, FetchesEveryEnabledAccountAndLeavesTheOutcomeForTheNotification) {
  AddAccount("Home", "ann", "pw1");
  // false leaves this account unchecked, so it gets no request, no grid row and no report.
  AddAccount("Off", "olga", "pw2", false);
  AddAccount("Club", "bob", "pw3");
  pages = {{"ann", testsupport::InboxPage(5, 3)}, {"bob", testsupport::InboxPage(4, 0)}};
  // ByHand, a running Timer1 and a looping player are set up first, so the test can see the cycle
  // clear ByHand, hand over to Timer6 and stop the player once.
  state.ByHand = true;
  Timer1.start();
  player.Loop = true;

  const CheckResult result = Check();

  EXPECT_EQ(result.end, CheckEnd::kComplete);
  EXPECT_EQ(result.failedAccounts, 0);
  EXPECT_EQ(requested, (std::vector<std::string>{"ann", "bob"})) << "a '>' account is never asked";
  // Row 0 is the title row. Home counts 3 new and Club 0, and Off has no row.
  EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{
                        {"Profile", "Subject", "0"}, {"Home", "", "3"}, {"Club", "", "0"}}));
  EXPECT_EQ(state.TotalNew, 3);
  EXPECT_TRUE(state.NewMailPending);
  EXPECT_FALSE(state.NoMailPending);
  EXPECT_FALSE(state.SoundPending);
  EXPECT_EQ(state.LastCheckTime, kTime);
  EXPECT_FALSE(state.ByHand) << "cleared at the end of each cycle";
  EXPECT_TRUE(Timer6.isActive()) << "the notification step follows";
  EXPECT_FALSE(Timer1.isActive()) << "the notification step re-arms it";
  EXPECT_EQ(tray.State(), platform::tsEnabled);
  // The hint keeps the name of the last account checked.
  EXPECT_EQ(tray.Hint(), "Checking Club");
  // Two rounds of the four-frame animation, at 150 ms per frame.
  EXPECT_EQ(tray.Animation().Icons(), (base::StringList{"CICON", "DICON", "EICON", "FICON", "CICON",
                                                        "DICON", "EICON", "FICON"}));
  EXPECT_EQ(tray.Animation().Interval(), 150u);
  EXPECT_EQ(player.stops, 1);
  EXPECT_FALSE(player.Loop);
  EXPECT_TRUE(Report("Home").starts_with("<HTML><BODY>\r\n<center><table border=1>\r\n"));
  EXPECT_TRUE(Report("Club").ends_with("</table></center>\r\n</BODY></HTML>\r\n"));
  EXPECT_FALSE(std::filesystem::exists(dataDir + "Off"));
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_TRUE(display.events.empty()) << "a dedicated connection dials nothing";
}

TEST_F(CheckCycleTest, TheClientGetsTheProxyAndTheLoginAsSet) {
  struct Case {
    const char* proxy;
    const char* port;
    const char* login;
    const char* password;
    Seen expected;
  } cases[] = {
      {"localhost", "8080", "ann", "pw", {"", "localhost:8080", "u", "p", "localhost:8080"}},
      {"", "8080", "ann", "pw", {"", "", "", "", kHost}},
      {"::1", "3128", "ann", "pw", {"", "[::1]:3128", "u", "p", "[::1]:3128"}},
      {"", "", "a b&c", "p&q r", {"", "", "", "", kHost}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.proxy) + " " + c.login);
    // Profiles are cleared for each case so that exactly one request is seen, and each case gets
    // its own description.
    profiles = {};
    AddAccount(std::string("Account ") + c.login + c.proxy, c.login, c.password);
    settings.Proxy = c.proxy;
    settings.Proxyport = c.port;
    settings.Proxyuser = "u";
    settings.Proxypasswd = "p";
    seen.clear();
    Check();
    ASSERT_EQ(seen.size(), 1u);
    // Spaces and ampersands in the login and password go into the query as they are.
    EXPECT_EQ(seen[0].url, std::string("http://") + kHost + "/cgi-bin/start?login=" + c.login +
                               "&passwd=" + c.password + "&frames=no&curmbox=ACTIVE")
        << "nothing is escaped";
    EXPECT_EQ(seen[0].proxy, c.expected.proxy);
    EXPECT_EQ(seen[0].user, c.expected.user);
    EXPECT_EQ(seen[0].password, c.expected.password);
    EXPECT_EQ(seen[0].host, c.expected.host);
  }
}

TEST_F(CheckCycleTest, AnAccountsTransportErrorCostsThatAccountOnly) {
  AddAccount("Refused", "r", "x");
  AddAccount("Slow", "s", "x");
  AddAccount("Huge", "h", "x");
  AddAccount("Wrong", "w", "x");
  AddAccount("Cut", "c", "x");
  AddAccount("Fine", "f", "x");
  // Only Wrong and Fine have pages; answer throws for the others before any body is written.
  pages = {{"w", kErrorPage}, {"f", testsupport::InboxPage(2, 2)}};
  // An earlier report is put in place to show that a failed fetch leaves it untouched.
  testsupport::WriteFile(dataDir + "Refused", "the last report");
  answer = [](const std::string& login) {
    if (login == "r") throw net::ESocketError("[10061] Connection refused");
    if (login == "s") throw net::ETimedOutError();
    // One byte over the page limit.
    if (login == "h") throw EPageTooLarge::Bytes(kMaxPageBytes + 1);
    if (login == "c") throw net::EWinsockDLLError("Winsock not found");
  };

  const CheckResult result = Check();

  EXPECT_EQ(result.end, CheckEnd::kComplete);
  // The four thrown errors count as failures. Wrong received a page, so it is not among them but
  // shows Error in its row.
  EXPECT_EQ(result.failedAccounts, 4);
  // Each failure shows one message, in account order.
  ASSERT_EQ(messages.messages.size(), 4u);
  EXPECT_EQ(messages.messages[0], "Error : [10061] Connection refused");
  EXPECT_EQ(messages.messages[1], "Error : Operation timed out");
  EXPECT_TRUE(messages.messages[2].starts_with("Error : Inbox page too large"))
      << messages.messages[2];
  EXPECT_EQ(messages.messages[3], "Error : Winsock not found");
  // Accounts whose transport failed get no grid row.
  EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{
                        {"Profile", "Subject", "0"}, {"Wrong", "Error", "0"}, {"Fine", "", "2"}}));
  EXPECT_EQ(state.TotalNew, 2);
  EXPECT_EQ(Report("Refused"), "the last report") << "a failed fetch keeps the last report";
  EXPECT_TRUE(Timer6.isActive());
}

TEST_F(CheckCycleTest, AnUnexpectedErrorEndsTheCycleWithTheTrayIdleAndTheTimerArmed) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message;
  } cases[] = {
      {"count that is no number",
       [this] { pages["ann"] = "<p>You have 5 messages, x3 new</p>\r\n"; },
       "' x3' is not a valid integer value"},
      {"report that cannot be written",
       [this] {
         pages["ann"] = testsupport::InboxPage(1, 1);
         // Putting a directory where the report file belongs makes creating the report fail.
         std::filesystem::remove(dataDir + "Home");
         std::filesystem::create_directory(dataDir + "Home");
       },
       "Cannot create file " + dataDir + "Home"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is shared by all the cases, so everything the previous case touched is reset
    // here.
    profiles = {};
    AddAccount("Home", "ann", "pw");
    AddAccount("Club", "bob", "pw");
    pages.clear();
    requested.clear();
    messages.messages.clear();
    c.arrange();
    state.ByHand = true;

    const CheckResult result = Check();

    EXPECT_EQ(result.end, CheckEnd::kUnexpected);
    EXPECT_EQ(messages.messages, std::vector<std::string>{c.message});
    // Club is never requested, because the error at Home stops the loop.
    EXPECT_EQ(requested, std::vector<std::string>{"ann"}) << "the cycle ends at the error";
    EXPECT_EQ(tray.State(), platform::tsEnabled) << "no checking animation left running";
    EXPECT_EQ(tray.Hint(), "Vornel Inboxer");
    EXPECT_TRUE(Timer1.isActive()) << "AutoCheck keeps checking";
    EXPECT_FALSE(Timer6.isActive()) << "no notification";
    EXPECT_FALSE(state.ByHand);
    EXPECT_FALSE(cycle.Running());
  }
}

TEST_F(CheckCycleTest, DialsAndHangsUpOnlyWhatItDialled) {
  struct Case {
    const char* name;
    bool alreadyOpen;
    int newMail;
    bool hangup, noHangup;
    int hangUps;
  } cases[] = {
      {"dialled, no mail", false, 0, false, false, 1},
      {"dialled, no mail, NoHangup", false, 0, false, true, 0},
      {"dialled, new mail", false, 3, false, false, 0},
      {"dialled, new mail, Hangup", false, 3, true, false, 1},
      {"dialled, no mail, Hangup: once", false, 0, true, false, 1},
      {"open before, no mail", true, 0, false, false, 0},
      {"open before, new mail, Hangup", true, 3, true, false, 0},
  };
  AddAccount("Home", "ann", "pw");
  AddAccount("Club", "bob", "pw");
  // Being off-line with RAS 1 makes the cycle dial before it fetches anything.
  settings.Internet = false;
  settings.RAS = 1;
  dialer.SetService("Office");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialer.Reset();
    dialer.SetService("Office");
    dialer.connected = c.alreadyOpen;
    display.events.clear();
    settings.SetHangup(c.hangup);
    settings.SetNoHangup(c.noHangup);
    pages = {{"ann", testsupport::InboxPage(5, c.newMail)}, {"bob", testsupport::InboxPage(1, 0)}};

    EXPECT_EQ(Check().end, CheckEnd::kComplete);

    EXPECT_EQ(dialer.connects, 1);
    EXPECT_EQ(dialer.hangUps, c.hangUps);
    std::vector<std::string> shown = {"caption Connecting to Office", "busy", "show", "close",
                                      "idle"};
    // Erasing index 2 removes "show", so on an open line the caption and cursor still change but
    // no window appears.
    if (c.alreadyOpen) shown.erase(shown.begin() + 2);
    EXPECT_EQ(display.events, shown) << "the window shows only while a line is dialled";
    EXPECT_EQ(state.TotalNew, c.newMail);
  }
}

TEST_F(CheckCycleTest, EarlyEndsRequestNothingButKeepPeriodicChecking) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    CheckEnd end;
  } cases[] = {
      {"no accounts", [this] { profiles = {}; }, CheckEnd::kNoAccounts},
      {"only blank descriptions",
       [this] {
         // Two positions whose descriptions are both blank.
         profiles = {{"", ""}, 2};
       },
       CheckEnd::kNoAccounts},
      {"off-line with CheckOnline",
       [this] {
         settings.Internet = false;
         settings.CheckOnline = true;
       },
       CheckEnd::kOffline},
      {"off-line with CheckOnline, AutoCheck off",
       [this] {
         settings.Internet = false;
         settings.CheckOnline = true;
         settings.AutoCheck = false;
       },
       CheckEnd::kOffline},
      {"by hand while off-line",
       [this] {
         settings.Internet = false;
         settings.CheckOnline = true;
         // A check by hand is not stopped by CheckOnline while off-line.
         state.ByHand = true;
       },
       CheckEnd::kComplete},
      {"dedicated connection: CheckOnline and RAS do nothing",
       [this] {
         settings.CheckOnline = true;
         // With Internet true, neither CheckOnline nor RAS 2 stops the check or dials.
         settings.RAS = 2;
       },
       CheckEnd::kComplete},
      {"dial cancelled",
       [this] {
         settings.Internet = false;
         settings.RAS = 1;
         // Connect throws a cancel, so the cycle ends as kDialFailed after one connect attempt.
         dialer.failure = [] { throw net::ECanceledError(); };
       },
       CheckEnd::kDialFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings, state, dialer, profiles and timers are rebuilt for every case, so each case starts
    // on-line with both timers stopped.
    settings = {};
    settings.Internet = true;
    settings.LoginHost = kHost;
    dialer.Reset();
    display.events.clear();
    state = {};
    profiles = {};
    // &c - cases is the case's index, which gives each case its own description and report file.
    AddAccount("Home" + std::to_string(&c - cases), "ann", "pw");
    pages = {{"ann", testsupport::InboxPage(2, 1)}};
    requested.clear();
    Timer1.stop();
    Timer6.stop();
    tray.SetState(platform::tsEnabled);
    c.arrange();

    EXPECT_EQ(Check().end, c.end);

    const bool complete = c.end == CheckEnd::kComplete;
    EXPECT_EQ(requested.size(), complete ? 1u : 0u);
    EXPECT_EQ(Timer6.isActive(), complete);
    // Timer1 restarts on an early end only when AutoCheck is on; after a complete cycle the
    // notification step is what restarts it.
    EXPECT_EQ(Timer1.isActive(), !complete && settings.AutoCheck) << "re-armed only on early ends";
    EXPECT_EQ(state.NewMailPending || state.NoMailPending, complete);
    EXPECT_FALSE(state.ByHand);
    EXPECT_EQ(dialer.connects, c.end == CheckEnd::kDialFailed ? 1 : 0);
    if (c.end == CheckEnd::kDialFailed) {
      EXPECT_EQ(display.events, (std::vector<std::string>{"caption Connecting to ", "busy", "show",
                                                          "close", "idle"}))
          << "a failed dial closes its window and gives the cursor back";
      EXPECT_EQ(tray.State(), platform::tsEnabled);
    }
    EXPECT_TRUE(messages.messages.empty());
  }
  // Checked after the last case, which ended early.
  EXPECT_EQ(grid.RowCount(), 2) << "an early end leaves the title row and one empty row";
}

TEST_F(CheckCycleTest, AStartWhileACycleRunsIsIgnored) {
  AddAccount("Home", "ann", "pw");
  AddAccount("Club", "bob", "pw");
  pages = {{"ann", testsupport::InboxPage(2, 2)}, {"bob", testsupport::InboxPage(1, 1)}};
  std::vector<CheckEnd> nested;
  // This runs inside the outer cycle's fetch, once for each account, so both nested starts must
  // return kBusy and leave the outer cycle's state alone.
  answer = [this, &nested](const std::string&) {
    state.ByHand = true;  // as the menu command sets it before it starts a check
    CheckContext context = Context();
    nested.push_back(cycle.Run(context).end);
  };

  EXPECT_EQ(Check().end, CheckEnd::kComplete);

  EXPECT_EQ(nested, (std::vector<CheckEnd>{CheckEnd::kBusy, CheckEnd::kBusy}));
  EXPECT_EQ(requested, (std::vector<std::string>{"ann", "bob"}));
  // 2 from Home plus 1 from Club.
  EXPECT_EQ(state.TotalNew, 3) << "the ignored starts did not reset the running count";
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_FALSE(state.ByHand);
}

TEST_F(CheckCycleTest, NewMailAsksForTheSoundOrBeeps) {
  struct Case {
    bool playCheck;
    const char* playfile;
    int newMail;
    bool soundPending;
    bool beep;
  } cases[] = {
      {true, "/sounds/new.wav", 2, true, false},
      {true, "", 2, false, true},
      {false, "/sounds/new.wav", 2, false, false},
      {true, "/sounds/new.wav", 0, false, false},
      {true, "", 0, false, false},
  };
  AddAccount("Home", "ann", "pw");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(&c - cases));
    // State and display events are cleared so that flags from the previous case do not carry over.
    state = {};
    display.events.clear();
    settings.PlayCheck = c.playCheck;
    settings.Playfile = c.playfile;
    pages = {{"ann", testsupport::InboxPage(3, c.newMail)}};
    Check();
    EXPECT_EQ(state.SoundPending, c.soundPending);
    EXPECT_EQ(display.events,
              c.beep ? std::vector<std::string>{"beep"} : std::vector<std::string>{});
    EXPECT_EQ(state.NewMailPending, c.newMail > 0);
    EXPECT_EQ(state.NoMailPending, c.newMail == 0);
  }
}

TEST_F(CheckCycleTest, PositionsWithoutAProfileAreSkipped) {
  AddAccount("Home", "ann", "pw");
  profiles.entries.push_back("Gone");  // deleted from the table by another program
  // Position 1 names an account missing from the table, and position 2 has no entry at all; the
  // cycle skips both without an error.
  profiles.ProfileCount = 3;           // the options window is adding a profile
  pages = {{"ann", testsupport::InboxPage(2, 1)}};

  const CheckResult result = Check();

  EXPECT_EQ(result.end, CheckEnd::kComplete);
  EXPECT_EQ(result.failedAccounts, 0);
  EXPECT_EQ(requested, std::vector<std::string>{"ann"});
  // The title row plus Home.
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_FALSE(std::filesystem::exists(dataDir + "%")) << "no report for the empty description";
  EXPECT_FALSE(std::filesystem::exists(dataDir + "Gone"));
}

TEST_F(CheckCycleTest, ABlankDescriptionInTheTableHoldsNoOtherAccountBack) {
  AddAccount("Home", "ann", "pw1");
  AddAccount("", "nobody", "pw2");
  AddAccount("Club", "bob", "pw3");
  // Loaded as at start-up: the blank description sorts first.
  config::LoadProfiles(table, dataDir, profiles);
  ASSERT_EQ(profiles.entries, (base::StringList{"", "Club", "Home"}));
  pages = {{"ann", testsupport::InboxPage(2, 1)}, {"bob", testsupport::InboxPage(3, 2)}};

  const CheckResult result = Check();

  EXPECT_EQ(result.end, CheckEnd::kComplete);
  // Requests follow the sorted list, Club before Home, and the blank-described account is never
  // requested.
  EXPECT_EQ(requested, (std::vector<std::string>{"bob", "ann"}));
  EXPECT_EQ(state.TotalNew, 3);
  EXPECT_FALSE(std::filesystem::exists(dataDir + "%")) << "no report for the empty description";
}

TEST_F(CheckCycleTest, CountsThatCannotBeTrueAddNothingToTheTotal) {
  AddAccount("Home", "ann", "pw");
  AddAccount("Odd", "odd", "pw");
  AddAccount("Max", "max", "pw");
  AddAccount("Club", "bob", "pw");
  // Odd reports a negative count and Max the largest 32-bit count, while Home and Club add 3 and
  // 1.
  pages = {{"ann", testsupport::InboxPage(5, 3)},
           {"odd", "<p>You have 9 messages, -3 new</p>\r\n</table>\r\n"},
           {"max", "<p>You have 9 messages, 2147483647 new</p>\r\n</table>\r\n"},
           {"bob", testsupport::InboxPage(5, 1)}};

  Check();

  // Row 2 is Odd, after the title row and Home.
  EXPECT_EQ(grid.NewCount(2), 0) << "a negative count is no mail";
  // 3 + 0 + 2147483647 + 1 would overflow a 32-bit int, so the total must stop at 2147483647.
  EXPECT_EQ(state.TotalNew, 2147483647) << "the sum stops at the largest count";
  EXPECT_TRUE(state.NewMailPending);
}

}  // namespace
}  // namespace check::testing

namespace check::testing {
namespace {

// The real dial-up manager over a scripted phone book: the user cancels a dial
// that hangs, and no account is fetched.
TEST_F(CheckCycleTest, CancelDuringADialEndsTheCheckBeforeAnyAccount) {
  // The scripted phone book reports only the port-opening status, and the status handler cancels
  // the dial there.
  phoneBook.script = {{os::RASCS_OpenPort}};
  platform::RasDialer real;
  real.SetService("Office");
  std::vector<std::string> dialerEvents;
  real.OnStatusChange = [&](platform::RasDialer& d, const std::string& s) {
    dialerEvents.push_back(s);
    // Cancelling from inside the status callback stops the dial; the cycle ends as a failed dial
    // and carries the cancel message.
    d.Cancel();
  };
  real.OnDisconnected = [&](platform::RasDialer&) { dialerEvents.push_back("Disconnected!"); };
  AddAccount("Home", "ann", "pw");
  pages = {{"ann", testsupport::InboxPage(2, 1)}};
  settings.Internet = false;
  settings.RAS = 1;
  // The fixture's members, except for the real dialer and a clock that returns "x".
  CheckContext context{state,  settings, profiles, table,   grid,         Timer1,
                       Timer6, real,     display,  dataDir, &trayDisplay, [] { return "x"; },
                       fetch};
  const CheckResult result = cycle.Run(context);
  EXPECT_EQ(result.end, CheckEnd::kDialFailed);
  EXPECT_EQ(result.reason, "Operation has been canceled");
  EXPECT_TRUE(requested.empty());
  EXPECT_EQ(dialerEvents,
            (std::vector<std::string>{"Preparing the connection...", "Disconnected!"}));
  // The cancelled port is hung up exactly once in the phone book.
  EXPECT_EQ(phoneBook.hungUp.size(), 1u);
  EXPECT_EQ(display.events, (std::vector<std::string>{"caption Connecting to Office", "busy",
                                                      "show", "close", "idle"}));
}

}  // namespace
}  // namespace check::testing

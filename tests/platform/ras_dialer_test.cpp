// The dial-up manager over a scripted phone book: what it dials, what it
// hangs up, what it tells the user, and how a dial ends.
#include "platform/ras_dialer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/library.h"
#include "os/message_box.h"
#include "os/tick.h"
#include "tests/support/scripted_ras.h"

namespace platform {
namespace {

using testsupport::ScriptedRas;

// The text shown when dial-up networking cannot be found, with "\r" between its two lines; the
// tests below get it for a missing module, an empty phone book and an unavailable service.
constexpr const char* kNoRas = "TRasDialer component was unable to detect\rRAS on your system.";
// Shown when SetService is called while connected; the service then keeps its old value.
constexpr const char* kOnlyBefore =
    "This property can be set only before\restablishing the connection";

class RasDialerTest : public ::testing::Test {
 protected:
  // The second field marks an entry with a stored password: "Office VPN" has one, "Mobile
  // broadband" does not.
  RasDialerTest() {
    ras.entries = {{"Mobile broadband", false, "web"}, {"Office VPN", true, "me"}};
  }

  // A dialer made after the phone book is set up, as the program makes it.
  RasDialer& Dialer() {
    // Made on first use, so a test can change ras or the module registration before the dialer
    // reads them.
    if (!m_dialer) {
      m_dialer = std::make_unique<RasDialer>();
      // Every status text is recorded and then passed to onStatus, which lets a test act in the
      // middle of a dial, as the cancel and time-out tests do.
      m_dialer->OnStatusChange = [this](RasDialer&, const std::string& s) {
        statuses.push_back(s);
        if (onStatus) onStatus(s);
      };
      // Counts OnDisconnected calls; each failed, cancelled or timed-out dial below adds exactly
      // one.
      m_dialer->OnDisconnected = [this](RasDialer&) { ++disconnects; };
    }
    return *m_dialer;
  }

  ScriptedRas ras;
  // Whatever the dialer tells the user is read back from messages.messages.
  os::RecordingMessageSink messages;
  std::vector<std::string> statuses;
  std::function<void(const std::string&)> onStatus;
  int disconnects = 0;

 private:
  std::unique_ptr<RasDialer> m_dialer;
};

TEST_F(RasDialerTest, DialsTheServiceAndReportsEachStateWithItsText) {
  // The states the scripted dial passes through, each reported once through OnStatusChange with
  // the module's text.
  ras.script = {{os::RASCS_OpenPort},      {os::RASCS_ConnectDevice}, {os::RASCS_Authenticate},
                {os::RASCS_Authenticated}, {os::RASCS_LogonNetwork},  {os::RASCS_Connected}};
  RasDialer& d = Dialer();
  EXPECT_EQ(d.Entries(), (base::StringList{"Mobile broadband", "Office VPN"}));
  d.SetService("Mobile broadband");
  EXPECT_EQ(d.Service(), "Mobile broadband");
  EXPECT_FALSE(d.IsConnected());
  d.Connect();
  EXPECT_TRUE(d.OwnConnection());
  EXPECT_TRUE(d.IsConnected());
  ASSERT_EQ(ras.dials.size(), 1u);
  EXPECT_EQ(ras.dials[0].entry, "Mobile broadband");
  // The module's own texts, not the built-in ones.
  EXPECT_EQ(statuses, (std::vector<std::string>{
                          "Preparing the connection...", "Connecting...",
                          "Verifying user name and password", "User name and password verified",
                          "Getting a network address", "Successfully connected"}));
  EXPECT_TRUE(messages.messages.empty());

  // Already up: nothing is dialled again, and the line is no longer its own.
  d.Connect();
  EXPECT_EQ(ras.dials.size(), 1u);
  EXPECT_FALSE(d.OwnConnection());
}

TEST_F(RasDialerTest, StatusTextsFallBackToTheBuiltInOnesWithoutTheModulesStrings) {
  RasDialer& d = Dialer();
  // d is made before this swap; bare is made after it against a module with no strings, so each of
  // its texts is the built-in one, and state 7, which has none, gives an empty string.
  os::RegisterModule(kRasModule, {});  // a module without string resources
  RasDialer bare;
  EXPECT_EQ(bare.StatusText(os::RASCS_OpenPort), "Initializing...");
  EXPECT_EQ(bare.StatusText(os::RASCS_AllDevicesConnected), "Dialing...");
  EXPECT_EQ(bare.StatusText(os::RASCS_LogonNetwork), "Logging on to Network");
  EXPECT_EQ(bare.StatusText(os::RASCS_Connected), "Successfully connected");
  EXPECT_EQ(bare.StatusText(7), "");
  // With the full module back, a state the module has no string for still shows the built-in text.
  os::RegisterRasModule();
  EXPECT_EQ(d.StatusText(os::RASCS_AllDevicesConnected), "Dialing...");  // no string of its own
}

TEST_F(RasDialerTest, AnUnknownServiceIsRefusedAndClearedAndNothingIsDialled) {
  RasDialer& d = Dialer();
  // A valid service comes first, so the test shows that a refused name clears it rather than
  // leaving the old one.
  d.SetService("Mobile broadband");
  d.SetService("Modem");
  EXPECT_EQ(messages.messages, std::vector<std::string>{"Invalid service name"});
  EXPECT_EQ(d.Service(), "");
  d.Connect();
  EXPECT_TRUE(ras.dials.empty());
  EXPECT_FALSE(d.OwnConnection());
}

TEST_F(RasDialerTest, TheServiceCannotChangeWhileConnected) {
  RasDialer& d = Dialer();
  d.SetService("Mobile broadband");
  d.Connect();
  d.SetService("Office VPN");
  EXPECT_EQ(messages.messages, std::vector<std::string>{kOnlyBefore});
  EXPECT_EQ(d.Service(), "Mobile broadband");
  // After HangUp the same change goes through.
  d.HangUp();
  d.SetService("Office VPN");
  EXPECT_EQ(d.Service(), "Office VPN");
}

TEST_F(RasDialerTest, AnyConnectionWithAnAddressCountsWhenTheServiceIsNotForced) {
  // Only the second connection, "Cable", has an address, and it belongs to no entry of the phone
  // book.
  ras.connections = {{7, "Office VPN", "vpn", ""}, {8, "Cable", "pppoe", "192.0.2.4"}};
  RasDialer& d = Dialer();
  d.ForceService = false;
  d.SetService("Mobile broadband");
  EXPECT_TRUE(d.IsConnected());
  d.Connect();
  EXPECT_TRUE(ras.dials.empty());
  EXPECT_FALSE(d.OwnConnection());
  d.HangUp();
  EXPECT_TRUE(ras.hungUp.empty()) << "a line the program did not dial is never hung up";
  EXPECT_EQ(disconnects, 0);

  d.ForceService = true;
  EXPECT_FALSE(d.IsConnected()) << "only a connection of the service counts";
  // Cable loses its address, leaving no connection that could count.
  ras.connections[1].ipAddress.clear();
  d.ForceService = false;
  EXPECT_FALSE(d.IsConnected()) << "a connection without an address is not on-line";
}

TEST_F(RasDialerTest, HangUpWithAnEmptyPhoneBookCallsNothing) {
  // With no entries, HangUp makes no call and fires no OnDisconnected, and SetService answers as
  // if dial-up networking were missing.
  ras.entries.clear();
  RasDialer& d = Dialer();
  EXPECT_FALSE(d.HasEntries());
  d.HangUp();
  EXPECT_TRUE(ras.hungUp.empty());
  EXPECT_EQ(disconnects, 0);
  d.SetService("Mobile broadband");
  EXPECT_EQ(messages.messages, std::vector<std::string>{kNoRas});
  EXPECT_EQ(d.Service(), "");
}

TEST_F(RasDialerTest, WithoutTheModuleThereAreNoEntriesAndNothingHappens) {
  // The dialer lives in a block so it is gone before the module is registered again.
  os::UnregisterModule(kRasModule);
  {
    RasDialer d;
    EXPECT_TRUE(d.Entries().empty());
    EXPECT_FALSE(d.IsConnected());
    d.SetService("Mobile broadband");
    EXPECT_EQ(messages.messages, std::vector<std::string>{kNoRas});
    d.Connect();
    d.HangUp();
  }
  os::RegisterRasModule();
  EXPECT_TRUE(ras.dials.empty());
  EXPECT_TRUE(ras.hungUp.empty());
}

TEST_F(RasDialerTest, AServiceWithoutNetworkManagerCountsAsNoDialUpNetworking) {
  // The scripted service reports itself unavailable; the dialer then shows no entries, no
  // connection and the same text as with no module.
  ras.available = false;
  RasDialer& d = Dialer();
  EXPECT_FALSE(d.HasEntries());
  EXPECT_FALSE(d.IsConnected());
  d.SetService("Mobile broadband");
  EXPECT_EQ(messages.messages, std::vector<std::string>{kNoRas});
}

TEST_F(RasDialerTest, EveryEntryIsListedHoweverManyThereAre) {
  ras.entries.clear();
  base::StringList expected;
  // Forty entries and thirteen connections, the last being "Entry 40" behind twelve others:
  // neither list may be cut short at a fixed size.
  for (int i = 1; i <= 40; ++i) {
    ras.entries.push_back({"Entry " + std::to_string(i), true, ""});
    expected.push_back("Entry " + std::to_string(i));
  }
  for (int i = 1; i <= 12; ++i) ras.connections.push_back({os::HRASCONN(i), "Other", "vpn", ""});
  ras.connections.push_back({99, "Entry 40", "gsm", ""});
  RasDialer& d = Dialer();
  EXPECT_EQ(d.Entries(), expected);
  d.SetService("Entry 40");
  EXPECT_TRUE(d.IsConnected()) << "the thirteenth connection is found too";
}

TEST_F(RasDialerTest, ThePasswordIsGivenOnlyToAnEntryWithoutOne) {
  RasDialer& d = Dialer();
  d.Password = "secret";
  // An entry with a stored password is dialled with an empty password; the entry without one gets
  // Password.
  d.SetService("Office VPN");  // has a password stored
  d.Connect();
  d.HangUp();
  d.SetService("Mobile broadband");
  d.Connect();
  ASSERT_EQ(ras.dials.size(), 2u);
  EXPECT_EQ(ras.dials[0].password, "");
  EXPECT_EQ(ras.dials[1].password, "secret");
}

TEST_F(RasDialerTest, AFailedDialIsHungUpAndRaisesTheServicesText) {
  // The second step fails with this code, and the dialer looks its text up through ras.errorTexts.
  // The test then finds the dial's own handle hung up and one disconnect reported.
  ras.script = {{os::RASCS_OpenPort}, {os::RASCS_ConnectDevice, os::kBusErrorBase + 3}};
  ras.errorTexts[os::kBusErrorBase + 3] = "NetworkManager: No suitable device found";
  RasDialer& d = Dialer();
  d.SetService("Mobile broadband");
  try {
    d.Connect();
    FAIL() << "no error";
  } catch (const ERASError& e) {
    EXPECT_EQ(e.Message(), "NetworkManager: No suitable device found");
    EXPECT_EQ(e.ErrorCode, os::kBusErrorBase + 3);
  }
  EXPECT_EQ(ras.hungUp, std::vector<os::HRASCONN>{ras.dials.at(0).handle});
  EXPECT_EQ(disconnects, 1);
}

// Codes in NetworkManager's reason ranges get its texts. A device reason with no text of its own
// still names the number, and a code outside every range falls back to "RAS error no" and the
// number.
TEST_F(RasDialerTest, ErrorTexts) {
  const struct {
    os::DWORD code;
    std::string message;
  } cases[] = {
      {os::ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, "The connection profile was not found."},
      {os::kActiveReasonBase + 9,
       "NetworkManager: No secrets (password, key) were available for the connection."},
      {os::kDeviceReasonBase + 44, "NetworkManager: The SIM card is missing."},
      {os::kDeviceReasonBase + 999, "NetworkManager: the device failed (reason 999)."},
      {12345, "RAS error no 12345"},
  };
  for (const auto& c : cases) EXPECT_EQ(ERASError(c.code).Message(), c.message) << c.code;
  // Without the module, even a known code has no text.
  os::UnregisterModule(kRasModule);
  EXPECT_EQ(ERASError(623).Message(), "") << "no module, no text";
  os::RegisterRasModule();
}

TEST_F(RasDialerTest, ADialThatRasDialRefusesIsHungUpBeforeTheError) {
  // Here the dial call itself fails, not a scripted state; the dial is still taken down, so
  // OnDisconnected fires once.
  ras.dialFailure = os::ERROR_RASMAN_CANNOT_INITIALIZE;
  RasDialer& d = Dialer();
  d.SetService("Mobile broadband");
  EXPECT_THROW(d.Connect(), ERASError);
  EXPECT_EQ(disconnects, 1);
}

TEST_F(RasDialerTest, CancelDuringADialHangsUpAndRaisesTheCancelError) {
  ras.script = {{os::RASCS_OpenPort}};
  RasDialer& d = Dialer();
  d.SetService("Mobile broadband");
  // Cancels from inside the first status report, while Connect is still dialling.
  onStatus = [&](const std::string&) { d.Cancel(); };
  try {
    d.Connect();
    FAIL() << "no error";
  } catch (const base::ECanceledError& e) {
    EXPECT_EQ(e.Message(), "Operation has been canceled");
  }
  EXPECT_EQ(ras.hungUp.size(), 1u);
  EXPECT_EQ(disconnects, 1);
}

TEST_F(RasDialerTest, ADialTimesOutAfterItsSecondsOnTheTickSourceAndIsTakenDown) {
  // A clock that starts at 1000 ms and moves only when told, installed for this test.
  os::ManualTickSource clock(1000);
  os::ScopedTickSource installed(&clock);
  ras.script = {{os::RASCS_OpenPort}};
  RasDialer& d = Dialer();
  EXPECT_EQ(d.TimeOut(), 120);
  d.SetService("Mobile broadband");
  // The dial hangs; the clock moves on by the whole time-out, not the test.
  onStatus = [&](const std::string&) { clock.Advance(120 * 1000); };
  try {
    d.Connect();
    FAIL() << "no error";
  } catch (const base::ETimedOutError& e) {
    EXPECT_EQ(e.Message(), "Operation timed out");
  }
  EXPECT_EQ(ras.hungUp.size(), 1u) << "a timed-out dial is not left running";
  EXPECT_EQ(disconnects, 1);
  EXPECT_TRUE(d.OwnConnection());
}

}  // namespace
}  // namespace platform

// The dial-up manager over NetworkManager, as python3-dbusmock plays it on a
// private bus given to the program as the system bus: the machine's own
// buses are never touched.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCallWatcher>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "os/message_loop.h"
#include "os/ras.h"
#include "platform/ras_dialer.h"
#include "tests/support/peer_script.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

// The helper script run by RunPeer, which returns the variables it prints as a map: start a
// private bus, add the NetworkManager mock, stop.
constexpr char kScript[] = "dbus-mock.sh";
const QString kNm = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNmPath = QStringLiteral("/org/freedesktop/NetworkManager");
// Interface of the mock's control methods, used below for ClearCalls, GetCalls, AddMethod,
// EmitSignal, AddObject and AddProperty.
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

// Profiles in the order they are added; the mock numbers them from 0.
const struct {
  // Added in this order, so the index is the number in the profile's settings path: Mobile
  // broadband is Settings/0 and DSL is Settings/3.
  const char* id;
  // NetworkManager's connection type, written into the profile's settings as given.
  const char* type;
  bool entry;  // listed as a phone-book entry
} kProfiles[] = {
    {"Mobile broadband", "gsm", true},
    {"Wired", "802-3-ethernet", false},
    {"Office VPN", "vpn", true},
    {"DSL", "pppoe", true},
    {"Home Wi-Fi", "802-11-wireless", false},
    {"wg-office", "wireguard", true},
    {"Phone", "bluetooth", true},
};

// The bus, the mock and its seven profiles are started once for the suite and shared by every
// test. Each test gets a fresh RasDialer and an empty call log. Methods a test replaces on the
// mock stay replaced for later tests, so such tests put QuickActivation back at the end.
class RasNetworkManagerPeers : public ::testing::Test {
 protected:
  // On a missing tool only s_skip is set, and SetUp skips each test; on any other failed step
  // s_started stays false and SetUp fails each test.
  static void SetUpTestSuite() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty()) {
      s_skip = "dbus-daemon or gdbus is missing (../shared/peers/dbus-mock.sh start installs them)";
      return;
    }
    s_dir = std::make_unique<testsupport::TempDir>();
    std::map<std::string, std::string> buses =
        testsupport::RunPeer(kScript, {QStringLiteral("start"), DirArg()});
    if (buses["DBUS_SYSTEM_BUS_ADDRESS"].empty()) return;
    // The script prints shell-quoted values: "\," stands for ",".
    s_address = QString::fromStdString(buses["DBUS_SYSTEM_BUS_ADDRESS"]).remove(QLatin1Char('\\'));
    // Read when the module first reaches the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", s_address.toUtf8());
    std::map<std::string, std::string> mock = testsupport::RunPeer(
        kScript, {QStringLiteral("add"), QStringLiteral("networkmanager"), DirArg()});
    if (mock["MOCK_NETWORKMANAGER_PID"].empty()) return;
    // Each profile goes through the mock's Settings.AddConnection, which numbers it after those
    // before it.
    for (const auto& p : kProfiles) {
      // Settings in gdbus's text form: a dictionary for the connection setting holding id and
      // type.
      const QString settings = QStringLiteral("{'connection': {'id': <'%1'>, 'type': <'%2'>}}")
                                   .arg(QString::fromLatin1(p.id), QString::fromLatin1(p.type));
      Gdbus(QStringLiteral("/org/freedesktop/NetworkManager/Settings"),
            QStringLiteral("org.freedesktop.NetworkManager.Settings.AddConnection"), {settings});
    }
    s_started = true;
  }

  static void TearDownTestSuite() {
    // Nothing to stop when the suite was skipped before a directory was made.
    if (!s_dir) return;
    testsupport::RunPeer(kScript, {QStringLiteral("stop"), DirArg()});
    s_dir.reset();
  }

  void SetUp() override {
    if (!s_skip.empty()) GTEST_SKIP() << s_skip;
    ASSERT_TRUE(s_started) << kScript << " did not start NetworkManager's mock";
    // The call log is cleared so Calls shows this test's calls only.
    Gdbus(kNmPath, kMock + QStringLiteral(".ClearCalls"), {});
    dialer = std::make_unique<RasDialer>();
    // Every status is kept in order and also handed to onStatus, which a test sets to act in the
    // middle of a dial.
    dialer->OnStatusChange = [this](RasDialer&, const std::string& s) {
      statuses.push_back(s);
      if (onStatus) onStatus(s);
    };
  }

  // Valid only once SetUpTestSuite has made s_dir.
  static QString DirArg() { return QString::fromStdString(s_dir->Path().string()); }

  // One call on the private bus; its printed answer.
  static std::string Gdbus(const QString& path, const QString& method, const QStringList& args) {
    QProcess gdbus;
    // Each call names the private bus by address and NetworkManager's bus name as destination; the
    // method's arguments follow in gdbus's text form.
    gdbus.start(QStringLiteral("gdbus"),
                QStringList{QStringLiteral("call"), QStringLiteral("--address"), s_address,
                            QStringLiteral("--dest"), kNm, QStringLiteral("--object-path"), path,
                            QStringLiteral("--method"), method} +
                    args);
    // Failures are recorded without stopping the test, and whatever was printed is still returned.
    EXPECT_TRUE(gdbus.waitForFinished(30000));
    EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
    return gdbus.readAllStandardOutput().toStdString();
  }

  // The mock's log of method calls since the last ClearCalls, as gdbus prints it.
  static std::string Calls() { return Gdbus(kNmPath, kMock + QStringLiteral(".GetCalls"), {}); }

  // ActivateConnection answers with a connection still activating, named
  // after the number of active connections, which the test then moves on.
  static void SlowActivation() {
    // The new active connection is named 'Slow' plus the count of active connections before it,
    // which is why tests read ActiveConnections before dialling.
    Gdbus(kNmPath, kMock + QStringLiteral(".AddMethod"),
          {kNm, QStringLiteral("ActivateConnection"), QStringLiteral("ooo"), QStringLiteral("o"),
           QStringLiteral("ret = self.AddActiveConnection([], args[0], '/', 'Slow' + "
                          "str(len(self.Get('org.freedesktop.NetworkManager', "
                          "'ActiveConnections'))), dbus.UInt32(1))")});
  }
  static void QuickActivation() {
    // Puts back the mock's own ActivateConnection; needed because the mock outlives each test.
    Gdbus(kNmPath, kMock + QStringLiteral(".AddMethod"),
          {kNm, QStringLiteral("ActivateConnection"), QStringLiteral("ooo"), QStringLiteral("o"),
           QStringLiteral("ret = self.activate_connection(self, args[0], args[1], args[2])")});
  }
  // The number a slow activation's name gets: the active connections
  // before it.
  static int ActiveConnections() {
    // Counts each occurrence of "ActiveConnection/" in the printed property: two paths listed give
    // 2, so the next slow activation is named Slow2.
    const std::string paths = Gdbus(kNmPath, QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                    {kNm, QStringLiteral("ActiveConnections")});
    int active = 0;
    for (std::size_t at = paths.find("ActiveConnection/"); at != std::string::npos;
         at = paths.find("ActiveConnection/", at + 1)) {
      ++active;
    }
    return active;
  }
  static void ActiveStateChanged(const std::string& activeName, int state, int reason) {
    // Has the mock emit Connection.Active's StateChanged signal, with the two numbers as state and
    // reason, from that active connection's object.
    Gdbus(QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/") +
              QString::fromStdString(activeName),
          kMock + QStringLiteral(".EmitSignal"),
          {QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"),
           QStringLiteral("StateChanged"), QStringLiteral("uu"),
           QStringLiteral("[<uint32 %1>, <uint32 %2>]").arg(state).arg(reason)});
  }

  std::unique_ptr<RasDialer> dialer;
  std::vector<std::string> statuses;
  // Empty unless a test sets it.
  std::function<void(const std::string&)> onStatus;

  // Shared by the whole suite, since the bus and mock live from SetUpTestSuite to
  // TearDownTestSuite.
  static inline std::unique_ptr<testsupport::TempDir> s_dir;
  static inline QString s_address;
  static inline bool s_started = false;
  static inline std::string s_skip;
};

TEST_F(RasNetworkManagerPeers, TheOnDemandProfilesAreTheEntriesInNetworkManagersOrder) {
  // Only the profiles marked entry, kept in their order: Mobile broadband, Office VPN, DSL,
  // wg-office, Phone.
  base::StringList expected;
  for (const auto& p : kProfiles) {
    if (p.entry) expected.push_back(p.id);
  }
  EXPECT_EQ(dialer->Entries(), expected);
}

TEST_F(RasNetworkManagerPeers, ADialActivatesTheProfileAndAHangUpDeactivatesIt) {
  dialer->SetService("DSL");
  EXPECT_FALSE(dialer->IsConnected());
  dialer->Connect();
  // The dial was made by this dialer, so it owns the connection.
  EXPECT_TRUE(dialer->OwnConnection());
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), "Successfully connected");
  // The mock's answer is already activated: that is read, not waited for.
  EXPECT_NE(Calls().find("'ActivateConnection', [<objectpath "
                         "'/org/freedesktop/NetworkManager/Settings/3'>"),
            std::string::npos)
      << Calls();
  EXPECT_TRUE(dialer->IsConnected());
  int disconnects = 0;
  // Set before HangUp so the single disconnect can be counted.
  dialer->OnDisconnected = [&](RasDialer&) { ++disconnects; };
  dialer->HangUp();
  EXPECT_EQ(disconnects, 1);
  EXPECT_NE(Calls().find("'DeactivateConnection', [<objectpath "
                         "'/org/freedesktop/NetworkManager/ActiveConnection/"),
            std::string::npos)
      << Calls();
}

TEST_F(RasNetworkManagerPeers, ASlowDialReportsProgressAndEndsWithNetworkManagersReason) {
  SlowActivation();
  dialer->SetService("Mobile broadband");
  bool failed = false;
  // Read before Connect, so it matches the name SlowActivation gives this dial's active
  // connection.
  const int active = ActiveConnections();
  // Activating: the dial follows the connection, until NetworkManager gives
  // up for want of secrets.
  onStatus = [&](const std::string& s) {
    // Only the first "Connecting..." triggers the failure; failed stops the signal being sent
    // again on later statuses.
    if (s == "Connecting..." && !failed) {
      failed = true;
      // State 4 with reason 9 must come back as the "No secrets" message checked below.
      ActiveStateChanged("Slow" + std::to_string(active), 4, 9);
    }
  };
  try {
    dialer->Connect();
    ADD_FAILURE() << "no error";
  } catch (const ERASError& e) {
    // The dialer's message is "NetworkManager: " followed by the reason's text.
    EXPECT_EQ(e.Message(),
              "NetworkManager: No secrets (password, key) were available for the connection.");
  }
  QuickActivation();
  EXPECT_TRUE(failed) << "no progress was reported";
  EXPECT_EQ(statuses.front(), "Preparing the connection...");
}

TEST_F(RasNetworkManagerPeers, ARefusedActivationGivesNetworkManagersText) {
  // Activation now raises a D-Bus error; its message, not its error name, is what the dialer
  // reports.
  Gdbus(kNmPath, kMock + QStringLiteral(".AddMethod"),
        {kNm, QStringLiteral("ActivateConnection"), QStringLiteral("ooo"), QStringLiteral("o"),
         QStringLiteral("raise dbus.exceptions.DBusException('No suitable device found for this "
                        "connection', name='org.freedesktop.NetworkManager.UnknownDevice')")});
  dialer->SetService("Office VPN");
  try {
    dialer->Connect();
    ADD_FAILURE() << "no error";
  } catch (const ERASError& e) {
    EXPECT_EQ(e.Message(), "NetworkManager: No suitable device found for this connection");
  }
  QuickActivation();
}

TEST_F(RasNetworkManagerPeers, TheOnLineTestSeesAnActiveConnectionWithAnAddress) {
  dialer->SetService("wg-office");
  dialer->Connect();
  // The active connection of that dial gets an IPv4 configuration.
  const std::string marker = "/org/freedesktop/NetworkManager/ActiveConnection/";
  const std::string props = Gdbus(kNmPath, QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                  {kNm, QStringLiteral("ActiveConnections")});
  // The last active connection listed is taken as the one this dial made.
  const std::size_t last = props.rfind(marker);
  ASSERT_NE(last, std::string::npos) << props;
  // The path runs from the marker to the next single quote, which closes it in gdbus's output.
  const std::string activePath = props.substr(last, props.find('\'', last) - last);
  // An IPv4 configuration object with one address is added, then linked to that active connection
  // as its Ip4Config property.
  Gdbus(kNmPath, kMock + QStringLiteral(".AddObject"),
        {QStringLiteral("/org/freedesktop/NetworkManager/IP4Config/7"),
         QStringLiteral("org.freedesktop.NetworkManager.IP4Config"),
         QStringLiteral("{'AddressData': <[{'address': <'10.64.0.7'>, 'prefix': <uint32 24>}]>}"),
         QStringLiteral("[]")});
  Gdbus(QString::fromStdString(activePath), kMock + QStringLiteral(".AddProperty"),
        {QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"),
         QStringLiteral("Ip4Config"),
         QStringLiteral("<objectpath '/org/freedesktop/NetworkManager/IP4Config/7'>")});

  RasDialer other;
  // With ForceService off, IsConnected is true for any active connection with an address, and
  // Connect leaves the connection unowned.
  other.ForceService = false;
  other.SetService("Phone");
  EXPECT_TRUE(other.IsConnected()) << "wg-office has an address";
  other.Connect();
  EXPECT_FALSE(other.OwnConnection());
  // With ForceService on, only the chosen profile's own connection counts.
  other.ForceService = true;
  EXPECT_FALSE(other.IsConnected()) << "Phone itself is not up";
  // Takes the wg-office dial down before the test ends.
  dialer->HangUp();
}

// What GetSecrets answers for a profile's setting, as "setting.key=value" or
// the error's name; asked by NetworkManager's mock itself (ownBus false), the
// only caller the agent answers, or by another program on the bus.
std::string AskSecrets(const QString& agent, const QString& profilePath, const QString& setting,
                       bool asNetworkManager = true) {
  // A connection of its own, so the question comes from a bus name other than the dialer's agent;
  // Qt reuses an existing connection opened under the same name.
  QDBusConnection side = QDBusConnection::connectToBus(
      qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("asking-side"));
  // AskAgent is the mock method taught in the test below; it relays to the agent from
  // NetworkManager's own name.
  QDBusMessage call =
      asNetworkManager
          ? QDBusMessage::createMethodCall(kNm, kNmPath, kNm, QStringLiteral("AskAgent"))
          : QDBusMessage::createMethodCall(
                agent, QStringLiteral("/org/freedesktop/NetworkManager/SecretAgent"),
                QStringLiteral("org.freedesktop.NetworkManager.SecretAgent"),
                QStringLiteral("GetSecrets"));
  if (asNetworkManager) {
    call.setArguments({agent, QVariant::fromValue(QDBusObjectPath(profilePath)), setting});
  } else {
    // GetSecrets with an empty connection map, the profile path, the setting name, no hints and
    // flags 1.
    call.setArguments({QVariant::fromValue(QMap<QString, QVariantMap>{}),
                       QVariant::fromValue(QDBusObjectPath(profilePath)), setting, QStringList{},
                       1u});
  }
  // The agent answers from this thread's event loop, which a blocking call
  // would stop.
  QDBusPendingCallWatcher watcher(side.asyncCall(call));
  // Pumps the event loop until the reply arrives, so the agent in this process can answer.
  os::WaitUntil([&] { return watcher.isFinished(); });
  const QDBusMessage reply = watcher.reply();
  if (reply.type() != QDBusMessage::ReplyMessage) {
    // The mock passes the agent's error on inside its own.
    const QString name = reply.errorName() + QLatin1Char(' ') + reply.errorMessage();
    return name.contains(QStringLiteral("NoSecrets"))
               ? std::string("org.freedesktop.NetworkManager.SecretAgent.NoSecrets")
               : name.toStdString();
  }
  std::string text;
  // The a{sa{sv}} answer is flattened: a plain value gives "gsm.password=pa55 word", a nested map
  // such as vpn's secrets gives "vpn.secrets.password=pa55 word".
  const auto settings = qdbus_cast<QMap<QString, QVariantMap>>(reply.arguments().value(0));
  for (auto s = settings.cbegin(); s != settings.cend(); ++s) {
    for (auto v = s.value().cbegin(); v != s.value().cend(); ++v) {
      text += s.key().toStdString() + "." + v.key().toStdString();
      if (v.value().canConvert<QDBusArgument>()) {
        const auto inner = qdbus_cast<QMap<QString, QString>>(v.value());
        for (auto i = inner.cbegin(); i != inner.cend(); ++i) {
          text += "." + i.key().toStdString() + "=" + i.value().toStdString();
        }
      } else {
        text += "=" + v.value().toString().toStdString();
      }
    }
  }
  return text;
}

TEST_F(RasNetworkManagerPeers, ADialsPasswordGoesToNetworkManagerForThatDialOnly) {
  // Still activating when GetSecrets comes, as NetworkManager asks then.
  SlowActivation();
  // NetworkManager asks the agent from its own bus name: the mock is taught to.
  QDBusMessage teach =
      QDBusMessage::createMethodCall(kNm, kNmPath, kMock, QStringLiteral("AddMethod"));
  // Signature sos: agent name, profile path and setting. The body calls the agent's GetSecrets
  // from the mock's connection, which holds NetworkManager's name, and returns its answer.
  teach.setArguments({kNm, QStringLiteral("AskAgent"), QStringLiteral("sos"),
                      QStringLiteral("a{sa{sv}}"),
                      QStringLiteral("ret = self.connection.call_blocking(args[0], "
                                     "'/org/freedesktop/NetworkManager/SecretAgent', "
                                     "'org.freedesktop.NetworkManager.SecretAgent', 'GetSecrets', "
                                     "'a{sa{sv}}osasu', ({}, args[1], args[2], [], 1))")});
  QDBusConnection mockControl = QDBusConnection::connectToBus(
      qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("asking-side"));
  ASSERT_EQ(mockControl.call(teach).type(), QDBusMessage::ReplyMessage);
  // The backend is driven directly, with a password, rather than through RasDialer.
  os::RasBackend& backend = os::CurrentRasBackend();
  const std::string activeName = "Slow" + std::to_string(ActiveConnections());
  std::vector<os::DWORD> states;
  os::HRASCONN handle = os::kNoRasConnection;
  ASSERT_EQ(backend.Dial(
                "Mobile broadband", "pa55 word",
                [&](os::DWORD state, os::DWORD) { states.push_back(state); }, handle),
            0u);
  // Two state callbacks show the dial is under way before secrets are asked.
  os::WaitUntil([&] { return states.size() >= 2; });
  // The agent's unique bus name, taken from the backend's named connection.
  const QString agent = QDBusConnection(QStringLiteral("inboxer-dial-up")).baseService();
  const QString mobile = QStringLiteral("/org/freedesktop/NetworkManager/Settings/0");
  const QString dsl = QStringLiteral("/org/freedesktop/NetworkManager/Settings/3");
  const QString noSecrets = QStringLiteral("org.freedesktop.NetworkManager.SecretAgent.NoSecrets");
  const struct {
    QString profile;
    QString setting;
    std::string answer;
  } kCases[] = {
      {mobile, QStringLiteral("gsm"), "gsm.password=pa55 word"},
      {mobile, QStringLiteral("vpn"), "vpn.secrets.password=pa55 word"},
      {mobile, QStringLiteral("802-11-wireless-security"), noSecrets.toStdString()},
      {dsl, QStringLiteral("gsm"), noSecrets.toStdString()},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(AskSecrets(agent, c.profile, c.setting), c.answer)
        << c.profile.toStdString() << " " << c.setting.toStdString();
  }
  // Any other program on the bus is told nothing.
  EXPECT_EQ(AskSecrets(agent, mobile, QStringLiteral("gsm"), false), noSecrets.toStdString());
  // Up: the dial is over and the password is no longer handed out.
  ActiveStateChanged(activeName, 2, 0);
  // Waits until the backend reports the connection up.
  os::WaitUntil([&] { return states.back() == os::RASCS_Connected; });
  const std::string after = AskSecrets(agent, mobile, QStringLiteral("gsm"));
  EXPECT_EQ(after.find("pa55"), std::string::npos) << after;
  // The answer is now an error name: it starts with "org.freedesktop.".
  EXPECT_EQ(after.rfind("org.freedesktop.", 0), 0u) << after;
  // HangUp returns 0 on success, as Dial did.
  EXPECT_EQ(backend.HangUp(handle), 0u);
  // Puts ActivateConnection back for the tests that follow.
  QuickActivation();
}

}  // namespace
}  // namespace platform

/*
 * Provides the dial-up backend over NetworkManager's D-Bus API, using Qt's D-Bus classes.
 * NetworkManagerRas lists on-demand connection profiles as phone-book entries, gives active
 * connection paths stable 32-bit handles, starts and deactivates activations, and numbers D-Bus
 * refusals so their messages can be looked up later. Each Dial creates an NmDial, which owns the
 * pending ActivateConnection call. It then follows the signals of the active connection, the VPN
 * and the devices, turning them into RASCONNSTATE progress until the line connects or fails. At
 * that point Stop withdraws any one-dial password and drops the subscriptions. Every call goes
 * through the system bus that Bus() reconnects on demand.
 */
#include "os/ras_network_manager.h"

#include <QtCore/QVariantMap>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>
#include <algorithm>
#include <optional>

#include "base/utf8.h"

namespace os {
namespace {

constexpr QLatin1String kService("org.freedesktop.NetworkManager");
constexpr QLatin1String kManagerPath("/org/freedesktop/NetworkManager");
constexpr QLatin1String kSettingsPath("/org/freedesktop/NetworkManager/Settings");
constexpr QLatin1String kManagerIface("org.freedesktop.NetworkManager");
constexpr QLatin1String kSettingsIface("org.freedesktop.NetworkManager.Settings");
constexpr QLatin1String kConnectionIface("org.freedesktop.NetworkManager.Settings.Connection");
constexpr QLatin1String kActiveIface("org.freedesktop.NetworkManager.Connection.Active");
constexpr QLatin1String kDeviceIface("org.freedesktop.NetworkManager.Device");
constexpr QLatin1String kVpnIface("org.freedesktop.NetworkManager.VPN.Connection");
constexpr QLatin1String kIp4Iface("org.freedesktop.NetworkManager.IP4Config");
constexpr QLatin1String kPropertiesIface("org.freedesktop.DBus.Properties");
constexpr QLatin1String kNoObject("/");

// A local service answers in milliseconds; this bounds a hung one.
constexpr int kCallTimeoutMs = 5000;
// Room for a reason text: RasGetErrorString's callers give 256 bytes.
constexpr std::size_t kMaxErrorText = 255;

// NMActiveConnectionState
constexpr uint kActiveActivating = 1;
constexpr uint kActiveActivated = 2;
// OnActiveStateChanged treats Deactivating and every higher state as the end of a dial.
constexpr uint kActiveDeactivating = 3;
// NMDeviceState
constexpr uint kDevicePrepare = 40;
constexpr uint kDeviceConfig = 50;
constexpr uint kDeviceNeedAuth = 60;
constexpr uint kDeviceIpConfig = 70;
constexpr uint kDeviceSecondaries = 90;
// A device failure is only remembered. The dial ends when the active connection leaves its
// activating states, and the failure then supplies the error.
constexpr uint kDeviceFailed = 120;
// NMVpnConnectionState
constexpr uint kVpnPrepare = 1;
constexpr uint kVpnNeedAuth = 2;
constexpr uint kVpnConnect = 3;
constexpr uint kVpnIpConfigGet = 4;
// NMSettingSecretFlags: the secret is asked for at each activation.
constexpr uint kSecretNotSaved = 0x2;

// The profile types one brings up on demand; see the README for the others.
const char* const kOnDemandTypes[] = {"gsm", "cdma",      "pppoe",    "adsl",
                                      "vpn", "wireguard", "bluetooth"};
// Settings that hold the secrets of those types.
const char* const kSecretSettings[] = {"gsm", "cdma", "pppoe", "adsl", "wireguard", "vpn"};

// NetworkManager's names are UTF-8; the program's text is ANSI. A character
// that ANSI lacks becomes "?", the same way each time, so the name still
// finds its profile.
std::string ToAnsi(const QString& text) {
  std::string out;
  // Works one code point at a time (toUcs4), so a character outside the BMP becomes a single "?"
  // rather than two.
  for (char32_t cp : text.toUcs4()) {
    std::optional<char> c = base::CodePointToAnsi(cp);
    out += c ? *c : '?';
  }
  return out;
}

// A blocking call bounded by kCallTimeoutMs. A timeout or a refusal comes back as an error
// message, and Ok rejects it.
QDBusMessage Call(QDBusConnection& bus, const QString& path, const QString& iface,
                  const QString& method, const QVariantList& args = {}) {
  QDBusMessage m = QDBusMessage::createMethodCall(kService, path, iface, method);
  m.setArguments(args);
  return bus.call(m, QDBus::Block, kCallTimeoutMs);
}

// A reply must carry at least one argument, so callers may read arguments().at(0) without further
// checks. A method that returns nothing never passes, which is why HangUp tests for an error
// message instead.
bool Ok(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

// An empty map on any failure, so a missing property reads as an invalid QVariant and converts to
// 0 or to an empty string.
QVariantMap AllProperties(QDBusConnection& bus, const QString& path, const QString& iface) {
  QDBusMessage reply = Call(bus, path, kPropertiesIface, QStringLiteral("GetAll"), {iface});
  if (!Ok(reply)) return {};
  return qdbus_cast<QVariantMap>(reply.arguments().at(0));
}

QVariant Property(QDBusConnection& bus, const QString& path, const QString& iface,
                  const QString& name) {
  QDBusMessage reply = Call(bus, path, kPropertiesIface, QStringLiteral("Get"), {iface, name});
  if (!Ok(reply)) return {};
  // Get wraps the value in a D-Bus variant, which is unwrapped here.
  return qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant();
}

QString PathOf(const QVariant& v) { return qvariant_cast<QDBusObjectPath>(v).path(); }

// An array of object paths is taken either as marshalled data (QDBusArgument) or as an already
// decoded list, so either form of the value works.
std::vector<QString> Paths(const QVariant& v) {
  std::vector<QString> paths;
  if (v.canConvert<QDBusArgument>()) {
    const QDBusArgument arg = qvariant_cast<QDBusArgument>(v);
    arg.beginArray();
    while (!arg.atEnd()) {
      QDBusObjectPath p;
      arg >> p;
      paths.push_back(p.path());
    }
    arg.endArray();
  } else {
    for (const QDBusObjectPath& p : qvariant_cast<QList<QDBusObjectPath>>(v)) {
      paths.push_back(p.path());
    }
  }
  return paths;
}

// The first IPv4 address of a configuration: AddressData, or the older
// Addresses (address, prefix, gateway in network byte order).
std::string FirstAddress(QDBusConnection& bus, const QString& configPath) {
  // An empty path or "/" means the connection has no IPv4 configuration yet, so there is no
  // address.
  if (configPath.isEmpty() || configPath == kNoObject) return {};
  const QVariant data = Property(bus, configPath, kIp4Iface, QStringLiteral("AddressData"));
  if (data.canConvert<QDBusArgument>()) {
    const QDBusArgument arg = qvariant_cast<QDBusArgument>(data);
    QString first;
    arg.beginArray();
    while (!arg.atEnd()) {
      QVariantMap address;
      arg >> address;
      // Every entry is read so that the array is fully consumed, but only the first address text
      // is kept.
      if (first.isEmpty()) first = address.value(QStringLiteral("address")).toString();
    }
    arg.endArray();
    // An address text longer than a dotted quad is no IPv4 address.
    if (!first.isEmpty() && first.size() <= static_cast<qsizetype>(RAS_MaxIpAddress)) {
      return first.toStdString();
    }
  }
  return {};
}

// Decodes GetSettings' dictionary of settings, each one a dictionary of values. Anything that is
// not marshalled data gives an empty result, which Profiles skips as having no connection section.
std::map<QString, QVariantMap> Sections(const QVariant& v) {
  std::map<QString, QVariantMap> sections;
  if (!v.canConvert<QDBusArgument>()) return sections;
  const QDBusArgument arg = qvariant_cast<QDBusArgument>(v);
  arg.beginMap();
  while (!arg.atEnd()) {
    QString name;
    QVariantMap values;
    arg.beginMapEntry();
    arg >> name >> values;
    arg.endMapEntry();
    sections[name] = values;
  }
  arg.endMap();
  return sections;
}

// The vpn setting's data is a string-to-string dictionary; anything else gives an empty map.
QMap<QString, QString> StringMap(const QVariant& v) {
  if (!v.canConvert<QDBusArgument>()) return {};
  return qdbus_cast<QMap<QString, QString>>(qvariant_cast<QDBusArgument>(v));
}

// Whether every secret of the profile is kept by NetworkManager or the
// user's keyring, so that a dial asks for none.
bool PasswordStored(const std::map<QString, QVariantMap>& sections) {
  // Starts out as stored and turns false at any "-flags" key with the not-saved bit set. For
  // example, password-flags 2 means not stored and 1 means stored. A profile with none of these
  // settings counts as stored.
  bool stored = true;
  for (const char* name : kSecretSettings) {
    auto it = sections.find(QString::fromLatin1(name));
    if (it == sections.end()) continue;
    for (auto v = it->second.cbegin(); v != it->second.cend(); ++v) {
      if (v.key().endsWith(QStringLiteral("-flags")) && (v.value().toUInt() & kSecretNotSaved)) {
        stored = false;
      }
    }
    // The VPN setting keeps its flags inside the data dictionary rather than as keys of its own,
    // so those are checked as well.
    if (it->first == QStringLiteral("vpn")) {
      const QMap<QString, QString> data = StringMap(it->second.value(QStringLiteral("data")));
      for (auto v = data.cbegin(); v != data.cend(); ++v) {
        if (v.key().endsWith(QStringLiteral("-flags")) && (v.value().toUInt() & kSecretNotSaved)) {
          stored = false;
        }
      }
    }
  }
  return stored;
}

}  // namespace

NmDial::NmDial(NetworkManagerRas& owner, HRASCONN handle, RasBackend::Progress progress)
    : m_owner(owner), m_handle(handle), m_progress(std::move(progress)) {}

// The watcher becomes the dial's child, so it is freed with the dial. On an error reply, a dial
// already hung up simply ends. Any other refusal becomes a numbered bus error, which is passed to
// the progress callback.
void NmDial::Started(QDBusPendingCallWatcher* call) {
  call->setParent(this);
  connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    QDBusPendingReply<QDBusObjectPath> reply = *w;
    // deleteLater, because the watcher is still emitting the signal being handled.
    w->deleteLater();
    if (reply.isError()) {
      if (m_abandoned) {
        m_finished = true;
        return;
      }
      Fail(m_owner.BusError(reply.error().name(), reply.error().message()));
      return;
    }
    Activated(reply.value().path());
  });
}

// Records the handle under the active path at once, so HangUp and Connections find it even before
// the first state arrives.
void NmDial::Activated(const QString& activePath) {
  m_activePath = activePath;
  m_owner.m_handles[activePath] = m_handle;
  QDBusConnection bus = m_owner.Bus();
  // A hang-up that came while the reply was pending is carried out now, using the path just
  // learned.
  if (m_abandoned) {
    m_finished = true;
    m_owner.Deactivate(activePath);
    return;
  }
  // Subscribed before the state is read, so no change between is missed.
  bus.connect(kService, activePath, kActiveIface, QStringLiteral("StateChanged"), this,
              SLOT(OnActiveStateChanged(uint, uint)));
  bus.connect(kService, activePath, kVpnIface, QStringLiteral("VpnStateChanged"), this,
              SLOT(OnVpnStateChanged(uint, uint)));
  const QVariantMap active = AllProperties(bus, activePath, kActiveIface);
  // Only the devices listed at this moment are followed; a device added later sends no states to
  // this dial.
  m_devices = Paths(active.value(QStringLiteral("Devices")));
  for (const QString& device : m_devices) {
    bus.connect(kService, device, kDeviceIface, QStringLiteral("StateChanged"), this,
                SLOT(OnDeviceStateChanged(uint, uint, uint)));
  }
  if (!active.contains(QStringLiteral("State"))) {
    // With no State property (the read failed or the object is gone), the dial fails with 20001,
    // "The connection failed."
    Fail(kActiveReasonBase + 1);
    return;
  }
  // An activation may be complete before its reply arrives: the state read
  // here reports it, not only a later signal.
  OnActiveStateChanged(active.value(QStringLiteral("State")).toUInt(), 0);
}

// While activating, the first report moves from OpenPort to ConnectDevice. A later activating
// signal repeats the last state, which Report drops as a duplicate.
void NmDial::OnActiveStateChanged(uint state, uint reason) {
  if (m_finished) return;
  if (state == kActiveActivating) {
    Report(m_lastState == RASCS_OpenPort ? RASCS_ConnectDevice : m_lastState);
  } else if (state == kActiveActivated) {
    Connected();
  } else if (state >= kActiveDeactivating) {
    // A device failure seen earlier takes the place of the active connection's reason. Otherwise,
    // reason 10 becomes 20010, "Authentication to the server failed."
    Fail(m_deviceFailure != 0 ? m_deviceFailure : kActiveReasonBase + reason);
  }
}

// The old state is not used, and states between the listed ones produce no report.
void NmDial::OnDeviceStateChanged(uint newState, uint, uint reason) {
  if (m_finished) return;
  if (newState == kDeviceFailed) {
    // Capped at 999 so the code stays inside the block from 21000 that RasErrorText reads as
    // device reasons.
    m_deviceFailure = kDeviceReasonBase + std::min<uint>(reason, 999);
  } else if (newState == kDevicePrepare) {
    Report(RASCS_ConnectDevice);
  } else if (newState == kDeviceConfig) {
    Report(RASCS_DeviceConnected);
  } else if (newState == kDeviceNeedAuth) {
    Report(RASCS_Authenticate);
  } else if (newState >= kDeviceIpConfig && newState <= kDeviceSecondaries) {
    // Authenticated is reported only when Authenticate was the last state, so a device that needed
    // no secrets goes straight to LogonNetwork.
    if (m_lastState == RASCS_Authenticate) Report(RASCS_Authenticated);
    Report(RASCS_LogonNetwork);
  }
}

void NmDial::OnVpnStateChanged(uint state, uint) {
  if (m_finished) return;
  // Failures arrive as the active connection's state change, with the reason.
  if (state == kVpnPrepare) {
    Report(RASCS_ConnectDevice);
  } else if (state == kVpnNeedAuth) {
    Report(RASCS_Authenticate);
  } else if (state == kVpnConnect) {
    if (m_lastState == RASCS_Authenticate) Report(RASCS_Authenticated);
    Report(RASCS_DeviceConnected);
  } else if (state == kVpnIpConfigGet) {
    Report(RASCS_LogonNetwork);
  }
}

// Consecutive repeats of a state are dropped, so each state reaches the callback once in a row,
// always with error 0.
void NmDial::Report(DWORD state) {
  if (state == m_lastState) return;
  m_lastState = state;
  m_progress(state, 0);
}

// Only the first failure counts. Stop runs before the callback, so a callback that hangs up or
// dials again finds this dial already finished.
void NmDial::Fail(DWORD error) {
  if (m_finished) return;
  Stop();
  // The state the dial had reached, as the service reports a failure.
  m_progress(m_lastState, error);
}

// Its only caller, OnActiveStateChanged, has already checked m_finished.
void NmDial::Connected() {
  Stop();
  m_lastState = RASCS_Connected;
  m_progress(RASCS_Connected, 0);
}

// What happens to the line after it is up is not reported: the dialer knows
// only a dial's progress, and an error after it would reach no caller.
void NmDial::Stop() {
  // The password offered for this handle is withdrawn even when no active path is known. Without a
  // path, no subscriptions were made, so there is nothing more to undo.
  m_finished = true;
  m_owner.DialEnded(m_handle);
  if (m_activePath.isEmpty()) return;
  QDBusConnection bus = m_owner.Bus();
  bus.disconnect(kService, m_activePath, kActiveIface, QStringLiteral("StateChanged"), this,
                 SLOT(OnActiveStateChanged(uint, uint)));
  bus.disconnect(kService, m_activePath, kVpnIface, QStringLiteral("VpnStateChanged"), this,
                 SLOT(OnVpnStateChanged(uint, uint)));
  for (const QString& device : m_devices) {
    bus.disconnect(kService, device, kDeviceIface, QStringLiteral("StateChanged"), this,
                   SLOT(OnDeviceStateChanged(uint, uint, uint)));
  }
}

// The bus connection has a name of its own, which Bus() looks up and reconnects under.
NetworkManagerRas::NetworkManagerRas() : m_busName(QStringLiteral("inboxer-dial-up")) {}

// Dials still waiting for their reply are left to the process's end: the bus
// that would call them back may be gone already.
NetworkManagerRas::~NetworkManagerRas() {
  // Finished dials are destroyed with the map. Unfinished ones are released from it and never
  // freed.
  for (auto& [handle, dial] : m_dials) {
    if (!dial->Finished()) static_cast<void>(dial.release());
  }
}

QDBusConnection NetworkManagerRas::Bus() {
  QDBusConnection bus(m_busName);
  if (bus.isConnected()) return bus;
  // Connected again each time until the bus is there: the program may start
  // before the system bus does.
  QDBusConnection::disconnectFromBus(m_busName);
  return QDBusConnection::connectToBus(QDBusConnection::SystemBus, m_busName);
}

bool NetworkManagerRas::Available() {
  QDBusConnection bus = Bus();
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  // False when the bus cannot be reached or no one owns NetworkManager's name on it.
  return bus.interface()->isServiceRegistered(kService).value();
}

bool NetworkManagerRas::OnDemandType(const QString& type) {
  return std::any_of(std::begin(kOnDemandTypes), std::end(kOnDemandTypes),
                     [&](const char* t) { return type == QLatin1String(t); });
}

// One GetSettings call per saved profile. A profile is skipped without error if its settings
// cannot be read, it lacks a connection section, its id is empty or its type is not on the
// on-demand list.
std::vector<NetworkManagerRas::Profile> NetworkManagerRas::Profiles() {
  std::vector<Profile> profiles;
  QDBusConnection bus = Bus();
  QDBusMessage list = Call(bus, kSettingsPath, kSettingsIface, QStringLiteral("ListConnections"));
  if (!Ok(list)) return profiles;
  for (const QString& path : Paths(list.arguments().at(0))) {
    QDBusMessage reply = Call(bus, path, kConnectionIface, QStringLiteral("GetSettings"));
    if (!Ok(reply)) continue;
    const std::map<QString, QVariantMap> sections = Sections(reply.arguments().at(0));
    auto connection = sections.find(QStringLiteral("connection"));
    if (connection == sections.end()) continue;
    const QString type = connection->second.value(QStringLiteral("type")).toString();
    const QString id = connection->second.value(QStringLiteral("id")).toString();
    if (!OnDemandType(type) || id.isEmpty()) continue;
    Profile p;
    p.path = path;
    p.type = type;
    // Cut to 256 UTF-16 units before conversion. ToAnsi gives one byte per code point, so the name
    // fits RASENTRYNAMEA with its terminator.
    p.entry.name = ToAnsi(id.left(static_cast<qsizetype>(RAS_MaxEntryName)));
    p.entry.passwordStored = PasswordStored(sections);
    // The user name is read from the setting named after the type, such as the "gsm" setting of a
    // gsm profile.
    auto own = sections.find(type);
    if (own != sections.end()) {
      p.entry.userName = ToAnsi(own->second.value(QStringLiteral("username"))
                                    .toString()
                                    .left(static_cast<qsizetype>(UNLEN)));
    }
    profiles.push_back(std::move(p));
  }
  return profiles;
}

std::vector<RasBackend::Entry> NetworkManagerRas::Entries() {
  std::vector<Entry> entries;
  for (Profile& p : Profiles()) entries.push_back(std::move(p.entry));
  return entries;
}

// Returns the handle already given to an active path, or the next number from the counter that
// Dial also uses. After 0xFFFFFFFE the counter wraps to 1, which skips the no-connection value.
HRASCONN NetworkManagerRas::HandleFor(const QString& activePath) {
  auto it = m_handles.find(activePath);
  if (it != m_handles.end()) return it->second;
  HRASCONN handle = m_nextHandle++;
  if (m_nextHandle == kNoRasConnection) m_nextHandle = 1;
  m_handles[activePath] = handle;
  return handle;
}

// Rebuilds m_handles on each call. Only paths still listed here and the paths of known dials keep
// their handles, so a line that goes away and comes back gets a new handle.
std::vector<RasBackend::Connection> NetworkManagerRas::Connections() {
  std::vector<Connection> connections;
  QDBusConnection bus = Bus();
  const std::vector<QString> paths =
      Paths(Property(bus, kManagerPath, kManagerIface, QStringLiteral("ActiveConnections")));
  // Handles of connections that are gone are forgotten, but not those of
  // dials still on their way.
  std::map<QString, HRASCONN> kept;
  for (const auto& [handle, dial] : m_dials) {
    if (!dial->ActivePath().isEmpty()) kept[dial->ActivePath()] = handle;
  }
  for (const QString& path : paths) {
    const QVariantMap active = AllProperties(bus, path, kActiveIface);
    const QString type = active.value(QStringLiteral("Type")).toString();
    const uint state = active.value(QStringLiteral("State")).toUInt();
    // Lists only on-demand types in state 1 or 2 (activating or activated). A deactivating line is
    // hidden.
    if (!OnDemandType(type) || state < kActiveActivating || state > kActiveActivated) continue;
    Connection c;
    c.handle = HandleFor(path);
    kept[path] = c.handle;
    c.entry = ToAnsi(active.value(QStringLiteral("Id"))
                         .toString()
                         .left(static_cast<qsizetype>(RAS_MaxEntryName)));
    c.deviceType = type.left(static_cast<qsizetype>(RAS_MaxDeviceType)).toStdString();
    c.ipAddress = FirstAddress(bus, PathOf(active.value(QStringLiteral("Ip4Config"))));
    connections.push_back(std::move(c));
  }
  m_handles = std::move(kept);
  return connections;
}

// Entry names are compared after ANSI conversion, so when two profiles convert to the same name,
// the first one listed is dialed.
DWORD NetworkManagerRas::Dial(const std::string& entry, const std::string& password,
                              Progress progress, HRASCONN& handle) {
  QString path;
  for (const Profile& p : Profiles()) {
    if (p.entry.name == entry) {
      path = p.path;
      break;
    }
  }
  if (path.isEmpty()) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  // Finished dials are dropped here, outside their own callbacks.
  std::erase_if(m_dials, [](const auto& d) { return d.second->Finished(); });
  // The handle is returned even if the activation fails later. Failures reach the dialer only
  // through the progress callback.
  handle = m_nextHandle++;
  if (m_nextHandle == kNoRasConnection) m_nextHandle = 1;
  auto dial = std::make_unique<NmDial>(*this, handle, std::move(progress));
  NmDial& d = *dial;
  m_dials[handle] = std::move(dial);
  QDBusMessage activate = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerIface,
                                                         QStringLiteral("ActivateConnection"));
  activate.setArguments({QVariant::fromValue(QDBusObjectPath(path)),
                         QVariant::fromValue(QDBusObjectPath(kNoObject)),
                         QVariant::fromValue(QDBusObjectPath(kNoObject))});
  // The password is offered to the agent under this handle before the activation is sent, so it is
  // there when NetworkManager asks for secrets. DialEnded withdraws it.
  if (!password.empty()) {
    m_agent.Offer(Bus(), handle, path, QString::fromStdString(base::AnsiToUtf8(password)));
  }
  // OpenPort is reported synchronously, during Dial itself. Every later state comes from the event
  // loop.
  d.Report(RASCS_OpenPort);
  // The reply is handled by Started's slot on the event loop, after Dial has returned 0.
  d.Started(new QDBusPendingCallWatcher(Bus().asyncCall(activate, kCallTimeoutMs), &d));
  return 0;
}

// Blocking, and its result is ignored. Activated uses it for a dial that was hung up before its
// path was known.
void NetworkManagerRas::Deactivate(const QString& activePath) {
  QDBusConnection bus = Bus();
  Call(bus, kManagerPath, kManagerIface, QStringLiteral("DeactivateConnection"),
       {QVariant::fromValue(QDBusObjectPath(activePath))});
}

void NetworkManagerRas::DialEnded(HRASCONN handle) { m_agent.Withdraw(Bus(), handle); }

// The password offer is withdrawn first. A dial whose reply is still pending is only marked as
// abandoned. Otherwise the path is looked up in m_handles, which Activated and Connections fill,
// and an unknown handle gives ERROR_INVALID_HANDLE.
DWORD NetworkManagerRas::HangUp(HRASCONN handle) {
  DialEnded(handle);
  auto dial = m_dials.find(handle);
  if (dial != m_dials.end() && dial->second->ActivePath().isEmpty()) {
    // Its reply is still on the way: it is taken down when it arrives.
    dial->second->Abandon();
    return 0;
  }
  if (dial != m_dials.end()) dial->second->Abandon();
  QString path;
  for (const auto& [p, h] : m_handles) {
    if (h == handle) path = p;
  }
  if (path.isEmpty()) return ERROR_INVALID_HANDLE;
  QDBusConnection bus = Bus();
  QDBusMessage reply =
      Call(bus, kManagerPath, kManagerIface, QStringLiteral("DeactivateConnection"),
           {QVariant::fromValue(QDBusObjectPath(path))});
  if (reply.type() == QDBusMessage::ErrorMessage) {
    return BusError(reply.errorName(), reply.errorMessage());
  }
  return 0;
}

DWORD NetworkManagerRas::BusError(const QString& name, const QString& message) {
  // Texts are cut to 255 bytes so that a 256-byte RasGetErrorString buffer holds them. An
  // identical text maps back to its code for as long as it stays in the table: the first new
  // refusal gets 22000 and the next one 22001.
  std::string text = "NetworkManager: " + ToAnsi(message.isEmpty() ? name : message);
  if (text.size() > kMaxErrorText) text.resize(kMaxErrorText);
  auto it = std::find(m_busErrors.begin(), m_busErrors.end(), text);
  if (it != m_busErrors.end()) {
    return kBusErrorBase + static_cast<DWORD>(it - m_busErrors.begin());
  }
  // A fixed number of texts: once all codes are given, the oldest is reused.
  if (m_busErrors.size() < kBusErrorCodes) {
    m_busErrors.push_back(text);
    return kBusErrorBase + static_cast<DWORD>(m_busErrors.size() - 1);
  }
  // Once 256 texts are held, slots are overwritten in turn from slot 0, so an old code may later
  // read as a newer text.
  const std::size_t slot = m_nextBusError++ % kBusErrorCodes;
  m_busErrors[slot] = text;
  return kBusErrorBase + static_cast<DWORD>(slot);
}

std::string NetworkManagerRas::ErrorText(DWORD code) {
  // Answers only codes below 22000 plus the number of texts held so far. Every other code,
  // including all codes that are not bus errors, gives an empty string.
  if (code < kBusErrorBase || code >= kBusErrorBase + m_busErrors.size()) return {};
  return m_busErrors[code - kBusErrorBase];
}

}  // namespace os

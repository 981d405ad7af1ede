#include "os/nm_secret_agent.h"

#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusReply>

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>

namespace os {
namespace {

constexpr QLatin1String kService("org.freedesktop.NetworkManager");
// NetworkManager calls its agents at this fixed path.
constexpr QLatin1String kAgentPath("/org/freedesktop/NetworkManager/SecretAgent");
constexpr QLatin1String kAgentManagerPath("/org/freedesktop/NetworkManager/AgentManager");
constexpr QLatin1String kAgentManagerIface("org.freedesktop.NetworkManager.AgentManager");
constexpr QLatin1String kNoSecrets("org.freedesktop.NetworkManager.SecretAgent.NoSecrets");
// How the program is known among NetworkManager's agents.
constexpr QLatin1String kIdentifier("inboxer.dial-up");
constexpr int kCallTimeoutMs = 5000;

// Settings whose secret is a plain "password" key.
const char* const kPasswordSettings[] = {"gsm", "cdma", "pppoe", "adsl"};
constexpr QLatin1String kVpnSetting("vpn");

QDBusMessage AgentManagerCall(const QString& method, const QVariantList& args = {}) {
  QDBusMessage m =
      QDBusMessage::createMethodCall(kService, kAgentManagerPath, kAgentManagerIface, method);
  m.setArguments(args);
  return m;
}

}  // namespace

NmSecretAgent::NmSecretAgent() {
  qDBusRegisterMetaType<NmSettings>();
  // QtDBus finds the slots' parameter types by the name they are written with.
  qRegisterMetaType<NmSettings>("NmSettings");
  qDBusRegisterMetaType<QMap<QString, QString>>();
}

void NmSecretAgent::Offer(QDBusConnection bus, HRASCONN dial, const QString& connectionPath,
                          const QString& password) {
  m_secrets[dial] = {connectionPath, password};
  if (m_exported) return;
  m_exported = bus.registerObject(kAgentPath, this, QDBusConnection::ExportAllSlots);
  if (!m_exported) return;
  // Waited for: NetworkManager asks its agents for secrets as soon as the
  // activation starts.
  const QDBusMessage reply = bus.call(AgentManagerCall(QStringLiteral("Register"), {kIdentifier}),
                                      QDBus::Block, kCallTimeoutMs);
  m_registered = reply.type() == QDBusMessage::ReplyMessage;
}

void NmSecretAgent::Withdraw(QDBusConnection bus, HRASCONN dial) {
  if (m_secrets.erase(dial) == 0 || !m_secrets.empty() || !m_exported) return;
  bus.unregisterObject(kAgentPath);
  m_exported = false;
  if (m_registered) bus.send(AgentManagerCall(QStringLiteral("Unregister")));
  m_registered = false;
}

NmSettings NmSecretAgent::GetSecrets(const NmSettings&, const QDBusObjectPath& connectionPath,
                                     const QString& settingName, const QStringList&, uint) {
  // Only NetworkManager itself is given a password: any other program on the
  // system bus may call this object too.
  const QDBusReply<QString> owner = connection().interface()->serviceOwner(QString(kService));
  const bool fromNetworkManager = owner.isValid() && owner.value() == message().service();
  const Secret* secret = nullptr;
  for (const auto& [dial, s] : m_secrets) {
    if (!fromNetworkManager) break;
    if (s.connectionPath == connectionPath.path()) secret = &s;
  }
  NmSettings answer;
  if (secret != nullptr) {
    for (const char* name : kPasswordSettings) {
      if (settingName == QLatin1String(name)) {
        answer[settingName] = QVariantMap{{QStringLiteral("password"), secret->password}};
      }
    }
    if (settingName == kVpnSetting) {
      const QMap<QString, QString> secrets{{QStringLiteral("password"), secret->password}};
      answer[settingName] = QVariantMap{{QStringLiteral("secrets"), QVariant::fromValue(secrets)}};
    }
  }
  if (answer.isEmpty()) {
    sendErrorReply(kNoSecrets, QStringLiteral("No password was given for %1 of %2")
                                   .arg(settingName, connectionPath.path()));
  }
  return answer;
}

// The password is never stored, so there is nothing to cancel, save or delete.
void NmSecretAgent::CancelGetSecrets(const QDBusObjectPath&, const QString&) {}
void NmSecretAgent::SaveSecrets(const NmSettings&, const QDBusObjectPath&) {}
void NmSecretAgent::DeleteSecrets(const NmSettings&, const QDBusObjectPath&) {}

}  // namespace os

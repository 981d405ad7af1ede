#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusObjectPath>
#include <map>

#include "os/ras.h"

class QDBusConnection;

// Hands NetworkManager the password given for a dial, for that dial only: a
// secret agent on the system bus that answers for the connection profiles
// of the dials in progress and stores nothing.
namespace os {

// A connection's settings as NetworkManager passes them: a{sa{sv}}.
using NmSettings = QMap<QString, QVariantMap>;

class NmSecretAgent : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.SecretAgent")

 public:
  NmSecretAgent();

  // Offers password for the profile at connectionPath while dial runs;
  // the agent is exported and registered with NetworkManager on the first.
  // A bus without NetworkManager's agent manager leaves the dial without it.
  void Offer(QDBusConnection bus, HRASCONN dial, const QString& connectionPath,
             const QString& password);
  // The dial ended: its password is forgotten, and with the last one the
  // agent leaves the bus.
  void Withdraw(QDBusConnection bus, HRASCONN dial);

  // Called by NetworkManager over the bus.
 public Q_SLOTS:  // NOLINT(readability-redundant-access-specifiers)
  NmSettings GetSecrets(const NmSettings& connection, const QDBusObjectPath& connectionPath,
                        const QString& settingName, const QStringList& hints, uint flags);
  void CancelGetSecrets(const QDBusObjectPath& connectionPath, const QString& settingName);
  void SaveSecrets(const NmSettings& connection, const QDBusObjectPath& connectionPath);
  void DeleteSecrets(const NmSettings& connection, const QDBusObjectPath& connectionPath);

 private:
  struct Secret {
    QString connectionPath;
    QString password;
  };
  std::map<HRASCONN, Secret> m_secrets;
  bool m_exported = false;
  bool m_registered = false;
};

}  // namespace os

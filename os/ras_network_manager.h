#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "os/nm_secret_agent.h"
#include "os/ras.h"

class QDBusConnection;
class QDBusPendingCallWatcher;

// The phone book and the dials over NetworkManager on the system D-Bus: the
// connection profiles of the kinds one brings up on demand are the entries,
// activating one is dialling it, deactivating it is hanging up. Without
// NetworkManager on the bus the service counts as missing.
namespace os {

class NetworkManagerRas;

// One dial: follows the activation's reply, then the state changes of the
// active connection, its device and its VPN, until it is up or has failed.
class NmDial : public QObject {
  Q_OBJECT

 public:
  NmDial(NetworkManagerRas& owner, HRASCONN handle, RasBackend::Progress progress);

  HRASCONN Handle() const { return m_handle; }
  const QString& ActivePath() const { return m_activePath; }
  bool Finished() const { return m_finished; }

  void Started(QDBusPendingCallWatcher* call);
  // Hung up: no more progress; an activation still on its way is taken down
  // as soon as its path is known.
  void Abandon() { m_abandoned = true; }
  bool Abandoned() const { return m_abandoned; }
  // Reports state unless it was the last one reported.
  void Report(DWORD state);

  // Signals of the bus, connected by name.
 public Q_SLOTS:  // NOLINT(readability-redundant-access-specifiers)
  void OnActiveStateChanged(uint state, uint reason);
  void OnDeviceStateChanged(uint newState, uint oldState, uint reason);
  void OnVpnStateChanged(uint state, uint reason);

 private:
  void Activated(const QString& activePath);
  void Fail(DWORD error);
  void Connected();
  void Stop();

  NetworkManagerRas& m_owner;
  HRASCONN m_handle;
  RasBackend::Progress m_progress;
  QString m_activePath;
  std::vector<QString> m_devices;
  DWORD m_lastState = 0xFFFFFFFFu;
  DWORD m_deviceFailure = 0;  // kDeviceReasonBase + reason, once a device failed
  bool m_finished = false;
  bool m_abandoned = false;
};

class NetworkManagerRas : public RasBackend {
 public:
  NetworkManagerRas();
  ~NetworkManagerRas() override;

  bool Available() override;
  std::vector<Entry> Entries() override;
  std::vector<Connection> Connections() override;
  DWORD Dial(const std::string& entry, const std::string& password, Progress progress,
             HRASCONN& handle) override;
  DWORD HangUp(HRASCONN handle) override;
  std::string ErrorText(DWORD code) override;

  // Whether connections of this NetworkManager type are phone-book entries.
  static bool OnDemandType(const QString& type);

 private:
  friend class NmDial;

  struct Profile {
    QString path;
    Entry entry;
    QString type;
  };

  QDBusConnection Bus();
  std::vector<Profile> Profiles();
  HRASCONN HandleFor(const QString& activePath);
  DWORD BusError(const QString& name, const QString& message);
  void Deactivate(const QString& activePath);
  // The dial's password, if one was given, is no longer handed out.
  void DialEnded(HRASCONN handle);

  QString m_busName;
  HRASCONN m_nextHandle = 1;
  std::map<QString, HRASCONN> m_handles;  // active connection path -> handle
  std::map<HRASCONN, std::unique_ptr<NmDial>> m_dials;
  std::vector<std::string> m_busErrors;  // kBusErrorBase + index -> text
  std::size_t m_nextBusError = 0;
  NmSecretAgent m_agent;
};

}  // namespace os

#pragma once

#include <functional>
#include <string>

#include "base/strings.h"

// The dial-up connection manager as the program sees it when the system's
// dial-up service is missing: no phone-book entries, never on-line, nothing
// dialled. The manager proper replaces this; its callers and tests use the
// same members, and tests substitute their own through the virtual ones.
namespace platform {

class RasDialer {
 public:
  using StatusEvent = std::function<void(RasDialer& sender, const std::string& status)>;
  using NotifyEvent = std::function<void(RasDialer& sender)>;

  virtual ~RasDialer() = default;

  virtual const base::StringList& Entries() { return m_entries; }
  bool HasEntries() const { return !m_entries.empty(); }
  const std::string& Service() const { return m_service; }
  virtual void SetService(const std::string& service) { m_service = service; }

  virtual bool IsConnected() { return false; }
  // True while the current connection was dialled by this object.
  virtual bool OwnConnection() const { return false; }
  virtual void Connect() {}
  virtual void HangUp() {}
  virtual void Cancel() {}

  StatusEvent OnStatusChange;
  NotifyEvent OnDisconnected;

 private:
  base::StringList m_entries;
  std::string m_service;
};

}  // namespace platform

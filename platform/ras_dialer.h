#pragma once

#include <functional>
#include <string>

#include "base/exception.h"
#include "base/strings.h"
#include "os/library.h"
#include "os/message_window.h"
#include "os/ras.h"
#include "os/time_counter.h"

// The dial-up connection manager: brings the chosen phone-book entry up before
// a check and down after it, through the dial-up module "rasapi32.dll", which
// it loads at run time and calls by name. A missing module or function makes
// it a manager without entries that never dials.
namespace platform {

inline constexpr const char* kRasModule = "rasapi32.dll";

// A failure the dial-up service reported, with its text from the module
// ("RAS error no N" when the module has none; empty without the module).
class ERASError : public base::Exception {
 public:
  explicit ERASError(os::DWORD code);
  os::DWORD ErrorCode;
};

class RasDialer {
 public:
  using StatusEvent = std::function<void(RasDialer& sender, const std::string& status)>;
  using NotifyEvent = std::function<void(RasDialer& sender)>;

  static constexpr int kDefaultTimeOut = 120;  // seconds a dial may take

  RasDialer();
  virtual ~RasDialer();  // does not hang up
  RasDialer(const RasDialer&) = delete;
  RasDialer& operator=(const RasDialer&) = delete;

  // Enumerates the phone book afresh; read the list at once.
  virtual const base::StringList& Entries();
  // Whether the last enumeration found an entry (no new enumeration).
  virtual bool HasEntries() const { return !m_entries.empty(); }
  const std::string& Service() const { return m_service; }
  // Checks the name against the phone book and tells the user, by message
  // box, why a name is refused.
  virtual void SetService(const std::string& service);

  // Whether a connection of Service is open, or with ForceService false any
  // connection with an IP address. Raises ERASError.
  virtual bool IsConnected();
  // True while the current connection attempt or connection was started by
  // this object's Connect.
  virtual bool OwnConnection() const { return m_ownConnection; }
  // Dials Service and waits on the event loop until the line is up; returns
  // at once when it is up already or nothing is to be dialled. Raises
  // ERASError, ECanceledError or ETimedOutError; a dial that fails, is
  // cancelled or times out is hung up first.
  virtual void Connect();
  // Ends a connection this object dialled and fires OnDisconnected.
  virtual void HangUp();
  // HangUp, and a waiting Connect raises ECanceledError.
  virtual void Cancel();

  bool ForceService = true;
  // Kept for the settings that name it: no system dialog shows a dial here,
  // so there is nothing to minimise.
  bool MinimizeAtConnect = false;
  // Used when the entry has no password stored; with RemovePassword it is for
  // one dial only, otherwise kept for the rest of the run.
  std::string Password;
  bool RemovePassword = true;
  int TimeOut() const { return m_timer.TimeOut; }
  void SetTimeOut(int seconds) { m_timer.TimeOut = seconds; }

  StatusEvent OnStatusChange;
  NotifyEvent OnDisconnected;

  // The status text of a dial state: the module's string resource, or the
  // built-in text.
  std::string StatusText(os::DWORD state) const;

 private:
  template <typename Fn>
  Fn* Function(const char* name) const;
  os::LRESULT WindowProc(os::UINT msg, os::WPARAM wParam, os::LPARAM lParam);
  void Fail(os::DWORD code);  // stores code, raises ERASError

  os::HMODULE m_module = 0;
  os::UINT m_dialEvent;
  os::MessageWindow m_window;
  os::HRASCONN m_handle = os::kNoRasConnection;
  os::DWORD m_lastResult = 0;
  base::StringList m_entries;
  std::string m_service;
  bool m_connected = false;
  bool m_cancelled = false;
  bool m_ownConnection = false;
  os::TTimeCounter m_timer;
};

}  // namespace platform

/*
 * Dials and watches a dial-up connection through the RAS functions, which it looks up by name in a
 * module loaded at construction. Without that module, or without a given function, each operation
 * quietly does nothing. IsConnected picks up an existing connection. Connect otherwise dials
 * Service and waits on the event loop until WindowProc, which receives the dial's notifications
 * through a registered window message, reports the connection or an error, or until Cancel is
 * called or the timer runs out. Failures from RAS are thrown as ERASError, and the code is also
 * kept in m_lastResult.
 */
#include "platform/ras_dialer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "os/message_box.h"
#include "os/message_loop.h"

namespace platform {
namespace {

// The arrays the first enumeration offers; a phone book or a list of
// connections that needs more gets the room it asks for, up to a bound.
constexpr os::DWORD kEntryArray = 25;
constexpr os::DWORD kConnectionArray = 10;
// The most items a retry may ask room for; a larger request keeps the first call's result.
constexpr os::DWORD kMaxItems = 4096;
constexpr os::DWORD kErrorTextSize = 256;
// The buffer that receives the text is one character longer, to hold the terminating null.
constexpr int kStatusTextSize = 255;

constexpr const char* kNoRasMessage =
    "TRasDialer component was unable to detect\rRAS on your system.";
constexpr const char* kConnectedMessage =
    "This property can be set only before\restablishing the connection";
constexpr const char* kInvalidServiceMessage = "Invalid service name";

struct StatusRow {
  os::DWORD state;
  unsigned stringId;  // 0: none
  const char* fallback;
};

// Status texts by dial state: a string from the module's resources where stringId is set and it
// loads, otherwise the fallback text; a state not listed here gives an empty text.
constexpr StatusRow kStatusTexts[] = {
    {os::RASCS_OpenPort, os::kStringOpenPort, "Initializing..."},
    {os::RASCS_PortOpened, os::kStringDialing, "Dialing..."},
    {os::RASCS_ConnectDevice, os::kStringDialing, "Dialing..."},
    {os::RASCS_DeviceConnected, os::kStringDialing, "Dialing..."},
    {os::RASCS_AllDevicesConnected, 0, "Dialing..."},
    {os::RASCS_Authenticate, os::kStringAuthenticate, "Verifying user name and password"},
    {os::RASCS_Authenticated, os::kStringAuthenticated, "User name and password verified"},
    {os::RASCS_StartAuthentication, os::kStringAuthenticate, "Verifying user name and password"},
    {os::RASCS_LogonNetwork, os::kStringLogonNetwork, "Logging on to Network"},
    {os::RASCS_Connected, os::kStringConnected, "Successfully connected"},
};

template <std::size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  // A longer text is cut so that the terminating null still fits inside field.
  const std::size_t length = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// Calls enumerate(array, size, count) with an array of first items, and once
// more with the room it asked for when that was too small.
template <typename Item, typename Enumerate>
os::DWORD EnumerateAll(os::DWORD first, std::vector<Item>& items, os::DWORD& count,
                       Enumerate enumerate) {
  items.assign(first, Item{});
  // RAS reads dwSize from the first item only, to tell which version of the structure it was
  // given.
  items[0].dwSize = sizeof(Item);
  os::DWORD size = static_cast<os::DWORD>(items.size() * sizeof(Item));
  count = 0;
  os::DWORD result = enumerate(items.data(), &size, &count);
  if (result == os::ERROR_BUFFER_TOO_SMALL && size / sizeof(Item) <= kMaxItems) {
    // One item more than the room asked for: a size worth 30 items gives an array of 31.
    items.assign(size / sizeof(Item) + 1, Item{});
    items[0].dwSize = sizeof(Item);
    size = static_cast<os::DWORD>(items.size() * sizeof(Item));
    count = 0;
    result = enumerate(items.data(), &size, &count);
  }
  // Clamped to the array, so that callers may index items up to count even when the call reports
  // more.
  count = std::min<os::DWORD>(count, static_cast<os::DWORD>(items.size()));
  return result;
}

std::string ErrorMessage(os::DWORD code) {
  // The module is loaded for each message and freed again afterwards. Without RasGetErrorStringA
  // the message stays empty; when the lookup itself fails, the message is the code given as a
  // number.
  os::HMODULE module = os::LoadLibrary(kRasModule);
  using GetErrorString = decltype(os::rasapi32::RasGetErrorStringA);
  auto* fn = reinterpret_cast<GetErrorString*>(os::GetProcAddress(module, "RasGetErrorStringA"));
  std::string message;
  if (fn != nullptr) {
    char buffer[kErrorTextSize] = {};
    if (fn(code, buffer, kErrorTextSize) == 0) {
      message.assign(buffer, strnlen(buffer, kErrorTextSize));
    } else {
      message = "RAS error no " + std::to_string(code);
    }
  }
  if (module != 0) os::FreeLibrary(module);
  return message;
}

}  // namespace

ERASError::ERASError(os::DWORD code) : Exception(ErrorMessage(code)), ErrorCode(code) {}

RasDialer::RasDialer()
    : m_dialEvent(os::RegisterWindowMessage("RASDIALEVENT")),
      m_window([this](os::UINT msg, os::WPARAM wParam, os::LPARAM lParam) {
        return WindowProc(msg, wParam, lParam);
      }) {
  // The module of the platform is there for every dialer; tests may take it
  // away again to see the manager without dial-up networking.
  [[maybe_unused]] static const bool registered = (os::RegisterRasModule(), true);
  m_timer.TimeOut = kDefaultTimeOut;
  m_module = os::LoadLibrary(kRasModule);
  Entries();
}

RasDialer::~RasDialer() {
  if (m_module != 0) os::FreeLibrary(m_module);
}

template <typename Fn>
Fn* RasDialer::Function(const char* name) const {
  // Without the module every function comes back null, and each caller then returns early.
  if (m_module == 0) return nullptr;
  return reinterpret_cast<Fn*>(os::GetProcAddress(m_module, name));
}

const base::StringList& RasDialer::Entries() {
  m_entries.clear();
  auto* enumEntries = Function<decltype(os::rasapi32::RasEnumEntriesA)>("RasEnumEntriesA");
  if (enumEntries == nullptr) return m_entries;
  std::vector<os::RASENTRYNAMEA> entries;
  os::DWORD count = 0;
  m_lastResult = EnumerateAll(kEntryArray, entries, count,
                              [&](os::RASENTRYNAMEA* a, os::DWORD* size, os::DWORD* n) {
                                return enumEntries(nullptr, nullptr, a, size, n);
                              });
  // When the enumeration fails, the list stays empty and the code stays in m_lastResult.
  if (m_lastResult != 0) return m_entries;
  for (os::DWORD i = 0; i < count; ++i) {
    m_entries.push_back(std::string(
        entries[i].szEntryName, strnlen(entries[i].szEntryName, sizeof entries[i].szEntryName)));
  }
  return m_entries;
}

void RasDialer::SetService(const std::string& service) {
  // An empty name clears the service without any further check.
  if (service.empty()) {
    m_service.clear();
    return;
  }
  if (!HasEntries()) {
    os::ShowMessage(kNoRasMessage);
    return;
  }
  if (m_connected) {
    os::ShowMessage(kConnectedMessage);
    return;
  }
  // Enumerates again, so that an entry added after construction is found. An unknown name also
  // clears the service set before.
  const base::StringList& entries = Entries();
  if (std::find(entries.begin(), entries.end(), service) == entries.end()) {
    os::ShowMessage(kInvalidServiceMessage);
    m_service.clear();
    return;
  }
  m_service = service;
}

void RasDialer::Fail(os::DWORD code) {
  m_lastResult = code;
  throw ERASError(code);
}

bool RasDialer::IsConnected() {
  auto* enumConnections =
      Function<decltype(os::rasapi32::RasEnumConnectionsA)>("RasEnumConnectionsA");
  if (enumConnections == nullptr) return false;
  std::vector<os::RASCONNA> connections;
  os::DWORD count = 0;
  // RasEnumConnectionsA already takes (array, size, count), so it serves directly as the enumerate
  // callback.
  m_lastResult = EnumerateAll(kConnectionArray, connections, count, enumConnections);
  if (m_lastResult != 0) Fail(m_lastResult);
  // Pass 1: a connection of Service, also one this object dialled, so that
  // Connect never dials an entry that is up already.
  for (os::DWORD i = 0; i < count; ++i) {
    const os::RASCONNA& c = connections[i];
    if (!m_service.empty() &&
        std::string(c.szEntryName, strnlen(c.szEntryName, sizeof c.szEntryName)) == m_service) {
      m_handle = c.hrasconn;
      return true;
    }
  }
  // With ForceService, only a connection of the named entry counts.
  if (ForceService) return false;
  auto* projection =
      Function<decltype(os::rasapi32::RasGetProjectionInfoA)>("RasGetProjectionInfoA");
  if (projection == nullptr) return false;
  // Pass 2: any connection with an IP address.
  for (os::DWORD i = 0; i < count; ++i) {
    os::RASPPPIPA ip{};
    ip.dwSize = sizeof ip;
    os::DWORD size = sizeof ip;
    const os::DWORD result = projection(connections[i].hrasconn, os::RASP_PppIp, &ip, &size);
    // A failing projection on any connection throws and ends the search.
    if (result != 0) Fail(result);
    if (ip.szIpAddress[0] != '\0') {
      m_handle = connections[i].hrasconn;
      return true;
    }
  }
  return false;
}

void RasDialer::Connect() {
  // A connection found here is used but not owned, so HangUp leaves it up.
  if (IsConnected()) {
    m_connected = true;
    m_ownConnection = false;
    return;
  }
  if (m_service.empty()) return;
  auto* getParams =
      Function<decltype(os::rasapi32::RasGetEntryDialParamsA)>("RasGetEntryDialParamsA");
  auto* setParams =
      Function<decltype(os::rasapi32::RasSetEntryDialParamsA)>("RasSetEntryDialParamsA");
  auto* dial = Function<decltype(os::rasapi32::RasDialA)>("RasDialA");
  if (getParams == nullptr || setParams == nullptr || dial == nullptr) return;

  // Set before dialling, so that the HangUp after a failed dial takes down the half-open line.
  m_ownConnection = true;
  m_handle = os::kNoRasConnection;
  m_connected = false;
  m_cancelled = false;
  m_timer.TimedOut = false;

  os::RASDIALPARAMSA params{};
  params.dwSize = sizeof params;
  CopyField(params.szEntryName, m_service);
  os::BOOL passwordStored = 0;
  if (os::DWORD r = getParams(nullptr, &params, &passwordStored); r != 0) Fail(r);
  // Password is written to the phone book only when none is stored there, and RemovePassword is
  // passed as the flag that removes it from storage.
  if (!passwordStored) {
    CopyField(params.szPassword, Password);
    if (os::DWORD r = setParams(nullptr, &params, RemovePassword ? 1 : 0); r != 0) Fail(r);
  }
  if (os::DWORD r =
          dial(nullptr, nullptr, &params, os::kNotifierWindow, m_window.Handle(), &m_handle);
      r != 0) {
    m_lastResult = r;
    HangUp();
    throw ERASError(r);
  }

  // The counter ticks each second; the limit lets the tick source decide too.
  m_timer.StartLimit(static_cast<std::uint32_t>(std::max(m_timer.TimeOut, 0)) * 1000u);
  m_timer.Start();
  // WindowProc sets m_connected or m_lastResult from dial events, Cancel sets m_cancelled, and the
  // timer sets TimedOut.
  os::WaitUntil(
      [this] { return m_connected || m_lastResult != 0 || m_cancelled || m_timer.TimedOut; });
  m_timer.Stop();
  m_timer.StopLimit();

  // The dial error is checked first, so it takes precedence over a cancel or timeout that came at
  // the same time.
  if (m_lastResult != 0) {
    const os::DWORD code = m_lastResult;
    HangUp();
    throw ERASError(code);
  }
  if (m_cancelled) throw base::ECanceledError();
  // A timeout that comes together with the connection being up does not throw.
  if (m_timer.TimedOut && !m_connected) {
    // Taken down now, so that no connection is left up that nobody owns.
    HangUp();
    throw base::ETimedOutError();
  }
}

void RasDialer::HangUp() {
  auto* hangUp = Function<decltype(os::rasapi32::RasHangUpA)>("RasHangUpA");
  if (hangUp == nullptr) return;
  // Only a connection this object dialled is hung up; a connection that was found is only
  // forgotten.
  if (HasEntries() && m_ownConnection) {
    hangUp(m_handle);
    if (OnDisconnected) OnDisconnected(*this);
  }
  m_connected = false;
  m_handle = os::kNoRasConnection;
}

void RasDialer::Cancel() {
  // HangUp clears m_handle, so WindowProc drops any late dial events; the flag then ends Connect's
  // wait.
  HangUp();
  m_cancelled = true;
}

std::string RasDialer::StatusText(os::DWORD state) const {
  for (const StatusRow& row : kStatusTexts) {
    if (row.state != state) continue;
    if (row.stringId != 0 && m_module != 0) {
      char buffer[kStatusTextSize + 1] = {};
      const int length = os::LoadString(m_module, row.stringId, buffer, kStatusTextSize);
      // A missing or empty resource string falls back to the built-in text.
      if (length > 0) return std::string(buffer, static_cast<std::size_t>(length));
    }
    return row.fallback;
  }
  return {};
}

os::LRESULT RasDialer::WindowProc(os::UINT msg, os::WPARAM wParam, os::LPARAM lParam) {
  // RegisterWindowMessage returns 0 when it fails, and then no message counts as a dial event.
  if (msg != m_dialEvent || m_dialEvent == 0) return 0;
  // What a dial reported before it was hung up or cancelled arrives late, and
  // would overwrite "Disconnected!".
  if (m_handle == os::kNoRasConnection) return 0;
  const auto state = static_cast<os::DWORD>(wParam);
  const auto error = static_cast<os::DWORD>(lParam);
  if (OnStatusChange) OnStatusChange(*this, StatusText(state));
  // Once connected, later states do not clear the flag.
  if (!m_connected) m_connected = state == os::RASCS_Connected;
  // An error after the line was up is kept, not thrown: an exception cannot
  // travel through the event loop to whoever pumps it.
  if (error != 0) m_lastResult = error;
  return 0;
}

}  // namespace platform

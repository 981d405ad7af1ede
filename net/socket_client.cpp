// SocketClient: its life, opening, connecting, closing and raising. The reads
// and writes are in socket_client_io.cpp.

#include "net/socket_client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/host_port.h"
#include "base/strings.h"
#include "net/socket_errors.h"
#include "net/winsock_library.h"
#include "os/message_loop.h"

namespace net {
namespace {

// Dotted decimal for IPv4; eight hexadecimal groups for IPv6.
std::string AddressText(const os::SOCKADDR_INET& address) {
  // 40 bytes fit the longest IPv6 form: eight groups of at most four hex digits and seven colons
  // make 39 characters, plus the terminator.
  char text[40];
  if (address.si_family == os::kAfInet) {
    // The bytes of sin_addr are printed in stored order, which is network order, so the first
    // octet comes first whatever the host's byte order.
    const auto* b = reinterpret_cast<const unsigned char*>(&address.Ipv4.sin_addr);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  } else {
    const std::uint8_t* b = address.Ipv6.sin6_addr;
    // Each group joins two bytes, high byte first. Groups print without leading zeros and runs of
    // zeros are not collapsed, so bytes 20 01 0d b8, eleven zeros and then 01 print as
    // 2001:db8:0:0:0:0:0:1.
    std::snprintf(text, sizeof text, "%x:%x:%x:%x:%x:%x:%x:%x", b[0] << 8 | b[1], b[2] << 8 | b[3],
                  b[4] << 8 | b[5], b[6] << 8 | b[7], b[8] << 8 | b[9], b[10] << 8 | b[11],
                  b[12] << 8 | b[13], b[14] << 8 | b[15]);
  }
  return text;
}

}  // namespace

// The window passes every message it gets to Notify. That is how lookup answers and socket events
// reach the wait flags, and NotifyWindow is the handle that Winsock is given.
SocketClient::SocketClient()
    : m_window(std::make_unique<os::MessageWindow>(
          [this](os::UINT msg, os::WPARAM wParam, os::LPARAM lParam) {
            return Notify(msg, wParam, lParam);
          })),
      m_answers(std::make_unique<Answers>()) {
  NotifyWindow = m_window->Handle();
  SetWinsockLoaded(false);
}

SocketClient::~SocketClient() {
  // Destruction raises nothing: a library another client unloaded only means
  // there is nothing left to give back to it.
  try {
    WinsockLibrary& ws = Winsock();
    if (AsyncHandle != 0) {
      // Cancelling needs the library. When it is unloaded or the cancel fails, the request counts
      // as still live.
      if (ws.Loaded() && ws.WSACancelAsyncRequest(AsyncHandle) == 0) {
        AsyncHandle = 0;
      } else {
        static_cast<void>(m_answers.release());  // still a lookup's target: never freed
      }
    }
    if (Socket != os::INVALID_SOCKET && ws.Loaded()) ws.closesocket(Socket);
    m_window.reset();
    // Each WSAStartup that succeeded in Open raised StartupCount, so this calls WSACleanup once
    // for each of them.
    for (; StartupCount > 0 && ws.Loaded(); --StartupCount) ws.WSACleanup();
  } catch (const base::Exception&) {
  }
}

// The library is process-wide: every SocketClient shares the one that Winsock() returns.
bool SocketClient::WinsockLoaded() const { return Winsock().Loaded(); }

void SocketClient::SetWinsockLoaded(bool loaded) {
  if (loaded) {
    Winsock().Load();
  } else {
    Winsock().Unload();
  }
}

// AsyncHandle goes to 0 without a cancel. From then on Notify drops the answer of any lookup still
// pending, because it compares wParam with AsyncHandle.
void SocketClient::Reset() {
  Canceled = false;
  Timer.TimedOut = false;
  AsyncError = false;
  HostResolved = false;
  ServiceResolved = false;
  Connected = false;
  ReadReady = false;
  WriteReady = false;
  PeerClosed = false;
  AsyncHandle = 0;
}

// "250 OK" gives 250 and "ERR" gives -1. A line shorter than three characters is taken whole, so
// "42" gives 42.
int SocketClient::GetReplyCode(const std::string& line) {
  return base::StrToIntDef(line.substr(0, 3), -1);
}

// OnOpen fires before the Host check, so it fires even when Open then raises. StartupCount rises
// only after WSAStartup succeeds. The socket comes last because its family is taken from the first
// resolved address.
void SocketClient::Open() {
  Fire(OnOpen);
  if (Host.empty()) RaiseSocketError(kErrServerRequired);
  WinsockLibrary& ws = Winsock();
  os::WSADATA data{};
  if (ws.WSAStartup(os::kWinsockVersion11, &data) != 0) RaiseSocketError(kErrWinsockVersion);
  ++StartupCount;
  ResolveHost();
  ResolvePort();
  Socket = ws.socket(m_addresses.front().si_family, os::kSockStream, 0);
  if (Socket == os::INVALID_SOCKET) RaiseSocketError(ws.WSAGetLastError());
}

void SocketClient::ResolveHost() {
  WinsockLibrary& ws = Winsock();
  std::optional<base::HostPort> target = base::SplitHostPort(Host);
  if (!target) RaiseSocketError(kErrResolveHost);
  m_addresses.clear();
  const std::string& name = target->host;
  // A bracketed literal is parsed directly with no lookup. Address stays 0 because it holds only
  // IPv4.
  if (target->ipv6) {
    os::SOCKADDR_INET address{};
    address.Ipv6.sin6_family = static_cast<std::int16_t>(os::kAfInet6);
    if (ws.inet_pton(os::kAfInet6, name.c_str(), address.Ipv6.sin6_addr) != 1) {
      RaiseSocketError(kErrResolveHost);
    }
    Address = 0;
    m_addresses.push_back(address);
    return;
  }
  Address = ws.inet_addr(name.c_str());
  if (Address != os::kInaddrNone) {
    m_addresses.push_back(os::Ipv4Address(Address));
    return;
  }
  // Both families: the list keeps the resolver's order, and Connect tries
  // each address in turn.
  AsyncHandle = ws.WSAAsyncGetAddrInfo(NotifyWindow, WM_HOSTRESOLVED, name.c_str(), m_answers->host,
                                       sizeof m_answers->host);
  if (AsyncHandle == 0) RaiseSocketError(ws.WSAGetLastError());
  Wait([this] { return HostResolved || Timer.TimedOut || Canceled; });
  // The lookup is abandoned before any raise. A lookup that answered with an error raises that
  // code ahead of a time-out or a cancel.
  AbandonLookup(HostResolved);
  if (AsyncError) RaiseSocketError(AsyncErrorCode);
  if (Timer.TimedOut) RaiseTimedOut();
  if (Canceled) RaiseCanceled();
  os::ProcessMessages();
  os::ADDRESS_LIST list{};
  std::memcpy(&list, m_answers->host, sizeof list);
  // The count is clamped to 0..kMaxListedAddresses, so a negative count copies nothing and raises,
  // and a larger count copies only the list's maximum.
  int count = std::clamp(list.iAddressCount, 0, os::kMaxListedAddresses);
  m_addresses.assign(list.Address, list.Address + count);
  if (m_addresses.empty()) RaiseSocketError(kErrResolveHost);
  // IPAddress shows the first address of either family. Address takes the first IPv4 one and stays
  // 0 for a host that has only IPv6 addresses.
  IPAddress = AddressText(m_addresses.front());
  Address = 0;
  for (const os::SOCKADDR_INET& a : m_addresses) {
    if (a.si_family == os::kAfInet) {
      Address = a.Ipv4.sin_addr;
      break;
    }
  }
}

void SocketClient::ResolvePort() {
  WinsockLibrary& ws = Winsock();
  std::optional<base::HostPort> target = base::SplitHostPort(Host);
  // A nonzero port in Host wins over Service. For example, "name:70000" wraps to 4464, while
  // "name:65536" wraps to 0 and falls through to the service lookup.
  if (target && target->hasPort) {
    // Outside 0..65535 the number wraps, as a 16-bit port would.
    auto port = static_cast<std::uint16_t>(base::StrToIntDef(target->portText, 0));
    if (port != 0) {
      Port = port;
      return;
    }
  }
  if (Service.empty()) RaiseSocketError(kErrServiceRequired);
  if (Canceled) RaiseCanceled();
  AsyncHandle = ws.WSAAsyncGetServByName(NotifyWindow, WM_SERVICERESOLVED, Service.c_str(), "tcp",
                                         m_answers->service, sizeof m_answers->service);
  // When the lookup cannot even be started, DefaultPort is used and nothing is raised.
  if (AsyncHandle == 0) {
    Port = DefaultPort;
    return;
  }
  Wait([this] { return ServiceResolved || Canceled || Timer.TimedOut; });
  AbandonLookup(ServiceResolved);
  if (AsyncError || Timer.TimedOut) {
    // The default port stands in, and the failed lookup must not end the
    // connection attempt that follows.
    Port = DefaultPort;
    Timer.TimedOut = false;
    AsyncError = false;
    AsyncErrorCode = 0;
  } else if (Canceled) {
    RaiseCanceled();
  } else {
    const auto* entry = reinterpret_cast<const os::SERVENT*>(m_answers->service);
    // Swapping bytes is its own inverse: htons turns network order back too.
    Port = ws.htons(static_cast<std::uint16_t>(entry->s_port));
  }
}

// A lookup that gave no answer is cancelled, so it neither writes into the
// answer buffer nor posts its answer later.
void SocketClient::AbandonLookup(bool answered) {
  if (!answered && AsyncHandle != 0) Winsock().WSACancelAsyncRequest(AsyncHandle);
  AsyncHandle = 0;
}

// With no resolved addresses, the single IPv4 Address is tried. next points one past the attempt
// just made: with three addresses where the first two refuse, the socket is rebuilt twice and the
// third connects. Only the last failure's code is raised.
void SocketClient::Connect() {
  if (Canceled) RaiseCanceled();
  WinsockLibrary& ws = Winsock();
  if (m_addresses.empty()) m_addresses.push_back(os::Ipv4Address(Address));
  for (std::size_t next = 1;; ++next) {
    int code = ConnectTo(m_addresses[next - 1]);
    if (code == 0) return;
    if (next >= m_addresses.size()) RaiseSocketError(code);
    // The next address may be of the other family: a fresh socket of its own.
    ws.closesocket(Socket);
    Socket = ws.socket(m_addresses[next].si_family, os::kSockStream, 0);
    if (Socket == os::INVALID_SOCKET) RaiseSocketError(ws.WSAGetLastError());
    // The previous attempt's error is cleared here, or the next wait would end at once.
    SetAsyncError(0);
  }
}

// address is taken by value, so setting its port leaves m_addresses untouched. size is the length
// of the family's own structure.
int SocketClient::ConnectTo(os::SOCKADDR_INET address) {
  WinsockLibrary& ws = Winsock();
  int size = sizeof address.Ipv4;
  if (address.si_family == os::kAfInet) {
    address.Ipv4.sin_port = ws.htons(Port);
  } else {
    address.Ipv6.sin6_port = ws.htons(Port);
    size = sizeof address.Ipv6;
  }
  // WSAAsyncSelect makes the socket non-blocking, so connect returns WSAEWOULDBLOCK and FD_CONNECT
  // reports the outcome. Selecting first makes sure that event is not missed.
  if (ws.WSAAsyncSelect(Socket, NotifyWindow, WM_SOCKETEVENT, kSelectEvents) == os::SOCKET_ERROR) {
    RaiseSocketError(ws.WSAGetLastError());
  }
  // Bytes left over from an earlier connection must not be read on this one.
  m_received.Clear();
  Timer.Start();
  if (ws.connect(Socket, reinterpret_cast<const os::SOCKADDR*>(&address), size) ==
      os::SOCKET_ERROR) {
    int code = ws.WSAGetLastError();
    if (code != os::WSAEWOULDBLOCK) {
      Timer.Stop();
      return code;
    }
  }
  os::WaitUntil([this] { return Connected || Canceled || Timer.TimedOut || AsyncError; });
  Timer.Stop();
  if (Canceled) RaiseCanceled();
  if (Timer.TimedOut) RaiseTimedOut();
  // An FD_CONNECT that carries an error sets AsyncError instead of Connected. Its code goes back
  // to Connect, which then tries the next address.
  return AsyncError ? AsyncErrorCode : 0;
}

// Only a valid socket fires OnClosing and OnClosed, so a repeated Close fires nothing. Setting
// Socket to invalid also makes Notify drop the socket's later events.
void SocketClient::Close() {
  if (Socket == os::INVALID_SOCKET) return;
  Fire(OnClosing);
  Winsock().closesocket(Socket);
  Socket = os::INVALID_SOCKET;
  m_received.Clear();
  Fire(OnClosed);
}

// Canceled is set first, so a wait in progress sees it as soon as this handler returns and raises
// ECanceledError.
void SocketClient::Cancel() {
  Canceled = true;
  Fire(OnCancel);
  if (AsyncHandle != 0) {
    Winsock().WSACancelAsyncRequest(AsyncHandle);
    AsyncHandle = 0;
  }
  Close();
}

// OnError gets msg by reference, so a handler's change shows up in the exception. A connection
// reset also closes the socket before the raise.
void SocketClient::RaiseSocketError(int code) {
  if (code == 0) return;
  Timer.Stop();
  std::string msg = SocketErrorMessage(code);
  if (OnError) OnError(this, msg);
  if (code == os::WSAECONNRESET) Close();
  throw ESocketError(msg);
}

void SocketClient::RaiseError(std::string message) {
  Timer.Stop();
  if (OnError) OnError(this, message);
  throw ESocketError(message);
}

// Unlike the other raisers, this one also cancels a pending lookup and any blocking call, and it
// closes the socket, which fires OnClosing and OnClosed.
void SocketClient::RaiseTimedOut() {
  Timer.Stop();
  std::string msg = TransportText(kErrTimedOut);
  if (OnError) OnError(this, msg);
  WinsockLibrary& ws = Winsock();
  if (AsyncHandle != 0) {
    ws.WSACancelAsyncRequest(AsyncHandle);
    AsyncHandle = 0;
  }
  if (ws.WSAIsBlocking()) ws.WSACancelBlockingCall();
  Close();
  throw ETimedOutError();
}

void SocketClient::RaiseCanceled() {
  Timer.Stop();
  std::string msg = TransportText(kErrCanceled);
  if (OnError) OnError(this, msg);
  throw ECanceledError();
}

os::LRESULT SocketClient::Notify(os::UINT msg, os::WPARAM wParam, os::LPARAM lParam) {
  // For lookup answers and socket events alike, the high word of lParam is the error code. For
  // socket events, the low word names the event.
  auto code = os::HiWord(static_cast<std::uintptr_t>(lParam));
  switch (msg) {
    // Answers and events of a lookup or socket given up already are stale.
    case WM_HOSTRESOLVED:
      if (wParam != AsyncHandle) break;
      HostResolved = true;
      SetAsyncError(code);
      break;
    case WM_SERVICERESOLVED:
      if (wParam != AsyncHandle) break;
      ServiceResolved = true;
      SetAsyncError(code);
      break;
    case WM_SOCKETEVENT:
      if (wParam != Socket) break;
      SetAsyncError(code);
      // An event with an error sets only AsyncError, never its own flag.
      if (code != 0) break;
      switch (os::LoWord(static_cast<std::uintptr_t>(lParam))) {
        case os::FD_READ:
          ReadReady = true;
          break;
        case os::FD_WRITE:
          WriteReady = true;
          break;
        case os::FD_CONNECT:
          Connected = true;
          break;
        case os::FD_CLOSE:
          PeerClosed = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return 0;
}

// Each answer or event overwrites the code, so a later success clears an earlier error.
void SocketClient::SetAsyncError(std::uint16_t code) {
  AsyncErrorCode = code;
  AsyncError = code != 0;
}

void SocketClient::Fire(const TNotifyEvent& event) {
  if (event) event(this);
}

// Start reloads the count from TimeOut, so every wait gets the full time-out.
void SocketClient::Wait(const std::function<bool()>& done) {
  Timer.Start();
  os::WaitUntil(done);
  Timer.Stop();
}

}  // namespace net

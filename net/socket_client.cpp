// SocketClient: its life, opening, connecting, closing and raising. The reads
// and writes are in socket_client_io.cpp.

#include "net/socket_client.h"

#include <cstdio>

#include "base/strings.h"
#include "net/socket_errors.h"
#include "net/winsock_library.h"
#include "os/message_loop.h"

namespace net {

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
      if (ws.Loaded() && ws.WSACancelAsyncRequest(AsyncHandle) == 0) {
        AsyncHandle = 0;
      } else {
        static_cast<void>(m_answers.release());  // still a lookup's target: never freed
      }
    }
    if (Socket != os::INVALID_SOCKET && ws.Loaded()) ws.closesocket(Socket);
    m_window.reset();
    for (; StartupCount > 0 && ws.Loaded(); --StartupCount) ws.WSACleanup();
  } catch (const base::Exception&) {
  }
}

bool SocketClient::WinsockLoaded() const { return Winsock().Loaded(); }

void SocketClient::SetWinsockLoaded(bool loaded) {
  if (loaded) {
    Winsock().Load();
  } else {
    Winsock().Unload();
  }
}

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

int SocketClient::GetReplyCode(const std::string& line) {
  return base::StrToIntDef(line.substr(0, 3), -1);
}

void SocketClient::Open() {
  Fire(OnOpen);
  if (Host.empty()) RaiseSocketError(kErrServerRequired);
  WinsockLibrary& ws = Winsock();
  os::WSADATA data{};
  if (ws.WSAStartup(os::kWinsockVersion11, &data) != 0) RaiseSocketError(kErrWinsockVersion);
  ++StartupCount;
  ResolveHost();
  ResolvePort();
  Socket = ws.socket(os::kAfInet, os::kSockStream, 0);
  if (Socket == os::INVALID_SOCKET) RaiseSocketError(ws.WSAGetLastError());
}

void SocketClient::ResolveHost() {
  WinsockLibrary& ws = Winsock();
  std::string name = Host.substr(0, Host.find(':'));
  Address = ws.inet_addr(name.c_str());
  if (Address != os::kInaddrNone) return;
  AsyncHandle = ws.WSAAsyncGetHostByName(NotifyWindow, WM_HOSTRESOLVED, name.c_str(),
                                         m_answers->host, sizeof m_answers->host);
  if (AsyncHandle == 0) RaiseSocketError(ws.WSAGetLastError());
  Wait([this] { return HostResolved || Timer.TimedOut || Canceled; });
  AbandonLookup(HostResolved);
  if (AsyncError) RaiseSocketError(AsyncErrorCode);
  if (Timer.TimedOut) RaiseTimedOut();
  if (Canceled) RaiseCanceled();
  os::ProcessMessages();
  const auto* entry = reinterpret_cast<const os::HOSTENT*>(m_answers->host);
  IPAddress.clear();
  if (entry->h_addr_list != nullptr && entry->h_addr_list[0] != nullptr) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(entry->h_addr_list[0]);
    char dotted[16];
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    IPAddress = dotted;
  }
  Address = ws.inet_addr(IPAddress.c_str());
  if (Address == os::kInaddrNone) RaiseSocketError(kErrResolveHost);
}

void SocketClient::ResolvePort() {
  WinsockLibrary& ws = Winsock();
  std::size_t colon = Host.find(':');
  if (colon != std::string::npos) {
    // Outside 0..65535 the number wraps, as a 16-bit port would.
    auto port = static_cast<std::uint16_t>(base::StrToIntDef(Host.substr(colon + 1), 0));
    if (port != 0) {
      Port = port;
      return;
    }
  }
  if (Service.empty()) RaiseSocketError(kErrServiceRequired);
  if (Canceled) RaiseCanceled();
  AsyncHandle = ws.WSAAsyncGetServByName(NotifyWindow, WM_SERVICERESOLVED, Service.c_str(), "tcp",
                                         m_answers->service, sizeof m_answers->service);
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

void SocketClient::Connect() {
  if (Canceled) RaiseCanceled();
  WinsockLibrary& ws = Winsock();
  os::SOCKADDR_IN address{};
  address.sin_family = static_cast<std::int16_t>(os::kAfInet);
  address.sin_port = ws.htons(Port);
  address.sin_addr = Address;
  if (ws.WSAAsyncSelect(Socket, NotifyWindow, WM_SOCKETEVENT, kSelectEvents) == os::SOCKET_ERROR) {
    RaiseSocketError(ws.WSAGetLastError());
  }
  m_received.Clear();
  Timer.Start();
  if (ws.connect(Socket, reinterpret_cast<const os::SOCKADDR*>(&address), sizeof address) ==
      os::SOCKET_ERROR) {
    int code = ws.WSAGetLastError();
    if (code != os::WSAEWOULDBLOCK) RaiseSocketError(code);
  }
  os::WaitUntil([this] { return Connected || Canceled || Timer.TimedOut || AsyncError; });
  Timer.Stop();
  if (Canceled) RaiseCanceled();
  if (Timer.TimedOut) RaiseTimedOut();
  if (AsyncError) RaiseSocketError(AsyncErrorCode);
}

void SocketClient::Close() {
  if (Socket == os::INVALID_SOCKET) return;
  Fire(OnClosing);
  Winsock().closesocket(Socket);
  Socket = os::INVALID_SOCKET;
  m_received.Clear();
  Fire(OnClosed);
}

void SocketClient::Cancel() {
  Canceled = true;
  Fire(OnCancel);
  if (AsyncHandle != 0) {
    Winsock().WSACancelAsyncRequest(AsyncHandle);
    AsyncHandle = 0;
  }
  Close();
}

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

void SocketClient::SetAsyncError(std::uint16_t code) {
  AsyncErrorCode = code;
  AsyncError = code != 0;
}

void SocketClient::Fire(const TNotifyEvent& event) {
  if (event) event(this);
}

void SocketClient::Wait(const std::function<bool()>& done) {
  Timer.Start();
  os::WaitUntil(done);
  Timer.Stop();
}

}  // namespace net

// Sockets and their notifications: the stream-socket half of the Winsock module.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "os/winsock_internal.h"

#undef htons
#undef ntohs

namespace os {
namespace {

using winsock_internal::Fail;

// Winsock's protocol number for TCP and its send and recv flag bits, which SystemFlags turns into
// the platform's.
constexpr int kIpProtoTcp = 6;
constexpr int kWinsockMsgOob = 0x1;
constexpr int kWinsockMsgPeek = 0x2;

// One socket and what WSAAsyncSelect asked to be told about it. Notifications
// follow Winsock's re-enabling rules: one FD_READ until the next recv, FD_WRITE
// after the connection and after a send that would block, FD_CLOSE once, and
// only when nothing is left to read.
class SocketEntry {
 public:
  // The entry owns fd and closes it when destroyed; handle is only echoed back in its
  // notifications.
  SocketEntry(SOCKET handle, int fd) : m_handle(handle), m_fd(fd) {}
  ~SocketEntry() {
    // Members are destroyed after the body, that is after close; resetting the notifiers first
    // means nothing still watches the descriptor once its number can be reused.
    m_readNotifier.reset();
    m_writeNotifier.reset();
    ::close(m_fd);
  }
  SocketEntry(const SocketEntry&) = delete;
  SocketEntry& operator=(const SocketEntry&) = delete;

  // The first call, even with no events, makes the socket non-blocking and creates both notifiers
  // disabled; later calls change only window, message and events, then re-arm. Events of 0 leave
  // Wants false for every event, so nothing more is posted.
  void Select(HWND window, UINT msg, long events) {
    m_window = window;
    m_msg = msg;
    m_events = events;
    if (!m_readNotifier) {
      ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
      m_readNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
      m_writeNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
      m_readNotifier->setEnabled(false);
      m_writeNotifier->setEnabled(false);
      // The notifier is the connection's context, so the connection ends with the notifier the
      // entry owns, and the lambdas' this does not outlive the entry.
      QObject::connect(m_readNotifier.get(), &QSocketNotifier::activated, m_readNotifier.get(),
                       [this] { OnReadable(); });
      QObject::connect(m_writeNotifier.get(), &QSocketNotifier::activated, m_writeNotifier.get(),
                       [this] { OnWritable(); });
    }
    // Selecting FD_WRITE on a connected socket reports at once that it can send.
    if (m_connected && (events & FD_WRITE) != 0) m_writeWanted = true;
    Arm();
  }

  int Connect(const sockaddr* address, socklen_t size) {
    if (m_connected) return Fail(WSAEISCONN);
    if (m_connecting) return Fail(WSAEALREADY);
    int r = ::connect(m_fd, address, size);
    if (r == 0 || errno == EINPROGRESS) {
      // A selected socket is non-blocking, so connect usually answers EINPROGRESS; the write
      // notifier, enabled by m_connecting, reports when the attempt finishes.
      if (Selected()) {
        // Even a connection made at once is reported by FD_CONNECT.
        m_connecting = true;
        Arm();
      } else {
        // An unselected socket is still blocking and nothing would post FD_CONNECT for it later,
        // so its state is taken straight from the result.
        m_connected = r == 0;
      }
      // On a selected socket even an immediate connection leaves m_connected false until
      // OnWritable posts FD_CONNECT, so send and recv answer WSAENOTCONN until then.
      return r == 0 ? 0 : Fail(WSAEWOULDBLOCK);
    }
    return Fail(WinsockErrorFromErrno(errno));
  }

  int Send(const char* buf, int len, int flags) {
    if (m_resetError != 0) return Fail(m_resetError);
    if (!m_connected) return Fail(WSAENOTCONN);
    // MSG_NOSIGNAL makes a send to a peer that has closed fail with EPIPE instead of raising
    // SIGPIPE, which would end the process.
    ssize_t n = ::send(m_fd, buf, static_cast<std::size_t>(len), SystemFlags(flags) | MSG_NOSIGNAL);
    if (n >= 0) return static_cast<int>(n);
    int code = WinsockErrorFromErrno(errno);
    if (code == WSAEWOULDBLOCK) {
      m_writeWanted = true;
      Arm();
    } else if (code == WSAECONNRESET) {
      // The reset is kept, so every later send and recv fails with it without touching the socket.
      m_resetError = code;
    }
    return Fail(code);
  }

  int Recv(char* buf, int len, int flags) {
    if (m_resetError != 0) return Fail(m_resetError);
    if (!m_connected) return Fail(WSAENOTCONN);
    ssize_t n = ::recv(m_fd, buf, static_cast<std::size_t>(len), SystemFlags(flags));
    // errno is saved because Peek and Arm below make calls that may change it before the error is
    // mapped.
    int saved = errno;
    // Every recv re-enables FD_READ: if data remains, it is posted again. After
    // data the answer is looked up at once rather than on the next turn of the
    // event loop, which saves a wake-up for every piece of a long read.
    m_readPosted = false;
    // Only after data: for a return of 0 or an error the re-armed notifier settles what follows,
    // and m_closed means FD_CLOSE was posted already.
    if (n > 0 && Selected() && !m_closed) Peek();
    Arm();
    if (n >= 0) return static_cast<int>(n);
    int code = WinsockErrorFromErrno(saved);
    if (code == WSAECONNRESET) m_resetError = code;
    return Fail(code);
  }

 private:
  bool Selected() const { return m_readNotifier != nullptr; }
  // A window of 0 means none was given, and then no event is wanted.
  bool Wants(long event) const { return m_window != 0 && (m_events & event) != 0; }

  static int SystemFlags(int flags) {
    return ((flags & kWinsockMsgOob) != 0 ? MSG_OOB : 0) |
           ((flags & kWinsockMsgPeek) != 0 ? MSG_PEEK : 0);
  }

  // Events not selected are dropped; the socket handle goes in wParam, the event and error in the
  // low and high words of lParam.
  void Post(long event, int error) {
    if (!Wants(event)) return;
    PostMessage(
        m_window, m_msg, m_handle,
        WSAMakeSelectReply(static_cast<std::uint16_t>(event), static_cast<std::uint16_t>(error)));
  }

  void Arm() {
    if (!Selected()) return;
    // Reads are watched only while connected, before FD_CLOSE, with no FD_READ awaiting its recv,
    // and with FD_READ or FD_CLOSE selected; after an FD_READ the still unread data triggers
    // nothing until recv clears m_readPosted.
    m_readNotifier->setEnabled(m_connected && !m_closed && !m_readPosted &&
                               (Wants(FD_READ) || Wants(FD_CLOSE)));
    // While connecting, the write notifier is on whatever events are selected, since it is what
    // notices that the connection finished.
    m_writeNotifier->setEnabled(m_connecting || (m_writeWanted && Wants(FD_WRITE)));
  }

  void OnReadable() {
    Peek();
    Arm();
  }

  // A one-byte peek tells data from the peer's close without taking anything.
  void Peek() {
    char byte = 0;
    ssize_t n = ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // Data waiting posts one FD_READ, and m_readPosted turns the read notifier off until the next
    // recv.
    if (n > 0) {
      m_readPosted = true;
      Post(FD_READ, 0);
    } else if (n == 0) {
      m_closed = true;
      Post(FD_CLOSE, 0);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      m_resetError = WinsockErrorFromErrno(errno);
      m_closed = true;
      Post(FD_CLOSE, m_resetError);
    }
  }

  void OnWritable() {
    if (m_connecting) {
      m_connecting = false;
      int error = 0;
      socklen_t size = sizeof error;
      ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size);
      if (error != 0) {
        // On failure m_connected stays false, so the Arm below turns both notifiers off.
        Post(FD_CONNECT, WinsockErrorFromErrno(error));
      } else {
        m_connected = true;
        Post(FD_CONNECT, 0);
        // FD_CONNECT is posted before FD_WRITE, so the caller learns the connection stands before
        // it is told it may send.
        Post(FD_WRITE, 0);
      }
    } else if (m_writeWanted) {
      // Cleared before posting, so one FD_WRITE answers each send that would have blocked.
      m_writeWanted = false;
      Post(FD_WRITE, 0);
    }
    Arm();
  }

  SOCKET m_handle;
  int m_fd;
  HWND m_window = 0;
  UINT m_msg = 0;
  long m_events = 0;
  bool m_connecting = false;
  bool m_connected = false;
  bool m_readPosted = false;   // FD_READ posted, no recv since
  bool m_writeWanted = false;  // FD_WRITE due when sending can go on
  bool m_closed = false;       // FD_CLOSE posted
  int m_resetError = 0;        // reported by every later send and recv
  std::unique_ptr<QSocketNotifier> m_readNotifier;
  std::unique_ptr<QSocketNotifier> m_writeNotifier;
};

// Handles are numbers of their own rather than descriptors, so a notification
// still queued for a closed socket never names a newer one.
struct Sockets {
  std::mutex lock;
  std::map<SOCKET, std::unique_ptr<SocketEntry>> byHandle;
  // Handles start at 0x100 and grow by one; none is reused.
  SOCKET next = 0x100;
};

Sockets& Table() {
  static auto* sockets = new Sockets;  // outlives every static that may close a socket
  return *sockets;
}

SOCKET FailSocket(int code) {
  Fail(code);
  return INVALID_SOCKET;
}

// The lock covers only the lookup; the returned entry is used by the caller after it is released.
SocketEntry* Find(SOCKET s) {
  Sockets& t = Table();
  std::lock_guard guard(t.lock);
  auto it = t.byHandle.find(s);
  return it == t.byHandle.end() ? nullptr : it->second.get();
}

}  // namespace

void winsock_internal::CloseAllSockets() {
  // The entries are destroyed when gone leaves scope, after the lock is released, so descriptors
  // are closed and notifiers destroyed outside it.
  std::map<SOCKET, std::unique_ptr<SocketEntry>> gone;
  Sockets& t = Table();
  {
    std::lock_guard guard(t.lock);
    gone.swap(t.byHandle);
  }
}

namespace wsock32 {

SOCKET socket(int af, int type, int protocol) {
  if (!winsock_internal::Started()) return FailSocket(WSANOTINITIALISED);
  if (af != kAfInet && af != kAfInet6) return FailSocket(WSAEAFNOSUPPORT);
  if (type != kSockStream) return FailSocket(WSAESOCKTNOSUPPORT);
  if (protocol != 0 && protocol != kIpProtoTcp) return FailSocket(WSAEPROTONOSUPPORT);
  // Winsock's family numbers are mapped to the platform's, IPv6's 23 differing; SOCK_CLOEXEC keeps
  // the descriptor from passing to programs started by exec.
  int fd = ::socket(af == kAfInet ? AF_INET : AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return FailSocket(WinsockErrorFromErrno(errno));
  Sockets& t = Table();
  std::lock_guard guard(t.lock);
  SOCKET handle = t.next++;
  t.byHandle.emplace(handle, std::make_unique<SocketEntry>(handle, fd));
  return handle;
}

int closesocket(SOCKET s) {
  if (!winsock_internal::Started()) return Fail(WSANOTINITIALISED);
  // Declared before the guard, so it is destroyed after the guard: the entry closes its descriptor
  // and notifiers with the table unlocked.
  std::unique_ptr<SocketEntry> gone;
  Sockets& t = Table();
  std::lock_guard guard(t.lock);
  auto it = t.byHandle.find(s);
  if (it == t.byHandle.end()) return Fail(WSAENOTSOCK);
  gone = std::move(it->second);
  t.byHandle.erase(it);
  return 0;
}

int WSAAsyncSelect(SOCKET s, HWND window, UINT msg, long events) {
  if (!winsock_internal::Started()) return Fail(WSANOTINITIALISED);
  SocketEntry* entry = Find(s);
  if (entry == nullptr) return Fail(WSAENOTSOCK);
  // Events of 0 turn notifications off and need no window; any other set needs a window that
  // exists.
  if (events != 0 && !IsWindow(window)) return Fail(WSAEINVAL);
  entry->Select(window, msg, events);
  return 0;
}

int connect(SOCKET s, const SOCKADDR* name, int namelen) {
  if (!winsock_internal::Started()) return Fail(WSANOTINITIALISED);
  SocketEntry* entry = Find(s);
  if (entry == nullptr) return Fail(WSAENOTSOCK);
  // At least 16 bytes, sizeof(SOCKADDR_IN), before anything is read; the family is read with
  // memcpy, which makes no assumption about name's alignment, and IPv6 needs 28 bytes, checked
  // once the family is known.
  if (name == nullptr || namelen < static_cast<int>(sizeof(SOCKADDR_IN))) return Fail(WSAEFAULT);
  std::int16_t family = 0;
  std::memcpy(&family, name, sizeof family);
  if (family == kAfInet) {
    SOCKADDR_IN target{};
    std::memcpy(&target, name, sizeof target);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port and address are in network order in both layouts, so they are copied unchanged.
    address.sin_port = target.sin_port;
    address.sin_addr.s_addr = target.sin_addr;
    return entry->Connect(reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  if (family != kAfInet6) return Fail(WSAEAFNOSUPPORT);
  if (namelen < static_cast<int>(sizeof(SOCKADDR_IN6))) return Fail(WSAEFAULT);
  SOCKADDR_IN6 target{};
  std::memcpy(&target, name, sizeof target);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = target.sin6_port;
  address.sin6_flowinfo = target.sin6_flowinfo;
  std::memcpy(&address.sin6_addr, target.sin6_addr, sizeof target.sin6_addr);
  address.sin6_scope_id = target.sin6_scope_id;
  return entry->Connect(reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

int send(SOCKET s, const char* buf, int len, int flags) {
  if (!winsock_internal::Started()) return Fail(WSANOTINITIALISED);
  SocketEntry* entry = Find(s);
  if (entry == nullptr) return Fail(WSAENOTSOCK);
  // A length of 0 with a null buffer is allowed and goes to the system call unchanged.
  if (len < 0 || (buf == nullptr && len > 0)) return Fail(WSAEFAULT);
  return entry->Send(buf, len, flags);
}

int recv(SOCKET s, char* buf, int len, int flags) {
  if (!winsock_internal::Started()) return Fail(WSANOTINITIALISED);
  SocketEntry* entry = Find(s);
  if (entry == nullptr) return Fail(WSAENOTSOCK);
  if (len < 0 || (buf == nullptr && len > 0)) return Fail(WSAEFAULT);
  return entry->Recv(buf, len, flags);
}

// The C library's functions, reached through :: since winsock.h undefined their macros.
std::uint16_t htons(std::uint16_t host) { return ::htons(host); }
std::uint16_t ntohs(std::uint16_t net) { return ::ntohs(net); }

std::uint32_t inet_addr(const char* text) {
  if (text == nullptr) return kInaddrNone;
  // For text that is not an address ::inet_addr answers all ones, the same value as kInaddrNone.
  return ::inet_addr(text);
}

int inet_pton(int af, const char* text, void* address) {
  if (text == nullptr || address == nullptr) return 0;
  // The system returns -1 for an unknown family and 0 for text that is not an address; both become
  // 0, and a family other than these two returns 0 without calling it.
  if (af == kAfInet) return ::inet_pton(AF_INET, text, address) == 1 ? 1 : 0;
  if (af == kAfInet6) return ::inet_pton(AF_INET6, text, address) == 1 ? 1 : 0;
  return 0;
}

}  // namespace wsock32
}  // namespace os

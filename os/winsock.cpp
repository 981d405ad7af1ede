// Start-up, the asynchronous lookups and the module entry of the Winsock module.

#include "os/winsock.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "os/library.h"
#include "os/seam.h"
#include "os/winsock_internal.h"

namespace os {
namespace {

// A lookup answer names at most this many addresses, as one DNS datagram would.
constexpr std::size_t kMaxAddresses = 32;
// Both limits go into WSADATA's 16-bit fields iMaxSockets and iMaxUdpDg, so each has to stay at or
// below 65535.
constexpr int kMaxSockets = 32767;
constexpr int kMaxUdpDatagram = 65467;

// Kept per thread, as WSAGetLastError reads it: Fail sets the calling thread's code, and a failure
// on another thread leaves it as it was.
thread_local int t_lastError = 0;

std::mutex g_startupLock;
// WSAStartup calls not yet matched by WSACleanup, guarded by g_startupLock; only the cleanup that
// brings it back to zero closes sockets and cancels lookups.
int g_startups = 0;

// Turns one getaddrinfo entry into a Winsock record with port 0, or into nothing for a family
// other than IPv4 and IPv6. The IPv4 address keeps the network order the system gives it; for IPv6
// the family becomes Winsock's kAfInet6 (23), not the platform's value, and flow information stays
// 0.
std::optional<SOCKADDR_INET> FromSystemAddress(const addrinfo& a) {
  SOCKADDR_INET address{};
  if (a.ai_family == AF_INET) {
    std::uint32_t ipv4 = reinterpret_cast<const sockaddr_in*>(a.ai_addr)->sin_addr.s_addr;
    return Ipv4Address(ipv4);
  }
  if (a.ai_family != AF_INET6) return std::nullopt;
  const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(a.ai_addr);
  address.Ipv6.sin6_family = static_cast<std::int16_t>(kAfInet6);
  std::memcpy(address.Ipv6.sin6_addr, &ipv6->sin6_addr, sizeof address.Ipv6.sin6_addr);
  address.Ipv6.sin6_scope_id = ipv6->sin6_scope_id;
  return address;
}

// Compares the family and the address, plus the scope for IPv6, but not ports, which lookup
// records leave at 0; si_family overlays the family field at the start of both members.
bool SameAddress(const SOCKADDR_INET& a, const SOCKADDR_INET& b) {
  if (a.si_family != b.si_family) return false;
  if (a.si_family == kAfInet) return a.Ipv4.sin_addr == b.Ipv4.sin_addr;
  return std::memcmp(a.Ipv6.sin6_addr, b.Ipv6.sin6_addr, sizeof a.Ipv6.sin6_addr) == 0 &&
         a.Ipv6.sin6_scope_id == b.Ipv6.sin6_scope_id;
}

// What a Winsock 1.1 host lookup can answer: the IPv4 addresses alone.
HostAnswer Ipv4Only(HostAnswer answer) {
  // Example: an answer of one IPv6 and two IPv4 addresses keeps the two IPv4 ones in their order;
  // an answer of "::1" alone is left empty and so becomes WSANO_DATA, while an error already set
  // is kept as it was.
  std::erase_if(answer.addresses, [](const SOCKADDR_INET& a) { return a.si_family != kAfInet; });
  if (answer.error == 0 && answer.addresses.empty()) answer.error = WSANO_DATA;
  return answer;
}

class SystemResolver : public NameResolver {
 public:
  HostAnswer LookupHost(const std::string& name) override {
    HostAnswer answer;
    answer.name = name;
    // An empty name would ask the resolver for this machine's own name.
    if (name.empty()) {
      answer.error = WSAHOST_NOT_FOUND;
      return answer;
    }
    // Both families: a name (or "::1") may have only IPv6 addresses.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // A fixed socket type stops getaddrinfo from repeating each address once per socket type;
    // AI_CANONNAME asks for the canonical name, which then replaces the asked one in the answer.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (rc != 0) {
      // errno is passed as it is right after the call, because getaddrinfo reports failures of the
      // system beneath it through errno.
      answer.error = WinsockErrorFromLookup(rc, errno);
      return answer;
    }
    if (found->ai_canonname != nullptr) answer.name = found->ai_canonname;
    // Keeps the resolver's order: an address seen again later is dropped, so its first place
    // counts, and entries of other families are skipped.
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
      std::optional<SOCKADDR_INET> address = FromSystemAddress(*a);
      if (!address) continue;
      if (std::none_of(answer.addresses.begin(), answer.addresses.end(),
                       [&](const SOCKADDR_INET& known) { return SameAddress(known, *address); })) {
        answer.addresses.push_back(*address);
      }
    }
    ::freeaddrinfo(found);
    // A lookup that succeeded but yielded no usable address answers WSANO_DATA rather than an
    // empty success.
    if (answer.addresses.empty()) answer.error = WSANO_DATA;
    return answer;
  }

  ServiceAnswer LookupService(const std::string& name, const std::string& protocol) override {
    ServiceAnswer answer;
    answer.name = name;
    servent entry{};
    servent* found = nullptr;
    // getservbyname_r keeps the entry's strings in scratch, which lives only for this call, so
    // s_name is copied into answer.name before returning; every failure, including a scratch too
    // small for the entry, answers WSANO_DATA.
    char scratch[1024];
    if (::getservbyname_r(name.c_str(), protocol.c_str(), &entry, scratch, sizeof scratch,
                          &found) != 0 ||
        found == nullptr) {
      answer.error = WSANO_DATA;
      return answer;
    }
    answer.name = found->s_name;
    // s_port already holds the port in network byte order, as ServiceAnswer::port expects; the
    // cast keeps its 16 bits.
    answer.port = static_cast<std::uint16_t>(found->s_port);
    return answer;
  }
};

SystemResolver g_systemResolver;
// Read and replaced under the lookup table's lock: by the time a resolver is
// replaced, every lookup that took it is counted in RunningLookups.
constinit Seam<NameResolver> g_resolver{g_systemResolver};

// Whom a worker tells and where it writes: the caller's window and message, and the caller's
// buffer and its size, which is not owned here and must stay valid until the answer is posted or
// the request is cancelled.
struct LookupRequest {
  HWND window = 0;
  UINT msg = 0;
  char* buffer = nullptr;
  int buflen = 0;
};

// Pending lookups by handle. A worker writes into the caller's buffer and
// posts the answer under the lock, and cancelling removes the request under
// the same lock, so after WSACancelAsyncRequest nothing touches the buffer.
struct Lookups {
  std::mutex lock;
  std::map<HANDLE, LookupRequest> pending;
  // Handles start at 1 because 0 means no request; they grow by one and are not reused, which lets
  // WSACancelAsyncRequest tell a handle already answered from one never given out.
  HANDLE next = 1;
  // Workers started and not yet finished, cancelled ones included; RunningLookups reports it.
  int running = 0;
};

Lookups& LookupTable() {
  static auto* lookups = new Lookups;  // workers may outlive static destruction
  return *lookups;
}

// Lays the answer out in the caller's buffer; returns the size it needs, which
// is more than buflen when it did not fit (and then nothing was written).
int WriteHostEntry(const HostAnswer& answer, char* buffer, int buflen) {
  // With 8-byte pointers and a 32-byte HOSTENT, two addresses and the name "host" give aliases at
  // 32, list at 40, address bytes at 64, the name at 72 and need 77. The cap of 32 addresses puts
  // the name at 432, so names up to 591 bytes fit MAXGETHOSTSTRUCT.
  std::size_t count = std::min(answer.addresses.size(), kMaxAddresses);
  std::size_t pointers = sizeof(HOSTENT);
  std::size_t aliases = pointers;                          // one null alias pointer
  std::size_t list = aliases + sizeof(char*);              // count + 1 address pointers
  std::size_t bytes = list + (count + 1) * sizeof(char*);  // count * 4 address bytes
  std::size_t name = bytes + count * 4;
  std::size_t need = name + answer.name.size() + 1;
  // A size above buflen is what makes the worker answer WSAENOBUFS; StartLookup has already
  // refused a buflen of 0 or less.
  if (need > static_cast<std::size_t>(buflen)) return static_cast<int>(need);
  // Zeroing supplies the null alias pointer and the null pointer that ends h_addr_list, neither of
  // which is written below.
  std::memset(buffer, 0, need);
  HOSTENT entry{};
  entry.h_name = buffer + name;
  entry.h_aliases = reinterpret_cast<char**>(buffer + aliases);
  entry.h_addrtype = static_cast<std::int16_t>(kAfInet);
  entry.h_length = 4;
  entry.h_addr_list = reinterpret_cast<char**>(buffer + list);
  // The entry, each address and each pointer are copied in with memcpy, which makes no assumption
  // about the alignment of the caller's buffer.
  std::memcpy(buffer, &entry, sizeof entry);
  for (std::size_t i = 0; i < count; ++i) {
    char* address = buffer + bytes + i * 4;
    // Ipv4Only has left only IPv4 records, so sin_addr is the member in use; its four bytes are
    // copied in network order.
    std::memcpy(address, &answer.addresses[i].Ipv4.sin_addr, 4);
    std::memcpy(buffer + list + i * sizeof(char*), &address, sizeof address);
  }
  std::memcpy(buffer + name, answer.name.c_str(), answer.name.size() + 1);
  return static_cast<int>(need);
}

int WriteAddressList(const HostAnswer& answer, char* buffer, int buflen) {
  // The size needed is always the whole structure, whatever the count, so a buffer of
  // MAXGETHOSTSTRUCT bytes always holds it (the static_assert in winsock.h).
  std::size_t need = sizeof(ADDRESS_LIST);
  if (need > static_cast<std::size_t>(buflen)) return static_cast<int>(need);
  ADDRESS_LIST list{};
  // An answer of more than 16 addresses keeps its first 16; records are copied whole, of either
  // family, and unused slots stay zeroed.
  std::size_t count = std::min(answer.addresses.size(), std::size_t{kMaxListedAddresses});
  list.iAddressCount = static_cast<std::int32_t>(count);
  std::copy_n(answer.addresses.begin(), count, list.Address);
  std::memcpy(buffer, &list, sizeof list);
  return static_cast<int>(need);
}

int WriteServiceEntry(const ServiceAnswer& answer, const std::string& protocol, char* buffer,
                      int buflen) {
  // Laid out as the SERVENT, a null alias pointer, the name, then the protocol: with 8-byte
  // pointers and a 32-byte SERVENT, "http" over "tcp" puts the name at 40, the protocol at 45, and
  // needs 49 bytes.
  std::size_t aliases = sizeof(SERVENT);
  std::size_t name = aliases + sizeof(char*);
  std::size_t proto = name + answer.name.size() + 1;
  std::size_t need = proto + protocol.size() + 1;
  if (need > static_cast<std::size_t>(buflen)) return static_cast<int>(need);
  std::memset(buffer, 0, need);
  SERVENT entry{};
  entry.s_name = buffer + name;
  entry.s_aliases = reinterpret_cast<char**>(buffer + aliases);
  entry.s_port = static_cast<std::int16_t>(answer.port);
  entry.s_proto = buffer + proto;
  std::memcpy(buffer, &entry, sizeof entry);
  std::memcpy(buffer + name, answer.name.c_str(), answer.name.size() + 1);
  std::memcpy(buffer + proto, protocol.c_str(), protocol.size() + 1);
  return static_cast<int>(need);
}

// Returns 0, the handle that means no request, after setting the thread's error code.
HANDLE FailHandle(int code) {
  winsock_internal::Fail(code);
  return 0;
}

// Runs lookup on a worker thread; write(buffer, buflen) lays out the answer and
// returns {error, needed size}. The answer is posted only if still wanted.
template <typename Lookup, typename Write>
HANDLE StartLookup(HWND window, UINT msg, char* buffer, int buflen, Lookup lookup, Write write) {
  // Both checks come before a handle is drawn, so a refused call uses no handle number.
  if (!winsock_internal::Started()) return FailHandle(WSANOTINITIALISED);
  if (buffer == nullptr || buflen <= 0) return FailHandle(WSAEFAULT);
  Lookups& t = LookupTable();
  // The lock is held from drawing the handle to recording the request: a worker that finishes at
  // once waits on its own lock_guard until pending holds its handle and running counts it, so it
  // neither finds its request missing nor takes running below zero.
  std::lock_guard guard(t.lock);
  HANDLE handle = t.next++;
  NameResolver* resolver = &g_resolver.Current();
  try {
    std::thread([handle, resolver, lookup, write] {
      // The lookup runs without the lock, so a slow resolver holds up neither other lookups nor
      // cancellation.
      auto answer = lookup(*resolver);
      Lookups& table = LookupTable();
      std::lock_guard done(table.lock);
      // Counted down before the pending check, so a cancelled lookup stops counting too.
      --table.running;
      auto it = table.pending.find(handle);
      if (it == table.pending.end()) return;  // cancelled: post nothing, write nothing
      LookupRequest request = it->second;
      table.pending.erase(it);
      int error = answer.error;
      int need = 0;
      if (error == 0) {
        need = write(answer, request.buffer, request.buflen);
        // When the buffer is too small, nothing is written and the reply carries WSAENOBUFS with
        // the size that would have been needed.
        if (need > request.buflen) error = WSAENOBUFS;
      }
      // Posting under the lock means a WSACancelAsyncRequest either removes the request before
      // this point or afterwards finds it gone and fails with WSAEALREADY.
      PostMessage(
          request.window, request.msg, handle,
          WSAMakeAsyncReply(static_cast<std::uint16_t>(need), static_cast<std::uint16_t>(error)));
    }).detach();
  } catch (const std::system_error&) {
    // std::thread throws std::system_error when no thread can be started; the handle drawn above
    // then stays unused and nothing is recorded.
    return FailHandle(WSAENOBUFS);
  }
  t.pending[handle] = LookupRequest{window, msg, buffer, buflen};
  ++t.running;
  return handle;
}

}  // namespace

int winsock_internal::Fail(int code) {
  t_lastError = code;
  return SOCKET_ERROR;
}

bool winsock_internal::Started() {
  std::lock_guard guard(g_startupLock);
  return g_startups > 0;
}

void winsock_internal::CancelAllLookups() {
  Lookups& t = LookupTable();
  std::lock_guard guard(t.lock);
  // Workers still running keep their place in running; each then finds its handle gone and posts
  // nothing.
  t.pending.clear();
}

SOCKADDR_INET Ipv4Address(std::uint32_t address) {
  SOCKADDR_INET record{};
  record.Ipv4.sin_family = static_cast<std::int16_t>(kAfInet);
  record.Ipv4.sin_addr = address;
  return record;
}

NameResolver* SetNameResolver(NameResolver* resolver) {
  Lookups& t = LookupTable();
  std::lock_guard guard(t.lock);
  return g_resolver.Install(resolver);
}

int RunningLookups() {
  Lookups& t = LookupTable();
  std::lock_guard guard(t.lock);
  return t.running;
}

namespace wsock32 {

int WSAStartup(std::uint16_t versionRequested, WSADATA* data) {
  // The major version is in the low byte: 0x0101 is accepted, 0x0001 (1.0) is refused, and 0x0202
  // (2.2) is accepted but answered with 1.1 in wVersion.
  int major = versionRequested & 0xFF;
  int minor = versionRequested >> 8;
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  // Both refusals come before the count is raised, so a failed call needs no WSACleanup.
  if (data == nullptr) return WSAEFAULT;
  *data = WSADATA{};
  data->wVersion = kWinsockVersion11;
  data->wHighVersion = kWinsockVersion11;
  std::strcpy(data->szDescription, "Windows Sockets 1.1 over POSIX sockets");
  std::strcpy(data->szSystemStatus, "Running");
  data->iMaxSockets = kMaxSockets;
  data->iMaxUdpDg = kMaxUdpDatagram;
  std::lock_guard guard(g_startupLock);
  ++g_startups;
  return 0;
}

int WSACleanup() {
  {
    std::lock_guard guard(g_startupLock);
    // A cleanup without a matching startup fails and changes nothing.
    if (g_startups == 0) return winsock_internal::Fail(WSANOTINITIALISED);
    if (--g_startups > 0) return 0;
  }
  // Done after the startup lock is released, and only by the call that brought the count to zero.
  winsock_internal::CloseAllSockets();
  winsock_internal::CancelAllLookups();
  return 0;
}

int WSAGetLastError() { return t_lastError; }

// Every call here returns at once, so no call is ever blocking.
int WSAIsBlocking() { return 0; }

// As nothing blocks, there is never a call to cancel: once Winsock is started this fails with
// WSAEINVAL every time.
int WSACancelBlockingCall() {
  if (!winsock_internal::Started()) return winsock_internal::Fail(WSANOTINITIALISED);
  return winsock_internal::Fail(WSAEINVAL);
}

HANDLE WSAAsyncGetHostByName(HWND window, UINT msg, const char* name, char* buffer, int buflen) {
  if (name == nullptr) return FailHandle(WSAEFAULT);
  // The name is copied into the lookup, so the caller's string need not outlive this call; only
  // the buffer must.
  return StartLookup(
      window, msg, buffer, buflen,
      [host = std::string(name)](NameResolver& r) { return Ipv4Only(r.LookupHost(host)); },
      [](const HostAnswer& a, char* b, int n) { return WriteHostEntry(a, b, n); });
}

HANDLE WSAAsyncGetAddrInfo(HWND window, UINT msg, const char* name, char* buffer, int buflen) {
  if (name == nullptr) return FailHandle(WSAEFAULT);
  return StartLookup(
      window, msg, buffer, buflen,
      [host = std::string(name)](NameResolver& r) {
        HostAnswer answer = r.LookupHost(host);
        // Both families are kept here, unlike WSAAsyncGetHostByName; a success with no address at
        // all becomes WSANO_DATA, as it does for the system resolver.
        if (answer.error == 0 && answer.addresses.empty()) answer.error = WSANO_DATA;
        return answer;
      },
      [](const HostAnswer& a, char* b, int n) { return WriteAddressList(a, b, n); });
}

HANDLE WSAAsyncGetServByName(HWND window, UINT msg, const char* name, const char* proto,
                             char* buffer, int buflen) {
  if (name == nullptr) return FailHandle(WSAEFAULT);
  // A null protocol looks the service up over TCP, and "tcp" is then also what the answer's
  // s_proto holds.
  std::string protocol = proto != nullptr ? proto : "tcp";
  return StartLookup(
      window, msg, buffer, buflen,
      [service = std::string(name), protocol](NameResolver& r) {
        return r.LookupService(service, protocol);
      },
      [protocol](const ServiceAnswer& a, char* b, int n) {
        return WriteServiceEntry(a, protocol, b, n);
      });
}

int WSACancelAsyncRequest(HANDLE request) {
  if (!winsock_internal::Started()) return winsock_internal::Fail(WSANOTINITIALISED);
  Lookups& t = LookupTable();
  std::lock_guard guard(t.lock);
  if (t.pending.erase(request) == 1) return 0;
  // A handle given out earlier but no longer pending was already answered or cancelled
  // (WSAEALREADY); 0 and handles never given out are WSAEINVAL. Example: with next at 5, handle 3
  // gives WSAEALREADY and handle 7 gives WSAEINVAL.
  return winsock_internal::Fail(request != 0 && request < t.next ? WSAEALREADY : WSAEINVAL);
}

}  // namespace wsock32

void RegisterWinsockModule() {
  RegisterModule("wsock32.dll",
                 {
                     {"WSAStartup", Export(&wsock32::WSAStartup)},
                     {"WSACleanup", Export(&wsock32::WSACleanup)},
                     {"WSAGetLastError", Export(&wsock32::WSAGetLastError)},
                     {"WSAIsBlocking", Export(&wsock32::WSAIsBlocking)},
                     {"WSACancelBlockingCall", Export(&wsock32::WSACancelBlockingCall)},
                     {"WSAAsyncGetHostByName", Export(&wsock32::WSAAsyncGetHostByName)},
                     {"WSAAsyncGetAddrInfo", Export(&wsock32::WSAAsyncGetAddrInfo)},
                     {"WSAAsyncGetServByName", Export(&wsock32::WSAAsyncGetServByName)},
                     {"WSACancelAsyncRequest", Export(&wsock32::WSACancelAsyncRequest)},
                     {"WSAAsyncSelect", Export(&wsock32::WSAAsyncSelect)},
                     {"socket", Export(&wsock32::socket)},
                     {"connect", Export(&wsock32::connect)},
                     {"send", Export(&wsock32::send)},
                     {"recv", Export(&wsock32::recv)},
                     {"closesocket", Export(&wsock32::closesocket)},
                     {"htons", Export(&wsock32::htons)},
                     {"ntohs", Export(&wsock32::ntohs)},
                     {"inet_addr", Export(&wsock32::inet_addr)},
                     {"inet_pton", Export(&wsock32::inet_pton)},
                 });
}

}  // namespace os

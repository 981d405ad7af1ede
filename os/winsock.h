#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/message_window.h"

// The C library may define the byte-order functions as macros, which would
// rewrite the declarations below; its real functions stay available.
#undef htons
#undef ntohs

// The Windows Sockets 1.1 functions the transport calls, with Winsock's own
// meaning, over non-blocking POSIX sockets and the event loop. The module is
// "wsock32.dll" in the module table (os/library.h); callers look every function
// up by name there rather than calling these directly.
//
// Notifications selected with WSAAsyncSelect and the answers of the
// asynchronous lookups arrive as messages posted to a window. They must be
// used from the thread that runs the event loop; only the lookups themselves
// run on worker threads.
namespace os {

using SOCKET = std::uintptr_t;
using HANDLE = std::uintptr_t;  // an asynchronous request; 0 is none

constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
constexpr int SOCKET_ERROR = -1;

// Address family, socket type and the failed inet_addr result, named apart
// from the platform's own macros of the same meaning.
constexpr int kAfInet = 2;
constexpr int kAfInet6 = 23;  // Winsock's AF_INET6, not the platform's
constexpr int kSockStream = 1;
constexpr std::uint32_t kInaddrNone = 0xFFFFFFFFu;

// Winsock 1.1, as WSAStartup's version word: major in the low byte.
constexpr std::uint16_t kWinsockVersion11 = 0x0101;
// Size of a lookup answer buffer that holds any answer (MAXGETHOSTSTRUCT).
constexpr int MAXGETHOSTSTRUCT = 1024;

// WSAAsyncSelect events: the low word of the notification's lParam.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

// Winsock error codes (WSAGetLastError, and the high word of a notification).
constexpr int WSABASEERR = 10000;
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETOOMANYREFS = 10059;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAELOOP = 10062;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAENOTEMPTY = 10066;
constexpr int WSAEPROCLIM = 10067;
constexpr int WSAEUSERS = 10068;
constexpr int WSAEDQUOT = 10069;
constexpr int WSAESTALE = 10070;
constexpr int WSAEREMOTE = 10071;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAEDISCON = 10101;
constexpr int WSASYSCALLFAILURE = 10107;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

struct WSADATA {
  std::uint16_t wVersion;
  std::uint16_t wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
  std::uint16_t iMaxSockets;
  std::uint16_t iMaxUdpDg;
  char* lpVendorInfo;
};

// The answers the asynchronous lookups write at the start of the caller's
// buffer; the pointers point into the same buffer.
struct HOSTENT {
  char* h_name;
  char** h_aliases;
  std::int16_t h_addrtype;
  std::int16_t h_length;
  char** h_addr_list;  // each entry: h_length bytes, network order
};

struct SERVENT {
  char* s_name;
  char** s_aliases;
  std::int16_t s_port;  // network byte order
  char* s_proto;
};

struct SOCKADDR {
  std::uint16_t sa_family;
  char sa_data[14];
};

struct SOCKADDR_IN {
  std::int16_t sin_family;
  std::uint16_t sin_port;  // network byte order
  std::uint32_t sin_addr;  // network byte order
  char sin_zero[8];
};

// Beyond Winsock 1.1, whose HOSTENT holds IPv4 only: the Winsock 2 address
// records of IPv6, so that a host reached over IPv6 can be connected to.
struct SOCKADDR_IN6 {
  std::int16_t sin6_family;
  std::uint16_t sin6_port;  // network byte order
  std::uint32_t sin6_flowinfo;
  std::uint8_t sin6_addr[16];
  std::uint32_t sin6_scope_id;
};

// An address of either family; si_family tells which member holds it.
union SOCKADDR_INET {
  SOCKADDR_IN Ipv4;
  SOCKADDR_IN6 Ipv6;
  std::int16_t si_family;
};

// The answer of WSAAsyncGetAddrInfo, written at the start of the caller's
// buffer: the addresses of a name, of both families, in the order the system's
// resolver prefers them (ports 0). A name with more keeps its first ones.
constexpr int kMaxListedAddresses = 16;
struct ADDRESS_LIST {
  std::int32_t iAddressCount;
  SOCKADDR_INET Address[kMaxListedAddresses];
};
static_assert(sizeof(ADDRESS_LIST) <= MAXGETHOSTSTRUCT);

// The record of one IPv4 address (network byte order), port 0.
SOCKADDR_INET Ipv4Address(std::uint32_t address);

// The lParam of an asynchronous lookup's answer: the buffer length needed in
// the low word, the error code in the high word.
constexpr LPARAM WSAMakeAsyncReply(std::uint16_t buflen, std::uint16_t error) {
  return MakeLParam(buflen, error);
}
constexpr LPARAM WSAMakeSelectReply(std::uint16_t event, std::uint16_t error) {
  return MakeLParam(event, error);
}

// Where the lookups get their answers: the system's resolver unless a test
// installs its own. Called on the lookups' worker threads.
struct HostAnswer {
  int error = 0;  // 0 or a Winsock code (WSAHOST_NOT_FOUND ...)
  std::string name;
  std::vector<SOCKADDR_INET> addresses;  // both families, in the resolver's order
};
struct ServiceAnswer {
  int error = 0;
  std::string name;
  std::uint16_t port = 0;  // network byte order
};
class NameResolver {
 public:
  virtual ~NameResolver() = default;
  virtual HostAnswer LookupHost(const std::string& name) = 0;
  virtual ServiceAnswer LookupService(const std::string& name, const std::string& protocol) = 0;
};

// Installs resolver (not owned; nullptr restores the system's) and returns the
// previous one. Lookups already running keep the resolver they started with.
NameResolver* SetNameResolver(NameResolver* resolver);

// The Winsock code for an errno value or a getaddrinfo result; values without
// a counterpart become WSASYSCALLFAILURE.
int WinsockErrorFromErrno(int error);
int WinsockErrorFromLookup(int gaiError, int savedErrno);

// Registers the module "wsock32.dll" with every function below; again after a
// test removed or replaced it.
void RegisterWinsockModule();

// Lookups whose worker has not finished yet (answered, cancelled or not).
int RunningLookups();

namespace wsock32 {

int WSAStartup(std::uint16_t versionRequested, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
int WSAIsBlocking();
int WSACancelBlockingCall();
HANDLE WSAAsyncGetHostByName(HWND window, UINT msg, const char* name, char* buffer, int buflen);
// The stand-in's own asynchronous getaddrinfo, posted back as
// WSAAsyncGetHostByName's answer is, with an ADDRESS_LIST in buffer instead of
// a HOSTENT (whose lookup answers with the IPv4 addresses only).
HANDLE WSAAsyncGetAddrInfo(HWND window, UINT msg, const char* name, char* buffer, int buflen);
HANDLE WSAAsyncGetServByName(HWND window, UINT msg, const char* name, const char* proto,
                             char* buffer, int buflen);
int WSACancelAsyncRequest(HANDLE request);
int WSAAsyncSelect(SOCKET s, HWND window, UINT msg, long events);
SOCKET socket(int af, int type, int protocol);
int connect(SOCKET s, const SOCKADDR* name, int namelen);
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int closesocket(SOCKET s);
std::uint16_t htons(std::uint16_t host);
std::uint16_t ntohs(std::uint16_t net);
std::uint32_t inet_addr(const char* text);
// Winsock 2's: 1 when text is an address of family af (kAfInet or kAfInet6),
// its bytes written to address (4 or 16, network order); 0 when it is not.
int inet_pton(int af, const char* text, void* address);

}  // namespace wsock32

}  // namespace os

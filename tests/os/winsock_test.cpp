/*
 * Tests run the WSOCK32 emulation against real loopback sockets and a fake resolver, and check
 * that it keeps Winsock 1.1's rules. Asynchronous results are posted to a window as messages:
 * wParam is the socket or lookup handle, the low word of lParam holds the event and the high word
 * holds the error. Each test starts Winsock through Started, records messages through Recorder,
 * and uses WaitFor or Pump to let the expected messages arrive. Further tests cover lookups into
 * caller buffers, cancellation, the mapping of system errors to Winsock codes, and the names the
 * module exports.
 */
#include "os/winsock.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "os/library.h"
#include "tests/support/fake_resolver.h"
#include "tests/support/loopback_server.h"
#include "tests/support/wait_for.h"

namespace os {
namespace {

using namespace testsupport;

// Message ids the recorded notes are matched against: socket events come as kSocketMessage, lookup
// answers as kLookupMessage or kLookupMessage + 1.
constexpr UINT kSocketMessage = WM_USER + 150;
constexpr UINT kLookupMessage = WM_USER + 148;
// All four events, so the order and count of every notification can be checked.
constexpr long kAllEvents = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

// One received message with lParam split. The low word is the event for socket messages, or the
// needed buffer size for an answer that did not fit. The error is the Winsock code from the high
// word.
struct Note {
  UINT msg;
  WPARAM wParam;
  int low;
  int error;
};

// A window that keeps every message it gets.
class Recorder {
 public:
  Recorder()
      : m_window([this](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
          notes.push_back({msg, w, LoWord(static_cast<std::uintptr_t>(l)),
                           HiWord(static_cast<std::uintptr_t>(l))});
          return 0;
        }) {}
  HWND Handle() const { return m_window.Handle(); }
  // Counts messages with event in the low word; WaitFor polls it until the awaited notification
  // has come.
  int Count(long event) const {
    int n = 0;
    for (const Note& note : notes) n += note.low == event ? 1 : 0;
    return n;
  }
  std::vector<int> Events() const {
    std::vector<int> events;
    for (const Note& note : notes) events.push_back(note.low);
    return events;
  }
  std::vector<Note> notes;

 private:
  // Declared after notes, so the window is destroyed first, before the vector its callback appends
  // to through the captured this.
  MessageWindow m_window;
};

// WSAStartup for the length of a test.
class Started {
 public:
  // Version 1.1 must be both requested and granted. The destructor's WSACleanup balances it, so no
  // test leaves Winsock started for the next one.
  Started() {
    WSADATA data{};
    EXPECT_EQ(wsock32::WSAStartup(kWinsockVersion11, &data), 0);
    EXPECT_EQ(data.wVersion, kWinsockVersion11);
  }
  ~Started() { wsock32::WSACleanup(); }
};

SOCKADDR_IN Loopback(std::uint16_t port) {
  SOCKADDR_IN to{};
  to.sin_family = static_cast<std::int16_t>(kAfInet);
  to.sin_port = (wsock32::htons)(port);  // parenthesised: glibc makes htons a macro when optimising
  to.sin_addr = wsock32::inet_addr("127.0.0.1");
  return to;
}

// A socket that has begun to connect to port, notifying recorder.
SOCKET StartConnect(Recorder& recorder, std::uint16_t port) {
  // WSAAsyncSelect comes before connect, so the connect and write events are already asked for.
  // Connect may finish at once or fail with WSAEWOULDBLOCK, and both are accepted.
  SOCKET s = wsock32::socket(kAfInet, kSockStream, 0);
  EXPECT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(wsock32::WSAAsyncSelect(s, recorder.Handle(), kSocketMessage, kAllEvents), 0);
  SOCKADDR_IN to = Loopback(port);
  int rc = wsock32::connect(s, reinterpret_cast<const SOCKADDR*>(&to), sizeof to);
  if (rc != 0) {
    EXPECT_EQ(wsock32::WSAGetLastError(), WSAEWOULDBLOCK);
  }
  return s;
}

TEST(Winsock, NotificationsFollowWinsocksRules) {
  // The server reads the request, sends five bytes and closes, giving data followed by an orderly
  // close.
  LoopbackServer server({ReadRequest(), Send("hello"), CloseConnection()});
  Started started;
  Recorder r;
  SOCKET s = StartConnect(r, server.Port());
  ASSERT_TRUE(WaitFor([&] { return r.Count(FD_WRITE) == 1; }));
  // A finished connect brings FD_CONNECT, then exactly one FD_WRITE saying sends may start.
  EXPECT_EQ(r.Events(), (std::vector<int>{FD_CONNECT, FD_WRITE}));
  for (const Note& n : r.notes) {
    EXPECT_EQ(n.msg, kSocketMessage);
    EXPECT_EQ(n.wParam, s);
    EXPECT_EQ(n.error, 0);
  }
  const char request[] = "GET / HTTP/1.1\r\n\r\n";
  EXPECT_EQ(wsock32::send(s, request, sizeof request - 1, 0), static_cast<int>(sizeof request - 1));
  ASSERT_TRUE(WaitFor([&] { return r.Count(FD_READ) == 1; }));
  // Pump gives any extra message time to arrive. FD_READ is posted once until recv is called, and
  // FD_CLOSE is held back while data is unread.
  Pump(200);
  EXPECT_EQ(r.Count(FD_READ), 1) << "a second FD_READ before any recv";
  EXPECT_EQ(r.Count(FD_CLOSE), 0) << "FD_CLOSE while data is still unread";

  char buffer[16] = {};
  // Reading 2 of 5 bytes must post FD_READ again for the remaining 3.
  ASSERT_EQ(wsock32::recv(s, buffer, 2, 0), 2);
  EXPECT_EQ(std::string(buffer, 2), "he");
  ASSERT_TRUE(WaitFor([&] { return r.Count(FD_READ) == 2; })) << "no FD_READ for what remains";
  EXPECT_EQ(r.Count(FD_CLOSE), 0);
  ASSERT_EQ(wsock32::recv(s, buffer, sizeof buffer, 0), 3);
  EXPECT_EQ(std::string(buffer, 3), "llo");
  ASSERT_TRUE(WaitFor([&] { return r.Count(FD_CLOSE) == 1; }));
  EXPECT_EQ(r.notes.back().error, 0);
  // After FD_CLOSE, recv returns 0 for end of stream. The second closesocket fails with
  // WSAENOTSOCK because the handle is gone.
  EXPECT_EQ(wsock32::recv(s, buffer, sizeof buffer, 0), 0);
  EXPECT_EQ(wsock32::closesocket(s), 0);
  EXPECT_EQ(wsock32::closesocket(s), SOCKET_ERROR);
  EXPECT_EQ(wsock32::WSAGetLastError(), WSAENOTSOCK);
}

TEST(Winsock, ARecvWithNothingThereWouldBlock) {
  LoopbackServer server({ReadRequest(), Hold()});
  Started started;
  Recorder r;
  SOCKET s = StartConnect(r, server.Port());
  ASSERT_TRUE(WaitFor([&] { return r.Count(FD_CONNECT) == 1; }));
  char byte = 0;
  // Connected with no data: recv fails with WSAEWOULDBLOCK instead of returning 0, which would
  // mean closed.
  EXPECT_EQ(wsock32::recv(s, &byte, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(wsock32::WSAGetLastError(), WSAEWOULDBLOCK);
  wsock32::closesocket(s);
}

TEST(Winsock, RefusedConnectionIsReportedByFdConnect) {
  ClosedPort closed;
  Started started;
  Recorder r;
  SOCKET s = StartConnect(r, closed.Port());
  ASSERT_TRUE(WaitFor([&] { return r.Count(FD_CONNECT) == 1; }));
  // The refusal arrives as the error of FD_CONNECT, not from connect itself.
  EXPECT_EQ(r.notes.back().error, WSAECONNREFUSED);
  Pump(50);
  EXPECT_EQ(r.Events(), (std::vector<int>{FD_CONNECT})) << "nothing follows a failed connect";
  wsock32::closesocket(s);
}

TEST(Winsock, ResetIsReportedByFdCloseAndEveryLaterCall) {
  // The server resets after reading the request. The reset is reported once as FD_CLOSE with
  // WSAECONNRESET, and later recv and send keep failing with that code.
  LoopbackServer server({ReadRequest(), ResetConnection()});
  Started started;
  Recorder r;
  SOCKET s = StartConnect(r, server.Port());
  ASSERT_TRUE(WaitFor([&] { return r.Count(FD_CONNECT) == 1; }));
  const char request[] = "GET / HTTP/1.1\r\n\r\n";
  wsock32::send(s, request, sizeof request - 1, 0);
  ASSERT_TRUE(WaitFor([&] { return r.Count(FD_CLOSE) == 1; }));
  EXPECT_EQ(r.notes.back().error, WSAECONNRESET);
  char byte = 0;
  EXPECT_EQ(wsock32::recv(s, &byte, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(wsock32::WSAGetLastError(), WSAECONNRESET);
  EXPECT_EQ(wsock32::send(s, request, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(wsock32::WSAGetLastError(), WSAECONNRESET);
  wsock32::closesocket(s);
}

TEST(Winsock, NothingWorksBeforeStartup) {
  // With Winsock not started, socket fails with WSANOTINITIALISED, WSACleanup fails, a lookup
  // returns handle 0, and version 1.0 is refused.
  EXPECT_EQ(wsock32::socket(kAfInet, kSockStream, 0), INVALID_SOCKET);
  EXPECT_EQ(wsock32::WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(wsock32::WSACleanup(), SOCKET_ERROR);
  char buffer[MAXGETHOSTSTRUCT];
  EXPECT_EQ(wsock32::WSAAsyncGetHostByName(1, kLookupMessage, "localhost", buffer, sizeof buffer),
            0u);
  WSADATA data{};
  EXPECT_EQ(wsock32::WSAStartup(0x0001, &data), WSAVERNOTSUPPORTED) << "1.0 is below 1.1";
}

TEST(Winsock, HostLookupAnswersWithAHostEntryInTheBuffer) {
  Started started;
  Recorder r;
  // The answer is laid out in buffer and read in place as a HOSTENT, so buffer is aligned for one.
  alignas(HOSTENT) char buffer[MAXGETHOSTSTRUCT];
  HANDLE h = wsock32::WSAAsyncGetHostByName(r.Handle(), kLookupMessage, "localhost", buffer,
                                            sizeof buffer);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(WaitFor([&] { return !r.notes.empty(); }));
  EXPECT_EQ(r.notes[0].msg, kLookupMessage);
  EXPECT_EQ(r.notes[0].wParam, h);
  ASSERT_EQ(r.notes[0].error, 0);
  const auto* entry = reinterpret_cast<const HOSTENT*>(buffer);
  EXPECT_EQ(entry->h_addrtype, kAfInet);
  EXPECT_EQ(entry->h_length, 4);
  ASSERT_NE(entry->h_addr_list[0], nullptr);
  std::uint32_t first = 0;
  std::memcpy(&first, entry->h_addr_list[0], 4);
  EXPECT_EQ(first, wsock32::inet_addr("127.0.0.1"));
  EXPECT_EQ(wsock32::WSACancelAsyncRequest(h), SOCKET_ERROR);
  EXPECT_EQ(wsock32::WSAGetLastError(), WSAEALREADY) << "cancelling an answered lookup";
}

TEST(Winsock, AnAddressListHoldsBothFamiliesAHostEntryOnlyIpv4) {
  Started started;
  Recorder r;
  alignas(ADDRESS_LIST) char list[MAXGETHOSTSTRUCT];
  // ::1 fits an address list as IPv6, but the host entry asked for next can hold only IPv4, so
  // that lookup fails with WSANO_DATA.
  HANDLE h = wsock32::WSAAsyncGetAddrInfo(r.Handle(), kLookupMessage, "::1", list, sizeof list);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(WaitFor([&] { return r.notes.size() == 1; }));
  ASSERT_EQ(r.notes[0].error, 0);
  ADDRESS_LIST answer{};
  std::memcpy(&answer, list, sizeof answer);
  ASSERT_EQ(answer.iAddressCount, 1);
  EXPECT_EQ(answer.Address[0].si_family, kAfInet6);
  std::uint8_t loopback[16]{};
  ASSERT_EQ(wsock32::inet_pton(kAfInet6, "::1", loopback), 1);
  EXPECT_EQ(std::memcmp(answer.Address[0].Ipv6.sin6_addr, loopback, 16), 0);

  alignas(HOSTENT) char entry[MAXGETHOSTSTRUCT];
  ASSERT_NE(wsock32::WSAAsyncGetHostByName(r.Handle(), kLookupMessage, "::1", entry, sizeof entry),
            0u);
  ASSERT_TRUE(WaitFor([&] { return r.notes.size() == 2; }));
  EXPECT_EQ(r.notes[1].error, WSANO_DATA) << "a Winsock 1.1 host entry holds IPv4 only";

  std::uint32_t ipv4 = 0;
  EXPECT_EQ(wsock32::inet_pton(kAfInet, "127.0.0.1", &ipv4), 1);
  EXPECT_EQ(ipv4, wsock32::inet_addr("127.0.0.1"));
  // inet_pton returns 0 rather than an error for text that is not an address of the family, such
  // as a trailing colon or a name.
  EXPECT_EQ(wsock32::inet_pton(kAfInet6, "::1:80:", loopback), 0);
  EXPECT_EQ(wsock32::inet_pton(kAfInet6, "host", loopback), 0);
}

TEST(Winsock, ConnectsOverIpv6) {
  if (!LoopbackServer::HasIpv6Loopback()) GTEST_SKIP() << "no IPv6 loopback on this machine";
  LoopbackServer server({Send("hi"), CloseConnection()}, LoopbackServer::Family::kIpv6);
  Started started;
  Recorder r;
  SOCKET s = wsock32::socket(kAfInet6, kSockStream, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  ASSERT_EQ(wsock32::WSAAsyncSelect(s, r.Handle(), kSocketMessage, kAllEvents), 0);
  SOCKADDR_IN6 to{};
  to.sin6_family = static_cast<std::int16_t>(kAfInet6);
  to.sin6_port = (wsock32::htons)(server.Port());
  ASSERT_EQ(wsock32::inet_pton(kAfInet6, "::1", to.sin6_addr), 1);
  // IPv6 connect follows the same nonblocking rule: SOCKET_ERROR with WSAEWOULDBLOCK now,
  // completion later by message.
  EXPECT_EQ(wsock32::connect(s, reinterpret_cast<const SOCKADDR*>(&to), sizeof to), SOCKET_ERROR);
  EXPECT_EQ(wsock32::WSAGetLastError(), WSAEWOULDBLOCK);
  ASSERT_TRUE(WaitFor([&] { return r.Count(FD_READ) > 0; }));
  for (const Note& n : r.notes) EXPECT_EQ(n.error, 0) << n.low;
  char got[2] = {};
  EXPECT_EQ(wsock32::recv(s, got, 2, 0), 2);
  EXPECT_EQ(std::string(got, 2), "hi");
  wsock32::closesocket(s);
}

TEST(Winsock, LookupFailuresCarryTheirCode) {
  Started started;
  FakeResolver resolver;
  // Only the pop3 service on port 110 is added, so the service "nothing" and the host "nowhere"
  // are not found.
  resolver.AddService("pop3", 110);
  Recorder r;
  alignas(HOSTENT) char host[MAXGETHOSTSTRUCT];
  alignas(SERVENT) char service[MAXGETHOSTSTRUCT];
  wsock32::WSAAsyncGetHostByName(r.Handle(), kLookupMessage, "nowhere", host, sizeof host);
  wsock32::WSAAsyncGetServByName(r.Handle(), kLookupMessage + 1, "nothing", "tcp", service,
                                 sizeof service);
  ASSERT_TRUE(WaitFor([&] { return r.notes.size() == 2; }));
  for (const Note& n : r.notes) {
    // The two answers may arrive in either order, so each is matched by its message id: a missing
    // host gives WSAHOST_NOT_FOUND and a missing service WSANO_DATA.
    EXPECT_EQ(n.error, n.msg == kLookupMessage ? WSAHOST_NOT_FOUND : WSANO_DATA);
  }
  r.notes.clear();
  wsock32::WSAAsyncGetServByName(r.Handle(), kLookupMessage + 1, "pop3", "tcp", service,
                                 sizeof service);
  ASSERT_TRUE(WaitFor([&] { return r.notes.size() == 1; }));
  EXPECT_EQ(r.notes[0].error, 0);
  const auto* entry = reinterpret_cast<const SERVENT*>(service);
  // s_port is in network byte order.
  EXPECT_EQ((wsock32::ntohs)(static_cast<std::uint16_t>(entry->s_port)), 110);
  EXPECT_STREQ(entry->s_name, "pop3");
  EXPECT_STREQ(entry->s_proto, "tcp");
  // An answer that does not fit the buffer says how much it needs.
  r.notes.clear();
  char small[8];
  wsock32::WSAAsyncGetServByName(r.Handle(), kLookupMessage + 1, "pop3", "tcp", small,
                                 sizeof small);
  ASSERT_TRUE(WaitFor([&] { return r.notes.size() == 1; }));
  EXPECT_EQ(r.notes[0].error, WSAENOBUFS);
  EXPECT_GT(r.notes[0].low, 8);
}

TEST(Winsock, CancelledLookupPostsNothingAndWritesNothing) {
  Started started;
  FakeResolver resolver;
  resolver.AddHost("mail.test", wsock32::inet_addr("127.0.0.1"));
  // Block keeps the lookup running, so the cancel comes before any answer.
  resolver.Block();
  Recorder r;
  alignas(HOSTENT) char buffer[MAXGETHOSTSTRUCT];
  // The 0x5A fill reveals any later write to buffer.
  std::memset(buffer, 0x5A, sizeof buffer);
  HANDLE h = wsock32::WSAAsyncGetHostByName(r.Handle(), kLookupMessage, "mail.test", buffer,
                                            sizeof buffer);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(WaitFor([&] { return resolver.Started() == 1; }));
  EXPECT_EQ(wsock32::WSACancelAsyncRequest(h), 0);
  resolver.Release();
  // Release lets the blocked lookup finish. Waiting until no lookups run means a late answer would
  // already have been posted or written.
  ASSERT_TRUE(WaitFor([] { return RunningLookups() == 0; }));
  Pump(50);
  EXPECT_TRUE(r.notes.empty());
  for (char c : buffer) ASSERT_EQ(c, 0x5A) << "the buffer was written after the cancel";
  // A cancelled handle and an unknown one both fail; WSAEINVAL is read after the unknown one.
  EXPECT_EQ(wsock32::WSACancelAsyncRequest(h), SOCKET_ERROR);
  EXPECT_EQ(wsock32::WSACancelAsyncRequest(h + 1000), SOCKET_ERROR);
  EXPECT_EQ(wsock32::WSAGetLastError(), WSAEINVAL);
}

TEST(Winsock, SystemErrorsBecomeWinsockCodes) {
  // errno values map to Winsock numbers. EPIPE counts as a reset like ECONNRESET, and EAGAIN and
  // EINPROGRESS both become 10035, would block.
  const std::pair<int, int> cases[] = {
      {ECONNREFUSED, 10061}, {ENETUNREACH, 10051}, {EHOSTUNREACH, 10065}, {ECONNRESET, 10054},
      {EPIPE, 10054},        {ETIMEDOUT, 10060},   {ECONNABORTED, 10053}, {ENETDOWN, 10050},
      {EADDRINUSE, 10048},   {EAGAIN, 10035},      {EINPROGRESS, 10035},  {EMFILE, 10024},
      {ENOBUFS, 10055},      {ENOTCONN, 10057},    {EHOSTDOWN, 10064},    {EACCES, 10013},
      {EDOM, 10107},
  };
  for (auto [error, code] : cases) {
    EXPECT_EQ(WinsockErrorFromErrno(error), code) << std::strerror(error);
  }
  EXPECT_EQ(WinsockErrorFromLookup(EAI_NONAME, 0), WSAHOST_NOT_FOUND);
  EXPECT_EQ(WinsockErrorFromLookup(EAI_AGAIN, 0), WSATRY_AGAIN);
  EXPECT_EQ(WinsockErrorFromLookup(EAI_FAIL, 0), WSANO_RECOVERY);
  // For EAI_SYSTEM, the errno passed as the second argument decides the code.
  EXPECT_EQ(WinsockErrorFromLookup(EAI_SYSTEM, ECONNREFUSED), WSAECONNREFUSED);
}

TEST(Winsock, ModuleExportsEveryFunctionByName) {
  RegisterWinsockModule();
  // The test treats LoadLibrary results below 32 as failure, so success is 32 or more.
  HMODULE module = LoadLibrary("WSOCK32.DLL");
  ASSERT_GE(module, 32u);
  for (const char* name :
       {"WSAStartup", "WSACleanup", "WSAGetLastError", "WSAIsBlocking", "WSACancelBlockingCall",
        "WSAAsyncGetHostByName", "WSAAsyncGetServByName", "WSACancelAsyncRequest", "WSAAsyncSelect",
        "socket", "connect", "send", "recv", "closesocket", "htons", "inet_addr",
        "WSAAsyncGetAddrInfo", "inet_pton"}) {
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  }
  FreeLibrary(module);
}

}  // namespace
}  // namespace os

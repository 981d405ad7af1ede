/*
 * Tests SocketClient against local loopback servers and a FakeResolver. It covers error texts,
 * Winsock module loading, host and port parsing, trying each address on connect, line and block
 * reads, time-outs, cancellation and connection failures. The calls follow one order: Reset, then
 * Open (which resolves the host and port and makes the socket), then Connect, and only then
 * sending and reading. Failures surface as exceptions read through Raised, and the On... callbacks
 * record what fired on the way.
 */
#include "net/socket_client.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <string>
#include <vector>

#include "net/socket_errors.h"
#include "net/winsock_library.h"
#include "os/library.h"
#include "tests/net/raised.h"
#include "tests/support/fake_resolver.h"
#include "tests/support/loopback_server.h"
#include "tests/support/wait_for.h"

namespace net {
namespace {

using namespace testsupport;

// Start sends this line and then an empty line. A test checks that the server received exactly
// those two lines.
constexpr const char* kRequestLine = "GET / HTTP/1.1";

// A client with Winsock loaded and a short time-out.
class Client : public SocketClient {
 public:
  explicit Client(const std::string& host, int timeOut = 2) {
    // Host is set first because Open reads it. The short time-out keeps the tests that run into
    // time-outs quick.
    Host = host;
    SetTimeOut(timeOut);
    SetWinsockLoaded(true);
  }
  // Opens, connects and sends a request the server's ReadRequest takes.
  void Start() {
    Reset();
    Open();
    Connect();
    // The empty line that follows ends the request, which lets the server's ReadRequest finish.
    SendLine(kRequestLine);
    SendLine("");
  }
};

TEST(SocketErrors, EveryCodeHasItsTextOrANumber) {
  // Codes with an entry get their text. Codes without one, such as 57009 and 10101, fall back to
  // "Error #" and the number.
  const std::pair<int, const char*> cases[] = {
      {57000, "Operation timed out"},
      {57001, "Operation has been canceled"},
      {57002, "Server property is required"},
      {57003, "Invalid Winsock version"},
      {57004, "Error resolving remote host"},
      {57005, "Service name is required"},
      {57006, "Proxy port is required"},
      {57007, "Invalid URL"},
      {57008, "You have to connect to the server first"},
      {57009, "Error #57009"},
      {57011, "Winsock is not loaded"},
      {57012, "Winsock not found"},
      {10013, "[10013] Permission denied."},
      {10035, "[10035] Resource temporarily not available"},
      {10061, "[10061] Connection refused"},
      {10094, "[10094] Graceful shutdown in progress"},
      {10101, "Error #10101"},
      {11001, "[11001] Host not found"},
      {11004, "[11004] Valid name, no data record of requested type"},
  };
  for (auto [code, text] : cases) EXPECT_EQ(SocketErrorMessage(code), text) << code;
  EXPECT_EQ(FunctionNotFoundMessage("connect"), "Function connect not found");
  EXPECT_EQ(ETimedOutError().Message(), "Operation timed out");
  EXPECT_EQ(ECanceledError().Message(), "Operation has been canceled");
}

TEST(SocketClient, WinsockLibraryFailuresAreRealPaths) {
  LoopbackServer server(Answer("220 ok\r\n"));
  SocketClient client;  // construction unloads the library
  client.Host = server.HostPort();
  bool errorFired = false;
  client.OnError = [&](SocketClient*, std::string&) { errorFired = true; };
  EXPECT_FALSE(client.WinsockLoaded());
  // Without SetWinsockLoaded, Open raises EWinsockDLLError, and OnError is not called.
  EXPECT_EQ(Raised<EWinsockDLLError>([&] { client.Open(); }), "Winsock is not loaded");
  EXPECT_FALSE(errorFired) << "library errors come without OnError";

  // With the module unregistered, loading fails with "Winsock not found" and the flag stays false.
  os::UnregisterModule(kWinsockModule);
  EXPECT_EQ(Raised<EWinsockDLLError>([&] { client.SetWinsockLoaded(true); }), "Winsock not found");
  EXPECT_FALSE(client.WinsockLoaded());

  // A library without "connect".
  using namespace os::wsock32;
  // Registers a module with every export Open needs but without connect. Open then succeeds, and
  // only Connect fails looking the function up.
  os::RegisterModule(kWinsockModule, {{"WSAStartup", os::Export(&WSAStartup)},
                                      {"WSACleanup", os::Export(&WSACleanup)},
                                      {"WSAGetLastError", os::Export(&WSAGetLastError)},
                                      {"WSAAsyncSelect", os::Export(&WSAAsyncSelect)},
                                      {"socket", os::Export(&os::wsock32::socket)},
                                      {"closesocket", os::Export(&closesocket)},
                                      {"htons", os::Export(&os::wsock32::htons)},
                                      {"inet_addr", os::Export(&os::wsock32::inet_addr)}});
  client.SetWinsockLoaded(true);
  client.Reset();
  client.Open();
  EXPECT_EQ(Raised<EWinsockDLLError>([&] { client.Connect(); }), "Function connect not found");
  client.Close();
  // Puts the full module back for the tests that follow.
  os::RegisterWinsockModule();
}

TEST(SocketClient, EmptyHostFailsBeforeWinsockStarts) {
  Client client("");
  std::vector<std::string> seen;
  client.OnOpen = [&](SocketClient* sender) {
    EXPECT_EQ(sender, &client);
    seen.push_back("open");
  };
  client.OnError = [&](SocketClient*, std::string& msg) { seen.push_back("error " + msg); };
  client.Reset();
  // The empty Host is refused before Winsock starts, so StartupCount stays 0. OnOpen still fires
  // first, then OnError gets the message.
  EXPECT_EQ(Raised<ESocketError>([&] { client.Open(); }), "Server property is required");
  EXPECT_EQ(client.StartupCount, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"open", "error Server property is required"}));
}

TEST(SocketClient, ErrorHandlerMayRewriteTheMessage) {
  Client client("");
  // The message is passed by reference, and whatever OnError leaves in it becomes the exception's
  // text.
  client.OnError = [](SocketClient*, std::string& msg) { msg = "no server: " + msg; };
  client.Reset();
  EXPECT_EQ(Raised<ESocketError>([&] { client.Open(); }), "no server: Server property is required");
}

TEST(SocketClient, HostAndPortResolution) {
  FakeResolver resolver;
  resolver.AddHost("mail.test", os::wsock32::inet_addr("127.0.0.1"));
  resolver.AddService("http", 8081);
  struct Case {
    const char* host;
    const char* service;
    const char* ipAddress;  // "untouched": the lookup was skipped
    std::uint16_t port;
  } cases[] = {
      {"127.0.0.1:8080", "http", "untouched", 8080},
      {"mail.test:8080", "http", "127.0.0.1", 8080},
      {"mail.test", "http", "127.0.0.1", 8081},
      {"127.0.0.1:abc", "http", "untouched", 8081},
      {"127.0.0.1:0", "http", "untouched", 8081},
      {"127.0.0.1:65616", "http", "untouched", 80},  // taken modulo 65536
      {"127.0.0.1", "nosuch", "untouched", 7},       // DefaultPort
  };
  // A literal IP skips the lookup, so IPAddress keeps "untouched". A port after the colon wins. A
  // non-numeric or zero port falls back to the service port, 8081, and an unknown service falls
  // back to DefaultPort. 65616 gives 80 because 65616 - 65536 = 80.
  for (const Case& c : cases) {
    Client client(c.host);
    client.Service = c.service;
    client.DefaultPort = 7;
    client.IPAddress = "untouched";
    client.Reset();
    client.Open();
    EXPECT_EQ(client.IPAddress, c.ipAddress) << c.host;
    EXPECT_EQ(client.Port, c.port) << c.host;
    EXPECT_EQ(client.Address, os::wsock32::inet_addr("127.0.0.1")) << c.host;
    EXPECT_NE(client.Socket, os::INVALID_SOCKET);
    EXPECT_EQ(client.StartupCount, 1);
    client.Close();
  }
  // An unknown name and a missing Service both fail inside Open itself.
  Client unknown("nowhere.test:80");
  unknown.Reset();
  EXPECT_EQ(Raised<ESocketError>([&] { unknown.Open(); }), "[11001] Host not found");
  Client noService("127.0.0.1");
  noService.Reset();
  EXPECT_EQ(Raised<ESocketError>([&] { noService.Open(); }), "Service name is required");
}

TEST(SocketClient, AHostTextThatNamesNoHostIsRefusedBeforeAnyLookup) {
  FakeResolver resolver;
  // Unbracketed, unclosed or malformed IPv6 forms, an empty host and a slash are all refused.
  // Started() == 0 shows that the resolver was never asked.
  for (const char* host : {"::1:80", ":80", "[::1", "[::1]80", "[nohex]:80", "a/b:80"}) {
    Client client(host);
    client.Reset();
    EXPECT_EQ(Raised<ESocketError>([&] { client.Open(); }), "Error resolving remote host") << host;
  }
  EXPECT_EQ(resolver.Started(), 0);
}

TEST(SocketClient, TriesTheAddressesOfANameInTurnUntilOneConnects) {
  LoopbackServer server(Answer("220 ok\r\n"));
  const std::string port = std::to_string(server.Port());
  FakeResolver resolver;
  // Nothing listens on 127.0.0.2: its connection is refused.
  resolver.AddHost("two.test", os::wsock32::inet_addr("127.0.0.2"));
  resolver.AddHost("two.test", os::wsock32::inet_addr("127.0.0.1"));
  resolver.AddHost("none.test", os::wsock32::inet_addr("127.0.0.2"));
  resolver.AddHost("none.test", os::wsock32::inet_addr("127.0.0.3"));
  // two.test resolves to a refused address first and then to the listening one. The read succeeds,
  // yet IPAddress still names the first address.
  Client client("two.test:" + port);
  client.Start();
  std::string line;
  EXPECT_EQ(client.ReadLine(line), 220);
  EXPECT_EQ(client.IPAddress, "127.0.0.2") << "the first address";
  client.Close();

  // When no address of the name connects, Connect raises the refusal.
  Client refused("none.test:" + port);
  refused.Reset();
  refused.Open();
  EXPECT_EQ(Raised<ESocketError>([&] { refused.Connect(); }), "[10061] Connection refused");
  refused.Close();
}

TEST(SocketClient, AFailedServiceLookupStillLetsTheConnectionThrough) {
  LoopbackServer server(Answer("220 ok\r\n"));
  FakeResolver resolver;
  // The first round has an unknown service, and the second a lookup that never answers. In both,
  // the port comes from DefaultPort and the timer must not be marked as timed out.
  for (bool silent : {false, true}) {
    if (silent) resolver.Block();  // the lookup never answers: the time-out decides
    Client client("127.0.0.1", 1);
    client.Service = "nosuch";
    client.DefaultPort = server.Port();
    client.Reset();
    client.Open();
    EXPECT_EQ(client.Port, server.Port());
    EXPECT_FALSE(client.Timer.TimedOut);
    client.Connect();
    EXPECT_TRUE(client.Connected) << (silent ? "silent lookup" : "unknown service");
    client.Close();
  }
}

TEST(SocketClient, CancelOrTimeOutDuringALookupAbandonsIt) {
  FakeResolver resolver;
  resolver.AddHost("slow.test", os::wsock32::inet_addr("127.0.0.1"));
  resolver.Block();
  Client client("slow.test:80", 1);
  bool cancelFired = false;
  client.OnCancel = [&](SocketClient*) { cancelFired = true; };
  // Cancel comes 100 ms into the blocked lookup. Open raises ECanceledError, OnCancel fires and
  // AsyncHandle is cleared.
  QTimer::singleShot(100, [&] { client.Cancel(); });
  client.Reset();
  EXPECT_EQ(Raised<ECanceledError>([&] { client.Open(); }), "Operation has been canceled");
  EXPECT_TRUE(cancelFired);
  EXPECT_EQ(client.AsyncHandle, 0u);

  // The second Open waits on the still-blocked lookup until the 1-unit time-out. Once the lookups
  // are released and events pumped, HostResolved must stay false, so the late answer is ignored.
  client.Reset();
  EXPECT_EQ(Raised<ETimedOutError>([&] { client.Open(); }), "Operation timed out");
  resolver.Release();
  ASSERT_TRUE(WaitFor([] { return os::RunningLookups() == 0; }));
  Pump(50);
  EXPECT_FALSE(client.HostResolved) << "an abandoned lookup answered after all";
}

TEST(SocketClient, BlockReadAfterLineReadsGetsTheRest) {
  LoopbackServer server(Answer("220 ready\r\nline two\r\nBLOCK DATA"));
  Client client(server.HostPort());
  std::vector<std::pair<int, int>> progress;
  int closed = 0;
  client.OnProgress = [&](SocketClient*, int perc, int got) { progress.emplace_back(perc, got); };
  client.OnClosed = [&](SocketClient*) { ++closed; };
  client.Start();
  std::string line;
  EXPECT_EQ(client.ReadLine(line), 220);
  EXPECT_EQ(line, "220 ready");
  // The first line yields its code, 220, and "line two", which starts with no number, yields -1.
  EXPECT_EQ(client.ReadLine(line), -1);
  EXPECT_EQ(line, "line two");
  MemoryStream stream;
  // A count of -1 reads until the server closes. Progress runs from (0, 0) to (-1, 10): no share
  // for an uncounted read, and 10 bytes taken.
  client.ReadToStream(stream, -1);
  EXPECT_EQ(stream.Data(), "BLOCK DATA");
  EXPECT_EQ(progress.front(), std::make_pair(0, 0));
  EXPECT_EQ(progress.back(), std::make_pair(-1, 10));
  EXPECT_EQ(closed, 1) << "a completed block read fires OnClosed";
  EXPECT_EQ(server.LastRequest(), std::string(kRequestLine) + "\r\n\r\n");
  client.Close();
}

TEST(SocketClient, CountedBlockReportsItsShareAndStopsAtTheCount) {
  LoopbackServer server({ReadRequest(), Send("0123456789more"), Hold()});
  Client client(server.HostPort());
  int lastPerc = 0;
  client.OnProgress = [&](SocketClient*, int perc, int) { lastPerc = perc; };
  client.Start();
  MemoryStream stream;
  // A count of 10 stops after ten bytes although more were sent, and the share reaches 100.
  client.ReadToStream(stream, 10);
  EXPECT_EQ(stream.Data(), "0123456789");
  EXPECT_EQ(lastPerc, 100);
  // MemoryStream(2) caps the stream at two bytes. Reading the four bytes left over raises, and the
  // stream stays empty.
  MemoryStream small(2);
  EXPECT_EQ(Raised<ESocketError>([&] { client.ReadToStream(small, -1); }),
            "Response body is larger than 2 bytes");
  EXPECT_EQ(small.Size(), 0u) << "the stream grew past its limit";
  client.Close();
}

TEST(SocketClient, LineReadEnds) {
  struct Case {
    const char* name;
    std::string reply;
    std::string line;
    std::string error;  // empty: none
  } cases[] = {
      {"closed mid-line", "partial", "", ""},
      {"NUL ends the text", std::string("250 a\0b\r\n", 9), "250 a", ""},
      {"every trailing CR", "x\r\r\n", "x", ""},
      {"1024 bytes", std::string(1022, 'x') + "\r\n", std::string(1022, 'x'), ""},
      {"too long", std::string(1100, 'x') + "\r\n", "",
       "Line from the server is longer than 1024 bytes"},
  };
  // A partial line cut off by close gives an empty line. A NUL ends the text, and every CR before
  // the LF is dropped. 1022 bytes plus CRLF is 1024 bytes and still fits; 1100 bytes raise.
  for (const Case& c : cases) {
    LoopbackServer server(Answer(c.reply));
    Client client(server.HostPort());
    client.Start();
    std::string line = "before";
    if (c.error.empty()) {
      client.ReadLine(line);
      EXPECT_EQ(line, c.line) << c.name;
    } else {
      EXPECT_EQ(Raised<ESocketError>([&] { client.ReadLine(line); }), c.error) << c.name;
    }
    client.Close();
  }
}

TEST(SocketClient, WaitsEndInTimeOutsWithoutData) {
  // A block that stops half-way; a peer that closes without a byte: the first
  // wait of a read ends only on data, so both run into the time-out.
  LoopbackServer stalled({ReadRequest(), Send("abc"), Hold()});
  Client client(stalled.HostPort(), 1);
  client.Start();
  MemoryStream stream;
  EXPECT_EQ(Raised<ETimedOutError>([&] { client.ReadToStream(stream, 10); }),
            "Operation timed out");
  EXPECT_EQ(stream.Data(), "abc");
  // The time-out closes the socket but keeps the "abc" that had arrived.
  EXPECT_EQ(client.Socket, os::INVALID_SOCKET) << "a time-out closes";

  LoopbackServer silent({ReadRequest(), CloseConnection()});
  Client quiet(silent.HostPort(), 1);
  quiet.Start();
  std::string line;
  EXPECT_EQ(Raised<ETimedOutError>([&] { quiet.ReadLine(line); }), "Operation timed out");
}

TEST(SocketClient, ConnectionFailures) {
  ClosedPort closed;
  // ClosedPort gives an address where nothing listens, so Connect is refused.
  Client refused(closed.HostPort());
  refused.Reset();
  refused.Open();
  EXPECT_EQ(Raised<ESocketError>([&] { refused.Connect(); }), "[10061] Connection refused");
  refused.Close();

  LoopbackServer server({ReadRequest(), ResetConnection()});
  Client reset(server.HostPort());
  reset.Start();
  std::string line;
  EXPECT_EQ(Raised<ESocketError>([&] { reset.ReadLine(line); }),
            "[10054] Connection reset by peer");
  EXPECT_EQ(reset.Socket, os::INVALID_SOCKET) << "a reset closes";

  // A client that was never opened refuses both to send and to read.
  Client idle("127.0.0.1:1");
  EXPECT_EQ(Raised<ESocketError>([&] { idle.SendLine("x"); }),
            "You have to connect to the server first");
  EXPECT_EQ(Raised<ESocketError>([&] { idle.ReadLine(line); }),
            "You have to connect to the server first");
}

}  // namespace
}  // namespace net

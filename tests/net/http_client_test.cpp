/*
 * Tests HttpClient against scripted loopback servers. It covers URL and proxy parsing, the exact
 * bytes of each request, chunked, counted and close-ended bodies, the kept header block, the order
 * of events, transport errors and malformed replies. It also covers an overall bound on a drip-fed
 * response, IPv6 hosts and a wait that sleeps. The Http subclass prepares every client the same
 * way, and Raised yields the text of the exception a call throws. Each failing case also checks
 * that Socket is back at INVALID_SOCKET, so a failure that leaves a connection open is caught.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <functional>
#include <string>
#include <vector>

#include "net/http_url.h"
#include "net/socket_errors.h"
#include "os/tick.h"
#include "tests/net/raised.h"
#include "tests/support/loopback_server.h"
#include "tests/support/wake_counter.h"

namespace net {
namespace {

using namespace testsupport;

// Ok is only the status line; Chunked and Empty add their header and the blank line that ends the
// block, so a body can follow at once.
std::string Ok() { return "HTTP/1.1 200 OK\r\n"; }
std::string Chunked() { return Ok() + "Transfer-Encoding: chunked\r\n\r\n"; }
std::string Empty() { return Ok() + "Content-Length: 0\r\n\r\n"; }

// A client as the check cycle sets it up, with a short time-out.
class Http : public HttpClient {
 public:
  // The proxy is cleared before the URL is set, because while a proxy is set the URL leaves Host
  // at the proxy's address; timeOut is in seconds.
  explicit Http(const std::string& url = {}, int timeOut = 2) {
    SetProxy("");
    if (!url.empty()) SetURL(url);
    SetTimeOut(timeOut);
    SetWinsockLoaded(true);
  }
  std::string BodyText() const { return Body.Data(); }
};

// Only the http scheme is accepted, in any letter case; the host keeps its port, the path keeps
// query and fragment as written, and an empty path becomes "/".
TEST(HttpUrl, ParsesHostAndPathAndNothingElse) {
  struct Case {
    std::string url;
    bool valid;
    const char* host;
    const char* path;
  } cases[] = {
      {"http://mail.test/cgi-bin/start?login=a b&passwd=c&d", true, "mail.test",
       "/cgi-bin/start?login=a b&passwd=c&d"},
      {"HTTP://mail.test:8080", true, "mail.test:8080", "/"},
      {"hTtP://h/", true, "h", "/"},
      {"http://h/a#frag%20x", true, "h", "/a#frag%20x"},
      {"http://", true, "", "/"},
      {"https://h/", false, "", ""},
      {"ftp://h/", false, "", ""},
      {"mail.test/x", false, "", ""},
      {"http:/h/x", false, "", ""},
      {"", false, "", ""},
      // A line break or NUL would end the request line and start a header.
      {"http://h/start?login=a\r\nX-Injected: 1", false, "", ""},
      {"http://h/start?passwd=a\nb", false, "", ""},
      {"http://h/start?passwd=a\rb", false, "", ""},
      {std::string("http://h/start?passwd=a\0b", 25), false, "", ""},
  };
  for (const Case& c : cases) {
    std::optional<HttpUrl> parsed = ParseHttpUrl(c.url);
    ASSERT_EQ(parsed.has_value(), c.valid) << c.url;
    // A refused URL has no host or path to compare.
    if (!c.valid) continue;
    EXPECT_EQ(parsed->host, c.host) << c.url;
    EXPECT_EQ(parsed->path, c.path) << c.url;
  }
}

TEST(HttpClient, AssigningUrlAndProxy) {
  Http client;
  // The port and service are in place before any URL is set.
  EXPECT_EQ(client.DefaultPort, 80);
  EXPECT_EQ(client.Service, "http");
  client.SetURL("http://mail.test:81/inbox");
  EXPECT_EQ(client.Host, "mail.test:81");
  EXPECT_EQ(client.Path(), "/inbox");
  EXPECT_EQ(Raised<ESocketError>([&] { client.SetURL("https://mail.test/"); }), "Invalid URL");
  EXPECT_EQ(Raised<ESocketError>([&] { client.SetURL("http://a/\r\nHost: b"); }), "Invalid URL");
  // A URL that throws leaves the earlier URL in place.
  EXPECT_EQ(client.URL(), "http://mail.test:81/inbox") << "a refused URL changes nothing";
  EXPECT_EQ(Raised<ESocketError>([&] { client.SetProxy("proxy.test"); }), "Proxy port is required");
  client.SetProxy("proxy.test:3128");
  EXPECT_EQ(client.Host, "proxy.test:3128");
  client.SetURL("http://mail.test/x");
  EXPECT_EQ(client.Host, "proxy.test:3128") << "the URL keeps the proxy as the target";
  // Clearing the proxy empties Host instead of taking it from the URL, so the next Get fails
  // before it connects.
  client.SetProxy("");
  EXPECT_EQ(client.Host, "");
  EXPECT_EQ(Raised<ESocketError>([&] { client.Get(); }), "Server property is required");
}

// One server answers every case with an empty 200, and each case uses a fresh client; LastRequest
// holds the bytes of the latest request. Host always comes second, and Accept and Connection
// always frame the optional headers.
TEST(HttpClient, SendsExactlyTheseRequestBytes) {
  LoopbackServer server(Answer(Empty()));
  const std::string at = server.HostPort();
  const std::string tail = "Accept: */*\r\nConnection: close\r\n\r\n";
  struct Case {
    const char* name;
    std::function<void(Http&)> setup;
    std::string request;
  } cases[] = {
      {"direct, query unescaped",
       [&](Http& c) {
         c.SetURL("http://" + at + "/cgi-bin/start?login=a b&passwd=p&w&frames=no&curmbox=ACTIVE");
       },
       "GET /cgi-bin/start?login=a b&passwd=p&w&frames=no&curmbox=ACTIVE HTTP/1.1\r\nHost: " + at +
           "\r\n" + tail},
      {"no path", [&](Http& c) { c.SetURL("http://" + at); },
       "GET / HTTP/1.1\r\nHost: " + at + "\r\n" + tail},
      {"upper-case scheme", [&](Http& c) { c.SetURL("HTTP://" + at + "/Inbox"); },
       "GET /Inbox HTTP/1.1\r\nHost: " + at + "\r\n" + tail},
      {"target cut to 255",
       [&](Http& c) { c.SetURL("http://" + at + "/" + std::string(300, 'q')); },
       "GET /" + std::string(254, 'q') + " HTTP/1.1\r\nHost: " + at + "\r\n" + tail},
      {"proxy without user",
       [&](Http& c) {
         c.SetProxy(at);
         c.SetURL("http://127.0.0.1:9/x?q=1");
       },
       "GET http://127.0.0.1:9/x?q=1 HTTP/1.1\r\nHost: " + at + "\r\n" + tail},
      {"proxy password without user",
       [&](Http& c) {
         c.SetProxy(at);
         c.ProxyPassword = "p";
         c.SetURL("http://127.0.0.1:9/");
       },
       "GET http://127.0.0.1:9/ HTTP/1.1\r\nHost: " + at + "\r\n" + tail},
      {"proxy with user",
       [&](Http& c) {
         c.SetProxy(at);
         c.ProxyUserName = "u";
         c.ProxyPassword = "p";
         c.SetURL("HTTP://127.0.0.1:9");
       },
       "GET HTTP://127.0.0.1:9 HTTP/1.1\r\nHost: " + at +
           "\r\nProxy-Authorization: Basic dTpw\r\n" + tail},
      {"user agent",
       [&](Http& c) {
         c.UserAgent = "Inboxer/1.55";
         c.SetURL("http://" + at + "/");
       },
       "GET / HTTP/1.1\r\nHost: " + at + "\r\nAccept: */*\r\nUser-Agent: Inboxer/1.55\r\n" +
           "Connection: close\r\n\r\n"},
  };
  for (const Case& c : cases) {
    Http client;
    c.setup(client);
    EXPECT_EQ(client.Get(), 200) << c.name;
    EXPECT_EQ(server.LastRequest(), c.request) << c.name;
  }
}

// Joined as user, colon and password, the credentials take 100 + 1 + 71 = 172 bytes, one past the
// limit, so Get throws and leaves no socket; one byte fewer gives exactly 171, which is sent.
TEST(HttpClient, ProxyCredentialsBeyondTheLineLimitAreRefused) {
  LoopbackServer server(Answer(Empty()));
  Http client;
  client.SetProxy(server.HostPort());
  client.ProxyUserName = std::string(100, 'u');
  client.ProxyPassword = std::string(71, 'p');  // 100 + ":" + 71 = 172 bytes
  client.SetURL("http://127.0.0.1:9/");
  EXPECT_EQ(Raised<ESocketError>([&] { client.Get(); }),
            "Proxy user name and password are longer than 171 bytes");
  EXPECT_EQ(client.Socket, os::INVALID_SOCKET);
  client.ProxyPassword.pop_back();
  EXPECT_EQ(client.Get(), 200);
  EXPECT_NE(server.LastRequest().find("Proxy-Authorization: Basic "), std::string::npos);
}

// A line that is no chunk size, such as one with an extension, ends the body quietly; bytes past
// Content-Length are dropped; an HTTP/1.0 reply without a length is read until close. A non-200
// status keeps its page, and every Get leaves the body at position 0.
TEST(HttpClient, ReadsEveryKindOfBody) {
  struct Case {
    const char* name;
    std::string reply;
    int status;
    std::string body;
  } cases[] = {
      {"one chunk", Chunked() + "5\r\nhello\r\n0\r\n\r\n", 200, "hello"},
      {"an extension ends the body", Chunked() + "5\r\nhello\r\n3;x=y\r\nabc\r\n0\r\n\r\n", 200,
       "hello"},
      {"chunks, lower-case hex",
       Ok() + "transfer-encoding: Chunked\r\n\r\na\r\n0123456789\r\n1 \r\nX\r\n0\r\n\r\n", 200,
       "0123456789X"},
      {"counted", Ok() + "Content-Length: 5\r\n\r\nhelloEXTRA", 200, "hello"},
      {"empty counted", Empty(), 200, ""},
      {"until close", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nline1\r\nline2", 200, "line1\r\nline2"},
      {"redirect kept with its page",
       "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 11\r\n\r\n<a href=x/>", 302,
       "<a href=x/>"},
      {"blanks between words", "HTTP/1.1   404   Not Found\r\n\r\n", 404, ""},
  };
  for (const Case& c : cases) {
    LoopbackServer server(Answer(c.reply));
    Http client(server.Url());
    EXPECT_EQ(client.Get(), c.status) << c.name;
    EXPECT_EQ(client.BodyText(), c.body) << c.name;
    EXPECT_EQ(client.Body.Position(), 0u) << c.name;
  }
}

// Headers holds each line as received, the folded " b" as its own entry and the blank line ending
// the block, five entries in all.
TEST(HttpClient, KeepsTheHeaderBlockAndReplacesItOnTheNextGet) {
  LoopbackServer server(Answer(Ok() + "Content-Length: 2\r\nX-Folded: a\r\n b\r\n\r\nhi"));
  Http client(server.Url());
  EXPECT_EQ(client.Get(), 200);
  EXPECT_EQ(client.Headers,
            (base::StringList{"HTTP/1.1 200 OK", "Content-Length: 2", "X-Folded: a", " b", ""}));
  // The second Get replaces the header block rather than appending to it, rewinds the body from
  // position 2, and opens a second connection.
  client.Body.SetPosition(2);
  EXPECT_EQ(client.Get(), 200);
  EXPECT_EQ(client.Headers.size(), 5u);
  EXPECT_EQ(client.BodyText(), "hi");
  EXPECT_EQ(server.Connections(), 2);
}

TEST(HttpClient, EventsOfAGet) {
  LoopbackServer server(Answer(Ok() + "Content-Length: 5\r\n\r\nhello"));
  Http client(server.Url());
  std::vector<std::string> events;
  // Each handler copies its name and shares the one event list.
  auto note = [&](const char* name) {
    return [&events, name](SocketClient*) { events.emplace_back(name); };
  };
  client.OnOpen = note("open");
  client.OnSending = note("sending");
  client.OnClosing = note("closing");
  client.OnClosed = note("closed");
  client.OnProgress = [&](SocketClient*, int perc, int got) {
    events.push_back("progress " + std::to_string(perc) + " " + std::to_string(got));
  };
  client.Get();
  // The list fixes the exact order, including a "closed" before "closing" and another after it;
  // progress gives the percent and then the bytes received.
  EXPECT_EQ(events, (std::vector<std::string>{"open", "sending", "progress 0 0", "progress 100 5",
                                              "closed", "closing", "closed"}));
}

// Every error reaches the caller as a base::Exception carrying the listed text; each client waits
// one second.
TEST(HttpClient, TransportErrorsEndGetWithTheirText) {
  ClosedPort closed;
  LoopbackServer stalled({ReadRequest(), Send(Ok() + "Content-Length: 10\r\n\r\nabc"), Hold()});
  LoopbackServer silent({ReadRequest(), Hold()});
  LoopbackServer reset({ReadRequest(), ResetConnection()});
  LoopbackServer closes({ReadRequest(), CloseConnection()});
  struct Case {
    const char* name;
    std::string url;
    std::string error;
    bool cancelLater = false;
  } cases[] = {
      {"refused", "http://" + closed.HostPort() + "/", "[10061] Connection refused"},
      {"body stalls", stalled.Url(), "Operation timed out"},
      {"cancelled from a timer", silent.Url(), "Operation has been canceled", true},
      {"reset", reset.Url(), "[10054] Connection reset by peer"},
      // A close noticed after the first line read began does not end its wait.
      {"closed without a byte", closes.Url(), "Operation timed out"},
  };
  for (const Case& c : cases) {
    Http client(c.url, 1);
    QObject context;  // a cancel that comes too late must not reach a client that is gone
    // The timer fires after 200 ms, well inside the one-second time-out, so the cancel ends the
    // wait on the silent server.
    if (c.cancelLater) QTimer::singleShot(200, &context, [&] { client.Cancel(); });
    EXPECT_EQ(Raised<base::Exception>([&] { client.Get(); }), c.error) << c.name;
    EXPECT_EQ(client.Socket, os::INVALID_SOCKET) << c.name << ": left open";
  }
}

// Errors throw ESocketError and close the socket; the other cases return a status, -1 when the
// status is no number, and whatever body was read. The header limits are 1024 bytes a line, 256
// lines and 65536 bytes in all; the body limit is 67108864 bytes.
TEST(HttpClient, MalformedRepliesEndAsDocumented) {
  // A status line and 300 header lines exceed the 256-line limit.
  const std::string tooManyLines = [] {
    std::string s = Ok();
    for (int i = 0; i < 300; ++i) s += "X: y\r\n";
    return s + "\r\n";
  }();
  // 70 lines of 1005 bytes each stay under the line limit but add up to more than 65536 bytes, so
  // only the byte limit trips.
  const std::string tooManyBytes = [] {
    std::string s = Ok();
    for (int i = 0; i < 70; ++i) s += "X: " + std::string(1000, 'a') + "\r\n";
    return s + "\r\n";
  }();
  struct Case {
    const char* name;
    std::string reply;
    int status;          // when no error
    std::string result;  // the body, or the error's text
    bool fails;
  } cases[] = {
      {"status not a number", "HTTP/1.1 abc OK\r\nContent-Length: 2\r\n\r\nhi", -1, "hi", false},
      {"status line of one word", "garbage\r\n\r\n", -1, "", false},
      {"cut in the header block", Ok() + "Content-Le", 200, "", false},
      {"overlong line", Ok() + "X: " + std::string(1100, 'a') + "\r\n\r\n", 0,
       "Line from the server is longer than 1024 bytes", true},
      {"too many header lines", tooManyLines, 0, "Response header has more than 256 lines", true},
      {"too many header bytes", tooManyBytes, 0, "Response header is larger than 65536 bytes",
       true},
      {"chunk size of 17 digits", Chunked() + "10000000000000000\r\nx\r\n0\r\n\r\n", 0,
       "Chunk size '10000000000000000' is too large", true},
      {"chunk size past 31 bits", Chunked() + "80000000\r\nx\r\n", 0,
       "Chunk size '80000000' is too large", true},
      {"chunk size -2", Chunked() + "5\r\nhello\r\n-2\r\nxx\r\n0\r\n\r\n", 200, "hello", false},
      {"chunk size 0x5", Chunked() + "0x5\r\nhello\r\n0\r\n\r\n", 200, "", false},
      {"chunk beyond the body cap", Chunked() + "7FFFFFFF\r\nx", 0,
       "Response body is larger than 67108864 bytes", true},
      {"length beyond the body cap", Ok() + "Content-Length: 999999999\r\n\r\nx", 0,
       "Response body is larger than 67108864 bytes", true},
      {"counted body cut short", Ok() + "Content-Length: 100\r\n\r\n0123456789", 0,
       "Response body cut short: 10 of 100 bytes received", true},
      {"chunk cut short", Chunked() + "5\r\nhel", 0,
       "Response body cut short: 3 of 5 bytes of a chunk received", true},
      {"no last chunk", Chunked() + "5\r\nhello\r\n", 0,
       "Response body cut short: the last chunk is missing", true},
      {"encoded word that does not decode", Ok() + "Transfer-Encoding: =?x?B?*?=\r\n\r\n", 0,
       "Invalid Character", true},
  };
  // Each reply is played whole and then byte by byte, so each limit and each cut is met both
  // within one read and across many reads.
  for (bool bytewise : {false, true}) {
    for (const Case& c : cases) {
      std::string name = std::string(c.name) + (bytewise ? ", byte by byte" : ", whole");
      // The big one without pauses, each byte still in a segment of its own.
      int micros = c.reply.size() > 16384 ? 0 : 200;
      LoopbackServer server(bytewise ? AnswerBytewise(c.reply, micros) : Answer(c.reply));
      Http client(server.Url());
      if (c.fails) {
        EXPECT_EQ(Raised<ESocketError>([&] { client.Get(); }), c.result) << name;
        EXPECT_EQ(client.Socket, os::INVALID_SOCKET) << name;
      } else {
        EXPECT_EQ(client.Get(), c.status) << name;
        EXPECT_EQ(client.BodyText(), c.result) << name;
      }
    }
  }
}

TEST(HttpClient, AServerThatDripsItsPageTimesOutAfterTenTimeOuts) {
  // A byte every 50 ms keeps the one-second idle time-out from ever running
  // out; the whole response may take 10 s on the clock, which the test moves
  // 1 s per 100 ms. Left alone, the page would take 10 s and arrive whole.
  const std::string page(200, 'x');
  const std::string head = Ok() + "Content-Length: 200\r\n\r\n";
  struct Case {
    const char* name;
    std::vector<ServerStep> script;
  } cases[] = {
      {"the body drips", {ReadRequest(), Send(head), SendBytewise(page, 50000), CloseConnection()}},
      {"header lines come one by one",
       [] {
         std::vector<ServerStep> steps{ReadRequest(), Send(Ok())};
         for (int i = 0; i < 200; ++i) {
           steps.push_back(Send("X: y\r\n"));
           steps.push_back(Pause(50));
         }
         steps.push_back(CloseConnection());
         return steps;
       }()},
  };
  for (Case& c : cases) {
    LoopbackServer server(std::move(c.script));
    // The manual clock stands in for the tick source while installed is in scope; the timer moves
    // it one second for every 100 ms of real time, so ten seconds on the clock pass in about one
    // real second.
    os::ManualTickSource clock;
    os::ScopedTickSource installed(&clock);
    QTimer mover;
    QObject::connect(&mover, &QTimer::timeout, [&] { clock.Advance(1000); });
    mover.start(100);
    Http client(server.Url(), 1);
    // With a one-second time-out, the bound ends the Get once about ten seconds have passed on the
    // clock, although bytes keep arriving.
    EXPECT_EQ(Raised<ETimedOutError>([&] { client.Get(); }), "Operation timed out") << c.name;
    EXPECT_EQ(client.Socket, os::INVALID_SOCKET) << c.name;
    // Ten seconds on the clock at least, and not many more.
    EXPECT_GE(clock.Now(), 10000u) << c.name;
    // The upper limit leaves room for a few timer ticks that land before the Get returns.
    EXPECT_LE(clock.Now(), 13000u) << c.name;
  }
  // A steady page within the bound still arrives, and the bound ends with its Get.
  LoopbackServer steady({ReadRequest(), Send(head), SendBytewise(page, 1000), CloseConnection()});
  // No timer moves this clock, so the 200 ms the page takes leave it unchanged.
  os::ManualTickSource clock;
  os::ScopedTickSource installed(&clock);
  Http client(steady.Url(), 1);
  EXPECT_EQ(client.Get(), 200);
  EXPECT_EQ(client.BodyText(), page);
  // Sixty seconds later the earlier Get's bound would long have passed, so a second Get that
  // succeeds shows the bound starts again with each Get.
  clock.Advance(60000);
  LoopbackServer next(Answer(Empty()));
  client.SetURL(next.Url());
  EXPECT_EQ(client.Get(), 200) << "the last Get's bound carried over";
}

TEST(HttpClient, GetsFromAnIpv6LoginHost) {
  if (!LoopbackServer::HasIpv6Loopback()) GTEST_SKIP() << "no IPv6 loopback on this machine";
  LoopbackServer server(Answer(Ok() + "Content-Length: 2\r\n\r\nok"),
                        LoopbackServer::Family::kIpv6);
  // The Host header carries the bracketed IPv6 address with its port.
  ASSERT_TRUE(server.HostPort().starts_with("[::1]:"));
  Http client("http://" + server.HostPort() + "/inbox");
  EXPECT_EQ(client.Get(), 200);
  EXPECT_EQ(client.BodyText(), "ok");
  EXPECT_EQ(server.LastRequest(), "GET /inbox HTTP/1.1\r\nHost: " + server.HostPort() +
                                      "\r\nAccept: */*\r\nConnection: close\r\n\r\n");
}

TEST(HttpClient, WaitingForASlowServerSleeps) {
  LoopbackServer server(
      {ReadRequest(), Pause(3000), Send(Ok() + "Content-Length: 2\r\n\r\nok"), CloseConnection()});
  // A ten-second time-out outlasts the server's three-second pause, so the Get succeeds.
  Http client(server.Url(), 10);
  QElapsedTimer wall;
  wall.start();
  // The counter counts event loop turns while the Get waits.
  WakeCounter turns;
  EXPECT_EQ(client.Get(), 200);
  std::printf("a Get answered after %.1f s turned the event loop %d times\n",
              static_cast<double>(wall.elapsed()) / 1000.0, turns.Count());
  // 2900 ms leaves 100 ms of slack for the timer on the server's pause.
  EXPECT_GE(wall.elapsed(), 2900);
  // A sleeping wait turns for each second's tick and each notification; a
  // spinning one thousands of times a second, however loaded the machine.
  EXPECT_LT(turns.Count(), 100) << "the wait spun instead of sleeping";
  EXPECT_EQ(client.BodyText(), "ok");
}

}  // namespace
}  // namespace net

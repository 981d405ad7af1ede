// The check cycle over the real transport: the demo web-mail service, a
// server that refuses, and the exact bytes of a request.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <filesystem>

#include "tests/check/check_fixture.h"
#include "tests/support/demo_service.h"
#include "tests/support/inbox_page.h"
#include "tests/support/loopback_server.h"

namespace check::testing {
namespace {

using testsupport::DemoService;

// The fixture is used unchanged: fetch stays empty, so requests use the real transport unless a
// test sets it.
class CheckNetwork : public CheckFixture {};

TEST_F(CheckNetwork, ChecksTheDemoServiceAccountByAccountAsTheyAnswer) {
  // Each account line gives a login and a password, sometimes with a further field, and the
  // message lines after it are marked new or old. This gives ann three new messages, bob none, the
  // odd login one, and off one that must never be fetched.
  testsupport::WriteFile(dir.File("mailbox"),
                         "account\tann\ta1\tchunked\n"
                         "message\tnew\tAnn Lee\tDec 1\tLunch?\t2k\n"
                         "message\tnew\tBo\tDec 2\tMinutes\t3k\n"
                         "message\tnew\tCy\tDec 3\tPhotos\t9k\n"
                         "message\told\tDi\tDec 4\tOld news\t1k\n"
                         "account\tbob\tb1\tclose\n"
                         "message\told\tEd\tDec 5\tRead\t1k\n"
                         "account\ta b&c\tp w&x\n"
                         "message\tnew\tFay\tDec 6\tHello\t1k\n"
                         "account\toff\to1\n"
                         "message\tnew\tGus\tDec 7\tUnseen\t1k\n");
  DemoService service({QStringLiteral("--mailbox"), QString::fromStdString(dir.File("mailbox")),
                       QStringLiteral("--arrival"), QStringLiteral("0")});
  ASSERT_NE(service.Port(), 0) << "the demo service did not start";
  // Nothing listens on this port, so connecting to it is refused.
  testsupport::ClosedPort closed;
  settings.LoginHost = service.HostPort();
  AddAccount("Home", "ann", "a1");
  AddAccount("Club", "bob", "b1");
  AddAccount("Down", "down", "d1");
  AddAccount("Odd", "a b&c", "p w&x");
  // Wrong signs in as ann with a bad password. It receives a page, so it gets an Error row and a
  // report but is not counted as failed.
  AddAccount("Wrong", "ann", "nope");
  AddAccount("Off", "off", "o1", false);
  // Down's server refuses: its request goes to a port where nothing listens.
  fetch = [&closed](net::HttpClient& client) {
    if (client.URL().find("login=down&") != std::string::npos) {
      client.SetURL("http://" + closed.HostPort() + "/cgi-bin/start?login=down");
    }
    client.Get();
  };

  const CheckResult result = Check();

  EXPECT_EQ(result.end, CheckEnd::kComplete);
  // Down is the only failure, so it gets no row and no report.
  EXPECT_EQ(result.failedAccounts, 1);
  EXPECT_EQ(messages.messages, std::vector<std::string>{"Error : [10061] Connection refused"});
  EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"Profile", "Subject", "0"},
                                                           {"Home", "", "3"},
                                                           {"Club", "", "0"},
                                                           {"Odd", "", "1"},
                                                           {"Wrong", "Error", "0"}}));
  // 3 from Home plus 1 from Odd.
  EXPECT_EQ(state.TotalNew, 4);
  EXPECT_TRUE(state.NewMailPending);
  const std::string log = service.Log();
  EXPECT_EQ(log.find("'off'"), std::string::npos) << "a '>' account is never asked";
  EXPECT_NE(log.find("sign-in of 'a b&c'"), std::string::npos) << log;
  const std::string home = Report("Home");
  EXPECT_TRUE(
      home.starts_with("<HTML><BODY>\r\n<center><table border=1>\r\n"
                       "<p>You have 4 messages, 3 new</p>\r\n"))
      << home.substr(0, 200);
  // Links in the saved report point at the service's own host and port.
  EXPECT_NE(home.find("<a href=\"http://" + service.HostPort() + "/cgi-bin/getmsg?"),
            std::string::npos)
      << "the service's links lead to the service";
  EXPECT_TRUE(home.ends_with("</table></center>\r\n</BODY></HTML>\r\n"));
  EXPECT_NE(Report("Wrong").find("Reason"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dataDir + "Down"));
  EXPECT_FALSE(std::filesystem::exists(dataDir + "Off"));
}

TEST_F(CheckNetwork, SendsTheLoginUnescapedOnTheWire) {
  testsupport::LoopbackServer server(
      testsupport::Answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
  settings.LoginHost = server.HostPort();
  AddAccount("Odd", "a b&c", "p w&x");

  EXPECT_EQ(Check().end, CheckEnd::kComplete);

  // The request line carries spaces and ampersands raw, and the headers are exactly Host, Accept
  // and Connection, in that order.
  EXPECT_EQ(server.LastRequest(),
            "GET /cgi-bin/start?login=a b&c&passwd=p w&x&frames=no&curmbox=ACTIVE HTTP/1.1\r\n"
            "Host: " +
                server.HostPort() +
                "\r\n"
                "Accept: */*\r\n"
                "Connection: close\r\n\r\n");
}

TEST_F(CheckNetwork, EndingTheProgramCancelsTheWaitingRequest) {
  // The server reads the request and never answers, so the cycle waits on the first account until
  // the abort arrives.
  testsupport::LoopbackServer server({testsupport::ReadRequest(), testsupport::Hold()});
  settings.LoginHost = server.HostPort();
  AddAccount("Home", "ann", "a1");
  AddAccount("Club", "bob", "b1");
  // The abort fires from the event loop after 100 ms, while the first request is still waiting.
  QTimer::singleShot(100, [this] { cycle.Abort(); });

  EXPECT_EQ(Check().end, CheckEnd::kAborted);

  // Club is never connected.
  EXPECT_EQ(server.Connections(), 1) << "no account after the abort";
  EXPECT_TRUE(messages.messages.empty()) << "a cancel on the way out is no error to show";
  EXPECT_EQ(tray.State(), platform::tsEnabled);
  EXPECT_FALSE(Timer6.isActive());
  EXPECT_FALSE(cycle.Running());
}

}  // namespace
}  // namespace check::testing

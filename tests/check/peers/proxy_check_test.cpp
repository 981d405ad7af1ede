// The check cycle through a real HTTP proxy: tinyproxy demanding Basic proxy
// authentication, in front of a loopback server that stands for the service.
#include <gtest/gtest.h>

#include <map>

#include "tests/check/check_fixture.h"
#include "tests/support/inbox_page.h"
#include "tests/support/loopback_server.h"
#include "tests/support/peer_script.h"

namespace check::testing {
namespace {

class ProxyCheck : public CheckFixture {
 protected:
  ProxyCheck() {
    proxy = testsupport::StartPeer("tinyproxy.sh", proxyDir.Path().string());
    const std::string& address = proxy["TINYPROXY_ADDR"];
    proxyPort = address.substr(address.rfind(':') + 1);
  }
  ~ProxyCheck() override {
    testsupport::RunPeer(
        "tinyproxy.sh", {QStringLiteral("stop"), QString::fromStdString(proxyDir.Path().string())});
  }

  testsupport::TempDir proxyDir;
  std::map<std::string, std::string> proxy;
  std::string proxyPort;
};

TEST_F(ProxyCheck, ReachesTheServiceThroughTheProxyWithItsCredentials) {
  ASSERT_FALSE(proxy["TINYPROXY_ADDR"].empty()) << "tinyproxy did not start";
  const std::string page = testsupport::InboxPage(5, 3);
  testsupport::LoopbackServer service(
      testsupport::Answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) +
                          "\r\nConnection: close\r\n\r\n" + page));
  settings.LoginHost = service.HostPort();
  // A host name and a port, as typed in the options.
  settings.Proxy = "localhost";
  settings.Proxyport = proxyPort;
  settings.Proxyuser = proxy["TINYPROXY_USER"];
  settings.Proxypasswd = proxy["TINYPROXY_PASS"];
  AddAccount("Home", "ann", "a1&b");
  std::string clientProxy;
  fetch = [&clientProxy](net::HttpClient& client) {
    clientProxy = client.Proxy();
    client.Get();
  };

  EXPECT_EQ(Check().end, CheckEnd::kComplete);

  EXPECT_EQ(clientProxy, "localhost:" + proxyPort);
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(state.TotalNew, 3);
  const std::string request = service.LastRequest();
  EXPECT_TRUE(request.starts_with(
      "GET /cgi-bin/start?login=ann&passwd=a1&b&frames=no&curmbox=ACTIVE HTTP/1.1\r\n"))
      << request;
  EXPECT_NE(request.find("Via: 1.1 tinyproxy"), std::string::npos) << request;

  // Without the credentials the proxy answers with its own page, which holds
  // no new mail; the service is not asked.
  settings.Proxyuser.clear();
  EXPECT_EQ(Check().end, CheckEnd::kComplete);
  EXPECT_EQ(service.Connections(), 1);
  EXPECT_EQ(Rows().back(), (std::vector<std::string>{"Home", "", "0"}));
  EXPECT_EQ(state.TotalNew, 0);
}

}  // namespace
}  // namespace check::testing

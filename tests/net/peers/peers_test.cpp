// The HTTP client against real peers on 127.0.0.1: nginx serving counted,
// chunked and until-close bodies, and tinyproxy demanding Basic proxy
// authentication in front of it. The test starts both, each on a free port.

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <map>
#include <memory>
#include <string>

#include "net/http_client.h"
#include "tests/support/peer_script.h"
#include "tests/support/temp_dir.h"

namespace net {
namespace {

using testsupport::ReadFile;
using testsupport::RunPeer;
using testsupport::StartPeer;
using testsupport::TempDir;
using testsupport::WriteFile;

// Every byte value, and no "<" that nginx's include filter could act on.
std::string TestPage(std::size_t size) {
  // A linear congruential step from a fixed seed makes the page the same on every run. The top
  // byte of each state becomes one character.
  std::string page;
  std::uint32_t state = 12345;
  while (page.size() < size) {
    state = state * 1103515245u + 12345u;
    char c = static_cast<char>(state >> 24);
    // A dropped '<' adds no character, so the loop runs until the size is reached rather than a
    // fixed number of steps.
    if (c != '<') page += c;
  }
  return page;
}

class Peers : public ::testing::Test {
 protected:
  // Runs once for the suite. It writes a 300 KiB page into the server's www directory before
  // starting the peers. It then keeps the address, www path and proxy credentials each StartPeer
  // call reports.
  static void SetUpTestSuite() {
    s_dir = std::make_unique<TempDir>();
    s_page = TestPage(300 * 1024);
    std::string dir = s_dir->Path().string();
    std::filesystem::create_directories(s_dir->Path() / "nginx" / "www");
    WriteFile((s_dir->Path() / "nginx" / "www" / "page.bin").string(), s_page);
    auto nginx = StartPeer("nginx.sh", dir);
    auto proxy = StartPeer("tinyproxy.sh", dir);
    s_nginxUrl = nginx["NGINX_URL"];
    s_www = nginx["NGINX_WWW"];
    s_proxy = proxy["TINYPROXY_ADDR"];
    s_user = proxy["TINYPROXY_USER"];
    s_password = proxy["TINYPROXY_PASS"];
  }

  static void TearDownTestSuite() {
    QString dir = QString::fromStdString(s_dir->Path().string());
    // Stops the proxy first, then the server behind it, and only then removes the directory both
    // ran in.
    RunPeer("tinyproxy.sh", {QStringLiteral("stop"), dir});
    RunPeer("nginx.sh", {QStringLiteral("stop"), dir});
    s_dir.reset();
  }

  void SetUp() override {
    // A peer that failed to start leaves its value empty, so each test stops here with that
    // message.
    ASSERT_FALSE(s_nginxUrl.empty()) << "nginx did not start";
    ASSERT_FALSE(s_proxy.empty()) << "tinyproxy did not start";
  }

  // Every case makes a fresh client, with a time-out of 10 and Winsock marked loaded, so nothing
  // carries over between cases.
  static std::unique_ptr<HttpClient> Client() {
    auto client = std::make_unique<HttpClient>();
    client->SetTimeOut(10);
    client->SetWinsockLoaded(true);
    return client;
  }

  static inline std::unique_ptr<TempDir> s_dir;
  static inline std::string s_page, s_nginxUrl, s_www, s_proxy, s_user, s_password;
};

TEST_F(Peers, NginxBodiesArriveByteForByte) {
  struct Case {
    const char* path;
    const char* framing;  // the header that must announce it, or none
  } cases[] = {
      {"/page.bin", "Content-Length"},
      {"/chunked/page.bin", "Transfer-Encoding"},
      {"/close/page.bin", nullptr},
  };
  for (const Case& c : cases) {
    auto client = Client();
    // An empty proxy makes each request go straight to the server.
    client->SetProxy("");
    client->SetURL(s_nginxUrl + c.path);
    EXPECT_EQ(client->Get(), 200) << c.path;
    ASSERT_EQ(client->Body.Size(), s_page.size()) << c.path;
    EXPECT_TRUE(client->Body.Data() == s_page) << c.path << ": bytes differ";
    bool announced = false;
    // Looks for a header line that begins with the expected framing name. For the until-close path
    // there is no name, so announced must stay false.
    for (const std::string& line : client->Headers) {
      announced = announced || (c.framing && line.rfind(c.framing, 0) == 0);
    }
    EXPECT_EQ(announced, c.framing != nullptr) << c.path;
  }
}

TEST_F(Peers, NginxPageOfSeveralChunksAndARedirect) {
  std::string page = ReadFile(s_www + "/multi.shtml");
  const std::string include = "<!--# include virtual=\"/part.html\" -->";
  const std::string part = ReadFile(s_www + "/part.html");
  // Expands every include directive into the part file's text to build the body the server should
  // send.
  for (std::size_t at; (at = page.find(include)) != std::string::npos;) {
    page.replace(at, include.size(), part);
  }
  auto client = Client();
  client->SetProxy("");
  client->SetURL(s_nginxUrl + "/multi.shtml");
  EXPECT_EQ(client->Get(), 200);
  EXPECT_EQ(client->Body.Size(), page.size());
  EXPECT_TRUE(client->Body.Data() == page) << "bytes differ";

  // The same client makes a second request. The 302 comes back as the status, and the redirect's
  // own page stays in Body.
  client->SetURL(s_nginxUrl + "/redirect");
  EXPECT_EQ(client->Get(), 302);
  EXPECT_NE(client->Body.Data().find("302"), std::string::npos) << "the redirect's page is kept";
}

TEST_F(Peers, TinyproxyWithBasicAuthenticationReachesTheOrigin) {
  struct Case {
    std::string user, password;
    int status;
  } cases[] = {
      {s_user, s_password, 200},
      {"", "", 407},
      {s_user, "wrong", 401},
  };
  // Right credentials give 200 and the page. No credentials give 407, and a wrong password gives
  // 401.
  for (const Case& c : cases) {
    auto client = Client();
    client->SetProxy(s_proxy);
    client->ProxyUserName = c.user;
    client->ProxyPassword = c.password;
    client->SetURL(s_nginxUrl + "/chunked/page.bin");
    EXPECT_EQ(client->Get(), c.status) << "user '" << c.user << "'";
    if (c.status == 200) {
      EXPECT_TRUE(client->Body.Data() == s_page) << "bytes differ";
    }
  }
}

}  // namespace
}  // namespace net

#include "net/http_client.h"

#include <algorithm>
#include <cstdint>

#include "net/base64.h"
#include "net/http_response.h"
#include "net/http_url.h"
#include "net/socket_errors.h"
#include "os/message_loop.h"

namespace net {
namespace {

// The response reader's view of the connection.
class ConnectionSource : public ResponseSource {
 public:
  explicit ConnectionSource(SocketClient& client) : m_client(client) {}
  void ProcessMessages() override { os::ProcessMessages(); }
  bool Drained() const override { return m_client.Drained(); }
  int ReadLine(std::string& line) override { return m_client.ReadLine(line); }
  void ReadToStream(MemoryStream& stream, int count) override {
    m_client.ReadToStream(stream, count);
  }
  [[noreturn]] void Fail(const std::string& message) override { m_client.RaiseError(message); }

 private:
  SocketClient& m_client;
};

std::uint32_t ResponseLimitMs(int timeOut) {
  constexpr std::int64_t kMaxMs = INT32_MAX;  // well inside the tick count's wrap
  std::int64_t ms = std::int64_t{std::max(timeOut, 0)} * HttpClient::kResponseTimeOuts * 1000;
  return static_cast<std::uint32_t>(std::min(ms, kMaxMs));
}

}  // namespace

HttpClient::HttpClient() : Body(kMaxBodyBytes) {
  DefaultPort = kHttpPort;
  Service = "http";
}

void HttpClient::SetURL(const std::string& url) {
  std::optional<HttpUrl> parsed = ParseHttpUrl(url);
  if (!parsed) RaiseSocketError(kErrInvalidUrl);
  m_url = url;
  Host = parsed->host;
  m_path = parsed->path;
  if (!m_proxy.empty()) Host = m_proxy;
}

void HttpClient::SetProxy(const std::string& proxy) {
  if (!ValidProxy(proxy)) RaiseSocketError(kErrProxyPortRequired);
  m_proxy = proxy;
  Host = proxy;
}

int HttpClient::Get() {
  Reset();
  Open();
  int status = -1;
  try {
    Connect();
    // Each piece of data restarts the wait's time-out, so a server that drips
    // its page would otherwise hold the check as long as it likes.
    Timer.StartLimit(ResponseLimitMs(TimeOut()));
    SendRequest();
    status = ReadResponseHeaders();
    ReadBody();
  } catch (...) {
    Timer.StopLimit();
    Close();
    throw;
  }
  Timer.StopLimit();
  Close();
  return status;
}

void HttpClient::SendRequest() {
  if (OnSending) OnSending(this);
  std::string target = m_proxy.empty() ? m_path : m_url;
  target = target.substr(0, kMaxRequestTarget);
  if (target.empty()) target.assign(1, '/');
  std::string credentials = ProxyUserName + ":" + ProxyPassword;
  if (!ProxyUserName.empty() && credentials.size() > kMaxProxyCredentials) {
    RaiseError("Proxy user name and password are longer than " +
               std::to_string(kMaxProxyCredentials) + " bytes");
  }
  // One send for the whole block, the empty line that ends it included: the
  // same bytes as a send per line, in one segment, so the server wakes once.
  std::string request = "GET " + target + " HTTP/1.1\r\n";
  request += "Host: " + Host + "\r\n";
  if (!ProxyUserName.empty()) {
    request += "Proxy-Authorization: Basic " + Base64Encode(credentials) + "\r\n";
  }
  request += "Accept: */*\r\n";
  if (!UserAgent.empty()) request += "User-Agent: " + UserAgent + "\r\n";
  request += "Connection: close\r\n";
  SendLine(request);
}

int HttpClient::ReadResponseHeaders() {
  ConnectionSource source(*this);
  return net::ReadResponseHeaders(source, Headers);
}

void HttpClient::ReadBody() {
  ConnectionSource source(*this);
  net::ReadBody(source, Headers, Body);
}

}  // namespace net

#pragma once

#include <string>

#include "base/strings.h"
#include "net/memory_stream.h"
#include "net/socket_client.h"

// Fetches one document with one HTTP/1.1 GET over a fresh connection, from the
// server or through an HTTP proxy with optional Basic proxy authentication.
// It never follows a redirect: whatever the server answers ends up in Body,
// de-chunked, and Get returns the status code.
namespace net {

class HttpClient : public SocketClient {
 public:
  static constexpr std::uint16_t kHttpPort = 80;
  // The request target and the Proxy-Authorization line are held to these.
  static constexpr std::size_t kMaxRequestTarget = 255;
  static constexpr std::size_t kMaxProxyCredentials = 171;  // user name ":" password, in bytes
  // A response, from the request to the body's end, may take this many times
  // TimeOut, however steadily its bytes come.
  static constexpr int kResponseTimeOuts = 10;

  HttpClient();

  const std::string& URL() const { return m_url; }
  // ESocketError "Invalid URL" unless the text is an "http://" URL without CR,
  // LF or NUL. Through a proxy, Host stays the proxy.
  void SetURL(const std::string& url);
  const std::string& Proxy() const { return m_proxy; }
  // ESocketError "Proxy port is required" unless empty or "host:port"; the
  // proxy becomes the connection's Host, even when empty.
  void SetProxy(const std::string& proxy);
  const std::string& Path() const { return m_path; }

  // One request; returns the status code, or -1 when no status line came.
  // The connection is closed however it ends.
  int Get();

  void SendRequest();
  int ReadResponseHeaders();
  void ReadBody();

  TNotifyEvent OnSending;
  base::StringList Headers;  // the last response's header block
  MemoryStream Body;         // the last response's body
  std::string ProxyUserName;
  std::string ProxyPassword;
  std::string UserAgent;  // no User-Agent line when empty

 private:
  std::string m_url;
  std::string m_proxy;
  std::string m_path;
};

}  // namespace net

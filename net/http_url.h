#pragma once

#include <optional>
#include <string>
#include <string_view>

// The only URLs the HTTP client knows: "http://" in any letter case, a host
// text (a name or address, optionally ":port"), and a path that runs to the
// end, query included. Nothing is unescaped or completed.
namespace net {

struct HttpUrl {
  std::string host;  // everything between the scheme and the first "/"
  std::string path;  // from the first "/" on; "/" when there is none
};

// nullopt when text does not begin with "http://" (any case), or when it holds
// a CR, LF or NUL: those would end the request line on the wire and let the
// rest of the text (a login name, a password) pass as header lines.
std::optional<HttpUrl> ParseHttpUrl(std::string_view text);

// A proxy is "host:port" ("[IPv6]:port" for an IPv6 address, base/host_port.h),
// or empty for a direct connection.
bool ValidProxy(std::string_view proxy);

}  // namespace net

/*
 * Splits an http URL into host and path and checks the form of a proxy; neither function keeps
 * state.
 */
#include "net/http_url.h"

#include "base/host_port.h"
#include "base/strings.h"

namespace net {
namespace {

constexpr std::string_view kScheme = "HTTP://";

}  // namespace

std::optional<HttpUrl> ParseHttpUrl(std::string_view text) {
  if (base::UpperCase(text.substr(0, kScheme.size())) != kScheme) return std::nullopt;
  // The length 3 is needed so the set holds the NUL; a plain literal would end before it.
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view rest = text.substr(kScheme.size());
  std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return HttpUrl{std::string(rest), "/"};
  return HttpUrl{std::string(rest.substr(0, slash)), std::string(rest.substr(slash))};
}

bool ValidProxy(std::string_view proxy) {
  // Empty means a direct connection and is accepted.
  if (proxy.empty()) return true;
  std::optional<base::HostPort> target = base::SplitHostPort(proxy);
  return target && target->hasPort;
}

}  // namespace net

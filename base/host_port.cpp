/*
 * Parses and builds host texts. SplitHostPort reads a bracketed IPv6 address or a plain name, then
 * an optional colon and a port word. ParseHostPort adds the rule that a port must be a number from
 * 1 to 65535. JoinHostPort puts a host and a port back together.
 */
#include "base/host_port.h"

#include <algorithm>

namespace base {
namespace {

constexpr char kPortSeparator = ':';
constexpr char kOpenBracket = '[';
constexpr char kCloseBracket = ']';
constexpr std::size_t kMaxPortDigits = 5;
constexpr unsigned kMaxPort = 65535;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '.' || c == '-';
}

bool IsIpv6Char(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// Returns 0 for an empty text, more than five characters, a non-digit or a value above 65535, as
// in "65536". The five-digit cap keeps value at most 99999, well inside unsigned.
std::uint16_t PortNumber(std::string_view text) {
  if (text.empty() || text.size() > kMaxPortDigits ||
      !std::all_of(text.begin(), text.end(), IsDigit)) {
    return 0;
  }
  unsigned value = 0;
  for (char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
  return value <= kMaxPort ? static_cast<std::uint16_t>(value) : 0;
}

}  // namespace

std::optional<HostPort> SplitHostPort(std::string_view text) {
  HostPort result;
  std::string_view rest;
  // For "[::1]:8025", close is 4, address is "::1" and rest is ":8025". "[]" gives an empty
  // address and is refused.
  if (text.starts_with(kOpenBracket)) {
    std::size_t close = text.find(kCloseBracket);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view address = text.substr(1, close - 1);
    if (address.empty() || !std::all_of(address.begin(), address.end(), IsIpv6Char)) {
      return std::nullopt;
    }
    result.host = address;
    result.ipv6 = true;
    rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != kPortSeparator) return std::nullopt;
  } else {
    // With no colon, substr(0, npos) takes the whole text. A leading colon, as in "::1:80", leaves
    // the name empty and is refused.
    std::size_t colon = text.find(kPortSeparator);
    std::string_view name = text.substr(0, colon);
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameChar)) return std::nullopt;
    result.host = name;
    rest = text.substr(name.size());
  }
  if (!rest.empty()) {
    // substr(1) skips the colon. "mail:" still sets hasPort, with an empty portText and port 0. A
    // second colon, as in "a:1:2", fails the character check.
    std::string_view port = rest.substr(1);
    if (!std::all_of(port.begin(), port.end(), IsNameChar)) return std::nullopt;
    result.hasPort = true;
    result.portText = port;
    result.port = PortNumber(port);
  }
  return result;
}

std::optional<HostPort> ParseHostPort(std::string_view text) {
  std::optional<HostPort> split = SplitHostPort(text);
  // A colon whose port is 0, not a number or out of range is refused here, although SplitHostPort
  // accepted it.
  if (!split || (split->hasPort && split->port == 0)) return std::nullopt;
  return split;
}

std::string JoinHostPort(std::string_view host, std::string_view port) {
  // Brackets are added only when the host holds a colon. ("::1", "8025") gives "[::1]:8025" and
  // ("mail", "110") gives "mail:110".
  const bool bracket =
      host.find(kPortSeparator) != std::string_view::npos && !host.starts_with('[');
  std::string joined;
  if (bracket) joined += '[';
  joined += host;
  if (bracket) joined += ']';
  joined += kPortSeparator;
  joined += port;
  return joined;
}

}  // namespace base

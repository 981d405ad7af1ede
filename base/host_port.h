#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// "host[:port]", the one way the program reads a host text: the login host of
// the settings, the host part of a URL, a proxy and a connection's target. An
// IPv6 address is written in brackets ("[::1]:8025"), since its own colons
// would otherwise be taken for the port's.
namespace base {

struct HostPort {
  std::string host;      // a name, a dotted IPv4 address, or an IPv6 address without brackets
  bool ipv6 = false;     // the host was written in brackets
  bool hasPort = false;  // a colon followed the host
  std::string portText;  // the text after that colon, as written
  // portText as a port number; 0 when there is none or it is not 1 to 65535.
  std::uint16_t port = 0;
};

// Splits text, or nullopt when it cannot name a host: an empty host, an
// unclosed or empty bracket, text after "]" other than ":...", a colon in an
// unbracketed host or its port ("::1:80"), a character outside the host's
// alphabet (letters, digits, "." and "-"; hexadecimal digits, ":" and "." in
// brackets), or in the port text. The port text may be any word of those
// characters, for callers whose own rule decides what it means.
std::optional<HostPort> SplitHostPort(std::string_view text);

// SplitHostPort, and a port, when there is a colon, of 1 to 65535 in decimal
// digits: what a setting may hold.
std::optional<HostPort> ParseHostPort(std::string_view text);

// host ":" port, with an IPv6 address put in brackets unless it already is:
// the proxy setting holds its host and its port in two keys.
std::string JoinHostPort(std::string_view host, std::string_view port);

}  // namespace base

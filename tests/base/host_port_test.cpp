/*
 * Checks the host-and-port text helpers case by case from tables. SplitHostPort separates text
 * into a host, an IPv6 flag, the port text and a numeric port. It refuses text that names no host,
 * and text with characters that would change a URL built from it. ParseHostPort also requires the
 * port, when there is one, to be from 1 to 65535, and it refuses forms such as 000080 or an empty
 * port. JoinHostPort builds the text back and brackets an IPv6 host, and the second test splits
 * every join again.
 */
#include "base/host_port.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(HostPort, SplitsEveryFormAndRefusesWhatNamesNoHost) {
  struct Case {
    const char* text;
    bool splits;
    bool valid;  // ParseHostPort: a port, when there is one, of 1 to 65535
    const char* host;
    bool ipv6;
    const char* portText;  // nullptr: no colon
    // port stays 0 whenever the port text is not a valid number, even when the text splits.
    std::uint16_t port;
  } cases[] = {
      {"host", true, true, "host", false, nullptr, 0},
      {"host:80", true, true, "host", false, "80", 80},
      {"mail-1.example.test:8025", true, true, "mail-1.example.test", false, "8025", 8025},
      {"127.0.0.1:8025", true, true, "127.0.0.1", false, "8025", 8025},
      {"[::1]:8025", true, true, "::1", true, "8025", 8025},
      {"[::1]", true, true, "::1", true, nullptr, 0},
      {"[fe80::1:2]:65535", true, true, "fe80::1:2", true, "65535", 65535},
      {"[::ffff:127.0.0.1]:1", true, true, "::ffff:127.0.0.1", true, "1", 1},
      // A port that is no port number splits, for the socket client's own rule.
      {"host:abc", true, false, "host", false, "abc", 0},
      {"host:0", true, false, "host", false, "0", 0},
      {"host:65536", true, false, "host", false, "65536", 0},
      {"host:000080", true, false, "host", false, "000080", 0},
      {"host:", true, false, "host", false, "", 0},
      {"[::1]:", true, false, "::1", true, "", 0},
      // Nothing names a host.
      {"", false, false, "", false, nullptr, 0},
      {":80", false, false, "", false, nullptr, 0},
      {"::1:80", false, false, "", false, nullptr, 0},
      {"::1", false, false, "", false, nullptr, 0},
      {"fe80::1", false, false, "", false, nullptr, 0},  // its second colon is in the port
      {"[]:80", false, false, "", false, nullptr, 0},
      {"[::1", false, false, "", false, nullptr, 0},
      {"[::1]80", false, false, "", false, nullptr, 0},
      {"[::1]:80:81", false, false, "", false, nullptr, 0},
      {"[host]:80", false, false, "", false, nullptr, 0},
      {"[::1%eth0]:80", false, false, "", false, nullptr, 0},
      // What would change a URL built from the text.
      {"127.0.0.1/x?", false, false, "", false, nullptr, 0},
      {"user@host", false, false, "", false, nullptr, 0},
      {"host:80/x", false, false, "", false, nullptr, 0},
      {"host name", false, false, "", false, nullptr, 0},
      {"host\r\nX: 1", false, false, "", false, nullptr, 0},
      {"host:80\r\nX: 1", false, false, "", false, nullptr, 0},
  };
  // ParseHostPort is checked for every case before the split is asserted, so text that is refused
  // is still checked for validity.
  for (const Case& c : cases) {
    std::optional<HostPort> split = SplitHostPort(c.text);
    EXPECT_EQ(ParseHostPort(c.text).has_value(), c.valid) << c.text;
    ASSERT_EQ(split.has_value(), c.splits) << c.text;
    // The field checks apply only to text that splits.
    if (!split) continue;
    EXPECT_EQ(split->host, c.host) << c.text;
    EXPECT_EQ(split->ipv6, c.ipv6) << c.text;
    EXPECT_EQ(split->hasPort, c.portText != nullptr) << c.text;
    // No colon and an empty port after a colon both give an empty portText; hasPort tells them
    // apart, as "host" and "host:" show.
    EXPECT_EQ(split->portText, c.portText != nullptr ? c.portText : "") << c.text;
    EXPECT_EQ(split->port, c.port) << c.text;
  }
}

// Joining "[::1]" gives the same text as joining "::1", so a bracketed host is not bracketed
// twice. An empty port still leaves the colon.
TEST(HostPort, JoinBracketsAnIpv6AddressOnce) {
  struct Case {
    const char* host;
    const char* port;
    const char* joined;
  } cases[] = {
      {"proxy.test", "8080", "proxy.test:8080"},
      {"127.0.0.1", "3128", "127.0.0.1:3128"},
      {"::1", "3128", "[::1]:3128"},
      {"[::1]", "3128", "[::1]:3128"},
      {"fe80::1:2", "", "[fe80::1:2]:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinHostPort(c.host, c.port), c.joined) << c.host;
    // Joining with port 80 and splitting again gives back port 80 for every host form. value_or
    // yields port 0 if the split is refused, which fails the check.
    EXPECT_EQ(SplitHostPort(JoinHostPort(c.host, "80")).value_or(HostPort{}).port, 80) << c.host;
  }
}

}  // namespace
}  // namespace base

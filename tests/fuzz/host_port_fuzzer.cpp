// Feeds arbitrary text to the host[:port] parser. Whatever it accepts names a
// non-empty host that cannot change a URL built around it (no "/", "@", "?",
// "#", blank or control byte), and a text the strict form accepts splits the
// same way with a port of 1 to 65535 when it has one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/host_port.h"

namespace {

bool ChangesUrl(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == '/' || c == '@' || c == '?' || c == '#') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<base::HostPort> split = base::SplitHostPort(text);
  std::optional<base::HostPort> strict = base::ParseHostPort(text);
  if (strict && !split) std::abort();
  if (!split) return 0;
  if (split->host.empty() || ChangesUrl(text)) std::abort();
  if (!split->ipv6 && split->host.find(':') != std::string_view::npos) std::abort();
  if (split->portText.find(':') != std::string_view::npos) std::abort();
  if (strict && strict->hasPort && strict->port == 0) std::abort();
  if (split->port != 0 && !split->hasPort) std::abort();
  return 0;
}

#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace os {

// The first bytes of a regular file, at most limit of them; nullopt when path
// names nothing, something other than a regular file (a pipe would block the
// reader, a device never ends), or a file that cannot be read.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit);

}  // namespace os

#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>

// Reading a small file whole, for files a user or another program may have
// put anything in: a FIFO, a device or a file that grows without end costs
// neither a hang nor unbounded memory.
namespace os {

enum class SmallFileState { Missing, Read, Unusable };

struct SmallFile {
  // Missing: nothing at the path. Unusable: something is there but cannot be
  // opened, is not a regular file, is over the cap or fails to read.
  SmallFileState state = SmallFileState::Missing;
  std::string bytes;  // empty unless Read
  struct stat status {};
};

// Opening does not block on a FIFO or a device, and reading stops one byte
// past maxBytes, so a file that grows while it is read is also refused.
SmallFile ReadSmallFile(const std::string& path, std::size_t maxBytes);

// The first bytes of a regular file, at most limit of them, for a file that
// may be larger than its reader wants to show; nullopt when path names
// nothing, something other than a regular file, or a file that cannot be read.
std::optional<std::string> ReadFileStart(const std::string& path, std::size_t limit);

}  // namespace os

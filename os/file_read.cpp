#include "os/file_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace os {

SmallFile ReadSmallFile(const std::string& path, std::size_t maxBytes) {
  SmallFile file;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    file.state = errno == ENOENT ? SmallFileState::Missing : SmallFileState::Unusable;
    return file;
  }
  file.state = SmallFileState::Unusable;
  if (::fstat(fd, &file.status) == 0 && S_ISREG(file.status.st_mode) &&
      static_cast<std::size_t>(file.status.st_size) <= maxBytes) {
    // Room for the file as it stands and one byte to see it grow: callers
    // read the same file again and again, and filling the cap each time
    // costs more than the rest of the read.
    const std::size_t cap = maxBytes + 1;
    file.bytes.resize(std::min(cap, static_cast<std::size_t>(file.status.st_size) + 1));
    std::size_t got = 0;
    bool failed = false;
    while (got < cap) {
      if (got == file.bytes.size()) file.bytes.resize(std::min(cap, got * 2));
      ssize_t n = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    file.bytes.resize(got);
    if (!failed && got <= maxBytes) file.state = SmallFileState::Read;
  }
  ::close(fd);
  if (file.state != SmallFileState::Read) file.bytes.clear();
  return file;
}

}  // namespace os

namespace os {

std::optional<std::string> ReadFileStart(const std::string& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    bytes.emplace();
    // The size only sizes the buffer: the file may change while it is read.
    bytes->resize(
        std::min<std::size_t>(limit, static_cast<std::size_t>(std::max<off_t>(info.st_size, 0))));
    std::size_t filled = 0;
    while (filled < limit) {
      if (filled == bytes->size()) {
        bytes->resize(std::min(limit, std::max<std::size_t>(bytes->size() * 2, 4096)));
      }
      const ssize_t got = ::read(fd, bytes->data() + filled, bytes->size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) bytes.reset();
      if (got <= 0) break;
      filled += static_cast<std::size_t>(got);
    }
    if (bytes) bytes->resize(filled);
  }
  ::close(fd);
  return bytes;
}

}  // namespace os

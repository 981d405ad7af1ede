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

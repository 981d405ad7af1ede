#include "os/file_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace os {

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  FileRead file;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    file.state = errno == ENOENT ? FileReadState::kMissing : FileReadState::kUnusable;
    return file;
  }
  file.state = FileReadState::kUnusable;
  if (::fstat(fd, &file.status) == 0 && S_ISREG(file.status.st_mode) &&
      static_cast<std::size_t>(file.status.st_size) <= maxBytes) {
    // Room for the file as it stands and one byte to see it grow: filling the
    // cap each time would cost more than the read itself for a small file.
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
    if (!failed && got <= maxBytes) file.state = FileReadState::kRead;
  }
  ::close(fd);
  if (file.state != FileReadState::kRead) file.bytes.clear();
  return file;
}

}  // namespace os

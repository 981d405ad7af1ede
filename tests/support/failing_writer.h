#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "os/file_write.h"

namespace testsupport {

// Lets the first `bytes` bytes through to the file, then fails every write
// with ENOSPC, as a disk that fills up does: a write that straddles the limit
// leaves its first part in the file.
class FailingWriter : public os::FileWriter {
 public:
  explicit FailingWriter(std::size_t bytes) : m_left(bytes) {}

  bool WriteAt(int fd, std::string_view bytes, off_t offset) override {
    std::string_view allowed = bytes.substr(0, std::min(bytes.size(), m_left));
    if (!allowed.empty() && !os::SystemWriter().WriteAt(fd, allowed, offset)) return false;
    m_left -= allowed.size();
    if (allowed.size() == bytes.size()) return true;
    errno = ENOSPC;
    return false;
  }

 private:
  std::size_t m_left;
};

}  // namespace testsupport

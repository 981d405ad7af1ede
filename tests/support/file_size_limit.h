#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace testsupport {

// While it lives, no file of the process may grow past limit bytes: a write
// beyond fails with EFBIG instead of raising SIGXFSZ. Shows what a full disk
// does to code that writes files, without a seam in that code.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t limit);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit m_previous {};
  void (*m_previousHandler)(int);
};

}  // namespace testsupport

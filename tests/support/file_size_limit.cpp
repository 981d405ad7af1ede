/*
 * Caps the process's soft file-size limit and ignores SIGXFSZ while the object lives, then the
 * destructor puts back the old limit and the old handler.
 */
#include "tests/support/file_size_limit.h"

#include <stdexcept>

namespace testsupport {

FileSizeLimit::FileSizeLimit(std::size_t limit) {
  if (::getrlimit(RLIMIT_FSIZE, &m_previous) != 0) throw std::runtime_error("getrlimit failed");
  m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit capped = m_previous;
  capped.rlim_cur = static_cast<rlim_t>(limit);
  if (::setrlimit(RLIMIT_FSIZE, &capped) != 0) throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &m_previous);
  std::signal(SIGXFSZ, m_previousHandler);
}

}  // namespace testsupport

#include "app/header_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "app/report_file_name.h"
#include "base/exception.h"
#include "os/paths.h"

namespace app {
namespace {

// Temporary files start with '.', which no report name does, so they can never
// stand for a report; a leftover of a killed program is visible by its name.
constexpr const char* kTempPattern = ".inboxer-report-XXXXXX";

class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return m_fd; }
  // Closes now and tells whether everything written reached the file system.
  bool Close() {
    int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int m_fd;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The running executable may itself stand in the data directory under a name a
// description maps to (when renamed); replacing it would destroy the program.
bool IsExecutable(const std::string& path) {
  struct stat target {};
  struct stat exe {};
  std::string exePath = os::ExecutablePath();
  return !exePath.empty() && ::lstat(path.c_str(), &target) == 0 &&
         ::stat(exePath.c_str(), &exe) == 0 && target.st_dev == exe.st_dev &&
         target.st_ino == exe.st_ino;
}

// Writes the bytes to a new temporary file in the data directory and renames
// it to path. There is no fsync: a report is written again by every check, and
// the file systems of a desktop write a file replaced by rename before the
// rename itself.
void ReplaceFile(const std::string& dataDir, const std::string& path, std::string_view bytes) {
  if (IsExecutable(path)) throw base::EFCreateError(base::CannotCreateFileMessage(path));
  std::string temp = dataDir + kTempPattern;
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.Get() < 0) throw base::EFCreateError(base::CannotCreateFileMessage(path));
  bool written = WriteAll(fd.Get(), bytes);
  written = fd.Close() && written;
  if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw base::EFCreateError(base::CannotCreateFileMessage(path));
  }
}

std::string ReadPage(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw base::EFOpenError(base::CannotOpenFileMessage(path));
  }
  // Read straight into the text: the size is known, and one more byte than
  // the limit tells a page that is too large.
  std::string text(std::min(static_cast<std::size_t>(info.st_size), kMaxPageBytes) + 1, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size == text.size()) {
      if (size > kMaxPageBytes) throw EPageTooLarge::Bytes(size);
      text.resize(std::min(2 * size, kMaxPageBytes + 1));
    }
    ssize_t got = ::read(fd.Get(), text.data() + size, text.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw base::EFOpenError(base::CannotOpenFileMessage(path));
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  text.resize(size);
  return text;
}

}  // namespace

ScanOutcome Savedata(const std::string& dataDir, const std::string& CurrentProfile,
                     std::string_view Body, std::string_view serviceAddress) {
  if (Body.size() > kMaxPageBytes) throw EPageTooLarge::Bytes(Body.size());
  const std::string path = ReportFilePath(dataDir, CurrentProfile);
  ReplaceFile(dataDir, path, Body);
  InboxScanResult result = InboxScan(PageLines(ReadPage(path)), serviceAddress);
  ReplaceFile(dataDir, path, result.report.Text());
  return std::move(static_cast<ScanOutcome&>(result));
}

}  // namespace app

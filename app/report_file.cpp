#include "app/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

#include "base/exception.h"
#include "os/file_write.h"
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

// Puts the temporary file at path in one step, so that the name always holds
// a whole file. A swap needs a regular file at path; anything else there (a
// symbolic link, nothing, a directory that makes the rename fail) and a file
// system without swaps get the rename.
bool TakeOver(const std::string& temp, const std::string& path, Takeover how) {
  struct stat old {};
  if (how == Takeover::kSwap && ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
    if (::unlink(temp.c_str()) == 0) return true;
    // Whatever stood at path was changed meanwhile into what cannot be
    // deleted: it goes back to its name.
    ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
    return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

// There is no fsync: a report is written again by every check.
void ReplaceReportFile(const std::string& dataDir, const std::string& path, std::string_view bytes,
                       Takeover how) {
  if (IsExecutable(path)) throw base::EFCreateError(base::CannotCreateFileMessage(path));
  std::string temp = dataDir + kTempPattern;
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.Get() < 0) throw base::EFCreateError(base::CannotCreateFileMessage(path));
  bool written = os::WriteAll(fd.Get(), bytes);
  written = fd.Close() && written;
  if (!written || !TakeOver(temp, path, how)) {
    ::unlink(temp.c_str());
    throw base::EFCreateError(base::CannotCreateFileMessage(path));
  }
}

}  // namespace app

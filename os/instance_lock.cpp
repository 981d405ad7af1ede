#include "os/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <cerrno>
#include <cstring>

namespace os {
namespace {

constexpr mode_t kPrivateDirectoryMode = 0700;
constexpr mode_t kLockFileMode = 0600;
constexpr char kFallbackPrefix[] = "inboxer-runtime-";

std::string SystemError(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

}  // namespace

std::string RuntimeDirectory(std::string* error) {
  const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
  if (xdg.startsWith('/')) return xdg.toStdString();

  std::string path = QDir::tempPath().toStdString() + "/" + kFallbackPrefix +
                     std::to_string(static_cast<unsigned long>(::getuid()));
  if (::mkdir(path.c_str(), kPrivateDirectoryMode) != 0 && errno != EEXIST) {
    *error = SystemError("cannot make the runtime directory", path, errno);
    return {};
  }
  // Another user may have made the name first, as a directory or a link: what
  // is found there must be ours before a lock or a socket goes in.
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    *error = SystemError("cannot read the runtime directory", path, errno);
    return {};
  }
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
    *error = "the runtime directory " + path + " is not a directory of this user's own";
    return {};
  }
  if ((status.st_mode & 077) != 0 && ::chmod(path.c_str(), kPrivateDirectoryMode) != 0) {
    *error = SystemError("cannot make the runtime directory private", path, errno);
    return {};
  }
  return path;
}

InstanceLock::InstanceLock(const std::string& directory, const std::string& name,
                           const std::string& directoryError) {
  if (directory.empty()) {
    m_error = directoryError.empty() ? "there is no runtime directory" : directoryError;
    return;
  }
  m_path = directory + "/" + name;
  // Close-on-exec: a browser or player the program starts must not go on
  // holding the lock after the program has ended.
  m_fd =
      ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, kLockFileMode);
  if (m_fd < 0) {
    m_error = SystemError("cannot open the lock file", m_path, errno);
    return;
  }
  int result;
  do {
    result = ::flock(m_fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    m_state = State::kHeld;
    return;
  }
  const int error = errno;
  ::close(m_fd);
  m_fd = -1;
  if (error == EWOULDBLOCK) {
    m_state = State::kTaken;
  } else {
    m_error = SystemError("cannot lock", m_path, error);
  }
}

InstanceLock::~InstanceLock() {
  if (m_fd >= 0) ::close(m_fd);
}

}  // namespace os

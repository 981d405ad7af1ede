/*
 * Takes and releases exclusive open-file-description locks with non-blocking fcntl calls.
 * LockFileWait retries on a timer while WaitUntil runs messages.
 */
#include "os/file_lock.h"

#include <fcntl.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include "os/message_loop.h"
#include "os/tick.h"

namespace os {
namespace {

bool SetLock(int fd, short type, off_t offset, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  // F_OFD_SETLK never blocks: a conflicting lock makes it fail at once.
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

bool LockFile(int fd, off_t offset, off_t length) { return SetLock(fd, F_WRLCK, offset, length); }

void UnlockFile(int fd, off_t offset, off_t length) { SetLock(fd, F_UNLCK, offset, length); }

bool LockFileWait(int fd, off_t offset, off_t length, std::uint32_t timeoutMs) {
  if (LockFile(fd, offset, length)) return true;
  // Without an application object no timer can fire, so the single failed attempt stands.
  if (QCoreApplication::instance() == nullptr) return false;
  const std::uint32_t start = GetTickCount();
  bool locked = false;
  bool gaveUp = false;
  QTimer retry;
  retry.setInterval(kLockRetryIntervalMs);
  QObject::connect(&retry, &QTimer::timeout, &retry, [&] {
    if (LockFile(fd, offset, length)) {
      locked = true;
    } else if (Elapsed(start) >= timeoutMs) {
      gaveUp = true;
    }
  });
  retry.start();
  WaitUntil([&] { return locked || gaveUp; });
  return locked;
}

}  // namespace os

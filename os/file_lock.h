#pragma once

#include <sys/types.h>

#include <cstdint>

// Byte-range locks on an open file (LockFile / UnlockFile). They are
// exclusive and belong to the open file description, so two opens of one
// file exclude each other even inside one process, and closing some other
// descriptor of the file does not drop them. Other programs see them as
// ordinary fcntl write locks. A length of 0 means from offset to the end of
// the file and beyond.
namespace os {

// Takes the lock at once or returns false.
bool LockFile(int fd, off_t offset, off_t length);
void UnlockFile(int fd, off_t offset, off_t length);

// Takes the lock, retrying while messages run, for up to timeoutMs
// milliseconds of the tick count; false when it stayed taken. Without an
// application object there is no event loop to wait on: one attempt only.
bool LockFileWait(int fd, off_t offset, off_t length, std::uint32_t timeoutMs);

// How often a waiting lock is tried again.
constexpr int kLockRetryIntervalMs = 50;

}  // namespace os

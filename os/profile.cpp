#include "os/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "os/file_write.h"
#include "os/profile_text.h"

namespace os {
namespace {

// Byte order marks of UTF-16 text, little and big endian: such a file holds
// no keys this program can read, and must not get ANSI lines appended.
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Permission bits of the temporary file before umask; an existing file's bits
// replace them.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// Attempts at a temporary name before giving up (names collide only with
// leftovers of a crashed run).
constexpr int kTempNameAttempts = 100;

enum class FileState { Missing, Read, Unusable };

struct ProfileFile {
  FileState state = FileState::Missing;
  std::string bytes;
  struct stat status {};
};

// The file as the profile functions see it. Opening does not block on a FIFO
// or a device, and reading stops one byte past the cap.
ProfileFile ReadProfileFile(const std::string& fileName) {
  ProfileFile file;
  int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    file.state = errno == ENOENT ? FileState::Missing : FileState::Unusable;
    return file;
  }
  file.state = FileState::Unusable;
  if (::fstat(fd, &file.status) == 0 && S_ISREG(file.status.st_mode) &&
      static_cast<std::size_t>(file.status.st_size) <= kProfileFileMax) {
    // Room for the file as it stands and one byte to see it grow: every key
    // read opens the file again, and filling the cap each time costs more
    // than the rest of the read.
    constexpr std::size_t kCap = kProfileFileMax + 1;
    file.bytes.resize(std::min(kCap, static_cast<std::size_t>(file.status.st_size) + 1));
    std::size_t got = 0;
    bool failed = false;
    while (got < kCap) {
      if (got == file.bytes.size()) file.bytes.resize(std::min(kCap, got * 2));
      ssize_t n = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    file.bytes.resize(got);
    bool utf16 = file.bytes.starts_with(kUtf16LeBom) || file.bytes.starts_with(kUtf16BeBom);
    if (!failed && got <= kProfileFileMax && !utf16) file.state = FileState::Read;
  }
  ::close(fd);
  if (file.state != FileState::Read) file.bytes.clear();
  return file;
}

// Root passes access(2) for every file, yet a file or directory without any
// write bit is one the user made read-only: honour that for everyone.
bool MayWrite(const std::string& path, const struct stat& status, int accessMode) {
  return (status.st_mode & kAnyWriteBit) != 0 && ::access(path.c_str(), accessMode) == 0;
}

std::string DirectoryOf(const std::string& fileName) {
  std::size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

int CreateTempFile(const std::string& fileName, std::string& tempName) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    tempName = fileName + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd =
        ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, kNewFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Puts bytes in place of fileName so that a reader, or a crash, sees either
// the old file or the new one, never a part of either.
bool ReplaceFile(const std::string& fileName, const std::string& directory, std::string_view bytes,
                 const struct stat* old) {
  std::string tempName;
  int fd = CreateTempFile(fileName, tempName);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (ok && old) {
    // The owner first: changing it may clear the set-id bits the mode restores.
    if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Expected unless root: only root may give a file away, and a user's
      // own file belongs to the user already.
    }
    ok = ::fchmod(fd, old->st_mode & kPermissionBits) == 0;
  }
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(tempName.c_str(), fileName.c_str()) == 0;
  if (!ok) {
    ::unlink(tempName.c_str());
    return false;
  }
  SyncDirectory(directory);
  return true;
}

std::string_view WithoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const std::string& fileName) {
  ProfileFile file = ReadProfileFile(fileName);
  if (file.state == FileState::Read) {
    if (auto value = FindProfileValue(file.bytes, section, key)) return ProfileStringValue(*value);
  }
  return std::string(WithoutTrailingBlanks(defaultValue).substr(0, kProfileValueMax));
}

std::int32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue, const std::string& fileName) {
  std::string text = GetPrivateProfileString(section, key, "", fileName);
  return text.empty() ? defaultValue : ProfileIntValue(text);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& fileName) {
  if (!IsWritableProfileEntry(section, key, value)) return false;
  ProfileFile file = ReadProfileFile(fileName);
  if (file.state == FileState::Unusable) return false;
  bool exists = file.state == FileState::Read;
  if (exists && !MayWrite(fileName, file.status, W_OK)) return false;
  std::string directory = DirectoryOf(fileName);
  struct stat dirStatus {};
  if (::stat(directory.c_str(), &dirStatus) != 0 || !S_ISDIR(dirStatus.st_mode) ||
      !MayWrite(directory, dirStatus, W_OK | X_OK)) {
    return false;
  }
  std::string updated = SetProfileValue(file.bytes, section, key, value);
  if (updated.size() > kProfileFileMax) return false;
  if (exists && updated == file.bytes) return true;  // spares a rewrite and its flush
  return ReplaceFile(fileName, directory, updated, exists ? &file.status : nullptr);
}

}  // namespace os

#include "os/file_write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "os/paths.h"

namespace os {
namespace {

constexpr mode_t kPermissionBits = 07777;

// Attempts at a temporary name before giving up: names collide only with
// leftovers of a killed program or a writer at the same moment.
constexpr int kTempNameAttempts = 100;

constexpr std::string_view kNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsNameLetter(char c) { return kNameLetters.find(c) != std::string_view::npos; }

class PosixWriter : public FileWriter {
 public:
  bool WriteAt(int fd, std::string_view bytes, off_t offset) override {
    while (!bytes.empty()) {
      ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) {
        errno = ENOSPC;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
      offset += n;
    }
    return true;
  }
};

std::string UniquePart() {
  unsigned char random[kTempNameUniqueLength] = {};
  ssize_t got = ::getrandom(random, sizeof random, GRND_NONBLOCK);
  static std::atomic<unsigned> counter{0};
  std::string part(kTempNameUniqueLength, 'A');
  for (std::size_t i = 0; i < part.size(); ++i) {
    // Without entropy yet (early boot), the process and a counter still make
    // names that differ; O_EXCL decides in the end.
    unsigned value = got == static_cast<ssize_t>(sizeof random)
                         ? random[i]
                         : (static_cast<unsigned>(::getpid()) >> (4 * i)) + counter++ * 7 + i;
    part[i] = kNameLetters[value % kNameLetters.size()];
  }
  return part;
}

int CreateTempFile(const std::string& directory, std::string_view purpose, mode_t mode,
                   std::string& name) {
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    name =
        directory + "/" + std::string(kTempNamePrefix) + std::string(purpose) + "-" + UniquePart();
    int fd =
        ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void SyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The name has changed already: a failure only weakens durability.
  ::fsync(fd);
  ::close(fd);
}

// Gives the new file the old one's owner and permission bits.
bool TakeMode(int fd, const std::string& path) {
  struct stat old {};
  if (::stat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return true;
  // The owner first: changing it may clear the set-id bits the mode restores.
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Expected unless root: only root may give a file away, and a user's own
    // file belongs to the user already.
  }
  return ::fchmod(fd, old.st_mode & kPermissionBits) == 0;
}

bool TakeName(const std::string& temp, const std::string& path, Takeover how) {
  switch (how) {
    case Takeover::kNoReplace:
      // link() refuses to replace a file, where a rename would not.
      if (::link(temp.c_str(), path.c_str()) != 0) return false;
      ::unlink(temp.c_str());
      return true;
    case Takeover::kSwap: {
      struct stat old {};
      if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
          ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        if (::unlink(temp.c_str()) == 0) return true;
        // What stood at path was changed meanwhile into what cannot be
        // deleted: it goes back to its name.
        int error = errno;
        ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
        errno = error;
        return false;
      }
      return std::rename(temp.c_str(), path.c_str()) == 0;
    }
    case Takeover::kRename:
      break;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

FileWriter& SystemWriter() {
  static PosixWriter writer;
  return writer;
}

bool IsTemporaryFileName(std::string_view name) {
  if (!name.starts_with(kTempNamePrefix)) return false;
  name.remove_prefix(kTempNamePrefix.size());
  if (name.size() < kTempNameUniqueLength + 2) return false;
  std::string_view unique = name.substr(name.size() - kTempNameUniqueLength);
  std::string_view purpose = name.substr(0, name.size() - kTempNameUniqueLength - 1);
  return name[purpose.size()] == '-' && std::all_of(unique.begin(), unique.end(), IsNameLetter) &&
         std::all_of(purpose.begin(), purpose.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool FileSink::Write(std::string_view bytes) {
  if (m_error != 0) return false;
  if (!m_writer.WriteAt(m_fd, bytes, m_offset)) {
    // A writer that fails without saying why still fails the file.
    m_error = errno != 0 ? errno : EIO;
    return false;
  }
  m_offset += static_cast<off_t>(bytes.size());
  return true;
}

int ReplaceFile(const std::string& path, std::string_view bytes, const ReplaceOptions& options) {
  return ReplaceFile(
      path, [bytes](FileSink& file) { file.Write(bytes); }, options);
}

int ReplaceFile(const std::string& path, const FileProducer& produce,
                const ReplaceOptions& options) {
  const std::string directory = DirectoryOf(path);
  std::string temp;
  int fd = CreateTempFile(directory, options.purpose, options.newFileMode, temp);
  if (fd < 0) return -1;
  FileSink sink(fd, options.writer ? *options.writer : SystemWriter());
  try {
    produce(sink);
  } catch (...) {
    ::unlink(temp.c_str());
    ::close(fd);
    throw;
  }
  int error = sink.Error();
  bool ok = error == 0 && (!options.durable || ::fsync(fd) == 0) &&
            (!options.keepMode || TakeMode(fd, path));
  if (!ok && error == 0) error = errno;
  if (!options.keepOpen) {
    // A late write error (NFS) shows only here.
    if (::close(fd) != 0 && ok) {
      ok = false;
      error = errno;
    }
    fd = -1;
  }
  if (ok && !TakeName(temp, path, options.takeover)) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    if (fd >= 0) ::close(fd);
    errno = error;
    return -1;
  }
  if (options.durable) SyncDirectory(directory);
  return options.keepOpen ? fd : 0;
}

}  // namespace os

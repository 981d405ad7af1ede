/*
 * Finds out, once per process, whether another copy of the program runs, by trying a lock named
 * after the program's file name in the user's runtime directory. The result is left in the
 * object's fields. When the lock is held or taken, ChannelPath names the first copy's socket, and
 * a taken lock also sets AlreadyRunning. When the lock fails, only LockError is set.
 * ScopedPreviousInstance publishes the object through PreviousInstance() for its own lifetime and
 * then restores whatever was published before.
 */
#include "platform/previous_instance.h"

#include <cstdio>
#include <utility>

namespace platform {
namespace {

// The files beside each other in the user's runtime directory; the prefix
// keeps any name (".", "..", another program's) clear of files not ours.
constexpr char kFilePrefix[] = "inboxer-instance-";
constexpr char kLockSuffix[] = ".lock";
constexpr char kChannelSuffix[] = ".socket";
constexpr char kExeMark[] = ".EXE";
// The length of kExeMark, without its terminating null.
constexpr std::size_t kExeLength = 4;

TPreviousInstance* g_previousInstance = nullptr;

}  // namespace

std::string ProgramFileName(const std::string& programPath) {
  const std::size_t slash = programPath.rfind('/');
  return slash == std::string::npos ? programPath : programPath.substr(slash + 1);
}

std::string InstanceName(const std::string& fileName) {
  if (fileName.find(kExeMark) == std::string::npos) return fileName;
  // Drops the last four characters, so "MAIL.EXE" gives "MAIL".
  return fileName.substr(0, fileName.size() - kExeLength);
}

TPreviousInstance::TPreviousInstance(const std::string& programPath)
    : TPreviousInstance(programPath, {}) {}

TPreviousInstance::TPreviousInstance(const std::string& programPath,
                                     const std::string& runtimeDirectory) {
  const std::string fileName = ProgramFileName(programPath);
  Name = InstanceName(fileName);
  std::string directoryError;
  const std::string directory =
      runtimeDirectory.empty() ? os::RuntimeDirectory(&directoryError) : runtimeDirectory;
  // The lock is named from the full file name, not from Name, so "MAIL.EXE" and "MAIL" take
  // different locks although both are named "MAIL". The directory's error goes to the lock so that
  // it can report it.
  MutexHandle = std::make_unique<os::InstanceLock>(directory, kFilePrefix + fileName + kLockSuffix,
                                                   directoryError);
  switch (MutexHandle->GetState()) {
    case os::InstanceLock::State::kHeld:
      ChannelPath = directory + "/" + kFilePrefix + fileName + kChannelSuffix;
      break;
    case os::InstanceLock::State::kTaken:
      AlreadyRunning = true;
      ChannelPath = directory + "/" + kFilePrefix + fileName + kChannelSuffix;
      // A second copy releases the lock at once, because it needs only the channel path to reach
      // the first copy.
      MutexHandle.reset();
      break;
    case os::InstanceLock::State::kFailed:
      LockError = MutexHandle->Error();
      MutexHandle.reset();
      std::fprintf(stderr, "inboxer: %s; running without the single-instance guard\n",
                   LockError.c_str());
      break;
  }
}

TPreviousInstance::~TPreviousInstance() = default;

TPreviousInstance* PreviousInstance() { return g_previousInstance; }

ScopedPreviousInstance::ScopedPreviousInstance(std::unique_ptr<TPreviousInstance> instance)
    : m_instance(std::move(instance)), m_previous(g_previousInstance) {
  g_previousInstance = m_instance.get();
}

ScopedPreviousInstance::~ScopedPreviousInstance() { g_previousInstance = m_previous; }

}  // namespace platform

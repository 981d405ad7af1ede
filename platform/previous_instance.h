#pragma once

#include <memory>
#include <string>

#include "os/instance_lock.h"

// The process-wide half of the single-instance guard: set up before the
// program creates any form, it finds out whether another copy of the same
// name runs (TJustOne32 acts on that).
namespace platform {

// The program's file name: its path (parameter 0 of its command line)
// without the directory. It names the lock.
std::string ProgramFileName(const std::string& programPath);
// The copy's name: fileName shortened by four characters when it contains
// ".EXE" anywhere (in capitals only).
std::string InstanceName(const std::string& fileName);

class TPreviousInstance {
 public:
  // Takes the lock named after programPath's file name in runtimeDirectory
  // (os::RuntimeDirectory when not given).
  explicit TPreviousInstance(const std::string& programPath);
  TPreviousInstance(const std::string& programPath, const std::string& runtimeDirectory);
  ~TPreviousInstance();

  std::string Name;
  // Another copy holds the lock.
  bool AlreadyRunning = false;
  // The lock: held for the life of this object by the first copy, released
  // at once by a second one.
  std::unique_ptr<os::InstanceLock> MutexHandle;
  // The first copy's local socket, beside the lock.
  std::string ChannelPath;
  // Why the lock could not be tried; the program then runs as if it were
  // the only copy.
  std::string LockError;
};

// The process's TPreviousInstance, or nullptr when there is none (the
// commands, and tests that do not ask for one).
TPreviousInstance* PreviousInstance();

// Makes the process's TPreviousInstance for its lifetime.
class ScopedPreviousInstance {
 public:
  explicit ScopedPreviousInstance(std::unique_ptr<TPreviousInstance> instance);
  ~ScopedPreviousInstance();
  ScopedPreviousInstance(const ScopedPreviousInstance&) = delete;
  ScopedPreviousInstance& operator=(const ScopedPreviousInstance&) = delete;

 private:
  std::unique_ptr<TPreviousInstance> m_instance;
  TPreviousInstance* m_previous;
};

}  // namespace platform

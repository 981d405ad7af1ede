#pragma once

#include <string>

// The named lock that lets one copy of a program run at a time: an exclusive
// flock on a file in the user's runtime directory. The kernel drops it when
// the holder ends, however it ends, so a crash or a kill leaves nothing
// stale behind.
namespace os {

// The user's runtime directory, where the lock and the socket beside it live:
// $XDG_RUNTIME_DIR when it names an absolute path, otherwise a directory of
// the user's own under the temporary directory, made with mode 0700 and
// refused when it is anything but a directory the user owns. Empty, with a
// sentence in *error, when there is none.
std::string RuntimeDirectory(std::string* error);

class InstanceLock {
 public:
  enum class State {
    kHeld,    // this process holds the lock until the object is destroyed
    kTaken,   // another process holds it
    kFailed,  // it could not be tried: see Error()
  };

  // Tries, at once, the lock of the given name (a file name: no '/') in
  // directory; an empty directory fails with directoryError.
  InstanceLock(const std::string& directory, const std::string& name,
               const std::string& directoryError = {});
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State GetState() const { return m_state; }
  // The lock file's path, and for kFailed what went wrong, as a sentence.
  const std::string& Path() const { return m_path; }
  const std::string& Error() const { return m_error; }

 private:
  int m_fd = -1;
  State m_state = State::kFailed;
  std::string m_path;
  std::string m_error;
};

}  // namespace os

#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

// Reading a whole file that nobody vouches for: memory stays bounded, and a
// FIFO or a device at the path never makes the reader wait.
namespace os {

enum class FileReadState { kMissing, kRead, kUnusable };

struct FileRead {
  FileReadState state = FileReadState::kMissing;
  std::string bytes;      // the whole file when kRead, else empty
  struct stat status {};  // of what was opened; zero when nothing was
};

// kMissing when nothing is at path; kUnusable when what is there is not a
// regular file, cannot be read, or holds more than maxBytes. Reading stops one
// byte past maxBytes, so a file that grows while it is read is seen.
FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace os

#include "os/paths.h"

#include <filesystem>

namespace os {

std::string ExecutablePath() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::string ExecutableDirectory() {
  std::filesystem::path exe = ExecutablePath();
  std::string dir = exe.parent_path().string();
  return dir.empty() || dir.back() == '/' ? dir : dir + '/';
}

}  // namespace os

/*
 * Splits the directory off a path and finds the running executable by reading the /proc/self/exe
 * link.
 */
#include "os/paths.h"

#include <filesystem>

namespace os {

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/bin" the slash is at index 0, which gives "/" rather than an empty directory.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ExecutablePath() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::string ExecutableDirectory() {
  std::string exe = ExecutablePath();
  if (exe.empty()) return exe;
  std::string dir = DirectoryOf(exe);
  return dir.back() == '/' ? dir : dir + '/';
}

}  // namespace os

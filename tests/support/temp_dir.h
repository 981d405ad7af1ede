#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// The directory of the project's sources (tests read fixtures from it).
std::filesystem::path SourceDir();
// The folder of the peer scripts (../shared/peers beside the checkout).
std::filesystem::path PeersDir();
// The build directory (for the program's own executables).
std::filesystem::path BinaryDir();

}  // namespace testsupport

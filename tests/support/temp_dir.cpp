/*
 * Gives each test a temporary directory that is removed with its contents. It reads and writes
 * whole files as raw bytes. It also resolves the source, peer-script and build directories from
 * environment variables, each with a fallback.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "inboxer-test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, so pattern then holds the created directory's
  // path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  // The error_code overloads keep the destructor from throwing; any failure to fix permissions or
  // remove is ignored.
  std::error_code ignored;
  // Tests make files read-only; give the owner write access back first.
  for (auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(m_path, ignored);
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // trunc replaces any earlier content; write errors are not reported.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path SourceDir() {
  const char* dir = std::getenv("INBOXER_SOURCE_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

std::filesystem::path PeersDir() {
  const char* dir = std::getenv("INBOXER_PEERS_DIR");
  // The fallback is relative to SourceDir(), so INBOXER_SOURCE_DIR also moves it.
  return dir ? std::filesystem::path(dir) : SourceDir() / ".." / "shared" / "peers";
}

std::filesystem::path BinaryDir() {
  const char* dir = std::getenv("INBOXER_BINARY_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

}  // namespace testsupport

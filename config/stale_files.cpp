#include "config/stale_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string_view>

#include "base/strings.h"
#include "config/profile_table.h"
#include "config/settings.h"
#include "os/file_write.h"

namespace config {
namespace {

// Earlier versions named the settings file's temporary files
// "ROZAZAV.INI.tmp<pid>-<counter>" and the table's "<table>.XXXXXX".
constexpr std::string_view kOldSettingsTempInfix = ".tmp";
constexpr std::size_t kOldTableTempUniqueLength = 6;

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsOldSettingsTemp(std::string_view name) {
  std::string prefix = std::string(kSettingsFileName) + std::string(kOldSettingsTempInfix);
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  std::size_t dash = name.find('-');
  return dash != std::string_view::npos && IsDigits(name.substr(0, dash)) &&
         IsDigits(name.substr(dash + 1));
}

// The table's name may be spelt in any letter case, as it is opened.
bool IsOldTableTemp(std::string_view name) {
  std::string_view table = kProfileTableName;
  if (name.size() != table.size() + 1 + kOldTableTempUniqueLength) return false;
  if (!base::SameText(name.substr(0, table.size()), table) || name[table.size()] != '.') {
    return false;
  }
  std::string_view unique = name.substr(table.size() + 1);
  return std::all_of(unique.begin(), unique.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

bool IsOwnTemporaryName(std::string_view name) {
  return os::IsTemporaryFileName(name) || IsOldSettingsTemp(name) || IsOldTableTemp(name);
}

}  // namespace

int RemoveStaleTemporaryFiles(const std::string& dataDir) {
  int dirFd = ::open(dataDir.empty() ? "." : dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return 0;
  }
  const std::time_t now = std::time(nullptr);
  const auto staleAge = std::chrono::duration_cast<std::chrono::seconds>(kStaleTemporaryAge);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (!IsOwnTemporaryName(name)) continue;
    struct stat status {};
    if (::fstatat(dirFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || now - status.st_mtime < staleAge.count()) {
      continue;
    }
    // Should the name have become something else meanwhile, unlinkat refuses
    // a directory and removes a link, never what it points to.
    if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace config

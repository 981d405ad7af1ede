/*
 * Finds the desktop's default application for a MIME type by the freedesktop lookup, keeping no
 * state between calls. XdgDirectoriesFromEnvironment turns the environment into an XdgDirectories,
 * which every later step takes as input. DefaultApplication walks the files of MimeAppsListFiles
 * in order, splits each matching [Default Applications] value with DesktopIdList, and asks
 * FindDesktopApplication about each ID. That function checks the ID, locates its file under the
 * application directories through FindIdFile, and hands it to ReadDesktopApplication, which
 * accepts or rejects the entry with the key-file parsers.
 */
#include "os/default_apps.h"

#include <sys/stat.h>

#include <QtCore/QByteArray>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <algorithm>

#include "base/strings.h"
#include "os/desktop_entry.h"
#include "os/file_read.h"

namespace os {
namespace {

constexpr char kPathListSeparator = ':';     // in XDG_*_DIRS and XDG_CURRENT_DESKTOP
constexpr char kIdListSeparator = ';';       // in a list value of a key file
constexpr char kIdDirectorySeparator = '-';  // a '/' of a desktop file's path in its ID

constexpr std::string_view kDesktopIdSuffix = ".desktop";
constexpr std::string_view kMimeAppsList = "mimeapps.list";
constexpr std::string_view kDesktopMimeAppsListSuffix = "-mimeapps.list";
constexpr std::string_view kApplicationsDir = "/applications";

constexpr std::string_view kDefaultsGroup = "Default Applications";
constexpr std::string_view kEntryGroup = "Desktop Entry";
constexpr std::string_view kTypeKey = "Type";
constexpr std::string_view kApplicationType = "Application";
constexpr std::string_view kHiddenKey = "Hidden";
constexpr std::string_view kTrue = "true";
constexpr std::string_view kTryExecKey = "TryExec";
constexpr std::string_view kExecKey = "Exec";

constexpr std::string_view kDefaultConfigHome = "/.config";  // below $HOME
constexpr std::string_view kDefaultConfigDirs = "/etc/xdg";
constexpr std::string_view kDefaultDataHome = "/.local/share";  // below $HOME
constexpr std::string_view kDefaultDataDirs = "/usr/local/share:/usr/share";

// Files looked at for one ID in one directory: every '-' of an ID may or may
// not be a directory, so a tree built to match a long ID of dashes would
// otherwise cost an exponential number of looks.
constexpr int kIdProbeBudget = 64;

// qgetenv gives an empty array for an unset variable, so unset and empty read the same here.
std::string Environment(const char* name) { return qgetenv(name).toStdString(); }

// Stops at one character so that "///" becomes "/" rather than an empty path.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string InDirectory(std::string_view dir, std::string_view name) {
  std::string path;
  path.reserve(dir.size() + 1 + name.size());
  path.append(dir).append(1, '/').append(name);
  return path;
}

bool IsAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Empty parts are kept, and callers drop them: "a::b" gives "a", "", "b", a trailing separator
// adds a final "", and an empty text gives one empty part.
std::vector<std::string_view> SplitOn(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  for (;;) {
    std::size_t end = text.find(separator, pos);
    parts.push_back(text.substr(pos, end == std::string_view::npos ? end : end - pos));
    if (end == std::string_view::npos) return parts;
    pos = end + 1;
  }
}

// Linear search that keeps the first occurrence in place, so a later repeat never reorders a list
// that is most important first.
void AddOnce(std::vector<std::string>& list, std::string item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

// An absolute variable wins; otherwise $HOME plus belowHome, e.g. HOME="/h/" and belowHome
// "/.config" give "/h/.config". A relative or unset HOME yields empty, which callers treat as no
// directory.
std::string HomeDirectory(const char* variable, std::string_view belowHome) {
  std::string set = Environment(variable);
  if (IsAbsolute(set)) return WithoutTrailingSlashes(set);
  std::string home = Environment("HOME");
  if (!IsAbsolute(home)) return {};
  return WithoutTrailingSlashes(home) + std::string(belowHome);
}

std::vector<std::string> DirectoryList(const char* variable, std::string_view fallback) {
  std::string set = Environment(variable);
  std::vector<std::string> dirs;
  // Only an empty variable takes the fallback: one holding nothing but relative entries yields an
  // empty list.
  for (std::string_view dir : SplitOn(set.empty() ? fallback : set, kPathListSeparator)) {
    if (IsAbsolute(dir)) AddOnce(dirs, WithoutTrailingSlashes(std::string(dir)));
  }
  return dirs;
}

// Where desktop entries are installed, most important first.
std::vector<std::string> ApplicationDirectories(const XdgDirectories& dirs) {
  std::vector<std::string> appDirs;
  if (!dirs.dataHome.empty()) appDirs.push_back(dirs.dataHome + std::string(kApplicationsDir));
  for (const std::string& dir : dirs.dataDirs) {
    appDirs.push_back(dir + std::string(kApplicationsDir));
  }
  return appDirs;
}

// Keeps a dash from stepping into nothing or into the parent: for "-x.desktop" or "..-x.desktop"
// the head is skipped.
bool IsUsableComponent(std::string_view name) {
  return !name.empty() && name != "." && name != "..";
}

// The desktop entry file of id in dir (see FindDesktopApplication), trying the
// ID as one name before reading any '-' as a subdirectory.
std::optional<std::string> FindIdFile(const std::string& dir, std::string_view id, int& budget) {
  // The budget is shared by reference with every nested call and drops before each look, so one
  // directory gets at most kIdProbeBudget looks however deep the recursion goes.
  if (--budget < 0) return std::nullopt;
  std::string path = InDirectory(dir, id);
  struct stat status {};
  // A directory carrying the whole name does not count; stat follows symbolic links, so a link to
  // a file is accepted.
  if (::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) return path;
  // Dashes are tried from the left after the whole name fails, e.g. "kde4-foo.desktop" in D tries
  // D/kde4-foo.desktop, then D/kde4/foo.desktop by recursion, and only then later dashes.
  for (std::size_t dash = id.find(kIdDirectorySeparator); dash != std::string_view::npos;
       dash = id.find(kIdDirectorySeparator, dash + 1)) {
    std::string_view head = id.substr(0, dash);
    if (!IsUsableComponent(head)) continue;
    std::string sub = InDirectory(dir, head);
    if (::stat(sub.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
    if (auto found = FindIdFile(sub, id.substr(dash + 1), budget)) return found;
    // Once a nested call has spent the budget, the remaining dashes at this level would each still
    // cost a stat, so the search ends here.
    if (budget < 0) return std::nullopt;
  }
  return std::nullopt;
}

bool IsInstalledProgram(const std::string& program) {
  return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

// The checks run in order, and any failure rejects the entry outright. A missing Type compares
// unequal to "Application" and rejects, while a missing Hidden compares unequal to "true" and
// passes.
std::optional<DesktopApplication> ReadDesktopApplication(std::string_view id, std::string file) {
  SmallFile entry = ReadSmallFile(file, kDesktopFileMax);
  if (entry.state != SmallFileState::Read) return std::nullopt;
  const std::string& bytes = entry.bytes;
  if (FindKeyFileValue(bytes, kEntryGroup, kTypeKey) != kApplicationType) return std::nullopt;
  if (FindKeyFileValue(bytes, kEntryGroup, kHiddenKey) == kTrue) return std::nullopt;
  // An empty TryExec after unescaping names no program and does not reject.
  if (auto tryExec = FindKeyFileValue(bytes, kEntryGroup, kTryExecKey)) {
    std::string program = UnescapeKeyFileString(*tryExec);
    if (!program.empty() && !IsInstalledProgram(program)) return std::nullopt;
  }
  auto exec = FindKeyFileValue(bytes, kEntryGroup, kExecKey);
  if (!exec) return std::nullopt;
  auto command = ExecArguments(*exec);
  // ExecArguments gives nullopt for a malformed line and an empty vector when there is no program;
  // either rejects.
  if (!command || command->empty()) return std::nullopt;
  DesktopApplication app;
  app.desktopId = std::string(id);
  app.file = std::move(file);
  app.command = std::move(*command);
  return app;
}

}  // namespace

XdgDirectories XdgDirectoriesFromEnvironment() {
  XdgDirectories dirs;
  dirs.configHome = HomeDirectory("XDG_CONFIG_HOME", kDefaultConfigHome);
  dirs.configDirs = DirectoryList("XDG_CONFIG_DIRS", kDefaultConfigDirs);
  dirs.dataHome = HomeDirectory("XDG_DATA_HOME", kDefaultDataHome);
  dirs.dataDirs = DirectoryList("XDG_DATA_DIRS", kDefaultDataDirs);
  std::string desktops = Environment("XDG_CURRENT_DESKTOP");
  // Example: "Foo:BAR:foo" gives {"foo", "bar"}, since the repeat is compared in its lower-cased
  // form.
  for (std::string_view name : SplitOn(desktops, kPathListSeparator)) {
    // A name with '/' would become a path component of a mimeapps.list name in MimeAppsListFiles.
    if (!name.empty() && name.find('/') == std::string_view::npos) {
      AddOnce(dirs.desktops, base::LowerCase(name));
    }
  }
  return dirs;
}

// Files are listed whether or not they exist; DefaultApplication skips unreadable ones. Example:
// configHome "/h/.config" and desktops {"a"} start the list with "/h/.config/a-mimeapps.list",
// then "/h/.config/mimeapps.list".
std::vector<std::string> MimeAppsListFiles(const XdgDirectories& dirs) {
  std::vector<std::string> files;
  auto addDirectory = [&](const std::string& dir) {
    // Only configHome can be empty here; ApplicationDirectories already leaves out an empty
    // dataHome.
    if (dir.empty()) return;
    for (const std::string& desktop : dirs.desktops) {
      files.push_back(InDirectory(dir, desktop) += kDesktopMimeAppsListSuffix);
    }
    files.push_back(InDirectory(dir, kMimeAppsList));
  };
  addDirectory(dirs.configHome);
  for (const std::string& dir : dirs.configDirs) addDirectory(dir);
  for (const std::string& dir : ApplicationDirectories(dirs)) addDirectory(dir);
  return files;
}

// Example: "a.desktop;;b.desktop;" gives two IDs, since the empty items are dropped.
std::vector<std::string> DesktopIdList(std::string_view value) {
  std::vector<std::string> ids;
  for (std::string_view item : SplitOn(value, kIdListSeparator)) {
    std::string id = base::Trim(item);
    if (!id.empty()) ids.push_back(std::move(id));
  }
  return ids;
}

std::optional<DesktopApplication> FindDesktopApplication(std::string_view desktopId,
                                                         const XdgDirectories& dirs) {
  // stat takes a C string, so an embedded NUL would silently cut the name short.
  if (!desktopId.ends_with(kDesktopIdSuffix) || desktopId.find('/') != std::string_view::npos ||
      desktopId.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  // The first directory holding the file decides: its entry's verdict is returned even when it
  // rejects, without looking further.
  for (const std::string& dir : ApplicationDirectories(dirs)) {
    int budget = kIdProbeBudget;
    if (auto file = FindIdFile(dir, desktopId, budget)) {
      return ReadDesktopApplication(desktopId, std::move(*file));
    }
  }
  return std::nullopt;
}

// A missing file, an unreadable file, or one with no key for the type is skipped. Within one list,
// IDs that resolve to nothing are skipped, and the first that resolves ends the search.
std::optional<DesktopApplication> DefaultApplication(std::string_view mimeType,
                                                     const XdgDirectories& dirs) {
  for (const std::string& list : MimeAppsListFiles(dirs)) {
    SmallFile file = ReadSmallFile(list, kDesktopFileMax);
    if (file.state != SmallFileState::Read) continue;
    auto value = FindKeyFileValue(file.bytes, kDefaultsGroup, mimeType);
    if (!value) continue;
    for (const std::string& id : DesktopIdList(*value)) {
      if (auto app = FindDesktopApplication(id, dirs)) return app;
    }
  }
  return std::nullopt;
}

}  // namespace os

/*
 * Tests how a default application is found from XDG settings. The directory variables are read
 * with their defaults, and the mimeapps.list files are listed in the order they count. Desktop-id
 * lists are split, and a desktop id is looked up to its entry and command. Each case builds its
 * environment or directories itself, and temporary trees stand in for the search directories.
 */
#include "os/default_apps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace os {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using testsupport::ScopedEnvironment;
using testsupport::TempDir;
using testsupport::WriteFile;

// Every case unsets all of these first, so the machine's own environment cannot leak in.
const char* const kXdgVariables[] = {"HOME",          "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                     "XDG_DATA_HOME", "XDG_DATA_DIRS",   "XDG_CURRENT_DESKTOP"};

TEST(DefaultApps, ReadsTheDirectoriesFromTheEnvironmentWithTheirDefaults) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> set;  // every other variable unset
    XdgDirectories expected;
  } cases[] = {
      {"nothing set but the home",
       {{"HOME", "/home/u/"}},
       {"/home/u/.config",
        {"/etc/xdg"},
        "/home/u/.local/share",
        {"/usr/local/share", "/usr/share"},
        {}}},
      {"no home",
       {{"XDG_CONFIG_DIRS", ""}, {"XDG_CURRENT_DESKTOP", ""}},
       {"", {"/etc/xdg"}, "", {"/usr/local/share", "/usr/share"}, {}}},
      {"relative, repeated and empty entries dropped",
       {{"HOME", "/home/u"},
        {"XDG_CONFIG_HOME", "/c//"},
        {"XDG_CONFIG_DIRS", "/e1:relative::/e2/:/e1"},
        {"XDG_DATA_HOME", "relative"},
        {"XDG_DATA_DIRS", "/"},
        {"XDG_CURRENT_DESKTOP", "KDE::x/y:kde:GNOME-Classic:../up"}},
       {"/c", {"/e1", "/e2"}, "/home/u/.local/share", {"/"}, {"kde", "gnome-classic"}}},
  };
  // With only HOME set, the home-based defaults appear with the trailing slash removed. Without
  // HOME those stay empty, while the system defaults remain, and empty values count as unset.
  // Relative, repeated and empty entries are dropped; a relative data home falls back to its
  // default. Desktop names are lower-cased, and those with a slash, ".." or a repeat are dropped.
  for (const Case& c : cases) {
    ScopedEnvironment env;
    for (const char* variable : kXdgVariables) env.Unset(variable);
    for (const auto& [name, value] : c.set) env.Set(name, value);
    XdgDirectories dirs = XdgDirectoriesFromEnvironment();
    EXPECT_EQ(dirs.configHome, c.expected.configHome) << c.name;
    EXPECT_EQ(dirs.configDirs, c.expected.configDirs) << c.name;
    EXPECT_EQ(dirs.dataHome, c.expected.dataHome) << c.name;
    EXPECT_EQ(dirs.dataDirs, c.expected.dataDirs) << c.name;
    EXPECT_EQ(dirs.desktops, c.expected.desktops) << c.name;
  }
}

TEST(DefaultApps, ListsTheMimeAppsFilesInTheOrderTheyCount) {
  // Config home comes first, then each config dir, then data home and each data dir under
  // "applications". In each place, one desktop-prefixed file per desktop comes before the plain
  // mimeapps.list.
  XdgDirectories dirs{"/c", {"/e1", "/e2"}, "/d", {"/s1"}, {"kde", "plasma"}};
  const Strings expected = {
      "/c/kde-mimeapps.list",
      "/c/plasma-mimeapps.list",
      "/c/mimeapps.list",
      "/e1/kde-mimeapps.list",
      "/e1/plasma-mimeapps.list",
      "/e1/mimeapps.list",
      "/e2/kde-mimeapps.list",
      "/e2/plasma-mimeapps.list",
      "/e2/mimeapps.list",
      "/d/applications/kde-mimeapps.list",
      "/d/applications/plasma-mimeapps.list",
      "/d/applications/mimeapps.list",
      "/s1/applications/kde-mimeapps.list",
      "/s1/applications/plasma-mimeapps.list",
      "/s1/applications/mimeapps.list",
  };
  EXPECT_EQ(MimeAppsListFiles(dirs), expected);
  // An empty config home is skipped, and with no desktops only the plain names remain.
  dirs.configHome.clear();
  dirs.desktops.clear();
  EXPECT_EQ(MimeAppsListFiles(dirs),
            (Strings{"/e1/mimeapps.list", "/e2/mimeapps.list", "/d/applications/mimeapps.list",
                     "/s1/applications/mimeapps.list"}));
}

TEST(DefaultApps, SplitsAListOfDesktopIds) {
  // Entries are trimmed, and the empty ones between or after semicolons are dropped.
  EXPECT_EQ(DesktopIdList(" a.desktop ;b.desktop;;c.desktop;"),
            (Strings{"a.desktop", "b.desktop", "c.desktop"}));
  EXPECT_EQ(DesktopIdList(""), Strings{});
}

std::string Entry(const std::string& exec, const std::string& more = "") {
  // more goes in before Exec, so extra keys stay inside the group.
  return "[Desktop Entry]\nType=Application\nName=Web\n" + more + "Exec=" + exec + "\n";
}

TEST(DefaultApps, FindsTheEntryOfADesktopIdWhereTheFirstDirectoryHoldsIt) {
  TempDir tmp;
  const fs::path home = tmp.Path() / "home" / "applications";
  const fs::path system = tmp.Path() / "system" / "applications";
  // "../outside" lies beside home/applications, so the entry in it is outside the search
  // directory.
  for (const char* dir : {"vendor/sub", "my-vendor", "flat", "../outside"}) {
    fs::create_directories(home / dir);
  }
  fs::create_directories(system);
  WriteFile(home / "vendor/sub/web.desktop", Entry("nested"));
  WriteFile(home / "my-vendor/web.desktop", Entry("dash-in-directory"));
  WriteFile(home / "flat-web.desktop", Entry("flat"));
  WriteFile(home / "flat/web.desktop", Entry("subdirectory"));
  WriteFile(tmp.Path() / "home/web.desktop", Entry("outside"));
  WriteFile(home / "../outside/web.desktop", Entry("outside"));
  WriteFile(home / "web", Entry("no-suffix"));
  // Hidden=true in home hides the id even though system holds a usable copy. Likewise the
  // oversized home entry is not read, and the lookup does not fall through to the system one.
  WriteFile(home / "deleted.desktop", Entry("home", "Hidden=true\n"));
  WriteFile(system / "deleted.desktop", Entry("system"));
  WriteFile(home / "huge.desktop", Entry("huge", std::string(kDesktopFileMax, '#') + "\n"));
  WriteFile(system / "huge.desktop", Entry("system"));
  WriteFile(system / "system.desktop", Entry("\"quoted program\" --x %U"));
  WriteFile(system / "tryexec-found.desktop", Entry("found", "TryExec=sh\n"));
  WriteFile(system / "tryexec.desktop", Entry("there", "TryExec=/no/such/program\n"));
  WriteFile(system / "link.desktop", "[Desktop Entry]\nType=Link\nURL=http://a/\nExec=link\n");
  WriteFile(system / "noexec.desktop", "[Desktop Entry]\nType=Application\nName=x\n");
  WriteFile(system / "badexec.desktop", Entry("web %z"));
  // Only data home and one data dir are set; both are searched with "applications" appended.
  const XdgDirectories dirs{
      "", {}, (tmp.Path() / "home").string(), {(tmp.Path() / "system").string()}, {}};
  // A dash in an id can stand for a directory: vendor-sub-web finds vendor/sub/web.desktop.
  // flat-web prefers flat-web.desktop over flat/web.desktop. An id with "..", an id without the
  // suffix, a TryExec that is not found, a Link type, a missing Exec and an unknown field code
  // each give nothing.
  struct Case {
    const char* id;
    std::optional<Strings> command;
  } cases[] = {
      {"vendor-sub-web.desktop", Strings{"nested"}},
      {"my-vendor-web.desktop", Strings{"dash-in-directory"}},
      {"flat-web.desktop", Strings{"flat"}},
      {"system.desktop", Strings{"quoted program", "--x"}},
      {"tryexec-found.desktop", Strings{"found"}},
      {"deleted.desktop", std::nullopt},
      {"huge.desktop", std::nullopt},
      {"tryexec.desktop", std::nullopt},
      {"link.desktop", std::nullopt},
      {"noexec.desktop", std::nullopt},
      {"badexec.desktop", std::nullopt},
      {"web", std::nullopt},
      {"../web.desktop", std::nullopt},
      {"..-web.desktop", std::nullopt},
      {"..-outside-web.desktop", std::nullopt},
      {"missing.desktop", std::nullopt},
  };
  for (const Case& c : cases) {
    auto app = FindDesktopApplication(c.id, dirs);
    // The command is the split Exec line without field codes, and desktopId is the id that was
    // asked for.
    EXPECT_EQ(app ? std::optional<Strings>(app->command) : std::nullopt, c.command) << c.id;
    if (app) {
      EXPECT_EQ(app->desktopId, c.id);
    }
  }
}

}  // namespace
}  // namespace os

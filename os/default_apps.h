#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The desktop's default application for a MIME type, as the freedesktop MIME
// application associations set it: the [Default Applications] group of the
// mimeapps.list files, and the desktop entries they name.
//
// Only the defaults count. [Added Associations] and [Removed Associations]
// change which applications a chooser offers for a type, not which one is the
// default (a default may even name an application whose association was
// removed), and picking "the most preferred associated application" when no
// default is set would mean reading every installed desktop entry: where the
// user set no default, there is none.
namespace os {

// A mimeapps.list or desktop entry is a few kilobytes; a larger file than
// this is not read (it counts as unusable).
inline constexpr std::size_t kDesktopFileMax = std::size_t{1} << 20;

// The directories of the XDG base directory layout that the lookup reads, and
// the names of the current desktop. Paths carry no trailing '/'.
struct XdgDirectories {
  std::string configHome;               // empty when there is none
  std::vector<std::string> configDirs;  // most important first
  std::string dataHome;                 // empty when there is none
  std::vector<std::string> dataDirs;    // most important first
  std::vector<std::string> desktops;    // lower case, most specific first
  bool operator==(const XdgDirectories&) const = default;
};

// The directories as the environment sets them now. An unset or empty
// variable takes the layout's default ($HOME/.config, /etc/xdg,
// $HOME/.local/share, /usr/local/share:/usr/share); relative paths are
// ignored, as the layout requires, and so are repeated ones. Desktop names
// come from the ':'-separated XDG_CURRENT_DESKTOP, ASCII lower-cased; a name
// with a '/' is ignored, since it becomes part of a file name.
XdgDirectories XdgDirectoriesFromEnvironment();

// The mimeapps.list files in the order their defaults count: for each
// directory of $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications
// and $XDG_DATA_DIRS/applications in turn, "<desktop>-mimeapps.list" for each
// desktop name, then "mimeapps.list".
std::vector<std::string> MimeAppsListFiles(const XdgDirectories& dirs);

// The desktop file IDs of a ';'-separated list value, blanks trimmed, empty
// items dropped.
std::vector<std::string> DesktopIdList(std::string_view value);

struct DesktopApplication {
  std::string desktopId;
  std::string file;                  // the desktop entry it was read from
  std::vector<std::string> command;  // its Exec line (ExecArguments); [0] is the program
};

// The installed application of a desktop file ID. The entry is the ID's file
// in the first of $XDG_DATA_HOME/applications and $XDG_DATA_DIRS/applications
// that has one; a '-' of the ID may stand for a subdirectory
// ("kde4-foo.desktop" is also "kde4/foo.desktop"). That first file alone
// decides, as one in a later directory is the one it overrides: nullopt when
// it is unreadable or over kDesktopFileMax, is not Type=Application, is
// Hidden=true (which means deleted), names in TryExec a program that is not
// installed, or has no Exec that yields a program. An ID not ending in
// ".desktop" or holding a '/' is refused.
std::optional<DesktopApplication> FindDesktopApplication(std::string_view desktopId,
                                                         const XdgDirectories& dirs);

// The default application of mimeType: in the first mimeapps.list (in the
// order of MimeAppsListFiles) whose [Default Applications] list for the type
// holds an installed application (FindDesktopApplication), the first such one.
// MIME types compare exactly. nullopt when no file names one.
std::optional<DesktopApplication> DefaultApplication(std::string_view mimeType,
                                                     const XdgDirectories& dirs);

}  // namespace os

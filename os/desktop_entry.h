#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The freedesktop key-file format of desktop entries and mimeapps.list, over
// bytes, with no I/O.
//
// Lines end at LF (a CR before it is dropped). A line is a group header
// "[name]", a comment ('#' first), a blank line or "Key=Value"; blanks around
// '=' are ignored, as are blanks at either end of the line. Group and key names
// compare exactly: "Exec" and "exec" are different keys, and a localised key
// "Name[de]" is a name of its own.
namespace os {

// The value of key in a group named group, as it stands in the file (escapes
// still in). The first such line counts, so a duplicated group or key cannot
// take over an earlier one. Keys before the first group belong to none.
std::optional<std::string_view> FindKeyFileValue(std::string_view bytes, std::string_view group,
                                                 std::string_view key);

// A string value with the key-file escapes \s \n \t \r and \\ undone. Any
// other backslash stays, together with the character after it, for the Exec
// quoting to read.
std::string UnescapeKeyFileString(std::string_view value);

// The argument vector of an Exec value as it stands in the file; the first
// element is the program. Steps, in the order the Desktop Entry format sets:
//  - the key-file escapes are undone;
//  - arguments are separated by blanks; a double-quoted run, which may be all
//    of an argument or part of it, keeps its blanks, and in it a backslash
//    makes the next ", `, $ or \ literal (any other backslash stays);
//  - field codes (%f %F %u %U %i %c %k and the deprecated %d %D %n %N %v %m)
//    are removed with their '%', and "%%" is a literal '%'. An argument that
//    held nothing but field codes is dropped (`"%u"` leaves no empty argument
//    behind), while `""` stays an empty argument.
// Nothing runs through a shell, so $, `, ~ and the like are plain characters.
// nullopt for a malformed value: a double quote that is not closed, or a '%'
// that starts no known field code (the format forbids running such a line).
// An empty vector is a line with no program: nothing left, or an empty first
// argument.
std::optional<std::vector<std::string>> ExecArguments(std::string_view value);

}  // namespace os

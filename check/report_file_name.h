#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace check {

// The longest report file name in bytes: well inside every file system's limit
// (255 on most, 143 on an encrypted home directory).
constexpr std::size_t kMaxReportNameBytes = 128;

// The name of an account's report file in the data directory, found from the
// account description (ANSI text) alone, so the check that writes the report
// and the window that shows it always agree.
//
// A description that is an ordinary file name keeps it, written in UTF-8 like
// the other file names of the desktop: "Home" -> "Home", "B\xFCro" -> "Büro".
// Every other description is mapped to a name that cannot leave the data
// directory, hide, pass for an option, or name a file of the program:
// - '/', '%', control bytes and the bytes Windows-1252 leaves undefined become
//   "%XX" (two upper-case hex digits);
// - a leading '.' or '-', and the first character of a description whose part
//   before the first '.' is "inboxer" or "rozazav" in any letter case (the
//   program, its table and index, its settings file, and their temporary and
//   backup files), become "%XX" as well;
// - the empty description becomes "%";
// - a name longer than kMaxReportNameBytes keeps its beginning and ends in
//   "%~" and 32 hex digits of the description's SHA-256.
// An ordinary name never holds '%' and every mapped name does, and the mapping
// can be read back, so two descriptions never share a report (a shortened name
// relies on its 128-bit digest).
std::string ReportFileName(std::string_view description);

// The data directory (ending in '/') followed by the report file name.
std::string ReportFilePath(const std::string& dataDir, std::string_view description);

}  // namespace check

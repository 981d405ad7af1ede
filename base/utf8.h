#pragma once

#include <optional>
#include <string>
#include <string_view>

// The user's locale (UTF-8) against the program's ANSI text (Windows-1252),
// for the edges where text enters or leaves: the terminal and the command
// line.
namespace base {

std::string AnsiToUtf8(std::string_view ansi);

// Empty when the text is not valid UTF-8 or holds a character that
// Windows-1252 lacks.
std::optional<std::string> Utf8ToAnsiExact(std::string_view utf8);

// Whether the bytes are strictly valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view utf8);

}  // namespace base

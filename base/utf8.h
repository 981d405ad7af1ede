#pragma once

#include <optional>
#include <string>
#include <string_view>

// The user's locale (UTF-8) against the program's ANSI text (Windows-1252),
// for the edges where text enters or leaves: the terminal and the command
// line.
namespace base {

std::string AnsiToUtf8(std::string_view ansi);
// The same as one field of a line on the terminal: every byte that stands for
// a control character, C0 (tabs and line breaks among them), DEL or C1 (the
// five bytes Windows-1252 leaves undefined), becomes "?", so nothing a table
// holds can steer the terminal.
std::string AnsiToUtf8Field(std::string_view ansi);

// The character of one ANSI byte; the five bytes Windows-1252 leaves undefined
// stand for the C1 controls of the same value, as Windows reads them.
char32_t AnsiToCodePoint(unsigned char c);
// The ANSI byte of a character, or empty when Windows-1252 lacks it.
std::optional<char> CodePointToAnsi(char32_t cp);

// Empty when the text is not valid UTF-8 or holds a character that
// Windows-1252 lacks.
std::optional<std::string> Utf8ToAnsiExact(std::string_view utf8);

// Whether the bytes are strictly valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view utf8);

}  // namespace base

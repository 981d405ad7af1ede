#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The two 8-bit code pages of the program: ANSI (Windows-1252) for text in
// memory, on the wire and in the settings file, OEM (code page 437) in the
// profile table.
namespace base {

// What a character with no counterpart in the target code page becomes.
// Windows would pick a look-alike for some of them ("best fit"); a plain "?"
// makes the loss visible instead of passing off a different character.
constexpr char kNoCounterpart = '?';

std::string OemToAnsi(std::string_view text);
std::string AnsiToOem(std::string_view text);

// The same conversions, but empty when any character has no counterpart, for
// callers that must refuse text rather than store it altered.
std::optional<std::string> OemToAnsiExact(std::string_view text);
std::optional<std::string> AnsiToOemExact(std::string_view text);

// For each byte of one code page, the byte of another that stands for the same
// character, or -1 where it has none.
using CodePageTable = std::array<short, 256>;

// text through table; a byte without counterpart becomes kNoCounterpart, or,
// when exact, makes the result empty.
std::optional<std::string> Transliterate(std::string_view text, const CodePageTable& table,
                                         bool exact);

}  // namespace base

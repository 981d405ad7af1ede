#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The code page of a table's text. The program's own tables hold OEM text
// (code page 437) and name no code page in the header; a table written by
// another tool may name one in its language driver byte, and its text is then
// read and written in that code page, so that nothing it holds turns into "?"
// when a profile is saved.
namespace config {

constexpr std::uint8_t kLanguageDriverNone = 0x00;         // read as the OEM code page
constexpr std::uint8_t kLanguageDriverUs437 = 0x01;        // DOS USA, code page 437
constexpr std::uint8_t kLanguageDriverIntl850 = 0x02;      // DOS multilingual, code page 850
constexpr std::uint8_t kLanguageDriverWindowsAnsi = 0x03;  // Windows ANSI, code page 1252

enum class DbfCodePage { Oem437, Oem850, Ansi1252 };

// Unknown drivers are read as the OEM code page, as a table naming none.
DbfCodePage CodePageOfLanguageDriver(std::uint8_t driver);

// To and from the ANSI text of the program; "?" stands for a character with no
// counterpart, and the Exact forms are empty then.
std::string DbfToAnsi(DbfCodePage page, std::string_view text);
std::string AnsiToDbf(DbfCodePage page, std::string_view text);
std::optional<std::string> DbfToAnsiExact(DbfCodePage page, std::string_view text);
std::optional<std::string> AnsiToDbfExact(DbfCodePage page, std::string_view text);

}  // namespace config

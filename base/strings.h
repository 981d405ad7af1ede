#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The string vocabulary of the program. Text is std::string holding ANSI
// (Windows-1252) bytes, as the files and the wire hold it.
namespace base {

// An ordered list of text lines.
using StringList = std::vector<std::string>;

// Drop every character up to and including the space (blanks and control
// characters) from the ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// ASCII letters only; every other byte is kept as it is.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive equality

// Leading blanks, an optional sign, then decimal digits, or "$" / "0x" / "0X"
// and hexadecimal digits; the value must fit a 32-bit signed integer (a
// hexadecimal value may use all 32 bits and wraps to negative). Anything else
// raises EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view s);
std::int32_t StrToIntDef(std::string_view s, std::int32_t fallback);
std::optional<std::int32_t> TryStrToInt(std::string_view s);
std::string IntToStr(std::int64_t value);

// Splits on LF, CR LF or a lone CR; a final line break does not make an empty
// last line.
StringList SplitLines(std::string_view text);

}  // namespace base

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The private-profile (INI) format over bytes, with no I/O: the parsing core
// behind os/profile.h, testable with strings.
//
// A file is lines ended by CR LF, LF or a lone CR (the last may have none),
// after an optional UTF-8 byte order mark. A line is a section header
// "[name]" (text after the first "]" is ignored), a comment (";" first), a
// key "name=value", a blank line, or anything else, which is kept but means
// nothing. Names compare without regard to ASCII case; names and values are
// trimmed. Only the first section of a name counts, for reading and for
// writing alike, so what is written is what is read back; keys before any
// section belong to none and are never found.
namespace os {

// Values are returned up to this many characters (a 1024-byte buffer with its
// terminating zero).
inline constexpr std::size_t kProfileValueMax = 1023;

// The UTF-8 byte order mark, kept in front of the first line.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The line break of every line the writer writes.
inline constexpr std::string_view kProfileLineBreak = "\r\n";

enum class ProfileLineKind { Blank, Comment, Section, Key, Other };

struct ProfileLine {
  ProfileLineKind kind = ProfileLineKind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed, quotes still on
};

// Classifies one line's text (without its line break).
ProfileLine ParseProfileLine(std::string_view text);

// The trimmed value of key in the first section named section, quotes still
// on; nullopt when there is no such key.
std::optional<std::string_view> FindProfileValue(std::string_view bytes, std::string_view section,
                                                 std::string_view key);

// What GetPrivateProfileString returns for a found value: one pair of
// enclosing quotes (" or ') removed, then cut to kProfileValueMax.
std::string ProfileStringValue(std::string_view value);

// Windows' integer rule: an optional sign, then decimal digits or "0x"/"0X"
// and hexadecimal digits, read up to the first other character ("12abc" is
// 12, "abc" is 0); the value wraps at 32 bits.
std::int32_t ProfileIntValue(std::string_view text);

// Whether the writer accepts these names and value: names of one line that
// cannot be mistaken for another kind of line, a value of one line.
bool IsWritableProfileEntry(std::string_view section, std::string_view key, std::string_view value);

// The bytes with key set to value in the first section named section: an
// existing key line is rewritten in place (keeping its spelling of the name
// and its line break), a new key goes after the section's last line that is
// neither blank nor a comment, and a missing section is added at the end.
// Every other byte stays as it was. Requires IsWritableProfileEntry.
std::string SetProfileValue(std::string_view bytes, std::string_view section, std::string_view key,
                            std::string_view value);

}  // namespace os

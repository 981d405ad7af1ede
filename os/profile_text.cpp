/*
 * Parses and edits INI text in memory. A LineCursor walks the line spans of the bytes, stepping
 * over a leading UTF-8 byte order mark, and ParseProfileLine classifies the text of each span.
 * FindProfileValue and SetProfileValue both settle on the first matching section and treat the
 * next header of any kind as its end, so reads and writes agree on which section counts.
 * SetProfileValue builds a new string by splicing the original bytes around one rewritten or
 * inserted line. ProfileStringValue and ProfileIntValue turn a raw value that was found into what
 * the callers return.
 */
#include "os/profile_text.h"

#include "base/strings.h"

namespace os {
namespace {

constexpr char kSectionOpen = '[';
constexpr char kSectionClose = ']';
constexpr char kCommentStart = ';';
constexpr char kKeyValueSeparator = '=';

// Space and every byte below it, tab included, count as blank; UTF-8 bytes from 0x80 up do not,
// because the cast makes them unsigned.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// One line of the file by position: [start, textEnd) is its text and
// [textEnd, end) its line break.
struct LineSpan {
  std::size_t start = 0;
  std::size_t textEnd = 0;
  std::size_t end = 0;
};

// Walks the lines of a file without copying them, so a file of many short
// lines costs no more memory than one of few long ones.
class LineCursor {
 public:
  // The cursor starts past the byte order mark, so the mark never becomes part of the first line's
  // text.
  explicit LineCursor(std::string_view bytes)
      : m_bytes(bytes),
        m_bodyStart(bytes.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0),
        m_pos(m_bodyStart) {}

  // Where the first line starts, after the byte order mark if there is one.
  std::size_t BodyStart() const { return m_bodyStart; }

  // Returns false once m_pos reaches the end, so a file that ends in a line break yields no empty
  // last line. CR LF is one break of two bytes, and a lone CR or LF is one byte: for "a\r\nb" the
  // spans are [0,1,3) and [3,4,4).
  bool Next(LineSpan& line) {
    if (m_pos >= m_bytes.size()) return false;
    line.start = m_pos;
    std::size_t i = m_pos;
    while (i < m_bytes.size() && !IsLineBreak(m_bytes[i])) ++i;
    line.textEnd = i;
    if (i < m_bytes.size()) {
      i += (m_bytes[i] == '\r' && i + 1 < m_bytes.size() && m_bytes[i + 1] == '\n') ? 2 : 1;
    }
    line.end = m_pos = i;
    return true;
  }

  // Only the text, without its line break, is parsed. The names and values that come back are
  // views into the cursor's bytes and live only as long as those bytes do.
  ProfileLine Parse(const LineSpan& line) const {
    return ParseProfileLine(m_bytes.substr(line.start, line.textEnd - line.start));
  }

 private:
  std::string_view m_bytes;
  std::size_t m_bodyStart;
  std::size_t m_pos;
};

bool IsSectionNamed(const ProfileLine& line, std::string_view section) {
  return line.kind == ProfileLineKind::Section && base::SameText(line.name, section);
}

bool IsKeyNamed(const ProfileLine& line, std::string_view key) {
  return line.kind == ProfileLineKind::Key && base::SameText(line.name, key);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

ProfileLine ParseProfileLine(std::string_view text) {
  ProfileLine line;
  std::string_view trimmed = TrimView(text);
  if (trimmed.empty()) {
    line.kind = ProfileLineKind::Blank;
  } else if (trimmed.front() == kCommentStart) {
    line.kind = ProfileLineKind::Comment;
  } else if (trimmed.front() == kSectionOpen) {
    // A "[" with no "]" anywhere stays Other, so it neither opens nor closes a section; for "[ Net
    // ] x" the name is "Net".
    std::size_t close = trimmed.find(kSectionClose);
    if (close != std::string_view::npos) {
      line.kind = ProfileLineKind::Section;
      line.name = TrimView(trimmed.substr(1, close - 1));
    }
  } else if (std::size_t eq = trimmed.find(kKeyValueSeparator); eq != std::string_view::npos) {
    line.kind = ProfileLineKind::Key;
    line.name = TrimView(trimmed.substr(0, eq));
    line.value = TrimView(trimmed.substr(eq + 1));
  }
  return line;
}

std::optional<std::string_view> FindProfileValue(std::string_view bytes, std::string_view section,
                                                 std::string_view key) {
  LineCursor cursor(bytes);
  LineSpan span;
  bool inSection = false;
  while (cursor.Next(span)) {
    ProfileLine line = cursor.Parse(span);
    if (line.kind == ProfileLineKind::Section) {
      if (inSection) return std::nullopt;  // a later section of the same name does not count
      // Keys before any header are skipped because inSection starts false; a header read while
      // outside the section just tests its name again, so the first match wins.
      inSection = base::SameText(line.name, section);
    } else if (inSection && IsKeyNamed(line, key)) {
      return line.value;
    }
  }
  return std::nullopt;
}

std::string ProfileStringValue(std::string_view value) {
  // Quotes come off only when there are at least two characters and both ends carry the same mark:
  // "\"a\"" gives a, while "\"a'" and a lone quote stay as they are.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value.substr(0, kProfileValueMax));
}

std::int32_t ProfileIntValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  // Only one sign is taken: "--5" stops at the second "-" and yields 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned base = 10;
  // For "-0x1F" the sign is read first and then base 16: the digits 1 and 15 give 31, which is
  // negated to -31.
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Unsigned arithmetic wraps at 32 bits as Windows' conversion does, so no
  // digit string can overflow.
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    value = value * base + digit;
  }
  if (negative) value = 0u - value;
  // Values from 2^31 up come out negative, so "0xFFFFFFFF" returns -1, and "4294967296" wraps to
  // 0.
  return static_cast<std::int32_t>(value);
}

bool IsWritableProfileEntry(std::string_view section, std::string_view key,
                            std::string_view value) {
  // The header written must parse back as this section, and the key line as
  // this key; a line break in any of them would make lines of its own.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  // The header is read back with its name trimmed, so a section with outer blanks or an empty
  // section would not read back as itself.
  if (section.empty() || TrimView(section) != section) return false;
  // A "]" inside would close the header early: section "a]b" would be written as "[a]b]" and read
  // back as "a".
  if (section.find(kSectionClose) != std::string_view::npos) return false;
  std::string_view name = TrimView(key);
  if (name.empty() || name != key) return false;
  // A key that starts with ";" or "[" would read back as a comment or a header, and one that holds
  // "=" would split at the wrong place.
  return name.front() != kCommentStart && name.front() != kSectionOpen &&
         name.find(kKeyValueSeparator) == std::string_view::npos;
}

std::string SetProfileValue(std::string_view bytes, std::string_view section, std::string_view key,
                            std::string_view value) {
  LineCursor cursor(bytes);
  LineSpan span;
  bool inSection = false;
  bool sectionFound = false;
  LineSpan insertAfter;  // the section's last line that is neither blank nor a comment
  std::optional<LineSpan> keyLine;
  std::string_view keyName;
  // Starts true, so text with no lines gets no separating blank line. It is read only when the
  // section was not found, and the loop has then run to the last line.
  bool lastLineBlank = true;
  while (cursor.Next(span)) {
    ProfileLine line = cursor.Parse(span);
    lastLineBlank = line.kind == ProfileLineKind::Blank;
    if (line.kind == ProfileLineKind::Section) {
      // The next header ends the first matching section, so a later section of the same name is
      // never entered.
      if (inSection) break;
      inSection = IsSectionNamed(line, section);
      if (inSection) {
        sectionFound = true;
        // The header is the insertion point until a key or an Other line follows, so a new key in
        // an empty section goes directly below the header.
        insertAfter = span;
      }
    } else if (inSection) {
      if (IsKeyNamed(line, key)) {
        keyLine = span;
        keyName = line.name;
        break;
      }
      if (line.kind != ProfileLineKind::Blank && line.kind != ProfileLineKind::Comment) {
        insertAfter = span;
      }
    }
  }

  std::string result;
  result.reserve(bytes.size() + section.size() + key.size() + value.size() + 16);
  if (keyLine) {
    // Only the text of the key line is replaced: its old line break is kept, and so is the file's
    // spelling of the name, so "Name=old" set through "NAME" becomes "Name=new".
    result.append(bytes.substr(0, keyLine->start));
    result.append(keyName).append(1, kKeyValueSeparator).append(value);
    result.append(bytes.substr(keyLine->textEnd));
    return result;
  }
  std::string newLine = std::string(key) + kKeyValueSeparator + std::string(value);
  newLine.append(kProfileLineBreak);
  if (sectionFound) {
    result.append(bytes.substr(0, insertAfter.end));
    // The section's last line has no break only when it ends the file, so CR LF is added first to
    // keep the new key off that line.
    if (insertAfter.end == insertAfter.textEnd) result.append(kProfileLineBreak);
    result.append(newLine);
    result.append(bytes.substr(insertAfter.end));
    return result;
  }
  result.append(bytes);
  // Empty bytes, or a lone byte order mark, get the new section with nothing added in front of it.
  bool hasBody = bytes.size() > cursor.BodyStart();
  // "[a]\r\nx=1" with no final break becomes "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n" when key k is set
  // in section b.
  if (hasBody && !IsLineBreak(bytes.back())) result.append(kProfileLineBreak);
  // A blank line sets the new section apart from the text before it.
  if (hasBody && !lastLineBlank) result.append(kProfileLineBreak);
  result.append(1, kSectionOpen).append(section).append(1, kSectionClose);
  result.append(kProfileLineBreak).append(newLine);
  return result;
}

}  // namespace os

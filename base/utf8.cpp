#include "base/utf8.h"

#include <array>
#include <cstdint>

namespace base {
namespace {

// The bytes where Latin-1 has its C1 controls.
constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9F;
// What Windows-1252 has there instead: the euro sign, typographic quotes and
// dashes, and a few letters. The five bytes it leaves undefined stand for the
// C1 controls of the same value, as Windows reads them.
constexpr std::array<char32_t, kLastC1 - kFirstC1 + 1> kAnsiBeyondLatin1 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The next code point of strictly valid UTF-8 (no overlong forms, no
// surrogates), advancing pos; nothing when the bytes are not valid.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(pos);
  std::size_t length;
  char32_t cp;
  char32_t minimum;
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (pos + length > s.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  pos += length;
  return cp;
}

}  // namespace

char32_t AnsiToCodePoint(unsigned char c) {
  if (c >= kFirstC1 && c <= kLastC1) {
    return kAnsiBeyondLatin1[c - kFirstC1];
  }
  return c;  // ASCII and Latin-1
}

std::optional<char> CodePointToAnsi(char32_t cp) {
  if (cp < kFirstC1 || (cp > kLastC1 && cp <= 0xFF)) {
    return static_cast<char>(cp);
  }
  for (std::size_t i = 0; i < kAnsiBeyondLatin1.size(); ++i) {
    if (kAnsiBeyondLatin1[i] == cp) return static_cast<char>(kFirstC1 + i);
  }
  return std::nullopt;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char c : ansi) AppendUtf8(out, AnsiToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string AnsiToUtf8Field(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char c : ansi) {
    char32_t cp = AnsiToCodePoint(static_cast<unsigned char>(c));
    bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    AppendUtf8(out, control ? U'?' : cp);
  }
  return out;
}

std::optional<std::string> Utf8ToAnsiExact(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::optional<char32_t> cp = NextCodePoint(utf8, pos);
    if (!cp) return std::nullopt;
    std::optional<char> c = CodePointToAnsi(*cp);
    if (!c) return std::nullopt;
    out.push_back(*c);
  }
  return out;
}

bool IsValidUtf8(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (!NextCodePoint(utf8, pos)) return false;
  }
  return true;
}

}  // namespace base

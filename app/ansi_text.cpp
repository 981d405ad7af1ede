/*
 * Converts between single-byte text and QString, one byte for each UTF-16 unit in both directions.
 * Bytes 0x80 to 0x9F go through the kHigh table, and every other byte keeps its own value as the
 * code. The two functions undo each other for every byte except the five empty slots, which read
 * as '?' and so write back as '?'.
 */
#include "app/ansi_text.h"

#include <array>

namespace app {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes with no character.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

QString FromAnsi(std::string_view ansi) {
  QString text;
  text.reserve(static_cast<qsizetype>(ansi.size()));
  for (char c : ansi) {
    const auto byte = static_cast<unsigned char>(c);
    char16_t u = byte;
    // Only the 0x80 to 0x9F gap is looked up. An empty slot gives '?', so byte 0x81 (slot 1)
    // becomes '?'.
    if (byte >= 0x80 && byte < 0xA0) u = kHigh[byte - 0x80] ? kHigh[byte - 0x80] : u'?';
    text.append(QChar(u));
  }
  return text;
}

std::string ToAnsi(const QString& text) {
  std::string ansi;
  ansi.reserve(static_cast<std::size_t>(text.size()));
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    char out = '?';
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out = static_cast<char>(u);
    } else {
      // A unit outside both direct ranges is searched for in the table, and a miss keeps '?'. Each
      // unit yields exactly one byte, so the result is always text.size() bytes long.
      for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] != 0 && kHigh[i] == u) out = static_cast<char>(0x80 + i);
      }
    }
    ansi.push_back(out);
  }
  return ansi;
}

}  // namespace app

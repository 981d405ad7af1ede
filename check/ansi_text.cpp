#include "check/ansi_text.h"

#include "base/utf8.h"

namespace check {
namespace {

// A widget shows no C1 control: the five bytes Windows-1252 leaves undefined,
// which Windows reads as those controls, show as "?" and never come back.
bool IsC1Control(char32_t cp) { return cp >= 0x80 && cp < 0xA0; }

}  // namespace

QString FromAnsi(std::string_view ansi) {
  QString text;
  text.reserve(static_cast<qsizetype>(ansi.size()));
  for (char c : ansi) {
    const char32_t cp = base::AnsiToCodePoint(static_cast<unsigned char>(c));
    text.append(IsC1Control(cp) ? QChar(u'?') : QChar(static_cast<char16_t>(cp)));
  }
  return text;
}

std::string ToAnsi(const QString& text) {
  std::string ansi;
  ansi.reserve(static_cast<std::size_t>(text.size()));
  for (QChar ch : text) {
    const char32_t cp = ch.unicode();
    ansi.push_back(IsC1Control(cp) ? '?' : base::CodePointToAnsi(cp).value_or('?'));
  }
  return ansi;
}

}  // namespace check

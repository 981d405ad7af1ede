#include "base/utf8.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Utf8, ConvertsEveryAnsiCharacterAndBack) {
  for (int b = 0; b < 256; ++b) {
    std::string ansi(1, static_cast<char>(b));
    std::string utf8 = AnsiToUtf8(ansi);
    EXPECT_TRUE(IsValidUtf8(utf8)) << b;
    EXPECT_EQ(Utf8ToAnsiExact(utf8), ansi) << b;
  }
  EXPECT_EQ(AnsiToUtf8("Caf\xE9 \x80 \x93x\x94"), "Caf\u00e9 \u20ac \u201cx\u201d");
}

TEST(Utf8, AFieldKeepsToItsLineAndSendsTheTerminalNoControl) {
  struct Case {
    const char* ansi;
    const char* field;
  } cases[] = {
      {"a\tb\r\nc\x1B[2J\x7F B\xFCro", "a?b??c?[2J? B\u00fcro"},
      // The five bytes Windows-1252 leaves undefined stand for C1 controls:
      // 0x9D is the terminal's OSC, 0x90 its DCS.
      {"\x81\x8D\x8F\x90\x9D]0;title\x07", "?????]0;title?"},
      // Their neighbours are printable characters and stay.
      {"\x80\x8E\x9C\x9E\xA0", "\u20ac\u017d\u0153\u017e\u00a0"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiToUtf8Field(c.ansi), c.field) << c.ansi;
}

TEST(Utf8, RefusesWhatIsNotUtf8OrNotAnsi) {
  struct Case {
    const char* utf8;
    bool valid;
  } cases[] = {
      {"\u2603", true},             // a snowman: valid, but no ANSI character
      {"\u0100", true},             // A with macron
      {"\xFF", false},              // never in UTF-8
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong slash
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\x80", false},              // a lone continuation byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(IsValidUtf8(c.utf8), c.valid);
    EXPECT_EQ(Utf8ToAnsiExact(c.utf8), std::nullopt);
  }
}

}  // namespace
}  // namespace base

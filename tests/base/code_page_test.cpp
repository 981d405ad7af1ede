#include "base/code_page.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(CodePage, MapsCharactersBothHaveByteForByte) {
  struct Case {
    const char* ansi;
    const char* oem;
  } cases[] = {
      {"Plain ASCII 0-9 ~", "Plain ASCII 0-9 ~"},
      {"\xE9", "\x82"},  // e acute
      {"\xC4", "\x8E"},  // A diaeresis
      {"\xFC", "\x81"},  // u diaeresis
      {"\xDF", "\xE1"},  // sharp s
      {"\xA3", "\x9C"},  // pound sign
      {"\xB5", "\xE6"},  // micro sign
      {"\xF1", "\xA4"},  // n tilde
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ansi);
    EXPECT_EQ(AnsiToOem(c.ansi), c.oem);
    EXPECT_EQ(OemToAnsi(c.oem), c.ansi);
    EXPECT_EQ(AnsiToOemExact(c.ansi), c.oem);
  }
}

TEST(CodePage, ControlCharactersStayThemselves) {
  for (int b = 0; b < 32; ++b) {
    std::string s(1, static_cast<char>(b));
    EXPECT_EQ(AnsiToOem(s), s) << b;
    EXPECT_EQ(OemToAnsi(s), s) << b;
  }
}

TEST(CodePage, CharactersWithoutCounterpartBecomeQuestionMarkOrAreRefused) {
  // Euro sign exists only in ANSI; a box-drawing line only in OEM.
  EXPECT_EQ(AnsiToOem("a\x80z"), "a?z");
  EXPECT_EQ(AnsiToOemExact("a\x80z"), std::nullopt);
  EXPECT_EQ(OemToAnsi("\xC4"), "?");
  EXPECT_EQ(OemToAnsiExact("\xC4"), std::nullopt);
}

TEST(CodePage, EveryByteThatMapsComesBackUnchanged) {
  int survivors = 0;
  for (int b = 0; b < 256; ++b) {
    std::string s(1, static_cast<char>(b));
    auto oem = AnsiToOemExact(s);
    if (!oem) continue;
    ++survivors;
    EXPECT_EQ(OemToAnsi(*oem), s) << b;
  }
  // 128 ASCII and control bytes, and the 54 upper-half characters both pages share.
  EXPECT_EQ(survivors, 182);
}

}  // namespace
}  // namespace base

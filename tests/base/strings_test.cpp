/*
 * Tests the base string helpers against fixed inputs: integer parsing in decimal and hexadecimal,
 * with its throwing and default forms, trimming of blanks and control bytes, ASCII-only case
 * changes and comparison, and splitting text on any line end. Each table row checks the
 * optional-returning parser and the throwing parser against the same expectation.
 */
#include "base/strings.h"

#include <gtest/gtest.h>

#include "base/exception.h"

namespace base {
namespace {

// An empty value means TryStrToInt must return nullopt and StrToInt must throw.
struct IntCase {
  const char* text;
  std::optional<std::int32_t> value;  // empty: not a valid integer
};

TEST(StrToInt, ReadsWhatTheSettingsAndProtocolsHold) {
  // The rows probe the 32-bit edges: in decimal 2147483648 already fails, while a $ or 0x prefix
  // lets $FFFFFFFF wrap to -1 and makes a ninth hex digit fail; a sign may come before the $.
  const IntCase cases[] = {
      {"10", 10},
      {"  42", 42},  // leading blanks are allowed
      {"+7", 7},
      {"-15", -15},
      {"0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"$1F", 31},
      {"0x2", 2},
      {"0X2a", 42},
      {"$FFFFFFFF", -1},  // hexadecimal may use all 32 bits
      {"$100000000", std::nullopt},
      {"-$10", -16},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"-", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"12 ", std::nullopt},  // trailing blanks are not
      {"1.5", std::nullopt},
      {"ten", std::nullopt},
      {"\t3", std::nullopt},  // only spaces lead
  };
  for (const auto& c : cases) {
    // The loop hides which row failed, so the trace puts the text into every failure report below.
    SCOPED_TRACE(std::string("text: '") + c.text + "'");
    EXPECT_EQ(TryStrToInt(c.text), c.value);
    if (c.value) {
      EXPECT_EQ(StrToInt(c.text), *c.value);
    } else {
      // A rejected text must raise EConvertError, and its message must quote the text exactly as
      // given.
      try {
        StrToInt(c.text);
        ADD_FAILURE() << "no exception";
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), std::string("'") + c.text + "' is not a valid integer value");
      }
    }
  }
  // The default is returned only when the text does not parse.
  EXPECT_EQ(StrToIntDef("x", 5), 5);
  EXPECT_EQ(StrToIntDef("6", 5), 6);
  EXPECT_EQ(IntToStr(-12), "-12");
}

TEST(Trim, DropsBlanksAndControlCharactersAtTheEndsOnly) {
  EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
  // The explicit length of 3 keeps both control bytes, and both are removed from the ends.
  EXPECT_EQ(Trim(std::string("\x01x\x1f", 3)), "x");
  EXPECT_EQ(TrimLeft("  a  "), "a  ");
  EXPECT_EQ(TrimRight("  a  "), "  a");
  EXPECT_EQ(Trim("   "), "");
  // Bytes above 127 are text, not blanks.
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");
}

TEST(Case, ChangesAsciiLettersOnly) {
  EXPECT_EQ(UpperCase("hot\xE9icon"), "HOT\xE9ICON");
  EXPECT_EQ(LowerCase("Options\xC9"), "options\xC9");
  EXPECT_TRUE(SameText("ROZAZAV.INI", "rozazav.ini"));
  EXPECT_FALSE(SameText("a", "ab"));
  EXPECT_FALSE(SameText("\xE9", "\xC9"));
}

TEST(SplitLines, AcceptsEveryLineEnd) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (StringList{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\n"), (StringList{"a"}));
  EXPECT_EQ(SplitLines("a\n\nb"), (StringList{"a", "", "b"}));
  EXPECT_EQ(SplitLines("\r\n"), (StringList{""}));
  // Empty input gives no lines, while a lone line end gives one empty line.
  EXPECT_EQ(SplitLines(""), StringList{});
  EXPECT_EQ(SplitLines("x\r"), (StringList{"x"}));
}

}  // namespace
}  // namespace base

/*
 * Table-driven tests check a parser and editor for INI-style profile text against what Windows
 * returns for the same files. Reading goes through FindProfileValue, which finds a key's raw text,
 * and then ProfileStringValue, which turns that text into the returned string; ProfileIntValue
 * parses integers on its own. Writing feeds SetProfileValue an old file image and checks both the
 * exact new bytes and that reading the result gives back the written value. IsWritableProfileEntry
 * must approve each written entry first, and it must refuse names or values that would add or
 * split lines.
 */
#include "os/profile_text.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace os {
namespace {

// One reading case: a file image, the section and key looked up, and the string expected back.
struct ReadCase {
  // Label printed through SCOPED_TRACE when the case fails.
  const char* what;
  std::string file;
  const char* section;
  const char* key;
  std::optional<std::string> value;  // what GetPrivateProfileString returns; empty: not found
};

// Reads in two steps. A missing key gives std::nullopt without calling ProfileStringValue, and a
// found raw value is converted, so each case tests the lookup and the unquoting together.
std::optional<std::string> Read(const std::string& file, const char* section, const char* key) {
  auto raw = FindProfileValue(file, section, key);
  if (!raw) return std::nullopt;
  return ProfileStringValue(*raw);
}

TEST(ProfileText, ReadsValuesAsWindowsDoes) {
  // Longer than kProfileValueMax, so "long value cut" expects it cut to that length, and "line
  // after a long one" expects the next line still to be found.
  const std::string longValue(5000, 'v');
  const ReadCase cases[] = {
      {"CR LF lines", "[Options]\r\nAutoCheck=true\r\nTime=10\r\n", "Options", "Time", "10"},
      {"LF lines", "[Options]\nAutoCheck=true\nTime=10\n", "Options", "Time", "10"},
      {"CR lines", "[Options]\rAutoCheck=true\rTime=10\r", "Options", "Time", "10"},
      {"mixed lines", "[Options]\r\nA=1\nTime=10\rB=2", "Options", "Time", "10"},
      {"no final break", "[Options]\r\nTime=10", "Options", "Time", "10"},
      {"UTF-8 BOM", "\xEF\xBB\xBF[Options]\r\nTime=10\r\n", "Options", "Time", "10"},
      {"names in any case", "[oPTIONS]\r\ntIME=10\r\n", "Options", "Time", "10"},
      {"blanks around", "  [ Options ]  \r\n\t Time \t=  10 \t\r\n", "Options", "Time", "10"},
      {"text after the header", "[Options] ; main\r\nTime=10\r\n", "Options", "Time", "10"},
      {"empty value", "[Options]\r\nPlayfile=\r\n", "Options", "Playfile", ""},
      {"= in the value", "[Options]\r\nProxypasswd=a=b\r\n", "Options", "Proxypasswd", "a=b"},
      {"double quotes", "[O]\r\nA=\" a b \"\r\n", "O", "A", " a b "},
      {"single quotes", "[O]\r\nA='x'\r\n", "O", "A", "x"},
      {"one pair only", "[O]\r\nA=\"\"x\"\"\r\n", "O", "A", "\"x\""},
      {"empty quotes", "[O]\r\nA=\"\"\r\n", "O", "A", ""},
      {"lone quote", "[O]\r\nA=\"\r\n", "O", "A", "\""},
      {"unmatched quotes", "[O]\r\nA=\"x'\r\n", "O", "A", "\"x'"},
      {"quote inside", "[O]\r\nA=x\"\r\n", "O", "A", "x\""},
      {"long value cut", "[O]\r\nA=" + longValue + "\r\nB=1\r\n", "O", "A",
       std::string(kProfileValueMax, 'v')},
      {"line after a long one", "[O]\r\nA=" + longValue + "\r\nB=1\r\n", "O", "B", "1"},
      {"first key wins", "[O]\r\nA=1\r\nA=2\r\n", "O", "A", "1"},
      {"first section wins", "[O]\r\nA=1\r\n[P]\r\n[O]\r\nA=2\r\nB=3\r\n", "O", "A", "1"},
      {"later duplicate ignored", "[O]\r\nA=1\r\n[O]\r\nB=3\r\n", "O", "B", std::nullopt},
      {"key before any section", "A=1\r\n[O]\r\n", "O", "A", std::nullopt},
      {"key of another section", "[P]\r\nA=1\r\n[O]\r\nB=1\r\n", "O", "A", std::nullopt},
      {"comment", "[O]\r\n;A=1\r\n  ; A=2\r\n", "O", "A", std::nullopt},
      {"line without =", "[O]\r\nA\r\n", "O", "A", std::nullopt},
      {"header without ]", "[O]\r\n[P\r\nA=1\r\n", "O", "A", "1"},
      {"missing section", "[P]\r\nA=1\r\n", "O", "A", std::nullopt},
      {"empty file", "", "O", "A", std::nullopt},
      {"prefix of a name", "[Opt]\r\nAB=1\r\n[Options]\r\nA=2\r\n", "Options", "A", "2"},
  };
  // SCOPED_TRACE labels every failure with its case name, so each failing row shows which input
  // broke.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(c.file, c.section, c.key), c.value);
  }
}

TEST(ProfileText, ReadsIntegersAsWindowsDoes) {
  // Each pair is value text and the integer expected. A 0x or 0X prefix reads hex, and a sign or a
  // leading blank is allowed. Parsing stops at the first unusable character, text with no digits
  // gives 0, and results wrap at 32 bits: 0xFFFFFFFF gives -1 and 4294967297 (2^32 + 1) gives 1.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"10", 10},     {"0x2", 2},         {"0X1f", 31},      {"-3", -3}, {"+4", 4},  {"12abc", 12},
      {"1.5", 1},     {"abc", 0},         {"0x", 0},         {"0xg", 0}, {"$10", 0}, {" 7", 7},
      {"-0x10", -16}, {"0xFFFFFFFF", -1}, {"4294967297", 1},  // wraps at 32 bits
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ProfileIntValue(text), value);
  }
}

// One writing case: the file before, the entry to set, and the exact bytes expected after.
struct WriteCase {
  const char* what;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

TEST(ProfileText, WritesOneKeyAndKeepsEveryOtherByte) {
  // A comment line of over 100000 characters, to show that lines far longer than any value read
  // above are copied whole, not cut.
  const std::string longLine = "; " + std::string(100000, 'c') + "\r\n";
  // The cases show the rules of a write. An existing key's line becomes key=value in the file's
  // spelling, with blanks dropped and the line's own break kept. A new key goes after the
  // section's last key line, before any following blank lines or comments, and ends in CR LF. A
  // missing section is added at the end after exactly one blank line. A leading BOM and every
  // other line stay byte for byte.
  const WriteCase cases[] = {
      {"empty file", "", "Options", "AutoCheck", "true", "[Options]\r\nAutoCheck=true\r\n"},
      {"replace in place", "; top\r\n[Options]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\nA=9\r\n", "Options",
       "A", "5", "; top\r\n[Options]\r\nA=5\r\nB=2\r\n\r\n[Other]\r\nA=9\r\n"},
      {"replace keeps the file's spelling", "[options]\r\n  time = 5 \r\n", "Options", "Time", "10",
       "[options]\r\ntime=10\r\n"},
      {"replace keeps an LF line end", "[O]\nA=1\nB=2\n", "O", "A", "3", "[O]\nA=3\nB=2\n"},
      {"replace on a last line without break", "[O]\r\nA=1", "O", "A", "2", "[O]\r\nA=2"},
      {"replace with an empty value", "[O]\r\nA=1\r\n", "O", "A", "", "[O]\r\nA=\r\n"},
      {"add after the last key, before blanks", "[O]\r\nA=1\r\n\r\n[P]\r\nB=2\r\n", "O", "B", "3",
       "[O]\r\nA=1\r\nB=3\r\n\r\n[P]\r\nB=2\r\n"},
      {"a trailing comment stays with what follows", "[O]\r\nA=1\r\n; about P\r\n[P]\r\n", "O", "B",
       "2", "[O]\r\nA=1\r\nB=2\r\n; about P\r\n[P]\r\n"},
      {"add to an empty section", "[O]\r\n[P]\r\n", "O", "A", "1", "[O]\r\nA=1\r\n[P]\r\n"},
      {"add after a line without break", "[O]\r\nA=1", "O", "B", "2", "[O]\r\nA=1\r\nB=2\r\n"},
      {"add in an LF file", "[O]\nA=1\n", "O", "B", "2", "[O]\nA=1\nB=2\r\n"},
      {"add in a CR file", "[O]\rA=1\r", "O", "B", "2", "[O]\rA=1\rB=2\r\n"},
      {"append a section after a blank line", "[P]\r\nX=1\r\n", "O", "A", "1",
       "[P]\r\nX=1\r\n\r\n[O]\r\nA=1\r\n"},
      {"append a section after a last line without break", "[P]\r\nX=1", "O", "A", "1",
       "[P]\r\nX=1\r\n\r\n[O]\r\nA=1\r\n"},
      {"no second blank line", "[P]\r\nX=1\r\n\r\n", "O", "A", "1",
       "[P]\r\nX=1\r\n\r\n[O]\r\nA=1\r\n"},
      {"BOM kept, nothing before the section", "\xEF\xBB\xBF", "O", "A", "1",
       "\xEF\xBB\xBF[O]\r\nA=1\r\n"},
      {"BOM kept on replace", "\xEF\xBB\xBF[O]\r\nA=1\r\n", "O", "A", "2",
       "\xEF\xBB\xBF[O]\r\nA=2\r\n"},
      {"a key before any section is not the key", "A=1\r\n[O]\r\n", "O", "A", "2",
       "A=1\r\n[O]\r\nA=2\r\n"},
      {"first of duplicate sections", "[O]\r\nA=1\r\n[O]\r\nB=1\r\n", "O", "B", "2",
       "[O]\r\nA=1\r\nB=2\r\n[O]\r\nB=1\r\n"},
      {"first of duplicate keys", "[O]\r\nA=1\r\nA=2\r\n", "O", "A", "3", "[O]\r\nA=3\r\nA=2\r\n"},
      {"long lines kept", "[O]\r\n" + longLine + "A=1\r\n", "O", "A", "2",
       "[O]\r\n" + longLine + "A=2\r\n"},
      {"unparsable lines kept", "[O]\r\nnonsense\r\n[P\r\n", "O", "A", "1",
       "[O]\r\nnonsense\r\n[P\r\nA=1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // ASSERT stops the case on a refused entry, since the write checks below assume an entry that
    // stays on its own line.
    ASSERT_TRUE(IsWritableProfileEntry(c.section, c.key, c.value));
    std::string after = SetProfileValue(c.before, c.section, c.key, c.value);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(Read(after, c.section, c.key), c.value);  // what is written is what is read
  }
}

TEST(ProfileText, RefusesEntriesThatWouldMakeOtherLines) {
  // A value may hold blanks, =, ; and brackets.
  EXPECT_TRUE(IsWritableProfileEntry("Options", "Proxypasswd", " p=w;[x] "));
  // Each triple is section, key and value. A line break anywhere, ] in a section, an empty name, a
  // leading blank, or a key holding = or starting with ; or [ could be read back as another line
  // or name.
  const std::array<std::array<const char*, 3>, 11> refused = {{
      {"Options", "A", "x\r\nTime=0"},
      {"Options", "A", "x\ry"},
      {"Opt\nions", "A", "1"},
      {"Opt]ions", "A", "1"},
      {"", "A", "1"},
      {" Options", "A", "1"},
      {"Options", "A=B", "1"},
      {"Options", ";A", "1"},
      {"Options", "[A", "1"},
      {"Options", " A", "1"},
      {"Options", "", "1"},
  }};
  for (const auto& [section, key, value] : refused) {
    // Joins the three parts so a failure shows which entry was wrongly accepted.
    SCOPED_TRACE(std::string(section) + "/" + key + "/" + value);
    EXPECT_FALSE(IsWritableProfileEntry(section, key, value));
  }
}

}  // namespace
}  // namespace os

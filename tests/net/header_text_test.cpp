#include "net/header_text.h"

#include <gtest/gtest.h>

#include "net/message_parser_error.h"

namespace net {
namespace {

TEST(DecodeHeaderText, ReplacesEncodedWordsByTheirBytes) {
  struct Case {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"plain text", "plain text"},
      {"snake_case", "snake_case"},  // no encoded word, so "_" stays
      {"=?US-ASCII?Q?Keith_Moore?=", "Keith Moore"},
      {"=?ISO-8859-1?Q?Keld_J=F8rn_Simonsen?=", "Keld J\xF8rn Simonsen"},
      {"=?ISO-8859-1?Q?Andr=E9?= Pirard <p@x.example>", "Andr\xE9Pirard <p@x.example>"},
      {"=?iso-8859-1?Q?=E9t=E9?=", "\xE9t\xE9"},  // "?=" right after "?Q" opens the text
      {"=?utf-8?b?QUJD?=", "ABC"},                // either letter case decodes
      {"=?utf-8?q?abc?=", "abc"},
      // Only "?B" and "?Q" in upper case keep their "?=" from closing the word:
      // after "?q" it closes at once, and the text after it is plain text.
      {"=?utf-8?q?=C3=A9t=C3=A9?=", "C3=A9t=C3=A9?="},
      {"=?utf-8?b?=QUJD?= x", "QUJD?= x"},
      {"=?ISO-8859-1?B?SWYgeW91IGNhbiByZWFkIHRoaXMgeW8=?=", "If you can read this yo"},
      {"=?ISO-8859-1?B?SWYgeW91IGNhbiByZWFkIHRoaXMgeW8=?=\r\n "
       "=?ISO-8859-2?B?dSB1bmRlcnN0YW5kIHRoZSBleGFtcGxlLg==?=",
       "If you can read this you understand the example."},
      // The blanks after a word are dropped, before another word or plain text.
      {"(=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=)", "(ab)"},
      {"(=?ISO-8859-1?Q?a?=   =?ISO-8859-2?Q?_b?=)", "(a b)"},
      {"(=?ISO-8859-1?Q?a?= b)", "(ab)"},
      {"=?x?Q?Andr=E9?= \t Pirard", "Andr\xE9Pirard"},
      {"=?x?Q?a?=  ", "a"},
      {"x =?x?Q?a?=", "x a"},  // blanks before a word stay
      {"snake_case =?x?Q?a_b?= and_more", "snake case a band more"},
      {"=?x?Q?a=0D=0Ab?=", "a"},      // a Q word ends at its first decoded line break
      {"=?x?Q?a=3D?=", "a"},          // its decoded "=" at the end is a soft break
      {"Hello =?x?Q?abc", "Hello "},  // no "?=": cut before "=?"
      {"a=?=b", "a"},                 // the "?" of "=?" does not close the word
      {"=?Q?=41", ""},
      {"=?x?X?abc?= tail", "tail"},  // an unknown encoding decodes to nothing
      {"=?abc?=", ""},
      {"x =?x?B?"
       "?= y",
       "x y"},  // an empty B word
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeHeaderText(c.text), c.decoded) << "text: '" << c.text << "'";
  }
}

TEST(DecodeHeaderText, LetsAnInvalidBase64WordThrough) {
  try {
    DecodeHeaderText("x =?utf-8?B?QU*D?=");
    ADD_FAILURE() << "no exception";
  } catch (const EMessageParserError& e) {
    EXPECT_EQ(e.Message(), "Invalid Character");
  }
}

TEST(DecodeHeaderText, ReadsAndReturnsAtMost255Characters) {
  const std::string head(250, 'x');
  EXPECT_EQ(DecodeHeaderText(std::string(300, 'y')), std::string(kMaxCodecText, 'y'));
  // The word's "?=" lies past the limit, so the word is cut away.
  EXPECT_EQ(DecodeHeaderText(head + "=?x?Q?abcdef?="), head);
  EXPECT_EQ(DecodeHeaderText(head.substr(0, 230) + "=?x?Q?abcdef?=" + head),
            head.substr(0, 230) + "abcdef" + head.substr(0, 255 - 230 - 14));
}

}  // namespace
}  // namespace net

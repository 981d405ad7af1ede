/*
 * Tests two header helpers against one fixed response block. FieldValue finds the first field
 * whose name matches regardless of case, with or without a trailing colon. It joins folded
 * continuation lines and stops at the empty line. It decodes encoded words in some fields only,
 * and cuts decoded values at 255 characters. ExtractWord skips a given number of space-separated
 * words of a status line.
 */
#include "net/ms_headers.h"

#include <gtest/gtest.h>

#include "net/message_parser_error.h"

namespace net {
namespace {

// Besides the status line, the block holds lines folded with a tab or blanks, a field named twice
// and encoded words in several fields. A blank-led line after the empty line must not join X-Last.
TmsHeaders Response() {
  return {
      "HTTP/1.1 200 OK",
      " Spaced: no",
      "content-length: 5",
      "Transfer-Encoding:  chunked  ",
      "X-Folded: first",
      "\tsecond",
      "   third  ",
      "X-Twice: one",
      "X-Twice: two",
      "Content-Type: text/plain; name=\"=?utf-8?B?QUJD?=\"",
      "X-UIDL: =?x?Q?a_b?=",
      "Subject: =?iso-8859-1?Q?Caf=E9?= menu_du_jour",
      "X-Empty:",
      "X-Last: a",
      "",
      " b",
  };
}

TEST(FieldValue, FindsTheFirstFieldOfThatNameWithItsContinuations) {
  const TmsHeaders response = Response();
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {
      {"Content-Length", "5"},
      {"CONTENT-LENGTH:", "5"},
      {"Transfer-Encoding", "chunked"},
      {"Spaced", ""},  // a blank before the name hides the field
      {"X-Folded", "first second third"},
      {"X-Twice", "one"},
      {"Content-Type", "text/plain; name=\"=?utf-8?B?QUJD?=\""},  // left encoded
      {"x-uidl", "=?x?Q?a_b?="},
      {"Subject", "Caf\xE9menu du jour"},  // the blank after a word goes
      {"X-Empty", ""},
      {"X-Last", "a"},  // the empty line ends the block
      {"Content", ""},  // a prefix of a name is no name
      {"HTTP/1.1", ""},
      {"Missing", ""},
  };
  // Each row looks the name up in the same block. The first two rows show that case and a trailing
  // colon do not matter.
  for (const auto& c : cases) {
    EXPECT_EQ(FieldValue(response, c.name), c.value) << "field: '" << c.name << "'";
  }
  EXPECT_EQ(FieldValue(TmsHeaders{}, "Content-Length"), "");
}

TEST(FieldValue, CutsDecodedValuesAt255Characters) {
  // With 300 characters, the decoded X-Long stops at 255 while Content-Type, which is left
  // encoded, comes back whole.
  const std::string value(300, 'v');
  const TmsHeaders headers{"X-Long: " + value, "Content-Type: " + value};
  EXPECT_EQ(FieldValue(headers, "X-Long"), value.substr(0, 255));
  EXPECT_EQ(FieldValue(headers, "Content-Type"), value);  // not decoded, so not cut
}

TEST(FieldValue, LetsAnInvalidEncodedWordThrough) {
  // The malformed encoded word makes the decoding inside FieldValue raise EMessageParserError.
  EXPECT_THROW(FieldValue(TmsHeaders{"Transfer-Encoding: =?x?B?*?="}, "Transfer-Encoding"),
               EMessageParserError);
}

TEST(ExtractWord, SkipsWordsSeparatedBySpaces) {
  struct Case {
    const char* text;
    int count;
    bool onlyWord;
    const char* word;
  } cases[] = {
      {"HTTP/1.1 200 OK", 1, true, "200"},
      {"HTTP/1.1    200    OK", 1, true, "200"},
      {"HTTP/1.1 200 OK", 1, false, "200 OK"},
      {"HTTP/1.1 302 Found ", 2, true, "Found"},
      {"HTTP/1.1 200 OK", 3, true, ""},  // fewer words than skipped
      {"HTTP/1.1", 1, true, ""},
      {"HTTP/1.1 200", 0, true, "HTTP/1.1"},
      {"HTTP/1.1\t200", 1, true, ""},  // only a space separates words
      {"HTTP/1.1 200\r", 1, true, "200"},
      {"", 1, true, ""},
  };
  // count is the number of leading words skipped. With onlyWord false the rest of the line comes
  // back, so skipping one word of "HTTP/1.1 200 OK" gives "200 OK".
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractWord(c.text, c.count, c.onlyWord), c.word)
        << "text: '" << c.text << "', count " << c.count << ", only word " << c.onlyWord;
  }
}

}  // namespace
}  // namespace net

/*
 * Tests TQuotedPrintable, which decodes lines into one output string. Each =XX escape becomes its
 * byte, and a line whose decoded text ends in '=' joins the next one. Any other line ends with
 * CRLF. Invalid escapes stay as text. A paragraph larger than kParagraphBufferSize raises
 * "Paragraph is too large" after earlier paragraphs are written. Stop, queued through the event
 * loop, ends decoding after the paragraph it arrived in.
 */
#include "net/quoted_printable.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include "base/exception.h"

namespace net {
namespace {

// Decodes into a fresh string, so each case starts from nothing.
std::string Decoded(const base::StringList& lines) {
  std::string out;
  TQuotedPrintable(lines, out).Decode();
  return out;
}

// Shows CR and LF as \r and \n, so a failing comparison prints readable line ends.
std::string Printable(const std::string& s) {
  std::string r;
  for (char c : s)
    r += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return r;
}

TEST(QuotedPrintable, DecodesEscapesAndJoinsSoftBreaks) {
  struct Case {
    base::StringList lines;
    std::string bytes;
  } cases[] = {
      {{"plain text"}, "plain text\r\n"},
      {{"=41=42=43 =4a=4B"}, "ABC JK\r\n"},
      {{"a=3Db", "=E9t=E9"}, "a=b\r\n\xE9t\xE9\r\n"},
      {{"soft=", "break"}, "softbreak\r\n"},
      {{"one=", "two=", "three", "four"}, "onetwothree\r\nfour\r\n"},
      // The soft break is decided on the decoded line: an escaped "=" at its
      // end is one too.
      {{"ends in equals=3D"}, "ends in equals"},
      {{"joined=3D", "on"}, "joinedon\r\n"},
      {{"a=3D=3D", "b"}, "a=b\r\n"},
      {{"=3D"}, ""},
      {{"x=3", "y"}, "x=3\r\ny\r\n"},  // "=3" is no escape and no break
      {{"", "x"}, "\r\nx\r\n"},
      {{"tail="}, "tail"},  // a soft break on the last line loses nothing
      {{"end\x1A"}, "end\x1A"},
      {{"end=1A"}, "end\x1A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("first line: '" + (c.lines.empty() ? std::string() : c.lines.front()) + "'");
    EXPECT_EQ(Printable(Decoded(c.lines)), Printable(c.bytes));
  }
}

TEST(QuotedPrintable, LeavesInvalidEscapesInPlace) {
  struct Case {
    const char* line;
    const char* bytes;
  } cases[] = {
      {"=G1", "=G1\r\n"},   {"x=4", "x=4\r\n"}, {"100%=2", "100%=2\r\n"},
      {"a= b", "a= b\r\n"}, {"==41", "=A\r\n"}, {"=4=41", "=4A\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printable(Decoded({c.line})), Printable(c.bytes)) << "line: '" << c.line << "'";
  }
}

TEST(QuotedPrintable, RefusesAParagraphLargerThanItsBuffer) {
  const std::size_t size = TQuotedPrintable::kParagraphBufferSize;
  // A line of size - 2 bytes plus its CRLF fills the buffer exactly, giving size bytes out.
  EXPECT_EQ(Decoded({std::string(size - 2, 'a')}).size(), size);  // the line break fits too

  // Both paragraphs are too large, one as a single line and one as two halves joined by a soft
  // break. The paragraph "first" is already written when the exception comes.
  const base::StringList tooLarge[] = {
      {"first", std::string(size - 1, 'a')},
      {"first", std::string(size / 2, 'a') + "=", std::string(size / 2, 'b')},
  };
  for (const auto& lines : tooLarge) {
    std::string out;
    try {
      TQuotedPrintable(lines, out).Decode();
      ADD_FAILURE() << "no exception for " << lines.back().size() << " bytes";
    } catch (const base::Exception& e) {
      EXPECT_EQ(e.Message(), "Paragraph is too large");
    }
    EXPECT_EQ(out, "first\r\n");
  }
}

TEST(QuotedPrintable, StopsAfterTheParagraphDuringWhichStopWasSet) {
  const base::StringList lines{"one=", "more", "two", "three"};
  std::string out;
  TQuotedPrintable decoder(lines, out);
  // The queued Stop can run only once Decode lets events through. The test expects the joined
  // "onemore" to be written and nothing after it.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&decoder] { decoder.Stop(); }, Qt::QueuedConnection);
  decoder.Decode();
  EXPECT_EQ(Printable(out), Printable("onemore\r\n"));
  EXPECT_TRUE(decoder.Stopped());
}

}  // namespace
}  // namespace net

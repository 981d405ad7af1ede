/*
 * Tests PageLines, which splits a page into lines and marks each line with the markers it holds.
 * The result is checked against base::SplitLines plus a plain search of each line. Further cases
 * check the byte and line limits, past which the constructor throws EPageTooLarge.
 */
#include "check/page_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/strings.h"

namespace check {
namespace {

// Reference marks set one bit per marker found anywhere in the line, independent of how PageLines
// searches.
std::uint8_t MarksOf(std::string_view line) {
  std::uint8_t marks = 0;
  if (line.find("</table>") != std::string_view::npos) marks |= kMarkTableEnd;
  if (line.find("/cgi-bin") != std::string_view::npos) marks |= kMarkServiceLink;
  if (line.find("nf.gif") != std::string_view::npos) marks |= kMarkHeaderImage;
  if (line.find("&nbsp;") != std::string_view::npos) marks |= kMarkNbsp;
  return marks;
}

// The page's lines and marks must be what the plain line split and a search of
// each line give, wherever a line break or a marker falls against the blocks
// the split reads at once.
void ExpectSplitLikeReference(const std::string& text) {
  PageLines page(text);
  base::StringList expected = base::SplitLines(text);
  ASSERT_EQ(page.Count(), expected.size()) << text;
  std::size_t links = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(page[i], expected[i]) << "line " << i << " of " << text;
    ASSERT_EQ(page.Marks(i), MarksOf(expected[i])) << "line " << i << " of " << text;
    links += (page.Marks(i) & kMarkServiceLink) != 0;
  }
  // ServiceLinkLines must count lines holding /cgi-bin, not the number of times it occurs.
  EXPECT_EQ(page.ServiceLinkLines(), links) << text;
}

TEST(PageLines, SplitsAndMarksLikeALineByLineSearch) {
  // Whole markers, their halves and single letters from them are joined at random, so markers and
  // line breaks land across block edges. "\n\r" checks that odd order splits the way the reference
  // splits it.
  const std::string pieces[] = {"</table>", "/cgi-bin", "do_newnf.gif",
                                "&nbsp;",   "\r",       "\n",
                                "\r\n",     "\n\r",     "b",
                                "l",        "c",        "g",
                                ".",        "&",        "n",
                                "</tab",    "le>",      "/cg",
                                "i-bin",    "nf.g",     "if",
                                "&nb",      "sp;",      "xyz"};
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    std::size_t count = static_cast<std::size_t>(round % 60);
    for (std::size_t k = 0; k < count; ++k) text += pieces[piece(random)];
    ExpectSplitLikeReference(text);
  }
  // Each marker and line break at every offset of a 16-byte block.
  for (std::string marker : {"</table>", "/cgi-bin", "nf.gif", "&nbsp;", "\r\n", "\r", "\n"}) {
    for (std::size_t offset = 0; offset < 40; ++offset) {
      ExpectSplitLikeReference(std::string(offset, 'x') + marker + std::string(40, 'y'));
      ExpectSplitLikeReference(std::string(offset, 'x') + marker);
    }
  }
}

// Exactly kMaxPageBytes bytes or exactly kMaxPageLines lines pass. One byte more, or any byte
// after the last allowed break, throws. A trailing break opens no extra line: 2097152 LFs make
// 2097152 lines.
TEST(PageLines, RefusesAPageAboveTheLimits) {
  EXPECT_EQ(PageLines(std::string(kMaxPageBytes, 'x')).Count(), 1u);
  EXPECT_EQ(PageLines(std::string(kMaxPageLines, '\n')).Count(), kMaxPageLines);
  EXPECT_EQ(PageLines(std::string(kMaxPageLines - 1, '\n') + "x").Count(), kMaxPageLines);
  struct Case {
    std::string page;
    const char* message;
  } cases[] = {
      {std::string(kMaxPageBytes + 1, 'x'),
       "Inbox page too large: 33554433 bytes (the limit is 33554432)"},
      {std::string(kMaxPageLines, '\n') + "x", "Inbox page too large: more than 2097152 lines"},
      {std::string(kMaxPageLines + 1, '\r'), "Inbox page too large: more than 2097152 lines"},
  };
  for (Case& c : cases) {
    try {
      PageLines page(std::move(c.page));
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EPageTooLarge& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace
}  // namespace check

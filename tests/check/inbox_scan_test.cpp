/*
 * Tests InboxScan, which takes an inbox page split by PageLines and rebuilds part of it as a
 * framed report with CR LF after each line. It also returns the count of new messages and an
 * "Error" status. Each shared case runs under LF, CR LF and CR line ends, with and without a final
 * break. Other tests cover counts that fail conversion, very long lines, and rewrites that build
 * on the inserted service address. The last checks that streaming through a ReportStream, whatever
 * its buffer size, writes exactly the in-memory report.
 */
#include "check/inbox_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/exception.h"
#include "tests/support/inbox_page.h"

namespace check {
namespace {

constexpr std::string_view kAddress = "http://127.0.0.1:8025";

// Ends every expected line with CR LF, the last included, so an empty list gives an empty string.
std::string Report(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Cases are written with LF only. Swapping each LF for the line end under test lets one case cover
// LF, CR LF and CR pages, leaving every other byte as it was.
std::string WithLineEnds(std::string page, std::string_view lineEnd) {
  std::string out;
  for (char c : page) {
    if (c == '\n') {
      out += lineEnd;
    } else {
      out += c;
    }
  }
  return out;
}

// accountNew and error are what InboxScan must set on AccountNew and AccountStatus ("Error" when
// error is true). report holds the expected lines without their line ends.
struct Case {
  const char* name;
  std::string page;  // lines end in "\n"
  std::int32_t accountNew;
  bool error;
  std::vector<std::string> report;
};

// A function-local static, built on first call and shared by the line-end test and the streaming
// test.
const std::vector<Case>& Cases() {
  // As the expected reports show, a summary line opens the table copy. Header images become title
  // cells, and only the first /cgi-bin on a line gets the address. Each &nbsp; becomes a blank,
  // the two lines before </table> are dropped, and "no new messages" before the summary ends the
  // scan with nothing copied.
  static const std::vector<Case> cases = {
      {"summary and table with every rewriting",
       "<html><a href=\"/cgi-bin/compose\">Compose</a>\n"
       "<table>\n"
       "<tr><td>&nbsp;You have 12 messages, 3 new</td></tr>\n"
       "<tr><td><a href=\"/cgi-bin/s?by=new\"><img src=\"/i/do_newnf.gif\"></a></td>\n"
       "<td><img src=\"do_fromnf.gif\"><img src=\"do_datenf.gif\"></td>\n"
       "<td><img src=\"do_datenf.gif\"></td>\n"
       "<td><img src=\"do_subjectnf.gif\"></td>\n"
       "<td><img src=\"do_sizenf.gif\"></td></tr>\n"
       "&nbsp;&nbsp;x\n"
       "<a href=\"/cgi-bin/m?1\">A</a> <a href=\"/cgi-bin/m?2\">B</a>&nbsp;\n"
       "<td>Reason for the meeting</td>\n"
       "\n"
       "footer one\n"
       "footer two\n"
       "</table><a href=\"/cgi-bin/next\">next</a>\n"
       "<p>no new messages</p>\n",
       3,
       false,
       {"<HTML><BODY>", "<center><table border=1>",
        "<tr><td>&nbsp;You have 12 messages, 3 new</td></tr>", "<tr><td>New</td>", "<td>From</td>",
        "<td>Date</td>", "<td>Subject</td>", "<td>Size</td>", "  x",
        "<a href=\"http://127.0.0.1:8025/cgi-bin/m?1\">A</a> <a href=\"/cgi-bin/m?2\">B</a> ",
        "<td>Reason for the meeting</td>", "", "</table></center>", "</BODY></HTML>"}},
      {"0 new still copies the table",
       "Inbox: 2 messages,   0 new\n<tr><td>a</td></tr>\n<tr><td>b</td></tr>\n"
       "<tr><td>c</td></tr>\n</table>\n",
       0,
       false,
       {"<HTML><BODY>", "<center><table border=1>", "Inbox: 2 messages,   0 new",
        "<tr><td>a</td></tr>", "</table></center>", "</BODY></HTML>"}},
      {"table end right after the summary line removes the table head",
       "<p>x</p>\n5 messages, 4 new\n</table>\nmore\n",
       4,
       false,
       {"<HTML><BODY>", "</table></center>", "</BODY></HTML>"}},
      {"error page",
       "<html>\n<b>Reason:</b> the password is wrong\n<p>Try again</p>\nmore\n",
       0,
       true,
       {"<HTML><BODY>", "<b>Reason:</b> the password is wrong", "<p>Try again</p>",
        "</BODY></HTML>"}},
      {"error line at the end of the page",
       "x\nReason: busy\n",
       0,
       true,
       {"<HTML><BODY>", "Reason: busy", "</BODY></HTML>"}},
      {"error on the table's end line is copied twice",
       "9 messages, 2 new\nrow 1\nrow 2\nrow 3\n</table>Reason: quota\nafter\n",
       2,
       true,
       {"<HTML><BODY>", "<center><table border=1>", "9 messages, 2 new", "row 1",
        "</table></center>", "</table>Reason: quota", "</table>Reason: quota", "</BODY></HTML>"}},
      {"no new messages ends the scan",
       "<p>You have no new messages.</p>\n3 messages, 1 new\n</table>\n",
       0,
       false,
       {"<HTML><BODY>", "</BODY></HTML>"}},
      {"no marker at all",
       "<html>\n<body>hello</body>\n</html>\n",
       0,
       false,
       {"<HTML><BODY>", "</BODY></HTML>"}},
      {"page ending inside the table closes it",
       "4 messages, 1 new\nrow 1\nrow 2\nrow 3\nrow 4\n",
       1,
       false,
       {"<HTML><BODY>", "<center><table border=1>", "4 messages, 1 new", "row 1", "row 2",
        "</table></center>", "</BODY></HTML>"}},
      {"summary as the last line",
       "x\n4 messages, 1 new\n",
       1,
       false,
       {"<HTML><BODY>", "</table></center>", "</BODY></HTML>"}},
      {"empty page", "", 0, false, {"<HTML><BODY>", "</BODY></HTML>"}},
  };
  return cases;
}

TEST(InboxScan, ReadsEachKindOfPageWithEveryLineEnd) {
  for (const Case& c : Cases()) {
    for (std::string_view lineEnd : {"\n", "\r\n", "\r"}) {
      for (bool finalBreak : {true, false}) {
        std::string page = WithLineEnds(c.page, lineEnd);
        // Removes only the trailing line end, so the page ends without a break. An empty page has
        // nothing to remove.
        if (!finalBreak && !page.empty()) page.resize(page.size() - lineEnd.size());
        SCOPED_TRACE(std::string(c.name) +
                     (lineEnd == "\n"   ? " LF"
                      : lineEnd == "\r" ? " CR"
                                        : " CRLF") +
                     (finalBreak ? "" : " no final break"));
        InboxScanResult r = InboxScan(PageLines(page), kAddress);
        EXPECT_EQ(r.AccountNew, c.accountNew);
        EXPECT_EQ(r.AccountStatus, c.error ? "Error" : "");
        EXPECT_EQ(r.report.Text(), Report(c.report));
      }
    }
  }
}

// Each message quotes exactly the text InboxScan tried to convert, blank included, so a change in
// how the count is cut out of the line shows here. A count too large for the result fails the same
// way as letters do.
TEST(InboxScan, CountThatIsNotANumberRaisesTheConversionError) {
  struct Bad {
    const char* line;
    const char* message;
  } cases[] = {
      {"You have 12 messages, three new", "' three' is not a valid integer value"},
      {"new mail: 12 messages, 3 new", "'' is not a valid integer value"},
      {"12 messages, new", "'' is not a valid integer value"},
      {"12 messages, 3x new", "' 3x' is not a valid integer value"},
      {"12 messages, 99999999999 new", "' 99999999999' is not a valid integer value"},
  };
  for (const Bad& bad : cases) {
    SCOPED_TRACE(bad.line);
    std::string page = std::string("<html>\n") + bad.line + "\nrow\n</table>\n";
    try {
      InboxScan(PageLines(page), kAddress);
      ADD_FAILURE() << "no error";
    } catch (const base::EConvertError& e) {
      EXPECT_EQ(e.Message(), bad.message);
    }
  }
}

// 200000 entities make a single line of about 1.2 million bytes. The six report lines are the
// frame pair, the table open, the summary, this row and the table close; the two foot lines are
// dropped. The row must come back whole, with the address prefixed and each &nbsp; turned into one
// blank.
TEST(InboxScan, LongLinesAreRewrittenWhole) {
  constexpr std::size_t kEntities = 200000;
  std::string row = "<a href=\"/cgi-bin/m\">";
  for (std::size_t i = 0; i < kEntities; ++i) row += "&nbsp;";
  row += "x";
  std::string page = "1 messages, 1 new\n" + row + "\nfoot 1\nfoot 2\n</table>\n";
  InboxScanResult r = InboxScan(PageLines(page), kAddress);
  ASSERT_EQ(r.report.Count(), 6u);
  EXPECT_EQ(r.report[3],
            "<a href=\"http://127.0.0.1:8025/cgi-bin/m\">" + std::string(kEntities, ' ') + "x");
}

// The rewritings follow one another on the line as it stands after the one
// before, so an address can make a marker of its own.
TEST(InboxScan, AnAddressHoldingAMarkerIsRewrittenToo) {
  // For the "sp;" address: inserting it before /cgi-bin turns "x&nb/cgi-bin&nbsp;" into
  // "x&nbsp;/cgi-bin&nbsp;". Both entities then become blanks, giving "x /cgi-bin ", and the moved
  // /cgi-bin gets no second address. An empty address leaves the link as it was.
  struct Odd {
    const char* address;
    const char* line;
    const char* copy;
  } cases[] = {
      {"http://h/do_sizenf.gif", "<a href=\"/cgi-bin/m\">", "<td>Size</td>"},
      {"http://h&nbsp;", "<a href=\"/cgi-bin/m\">&nbsp;", "<a href=\"http://h /cgi-bin/m\"> "},
      {"sp;", "x&nb/cgi-bin&nbsp;", "x /cgi-bin "},
      {"gif", "<img src=do_newnf./cgi-bin>", "<tr><td>New</td>"},
      {"", "<a href=\"/cgi-bin/m\">&nbsp;", "<a href=\"/cgi-bin/m\"> "},
  };
  for (const Odd& odd : cases) {
    SCOPED_TRACE(odd.address);
    std::string page = std::string("1 messages, 1 new\n") + odd.line + "\nfoot\nfoot\n</table>\n";
    InboxScanResult r = InboxScan(PageLines(page), odd.address);
    ASSERT_EQ(r.report.Count(), 6u);
    EXPECT_EQ(r.report[3], odd.copy);
  }
}

// Takes what a report stream writes, checking that each write follows the
// last.
class CollectingWriter : public os::FileWriter {
 public:
  // Each write must start where the last one ended, so a write out of order or overlapping fails
  // the test. Returning true reports every write as done.
  bool WriteAt(int, std::string_view bytes, off_t offset) override {
    EXPECT_EQ(static_cast<std::size_t>(offset), text.size());
    text.append(bytes);
    return true;
  }
  std::string text;
};

// Streamed through a buffer of any size, written out between any two bytes,
// the report is the one made whole in memory: the lines the table's end
// drops are still held when it comes.
TEST(InboxScan, StreamedTheReportIsTheOneMadeInMemoryWhateverTheBuffer) {
  // Every case under each line end, named with the line end's length, plus a large inbox, a
  // one-line table and a page that ends inside the table.
  std::vector<std::pair<std::string, std::string>> pages;
  for (const Case& c : Cases()) {
    for (std::string_view lineEnd : {"\n", "\r\n", "\r"}) {
      pages.emplace_back(c.name + std::string(" ") + std::to_string(lineEnd.size()),
                         WithLineEnds(c.page, lineEnd));
    }
  }
  pages.emplace_back("many messages", testsupport::InboxPage(300, 7));
  pages.emplace_back("a table of one line", "1 messages, 1 new\nrow\n</table>\n");
  pages.emplace_back("a page ending in the table", "1 messages, 1 new\nrow 1\nrow 2\nrow 3");
  // Pages made of the markers and line breaks in any order.
  const std::string pieces[] = {
      "1 messages, 2 new", "</table>", "/cgi-bin", "do_newnf.gif", "&nbsp;", "Reason",
      "no new messages",   "\r\n",     "\r\n",     "\n",           "\r",     "row"};
  // The fixed seed makes the random pages the same on every run. Each page is the fixed summary
  // line followed by round % 40 pieces, so 0 to 39 pieces.
  std::mt19937 random(20240612);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  for (int round = 0; round < 300; ++round) {
    std::string page = "1 messages, 1 new\r\n";
    for (int k = round % 40; k > 0; --k) page += pieces[piece(random)];
    pages.emplace_back("random " + std::to_string(round), page);
  }
  for (const auto& [name, page] : pages) {
    SCOPED_TRACE(name);
    const PageLines lines(page);
    const InboxScanResult whole = InboxScan(lines, kAddress);
    // A 1-byte buffer flushes after every byte, and larger ones flush at other points. This
    // includes flushing in the middle of lines that the table's end later drops.
    for (std::size_t bufferBytes : {std::size_t{1}, std::size_t{3}, std::size_t{64},
                                    std::size_t{4096}, ReportStream::kDefaultBufferBytes}) {
      SCOPED_TRACE(bufferBytes);
      CollectingWriter writer;
      os::FileSink file(-1, writer);
      ReportStream report(file, bufferBytes);
      const ScanOutcome streamed = InboxScan(lines, kAddress, report);
      // Called before comparing, since the writer must hold the whole report by then.
      report.Finish();
      EXPECT_EQ(writer.text, whole.report.Text());
      EXPECT_EQ(streamed.AccountNew, whole.AccountNew);
      EXPECT_EQ(streamed.AccountStatus, whole.AccountStatus);
    }
  }
  // A count that fails conversion raises the same error when the report is streamed.
  CollectingWriter writer;
  os::FileSink file(-1, writer);
  ReportStream report(file);
  EXPECT_THROW(InboxScan(PageLines("12 messages, 3x new\nrow\n</table>\n"), kAddress, report),
               base::EConvertError);
}

TEST(InboxScan, ServiceAddressIsTheLoginHostOverHttp) {
  EXPECT_EQ(ServiceAddress("127.0.0.1:8025"), "http://127.0.0.1:8025");
}

}  // namespace
}  // namespace check

// What the new-mail window is given to show of a report, and where a link of
// a report may lead.
#include "check/report_page.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "check/report_file_name.h"
#include "tests/support/temp_dir.h"

namespace check {
namespace {

class ReportPageTest : public ::testing::Test {
 protected:
  std::string Dir() const { return dir.Path().string() + "/"; }
  void Write(std::string_view description, const std::string& bytes) {
    testsupport::WriteFile(ReportFilePath(Dir(), description), bytes);
  }
  testsupport::TempDir dir;
};

TEST_F(ReportPageTest, ReadsTheReportUnderTheNameTheCheckWritesItAs) {
  // Mapped names as well as plain ones: '/' cannot stand in a file name.
  Write("Home", "<HTML><BODY>home\r\n</BODY></HTML>\r\n");
  Write("Work/Mail", "<HTML><BODY>work\r\n</BODY></HTML>\r\n");
  Write("B\xFCro", "<p>B\xFCro \xE9t\xE9</p>");           // ANSI, as the scan writes it
  Write("Utf", "<p>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC</p>");  // a raw page of a UTF-8 service
  EXPECT_TRUE(LoadReportPage(Dir(), "Home").html.contains(QStringLiteral("home")));
  EXPECT_TRUE(LoadReportPage(Dir(), "Work/Mail").html.contains(QStringLiteral("work")));
  EXPECT_TRUE(LoadReportPage(Dir(), "B\xFCro").html.contains(QStringLiteral("Büro été")));
  EXPECT_TRUE(LoadReportPage(Dir(), "Utf").html.contains(QStringLiteral("été €")));
  const ReportPage home = LoadReportPage(Dir(), "Home");
  EXPECT_TRUE(home.found);
  EXPECT_FALSE(home.cut);
}

TEST_F(ReportPageTest, WithoutAReadableReportSaysThereIsNoneYet) {
  std::filesystem::create_directory(dir.Path() / "Folder");
  ASSERT_EQ(::mkfifo(ReportFilePath(Dir(), "Pipe").c_str(), 0600), 0);  // would block a reader
  for (const char* description : {"Nobody", "Folder", "Pipe", "<b>&amp;"}) {
    SCOPED_TRACE(description);
    const ReportPage page = LoadReportPage(Dir(), description);
    EXPECT_FALSE(page.found);
    EXPECT_TRUE(page.html.contains(QStringLiteral("There is no report for")));
  }
  // The description is text on that page, never markup.
  EXPECT_TRUE(
      LoadReportPage(Dir(), "<b>&amp;").html.contains(QStringLiteral("&lt;b&gt;&amp;amp;")));
}

TEST_F(ReportPageTest, ALongReportIsCutAtALineEndAndSaysSo) {
  std::string rows = "<HTML><BODY>\r\n";
  for (int i = 0; i < 100; ++i) rows += "<tr><td>row " + std::to_string(i) + "</td></tr>\r\n";
  rows += "</BODY></HTML>\r\n";
  Write("Big", rows);
  const std::size_t limit = 500;
  const ReportPage page = LoadReportPage(Dir(), "Big", limit);
  EXPECT_TRUE(page.cut);
  const qsizetype notice = page.html.indexOf(QStringLiteral("<p><b>The report is cut here."));
  ASSERT_GT(notice, 0);
  EXPECT_LE(static_cast<std::size_t>(notice), limit);
  EXPECT_TRUE(page.html.left(notice).endsWith(QStringLiteral("</td></tr>\r\n")));

  // One long line: cut before its last tag, never inside one.
  Write("Line", std::string(400, 'x') + "<a href=\"http://example.org/\">" + std::string(400, 'y'));
  const ReportPage line = LoadReportPage(Dir(), "Line", limit);
  EXPECT_TRUE(line.cut);
  EXPECT_TRUE(line.html.startsWith(QString(400, QLatin1Char('x')) + QStringLiteral("<p><b>")));

  // A report of exactly the limit is whole.
  Write("Exact", std::string(limit, 'z'));
  EXPECT_FALSE(LoadReportPage(Dir(), "Exact", limit).cut);
}

TEST(ReportLinkTarget, OpensOnlyTheWebAndMailAndRelativeLinksLeadToTheService) {
  const struct {
    const char* link;
    const char* loginHost;
    const char* target;  // empty: not opened
  } cases[] = {
      {"/cgi-bin/getmsg?msg=MSG2", "mail.example.com",
       "http://mail.example.com/cgi-bin/getmsg?msg=MSG2"},
      {"getmsg?msg=MSG2", "127.0.0.1:8025", "http://127.0.0.1:8025/getmsg?msg=MSG2"},
      {"/cgi-bin/x", "[::1]:8025", "http://[::1]:8025/cgi-bin/x"},
      {"inboxer.DBF", "mail.example.com", "http://mail.example.com/inboxer.DBF"},
      {"http://mail.example.com/cgi-bin/folders", "other",
       "http://mail.example.com/cgi-bin/folders"},
      {"HTTPS://Example.org/a b", "h", "https://example.org/a%20b"},
      {"mailto:ann@example.org?subject=Hi", "h", "mailto:ann@example.org?subject=Hi"},
      {"file:///etc/passwd", "h", ""},
      {"javascript:alert(1)", "h", ""},
      {"data:text/html,<b>x</b>", "h", ""},
      {"ftp://example.org/", "h", ""},
      {"mailto:", "h", ""},
      {"http:///nohost", "h", ""},
      {"/cgi-bin/x", "", ""},  // no service to resolve against
      {"/cgi-bin/x", "bad host/", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const QUrl target = ReportLinkTarget(QUrl(QString::fromUtf8(c.link)), c.loginHost);
    EXPECT_EQ(target.toString(QUrl::FullyEncoded).toStdString(), c.target);
  }
}

}  // namespace
}  // namespace check

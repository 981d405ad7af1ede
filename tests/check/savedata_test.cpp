/*
 * Exercises Savedata, which turns a fetched mailbox page into the account's report in the data
 * directory and returns the new-message count and a status. A page with a count line becomes a
 * CRLF table wrapped in HTML. The lines just before "</table>" are dropped, "&nbsp;" is replaced
 * and relative links get the service address in front. The tests also cover failed saves: a count
 * that is no number, a target that cannot be written, a page over the limits, a symbolic link at
 * the report's name and the running program. The file-error and size cases leave the earlier
 * report whole.
 */
#include "check/savedata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/exception.h"
#include "os/paths.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace check {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAddress = "http://127.0.0.1:8025";
// The count line "4 messages, 2 new" yields AccountNew 2. The two "foot" lines before "</table>"
// do not reach the report.
const std::string kPage =
    "<html>\r\n<b>Inbox</b>: 4 messages, 2 new\r\n<tr><td>&nbsp;</td>"
    "<td><a href=\"/cgi-bin/getmsg?msg=1\">Ann</a></td></tr>\r\nfoot 1\r\nfoot 2\r\n</table>\r\n";
const std::string kReport =
    "<HTML><BODY>\r\n<center><table border=1>\r\n<b>Inbox</b>: 4 messages, 2 new\r\n"
    "<tr><td> </td><td><a href=\"http://127.0.0.1:8025/cgi-bin/getmsg?msg=1\">Ann</a></td></tr>"
    "\r\n</table></center>\r\n</BODY></HTML>\r\n";

// Listing the directory shows that no temporary file was left beside the report.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

class HeaderReport : public ::testing::Test {
 protected:
  std::string Dir() const { return m_dir.Path().string() + "/"; }
  std::string Home() const { return m_dir.File("Home"); }
  testsupport::TempDir m_dir;
};

TEST_F(HeaderReport, WritesTheReportOfTheAccountAndReplacesItAtTheNextCheck) {
  ScanOutcome outcome = Savedata(Dir(), "Home", kPage, kAddress);
  EXPECT_EQ(outcome.AccountNew, 2);
  EXPECT_EQ(outcome.AccountStatus, "");
  EXPECT_EQ(testsupport::ReadFile(Home()), kReport);

  // A page with no count line is kept line by line inside the wrapper and replaces the earlier
  // report. It is reported as "Error" with no new mail.
  outcome = Savedata(Dir(), "Home", "<p>Reason: busy</p>\nlater\n", kAddress);
  EXPECT_EQ(outcome.AccountNew, 0);
  EXPECT_EQ(outcome.AccountStatus, "Error");
  EXPECT_EQ(testsupport::ReadFile(Home()),
            "<HTML><BODY>\r\n<p>Reason: busy</p>\r\nlater\r\n</BODY></HTML>\r\n");
  EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"Home"});
  // Mail headers are the user's alone.
  EXPECT_EQ(fs::status(Home()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(HeaderReport, ACountThatIsNotANumberLeavesTheRawPage) {
  Savedata(Dir(), "Home", kPage, kAddress);
  const std::string page = "<b>Inbox</b>: 4 messages, many new\r\nrow\n</table>";
  // The count "many" cannot be converted. The page is first stored exactly as fetched, without
  // CRLF or wrapper, and then the conversion error propagates.
  EXPECT_THROW(Savedata(Dir(), "Home", page, kAddress), base::EConvertError);
  EXPECT_EQ(testsupport::ReadFile(Home()), page);
  EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"Home"});
}

TEST_F(HeaderReport, ReplacesASymbolicLinkAtTheReportsNameInsteadOfFollowingIt) {
  testsupport::TempDir outside;
  testsupport::WriteFile(Dir() + "inboxer.DBF", "table");
  testsupport::WriteFile(outside.File("mine"), "not yours");
  struct Link {
    const char* name;
    std::string target;
  } links[] = {{"Home", Dir() + "inboxer.DBF"},
               {"Work", outside.File("mine")},
               {"Old", outside.File("gone")}};
  // The three links point to another file of the data directory, to a file elsewhere and to
  // nothing. Each link is replaced by a regular file, and its target stays as it was, or absent.
  for (const Link& link : links) {
    SCOPED_TRACE(link.name);
    fs::create_symlink(link.target, Dir() + link.name);
    Savedata(Dir(), link.name, kPage, kAddress);
    EXPECT_FALSE(fs::is_symlink(Dir() + link.name));
    EXPECT_EQ(testsupport::ReadFile(Dir() + link.name), kReport);
  }
  EXPECT_EQ(testsupport::ReadFile(Dir() + "inboxer.DBF"), "table");
  EXPECT_EQ(testsupport::ReadFile(outside.File("mine")), "not yours");
  EXPECT_FALSE(fs::exists(outside.File("gone")));
}

TEST_F(HeaderReport, AFileThatCannotBeWrittenRaisesTheFileErrorAndLeavesTheOldOneWhole) {
  Savedata(Dir(), "Home", kPage, kAddress);
  fs::create_directory(Dir() + "Folder");
  testsupport::WriteFile(Dir() + "Folder/keep", "kept");
  // A directory standing at the report's name, and a data directory that does not exist. The
  // message names the raw directory and description.
  struct Case {
    std::string dataDir;
    std::string description;
  } cases[] = {{Dir(), "Folder"}, {Dir() + "missing/", "Home"}};
  for (const Case& c : cases) {
    try {
      Savedata(c.dataDir, c.description, kPage, kAddress);
      ADD_FAILURE() << "no error for " << c.dataDir << c.description;
    } catch (const base::EFCreateError& e) {
      EXPECT_EQ(e.Message(), "Cannot create file " + c.dataDir + c.description);
    }
  }
  EXPECT_EQ(testsupport::ReadFile(Dir() + "Folder/keep"), "kept");

  // A write cut short, of a raw page, then of a report: the old file stays.
  constexpr std::size_t kLimit = 64 * 1024;
  // The count "x" is no number, so the raw page is written as it is. At twice kLimit it cannot
  // fit.
  const std::string bigPage = "1 messages, x new\n<p>" + std::string(2 * kLimit, 'x') + "</p>\n";
  // This page fits under kLimit. Each of its 1000 relative links gains the 207-byte longAddress,
  // about 207000 bytes more, so only the finished report runs past the limit.
  std::string linkPage = "1 messages, 1 new\n";
  for (int i = 0; i < 1000; ++i) linkPage += "<a href=\"/cgi-bin/m\">m</a>\n";
  linkPage += "</table>\n";
  const std::string longAddress = "http://" + std::string(200, 'h');
  ASSERT_LT(linkPage.size(), kLimit);
  {
    testsupport::FileSizeLimit limit(kLimit);
    EXPECT_THROW(Savedata(Dir(), "Home", bigPage, kAddress), base::EFCreateError);
  }
  EXPECT_EQ(testsupport::ReadFile(Home()), kReport);
  {
    testsupport::FileSizeLimit limit(kLimit);
    EXPECT_THROW(Savedata(Dir(), "Home", linkPage, longAddress), base::EFCreateError);
  }
  EXPECT_EQ(testsupport::ReadFile(Home()), kReport);
  // Neither failed write left a partial file behind.
  EXPECT_EQ(Names(m_dir.Path()), (std::set<std::string>{"Folder", "Home"}));
}

// The three pages have one byte too many, one newline too many, and a non-numeric count whose raw
// page would otherwise be saved. In each case the size check comes before any file is written.
TEST_F(HeaderReport, APageAboveTheLimitIsRefusedBeforeAnyFileIsTouched) {
  Savedata(Dir(), "Home", kPage, kAddress);
  struct Case {
    const char* name;
    std::string page;
  } cases[] = {
      {"bytes", std::string(kMaxPageBytes + 1, 'x')},
      {"lines", std::string(kMaxPageLines + 1, '\n')},
      {"lines of a page whose count is no number",
       "1 messages, x new\n" + std::string(kMaxPageLines, '\n')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(Savedata(Dir(), "Home", c.page, kAddress), EPageTooLarge);
    EXPECT_EQ(testsupport::ReadFile(Home()), kReport);
    EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"Home"});
  }
}

// A renamed program beside its data: a description with the program's name
// must not replace it.
TEST_F(HeaderReport, NeverReplacesTheRunningProgram) {
  fs::path exe = os::ExecutablePath();
  // The executable's bytes are read first, so any write into it would show.
  const std::string before = testsupport::ReadFile(exe.string());
  EXPECT_THROW(Savedata(exe.parent_path().string() + "/", exe.filename().string(), kPage, kAddress),
               base::EFCreateError);
  EXPECT_EQ(testsupport::ReadFile(exe.string()), before);
}

}  // namespace
}  // namespace check

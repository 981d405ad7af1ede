#include "app/report_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "app/page_lines.h"
#include "base/exception.h"
#include "tests/support/temp_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The file read back is what counts, not what was written to it: someone may
// have changed it in between, anywhere against the buffer it is read through.
TEST(ReportFile, ReadingBackGivesTheFilesOwnTextWhenItChanged) {
  testsupport::TempDir dir;
  const std::string path = dir.File("Home");
  std::string big(300 * 1024, 'p');
  for (std::size_t at = 0; at < big.size(); at += 97) big[at] = '\n';
  std::string bigChangedLate = big;
  bigChangedLate[200 * 1024] = 'X';
  struct Case {
    const char* name;
    std::string written;
    std::string file;
  } cases[] = {
      {"same", "<html>\r\n</html>\r\n", "<html>\r\n</html>\r\n"},
      {"same, large", big, big},
      {"both empty", "", ""},
      {"changed", "<html>", "<HTML>"},
      {"changed after the first buffer", big, bigChangedLate},
      {"shorter", big, big.substr(0, 150 * 1024)},
      {"longer", "<html>", "<html></html>"},
      {"longer, large", big, big + big},
      {"emptied", big, ""},
      {"written empty", "", "<html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WriteFile(path, c.file);
    FileText back = ReadReportFile(path, c.written);
    EXPECT_EQ(back.asWritten, c.written == c.file);
    if (!back.asWritten) {
      EXPECT_EQ(std::string(back.bytes.get(), back.size), c.file);
    }
  }
}

TEST(ReportFile, ReadingBackRefusesAFileAboveTheLimitAndWhatIsNoFile) {
  testsupport::TempDir dir;
  const std::string path = dir.File("Home");
  const std::string page = "<html>";
  testsupport::WriteFile(path, page + std::string(kMaxPageBytes, 'x'));
  EXPECT_THROW(ReadReportFile(path, page), EPageTooLarge);

  testsupport::WriteFile(dir.File("target"), page);
  fs::create_symlink(dir.File("target"), dir.File("link"));
  fs::create_directory(dir.File("folder"));
  for (const char* name : {"link", "folder", "missing"}) {
    SCOPED_TRACE(name);
    try {
      ReadReportFile(dir.File(name), page);
      ADD_FAILURE() << "no error";
    } catch (const base::EFOpenError& e) {
      EXPECT_EQ(e.Message(), "Cannot open file " + dir.File(name));
    }
  }
}

// A second name of another file standing at the report's name loses the name;
// the file itself keeps its contents, however the report takes the name.
TEST(ReportFile, ReplacesAHardLinkWithoutWritingIntoItsFile) {
  testsupport::TempDir dir;
  const std::string data = dir.Path().string() + "/";
  testsupport::WriteFile(dir.File("inboxer.DBF"), "table");
  for (Takeover how : {Takeover::kSwap, Takeover::kRename}) {
    fs::create_hard_link(dir.File("inboxer.DBF"), dir.File("Home"));
    ReplaceReportFile(data, dir.File("Home"), "report", how);
    EXPECT_EQ(testsupport::ReadFile(dir.File("Home")), "report");
    EXPECT_EQ(testsupport::ReadFile(dir.File("inboxer.DBF")), "table");
    EXPECT_EQ(fs::hard_link_count(dir.File("inboxer.DBF")), 1u);
    fs::remove(dir.File("Home"));
  }
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace app

#include "check/report_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "base/exception.h"
#include "tests/support/temp_dir.h"

namespace check {
namespace {

namespace fs = std::filesystem;

// A second name of another file standing at the report's name loses the name;
// the file itself keeps its contents, however the report takes the name.
TEST(ReportFile, ReplacesAHardLinkWithoutWritingIntoItsFile) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.File("inboxer.DBF"), "table");
  for (os::Takeover how : {os::Takeover::kSwap, os::Takeover::kRename}) {
    fs::create_hard_link(dir.File("inboxer.DBF"), dir.File("Home"));
    ReplaceReportFile(dir.File("Home"), "report", how);
    EXPECT_EQ(testsupport::ReadFile(dir.File("Home")), "report");
    EXPECT_EQ(testsupport::ReadFile(dir.File("inboxer.DBF")), "table");
    EXPECT_EQ(fs::hard_link_count(dir.File("inboxer.DBF")), 1u);
    fs::remove(dir.File("Home"));
  }
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace check

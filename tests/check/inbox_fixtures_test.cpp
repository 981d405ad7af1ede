#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "check/inbox_scan.h"
#include "tests/support/inbox_page.h"
#include "tests/support/temp_dir.h"

namespace check {
namespace {

constexpr std::string_view kAddress = "http://127.0.0.1:8025";

// What every report holds, whatever the page: its frame, CR LF after every
// line, and no table cell the service alone could make sense of.
void ExpectSelfContained(const std::string& report) {
  EXPECT_EQ(report.rfind("<HTML><BODY>\r\n", 0), 0u);
  EXPECT_TRUE(report.ends_with("</BODY></HTML>\r\n"));
  for (std::size_t at = report.find('\n'); at != std::string::npos;
       at = report.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && report[at - 1] == '\r') << "bare LF at " << at;
  }
  EXPECT_EQ(report.find("nf.gif"), std::string::npos);
}

// The count of new messages a fixture's name promises: inbox_<count>_new...html.
// (No std::regex: GCC 12 warns inside it at -O2, and the name needs none.)
std::optional<int> PromisedNew(std::string_view file) {
  constexpr std::string_view kPrefix = "inbox_";
  if (!file.starts_with(kPrefix) || !file.ends_with(".html")) return std::nullopt;
  std::size_t digits = kPrefix.size();
  std::size_t end = digits;
  while (end < file.size() && file[end] >= '0' && file[end] <= '9') ++end;
  if (end == digits || file.substr(end, 4) != "_new") return std::nullopt;
  return std::stoi(std::string(file.substr(digits, end - digits)));
}

// The inbox pages of tests/check/fixtures are named for what they hold:
// inbox_<new messages>_new[_error][_...].html, with the expected report beside
// each in a .report file.
TEST(InboxFixtures, EachPageGivesTheCountOfItsName) {
  int pages = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(testsupport::SourceDir() / "tests/check/fixtures")) {
    std::string file = entry.path().filename().string();
    std::optional<int> promised = PromisedNew(file);
    if (!promised) continue;
    SCOPED_TRACE(file);
    ++pages;
    InboxScanResult r =
        InboxScan(PageLines(testsupport::ReadFile(entry.path().string())), kAddress);
    EXPECT_EQ(r.AccountNew, *promised);
    EXPECT_EQ(r.AccountStatus, file.find("_error") != std::string::npos ? "Error" : "");
    ExpectSelfContained(r.report.Text());
    std::filesystem::path expected = entry.path();
    expected.replace_extension(".report");
    EXPECT_EQ(r.report.Text(), testsupport::ReadFile(expected.string()));
  }
  EXPECT_GE(pages, 4);
}

TEST(InboxFixtures, AnInboxOfThousandsOfMessages) {
  constexpr int kMessages = 3000;
  constexpr int kNew = 17;
  const std::string page = testsupport::InboxPage(kMessages, kNew);
  InboxScanResult r = InboxScan(PageLines(page), kAddress);
  EXPECT_EQ(r.AccountNew, kNew);
  EXPECT_EQ(r.AccountStatus, "");
  const std::string& report = r.report.Text();
  ExpectSelfContained(report);
  // The frame and the table's two ends, the summary, five title cells and six
  // lines a message.
  EXPECT_EQ(r.report.Count(), 2u + 2u + 5u + 6u * kMessages + 1u);
  EXPECT_EQ(r.report[3], "<tr><td>New</td>");
  EXPECT_EQ(r.report[r.report.Count() - 3], "<td align=right>40k</td></tr>");
  EXPECT_EQ(report.find("&nbsp;"), std::string::npos);
  std::size_t links = 0;
  for (std::size_t at = report.find("/cgi-bin"); at != std::string::npos;
       at = report.find("/cgi-bin", at + 1)) {
    ++links;
    EXPECT_EQ(report.compare(at - kAddress.size(), kAddress.size(), kAddress), 0) << at;
  }
  EXPECT_EQ(links, static_cast<std::size_t>(kMessages));
}

}  // namespace
}  // namespace check

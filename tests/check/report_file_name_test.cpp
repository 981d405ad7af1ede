/*
 * Checks how ReportFileName turns an account description into a file name, and how Savedata stores
 * reports under those names. One table of descriptions drives the first and third tests. Each name
 * must match its expected value where one is given, must come out the same on every call and must
 * differ from every other name. It must also keep the shared rules on length, bytes and first
 * character. A long description keeps its beginning, followed by "%~" and lowercase hex digits.
 */
#include "check/report_file_name.h"

#include <gtest/gtest.h>
#include <QtCore/QString>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "check/savedata.h"
#include "tests/support/temp_dir.h"

namespace check {
namespace {

namespace fs = std::filesystem;

struct Case {
  std::string description;
  std::string name;  // empty: only the rules every name follows are checked
};

// Built once on the first call. The third test counts one report file per row, so every test must
// see the same rows.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"Home", "Home"},
      {"Work mail (old)", "Work mail (old)"},
      {"B\xFCro", "B\xC3\xBCro"},
      {"\x80uro", "\xE2\x82\xACuro"},
      {"\xC3\x28", "\xC3\x83("},  // not UTF-8: read as the ANSI text it is
      {"../x", "%2E.%2Fx"},
      {"a/b", "a%2Fb"},
      {"a%2Fb", "a%252Fb"},
      {"/etc/passwd", "%2Fetc%2Fpasswd"},
      {".", "%2E"},
      {"..", "%2E."},
      {"", "%"},
      {"%", "%25"},
      {".hidden", "%2Ehidden"},
      {"-rf", "%2Drf"},
      {"ROZAZAV.INI", "%52OZAZAV.INI"},
      {"rozazav.ini", "%72ozazav.ini"},
      {"RoZaZaV.iNi", "%52oZaZaV.iNi"},
      {"ROZAZAV.INI.tmp", "%52OZAZAV.INI.tmp"},
      {"inboxer.DBF", "%69nboxer.DBF"},
      {"INBOXER.cdx", "%49NBOXER.cdx"},
      {"inboxer.cdx", "%69nboxer.cdx"},
      {"inboxer", "%69nboxer"},
      {"Inboxer news", "Inboxer news"},
      {"tab\there", "tab%09here"},
      {"line\r\nbreak", "line%0D%0Abreak"},
      {std::string("nul\0byte", 8), "nul%00byte"},
      {"\x81\x8D\x8F\x90\x9D\x7F", "%81%8D%8F%90%9D%7F"},
      {std::string(kMaxReportNameBytes, 'a'), std::string(kMaxReportNameBytes, 'a')},
      {std::string(300, 'a'), ""},
      {std::string(299, 'a') + "b", ""},
      {std::string(300, '\xFC'), ""},
      {std::string(100, '/'), ""},
  };
  return cases;
}

// QString::fromUtf8 replaces invalid sequences, so a string that is not valid UTF-8 comes back
// changed and the comparison fails.
bool IsUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toStdString() == s;
}

TEST(ReportFileName, MapsEachDescriptionToASafeUniqueName) {
  std::set<std::string> names;
  for (const Case& c : Cases()) {
    SCOPED_TRACE("description \"" + c.description + "\"");
    std::string name = ReportFileName(c.description);
    if (!c.name.empty()) {
      EXPECT_EQ(name, c.name);
    }
    // The same description must map to the same name again, or a later save would miss its earlier
    // report.
    EXPECT_EQ(ReportFileName(c.description), name);
    // The set keeps every name so far. The 300 'a' row and the 299 'a' plus 'b' row share their
    // first 94 bytes once shortened, so only the hex digits can keep them apart.
    EXPECT_TRUE(names.insert(name).second) << "shared name " << name;
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), kMaxReportNameBytes);
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find('\0'), std::string::npos);
    EXPECT_NE(name[0], '.');
    EXPECT_NE(name[0], '-');
    EXPECT_TRUE(IsUtf8(name));
  }
}

TEST(ReportFileName, ShortensALongNameAndKeepsItsBeginning) {
  // Three hundred 'a' keep 94 of them, then the marker "%~", then hex digits up to
  // kMaxReportNameBytes.
  std::string name = ReportFileName(std::string(300, 'a'));
  EXPECT_EQ(name.size(), kMaxReportNameBytes);
  EXPECT_EQ(name.substr(0, 94), std::string(94, 'a'));
  EXPECT_EQ(name.substr(94, 2), "%~");
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 96), std::string::npos);
  // Never in the middle of a character or an escape.
  EXPECT_EQ(ReportFileName(std::string(300, '\xFC')).substr(90, 6), "\xC3\xBC\xC3\xBC%~");
  // A '/' is escaped as three bytes and 94 is not a multiple of three. Thirty-one escapes fill 93
  // bytes, so the marker starts at byte 93, not 94.
  EXPECT_EQ(ReportFileName(std::string(100, '/')).substr(90, 5), "%2F%~");
  EXPECT_EQ(ReportFilePath("/data/", "a/b"), "/data/a%2Fb");
}

// Every description of the table checked in turn in one data directory that
// holds the program's files: each report lands in a file of its own there, and
// nothing else is touched.
TEST(ReportFileName, ReportsOfEveryDescriptionStayApartInTheDataDirectory) {
  testsupport::TempDir root;
  const fs::path data = root.Path() / "data";
  fs::create_directories(data);
  const std::string dataDir = data.string() + "/";
  // The program's own files, whose names other rows of the table take in other spellings.
  const std::vector<std::string> programFiles = {"ROZAZAV.INI", "inboxer.DBF", "inboxer.cdx",
                                                 "inboxer"};
  for (const auto& file : programFiles) testsupport::WriteFile(dataDir + file, "program " + file);
  // A file beside the data directory, where a description such as "../x" would land if it were not
  // escaped.
  testsupport::WriteFile(root.File("x"), "outside");

  // The two lines before "</table>" are absent from the expected report, which also has CRLF line
  // ends and a wrapper.
  const std::string page = "1 messages, 1 new\nrow\nfoot\nfoot\n</table>\n";
  for (const Case& c : Cases()) {
    SCOPED_TRACE("description \"" + c.description + "\"");
    EXPECT_NO_THROW(Savedata(dataDir, c.description, page, "http://127.0.0.1:8025"));
  }

  for (const auto& file : programFiles) {
    EXPECT_EQ(testsupport::ReadFile(dataDir + file), "program " + file);
  }
  EXPECT_EQ(testsupport::ReadFile(root.File("x")), "outside");
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(root.Path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2u);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(data)) {
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
    ++files;
  }
  // Each description must add a file of its own and overwrite none of the files already there.
  EXPECT_EQ(files, programFiles.size() + Cases().size());
  const std::string report =
      "<HTML><BODY>\r\n<center><table border=1>\r\n1 messages, 1 new\r\nrow\r\n"
      "</table></center>\r\n</BODY></HTML>\r\n";
  for (const Case& c : Cases()) {
    EXPECT_EQ(testsupport::ReadFile(ReportFilePath(dataDir, c.description)), report)
        << c.description;
  }
}

}  // namespace
}  // namespace check

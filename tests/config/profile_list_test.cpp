/*
 * Exercises LoadProfiles, which opens the profile table in a data directory, creating an empty one
 * if none exists. It fills a ProfileList with the descriptions in index order and their count, and
 * it rewrites legacy passwords as it walks the table. Each test gets a fresh temporary directory,
 * table and list from the fixture. Tables are written byte by byte with HandMadeTable, so the
 * bytes under test do not depend on the table layer.
 */
#include "config/profile_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/code_page.h"
#include "config/dbf_error.h"
#include "config/password.h"
#include "config/profile.h"
#include "tests/config/dbf_fixture.h"
#include "tests/support/temp_dir.h"

namespace config {
namespace {

using dbftest::HandMadeTable;
using dbftest::RawField;
using testsupport::ReadFile;
using testsupport::WriteFile;

class ProfileListTest : public testing::Test {
 protected:
  // Ends in a slash because LoadProfiles joins it directly with the file name, as the error
  // message below shows.
  std::string Dir() const { return dir.Path().string() + "/"; }
  std::string Path() const { return dir.File("inboxer.DBF"); }

  testsupport::TempDir dir;
  ProfileTable table;
  ProfileList list;
};

TEST_F(ProfileListTest, WithoutATableAnEmptyOneIsCreated) {
  LoadProfiles(table, Dir(), list);
  EXPECT_TRUE(list.entries.empty());
  EXPECT_EQ(list.ProfileCount, 0);
  // An empty table is the 193-byte header plus the 0x1A end marker, 194 bytes.
  EXPECT_EQ(ReadFile(Path()).size(), dbftest::kEmptyTableSize);
  EXPECT_TRUE(table.Active());
}

TEST_F(ProfileListTest, ATableThatCannotBeCreatedIsReportedMissing) {
  try {
    // The subdirectory does not exist, so creation fails and the message names the full file path
    // after two spaces.
    LoadProfiles(table, Dir() + "missing/", list);
    ADD_FAILURE();
  } catch (const EDbfError& e) {
    EXPECT_EQ(e.Message(), "Table does not exist on the path  " + Dir() + "missing/inboxer.DBF");
  }
  EXPECT_FALSE(table.Active());
}

TEST_F(ProfileListTest, TheListIsInIndexOrderAndProfilesAddedLaterFollowIt) {
  WriteFile(Path(), HandMadeTable({{"Work", "", "w", "<", ""},
                                   {"Home", "", "h", ">", ""},
                                   {"Club", "", "c", "<", ""}}));
  LoadProfiles(table, Dir(), list);
  EXPECT_EQ(list.entries, (base::StringList{"Club", "Home", "Work"}));
  EXPECT_EQ(list.ProfileCount, 3);
  EXPECT_EQ(table.GetField(kFieldProfile), "Club") << "left on the first record";
  // A profile added through the table takes its place in index order on the next load, ahead of
  // "Club".
  AddProfile(table, {"Attic", "a", "", true});
  LoadProfiles(table, Dir(), list);
  EXPECT_EQ(list.entries, (base::StringList{"Attic", "Club", "Home", "Work"}));
}

TEST_F(ProfileListTest, LegacyPasswordsAreRewrittenWhenTheTableIsOpened) {
  std::string on = dbftest::EncryptLegacy("pass");
  std::string off = dbftest::EncryptLegacy("abc");
  // Written through the transliteration like any value: the file holds OEM.
  auto oem = [](const std::string& ansi) { return *base::AnsiToOemExact(ansi); };
  WriteFile(Path(), HandMadeTable({{"On", "", "n", oem("@1" + on), ""},
                                   {"Off", "", "f", oem("@0" + off), ""},
                                   {"Now", "", "w", "<bcd", ""}}));
  LoadProfiles(table, Dir(), list);
  EXPECT_EQ(list.entries, (base::StringList{"Now", "Off", "On"}));
  std::string bytes = ReadFile(Path());
  // Records are in file order: "On" had "@1" and now holds "<qbtt", "Off" lost its flag, and the
  // current "<bcd" is left as it was.
  EXPECT_EQ(RawField(bytes, 0, dbftest::kPasswordAt), dbftest::Padded("<qbtt", 20));
  EXPECT_EQ(RawField(bytes, 1, dbftest::kPasswordAt), dbftest::Padded(">bcd", 20));
  EXPECT_EQ(RawField(bytes, 2, dbftest::kPasswordAt), dbftest::Padded("<bcd", 20));
  EXPECT_EQ(ReadProfile(table, "On")->Password, "pass");
  EXPECT_FALSE(ReadProfile(table, "Off")->Check);
}

TEST_F(ProfileListTest, ATableThatCannotBeOpenedFailsTheWalk) {
  WriteFile(dir.File("elsewhere.DBF"), HandMadeTable({{"P", "", "n", "", ""}}));
  // The profile file is a symbolic link, which the table does not open; the walk then fails with
  // "Table not active" and the list gets nothing.
  ASSERT_EQ(symlink(dir.File("elsewhere.DBF").c_str(), Path().c_str()), 0);
  try {
    LoadProfiles(table, Dir(), list);
    ADD_FAILURE();
  } catch (const EDbfError& e) {
    EXPECT_EQ(e.Message(), "Table not active");
  }
  EXPECT_TRUE(list.entries.empty());
}

TEST_F(ProfileListTest, AReadOnlyTableWithALegacyValueStopsThereWithWhatWasRead) {
  WriteFile(
      Path(),
      HandMadeTable({{"A", "", "a", "<", ""}, {"B", "", "b", "@1x", ""}, {"C", "", "c", "<", ""}}));
  // In index order the walk lists "A", then meets the legacy value of "B", whose rewrite is
  // refused; the exception leaves "A" and "B" listed with a count of 2, and "C" is never read.
  table.SetReadOnly(true);
  try {
    LoadProfiles(table, Dir(), list);
    ADD_FAILURE();
  } catch (const EDbfError& e) {
    EXPECT_EQ(e.Message(), "Cannot modify a read-only table");
  }
  EXPECT_EQ(list.entries, (base::StringList{"A", "B"}));
  EXPECT_EQ(list.ProfileCount, 2);
}

}  // namespace
}  // namespace config

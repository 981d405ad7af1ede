/*
 * Tests ProfileTable, the DBF file of mail profiles, together with the helpers built on it:
 * AddProfile, ReadProfile, ChangeProfile and DeleteProfile. The tests cover the byte layout on
 * disk, how values are cut and trimmed, index order and lookups, and OEM/ANSI transliteration.
 * They also cover the errors raised on a closed or read-only table and how the file is found. The
 * fixture creates and opens an empty table in a temporary directory. Reopen opens it again, then
 * builds and selects the in-memory description index that lookups among duplicates depend on.
 * Results are checked byte by byte with HandMadeTable and RawField.
 */
#include "config/profile_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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
using dbftest::TableOptions;
using testsupport::ReadFile;
using testsupport::WriteFile;

class ProfileTableTest : public testing::Test {
 protected:
  // The path must be set before CreateTable and OpenTable, which find the file through it; the
  // trailing slash is needed because the file name is appended to it.
  void SetUp() override {
    table.SetDBFPath(dir.Path().string() + "/");
    table.CreateTable();
    table.OpenTable();
  }
  // BuildIndex takes the full path and SelectIndex only the name and tag; the index must exist
  // before it can be selected.
  void Reopen() {
    table.OpenTable();
    table.BuildIndex(table.DBFPath() + kProfileIndexName);
    table.SelectIndex(kProfileIndexName, kProfileIndexTag);
  }
  std::string Bytes() const { return ReadFile(dir.File("inboxer.DBF")); }

  testsupport::TempDir dir;
  ProfileTable table;
};

TEST_F(ProfileTableTest, StoresThePasswordBehindItsFlag) {
  AddProfile(table, {"On", "alice", "abc", true});
  AddProfile(table, {"Off", "bob", "abc", false});
  std::string bytes = Bytes();
  EXPECT_EQ(RawField(bytes, 0, dbftest::kPasswordAt), dbftest::Padded("<bcd", 20));
  EXPECT_EQ(RawField(bytes, 1, dbftest::kPasswordAt), dbftest::Padded(">bcd", 20));
  // AddProfile is given no server, so the server field gets kDefaultMailHost.
  EXPECT_EQ(RawField(bytes, 0, dbftest::kServerAt), dbftest::Padded(kDefaultMailHost, 60));
  EXPECT_EQ(RawField(bytes, 0, dbftest::kColorAt), "  ") << "an added profile has no colour";
  auto on = ReadProfile(table, "On");
  ASSERT_TRUE(on);
  EXPECT_EQ(on->Password, "abc");
  EXPECT_TRUE(on->Check);
  EXPECT_FALSE(ReadProfile(table, "Off")->Check);
  // The header counts the records and carries the date of the last write.
  EXPECT_EQ(bytes.substr(4, 4), dbftest::Little(2, 4));
  // 193 + 2 × 173 + 1 = 540: the header, two records and the end marker.
  EXPECT_EQ(bytes.size(), dbftest::kHeaderLength + 2 * dbftest::kRecordLength + 1);
  EXPECT_EQ(bytes.back(), '\x1A');
}

TEST_F(ProfileTableTest, ChangingRewritesTheRecordButNeverItsDescription) {
  AddProfile(table, {"Home", "alice", "abc", true});
  // The arguments are name, password and check, and nullopt keeps the stored password.
  ASSERT_TRUE(ChangeProfile(table, "Home", {"alicia", std::nullopt, false}));
  auto home = ReadProfile(table, "Home");
  EXPECT_EQ(home->Name, "alicia");
  EXPECT_EQ(home->Password, "abc");
  EXPECT_FALSE(home->Check);
  // After a change the colour field holds "0 ", while an add leaves it blank.
  EXPECT_EQ(RawField(Bytes(), 0, dbftest::kColorAt), "0 ");
  // Changing an unknown description returns false and adds no record.
  EXPECT_FALSE(ChangeProfile(table, "Away", {"x", "y", true}));
  EXPECT_EQ(table.RecordCount(), 1u);
  // A 19-character password is refused with EDbfError and no record is left behind, so the count
  // stays 1.
  EXPECT_THROW(AddProfile(table, {"Long", "x", std::string(19, 'p'), true}), EDbfError);
  EXPECT_EQ(table.RecordCount(), 1u);
}

TEST_F(ProfileTableTest, ValuesAreCutToTheirFieldAndLoseTrailingBlanks) {
  std::string description(35, 'd');
  // Characters 0 to 28 are 'd' and 29 to 34 are "123456", so a 30-character cut keeps only the
  // "1".
  description.replace(29, 6, "123456");
  AddProfile(table, {description, "  login  ", "pw", true});
  EXPECT_EQ(RawField(Bytes(), 0, dbftest::kProfileAt), description.substr(0, 30));
  // The 35-character key is cut in the same way, so it still finds the record.
  auto profile = ReadProfile(table, description);  // looked up by the same cut
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->Description, description.substr(0, 30));
  // Trailing blanks are dropped from "  login  " but leading ones are kept.
  EXPECT_EQ(profile->Name, "  login") << "leading blanks are data";
  // Trailing blanks in a lookup key are ignored as well.
  EXPECT_TRUE(table.FindProfile(description.substr(0, 30) + "  "));
}

TEST_F(ProfileTableTest, LookupsOfADuplicateDescriptionReachTheFirstInIndexOrder) {
  AddProfile(table, {"Same", "first", "a", true});
  AddProfile(table, {"Other", "other", "b", true});
  AddProfile(table, {"Same", "second", "c", false});
  Reopen();
  // Among equal keys the index keeps the order in which they were added, so "first" comes before
  // "second".
  EXPECT_EQ(dbftest::Walk(table), (std::vector<std::string>{"Other", "Same", "Same"}));
  EXPECT_EQ(ReadProfile(table, "Same")->Name, "first");
  ASSERT_TRUE(DeleteProfile(table, "Same"));
  // Once the first "Same" is deleted, the same lookup reaches the second one.
  EXPECT_EQ(ReadProfile(table, "Same")->Name, "second");
}

TEST_F(ProfileTableTest, DeletingTheLastProfileLeavesAnEmptyTable) {
  AddProfile(table, {"Only", "me", "pw", true});
  ASSERT_TRUE(DeleteProfile(table, "Only"));
  std::string bytes = Bytes();
  // Deleting the only record packs the file down to an empty table. The date bytes 1 to 3 are
  // taken from the file itself, so every other byte is compared exactly.
  EXPECT_EQ(bytes, HandMadeTable({}, TableOptions().WithDate(bytes.substr(1, 3))));
  EXPECT_EQ(table.RecordCount(), 0u);
  EXPECT_TRUE(table.AtEnd());
  // A second delete finds nothing and returns false.
  EXPECT_FALSE(DeleteProfile(table, "Only"));
}

TEST_F(ProfileTableTest, WalksAndFindsInDescriptionOrderKeepingItAcrossAdds) {
  for (const char* d : {"b", "C", "a", "B"}) AddProfile(table, {d, d, "", true});
  // With no index selected, the walk follows record order.
  EXPECT_EQ(dbftest::Walk(table), (std::vector<std::string>{"b", "C", "a", "B"}));
  table.BuildIndex(table.DBFPath() + kProfileIndexName);
  table.SelectIndex(kProfileIndexName, kProfileIndexTag);
  // The order is bytewise, so capitals sort before small letters: "B", "C", "a", "b".
  EXPECT_EQ(dbftest::Walk(table), (std::vector<std::string>{"B", "C", "a", "b"}));
  AddProfile(table, {"A", "new", "", true});
  // A profile added while the index is selected goes straight into its sorted place.
  EXPECT_EQ(dbftest::Walk(table), (std::vector<std::string>{"A", "B", "C", "a", "b"}));
  EXPECT_EQ(ReadProfile(table, "A")->Name, "new");
  EXPECT_FALSE(std::filesystem::exists(dir.File(kProfileIndexName)))
      << "the index lives in memory; a file of that name must be a real compound index";
  // The compound index knows only the tag kProfileIndexTag.
  EXPECT_THROW(table.SelectIndex(kProfileIndexName, "other"), EDbfError);
}

TEST_F(ProfileTableTest, AFailedLookupLeavesNoCurrentRecord) {
  AddProfile(table, {"Here", "me", "pw", true});
  EXPECT_FALSE(table.FindProfile("There"));
  EXPECT_FALSE(table.Found());
  EXPECT_TRUE(table.AtEnd());
  // With no current record, GetField returns an empty string rather than throwing.
  EXPECT_EQ(table.GetField(kFieldName), "");
  // Editing needs a current record.
  EXPECT_THROW(table.BeginEdit(), EDbfError);
  EXPECT_FALSE(table.FindProfile("\x80uro")) << "text the table cannot hold is in no record";
}

TEST_F(ProfileTableTest, FieldsAreNamedWithoutRegardToCase) {
  AddProfile(table, {"P", "login", "pw", true});
  table.FindProfile("P");
  EXPECT_EQ(table.GetField("nAmE"), "login");
  // The stored form comes back as it is: "pw" with its flag is "<qx".
  EXPECT_EQ(table.GetField("PASSWORD"), "<qx");
  try {
    table.GetField("Nope");
    ADD_FAILURE();
  } catch (const EDbfError& e) {
    // The message quotes the field name as it was given.
    EXPECT_EQ(e.Message(), "Field 'Nope' not found");
  }
}

TEST_F(ProfileTableTest, RecordCountCountsARecordBeingAdded) {
  AddProfile(table, {"P", "login", "pw", true});
  table.BeginAppend();
  // The pending appended record is counted until Cancel drops it.
  EXPECT_EQ(table.RecordCount(), 2u);
  table.Cancel();
  EXPECT_EQ(table.RecordCount(), 1u);
}

TEST_F(ProfileTableTest, TextIsOemOnDiskAndAnsiInMemory) {
  AddProfile(table, {"Caf\xE9", "\xFC\xDF", "", true});  // é; ü ß
  std::string bytes = Bytes();
  // The file holds OEM bytes, and reading turns them back into the ANSI text.
  EXPECT_EQ(RawField(bytes, 0, dbftest::kProfileAt), dbftest::Padded("Caf\x82", 30));
  EXPECT_EQ(RawField(bytes, 0, dbftest::kNameAt), dbftest::Padded("\x81\xE1", 60));
  EXPECT_EQ(ReadProfile(table, "Caf\xE9")->Name, "\xFC\xDF");
  EXPECT_FALSE(table.CanHold("\x80"));  // the euro sign has no OEM counterpart
  EXPECT_TRUE(table.CanHold("\xA2"));   // the cent sign has
  table.BeginEdit();
  table.PutField(kFieldName, "5\x80");
  table.Post();
  // A character with no OEM counterpart is written as '?' and read back as "?".
  EXPECT_EQ(table.GetField(kFieldName), "5?");
}

// HandMadeTable puts the language driver in header byte 29; a value of 0x02 makes the table read
// and write code page 850.
TEST(ProfileTableCodePage, ATableThatNamesCodePage850IsReadAndWrittenInIt) {
  testsupport::TempDir dir;
  // o with stroke: 0x9B in code page 850, a cent sign in 437, 0xF8 in ANSI.
  WriteFile(dir.File("inboxer.DBF"), HandMadeTable({{"S\x9Bren", "", "x", "", ""}},
                                                   TableOptions().WithLanguageDriver(0x02)));
  ProfileTable table;
  table.SetDBFPath(dir.Path().string() + "/");
  table.OpenTable();
  EXPECT_EQ(table.GetField(kFieldProfile), "S\xF8ren");
  EXPECT_TRUE(table.CanHold("\xD8"));
  EXPECT_FALSE(table.CanHold("\x80")) << "850 has no euro sign";
  // Only the name changes; the nullopt password and check keep what is stored.
  ASSERT_TRUE(ChangeProfile(table, "S\xF8ren", {"\xD8ystein", std::nullopt, std::nullopt}));
  std::string bytes = ReadFile(dir.File("inboxer.DBF"));
  EXPECT_EQ(RawField(bytes, 0, dbftest::kNameAt), dbftest::Padded("\x9Dystein", 60));
  EXPECT_EQ(bytes[29], '\x02') << "the code page named stays";
}

TEST_F(ProfileTableTest, EveryByteThroughEncodeStoreAndDecode) {
  for (int b = 0; b < 256; ++b) {
    std::string description = "byte " + std::to_string(b);
    // Each byte value is tried twice: once between '<' and '>', and once alone at the end of the
    // value.
    AddProfile(table, {description, "", std::string("<") + static_cast<char>(b) + ">", true});
    AddProfile(table, {description + " last", "", std::string(1, static_cast<char>(b)), true});
  }
  Reopen();
  std::vector<int> lost;
  for (int b = 0; b < 256; ++b) {
    std::string description = "byte " + std::to_string(b);
    std::string inside = ReadProfile(table, description)->Password;
    std::string last = ReadProfile(table, description + " last")->Password;
    // The stored form is the password plus one, which must have an OEM counterpart.
    bool storable = base::AnsiToOemExact(std::string(1, static_cast<char>(b + 1))).has_value();
    EXPECT_EQ(inside == std::string("<") + static_cast<char>(b) + ">", storable) << b;
    if (!storable) {
      // '?' is 0x3F, and decoding subtracts one to give 0x3E, '>'; hence "<>>".
      EXPECT_EQ(inside, "<>>") << "stored as \"?\", read back as \"?\" minus one";
      lost.push_back(b);
    }
    // At the end of the value, 0x1F is stored as a blank, and trailing blanks are not kept.
    EXPECT_EQ(last == std::string(1, static_cast<char>(b)), storable && b != 0x1F) << b;
  }
  // The test pins the number of byte values that do not survive the round trip.
  EXPECT_EQ(lost.size(), 256u - 182u);
  EXPECT_EQ(lost.front(), 0x7F) << "0x7F + 1 is the euro sign";
  // 0xFF + 1 wraps to 0x00, which is stored as itself and decodes back to 0xFF.
  EXPECT_EQ(ReadProfile(table, "byte 255")->Password, std::string("<\xFF>"))
      << "255 wraps to 0, which is stored as itself";
}

// Each operation on a table that was never opened throws "Table not active", while CloseTable does
// not throw.
TEST(ProfileTableErrors, OperationsOnAClosedTableRaiseTableNotActive) {
  ProfileTable table;
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"First", [&] { table.First(); }},
      {"Next", [&] { table.Next(); }},
      {"AtEnd", [&] { table.AtEnd(); }},
      {"FindProfile", [&] { table.FindProfile("x"); }},
      {"GetField", [&] { table.GetField(kFieldName); }},
      {"BeginEdit", [&] { table.BeginEdit(); }},
      {"BeginAppend", [&] { table.BeginAppend(); }},
      {"PutField", [&] { table.PutField(kFieldName, "x"); }},
      {"Post", [&] { table.Post(); }},
      {"DeleteCurrent", [&] { table.DeleteCurrent(); }},
      {"Pack", [&] { table.Pack(); }},
      {"RecordCount", [&] { table.RecordCount(); }},
      {"BuildIndex", [&] { table.BuildIndex(kProfileIndexName); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    try {
      operation();
      ADD_FAILURE() << "no error";
    } catch (const EDbfError& e) {
      EXPECT_EQ(e.Message(), "Table not active");
    }
  }
  EXPECT_NO_THROW(table.CloseTable());
}

TEST(ProfileTableErrors, ChangesToAReadOnlyTableAreRefused) {
  testsupport::TempDir dir;
  // The second record carries the deleted mark.
  std::string bytes = HandMadeTable({{"P", "", "n", "<qx", ""}, {"Q", "", "m", "*", "", true}});
  WriteFile(dir.File("inboxer.DBF"), bytes);
  ProfileTable table;
  table.SetDBFPath(dir.Path().string() + "/");
  table.SetReadOnly(true);
  table.OpenTable();
  EXPECT_TRUE(table.ReadOnly());
  // The stored "<qx" decodes to "pw" with the check on.
  EXPECT_EQ(ReadProfile(table, "P")->Password, "pw");
  EXPECT_EQ(table.RecordCount(), 2u) << "a deleted record stays when the table cannot be packed";
  // A deleted record is counted but never found.
  EXPECT_FALSE(table.FindProfile("Q"));
  for (const auto& operation :
       std::vector<std::function<void()>>{[&] { table.BeginEdit(); }, [&] { table.BeginAppend(); },
                                          [&] { table.DeleteCurrent(); }, [&] { table.Pack(); }}) {
    // Each operation starts from a current record, so the only thing that can refuse it is the
    // read-only state.
    table.FindProfile("P");
    try {
      operation();
      ADD_FAILURE() << "no error";
    } catch (const EDbfError& e) {
      EXPECT_EQ(e.Message(), "Cannot modify a read-only table");
    }
  }
  // None of the refused operations touched the file.
  EXPECT_EQ(ReadFile(dir.File("inboxer.DBF")), bytes);
}

TEST(ProfileTableErrors, AMissingTableIsNamedWithItsPath) {
  testsupport::TempDir dir;
  ProfileTable table;
  table.SetDBFPath(dir.Path().string() + "/");
  try {
    table.OpenTable();
    ADD_FAILURE();
  } catch (const EDbfError& e) {
    EXPECT_EQ(e.Message(), "Table does not exist on the path  " + dir.File("inboxer.DBF"));
  }
  // A file name that does not exist fails in the same way and leaves the table closed.
  table.SetDBFName("other");
  EXPECT_THROW(table.OpenTable(), EDbfError);
  EXPECT_FALSE(table.Active());
}

// A file whose name differs only in letter case is found and written in place.
TEST(ProfileTableFile, IsFoundWhateverTheCaseOfItsName) {
  testsupport::TempDir dir;
  WriteFile(dir.File("INBOXER.dbf"), HandMadeTable({{"P", "", "n", "<qx", ""}}));
  ProfileTable table;
  table.SetDBFPath(dir.Path().string() + "/");
  EXPECT_TRUE(table.Exists());
  table.OpenTable();
  AddProfile(table, {"Q", "m", "", true});
  // The add wrote to the existing file and did not create a second one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  EXPECT_EQ(ReadFile(dir.File("INBOXER.dbf")).size(),
            dbftest::kHeaderLength + 2 * dbftest::kRecordLength + 1);
}

// A writable table is packed when it is opened, so deleted records disappear from both the count
// and the file.
TEST(ProfileTableFile, RecordsDeletedByAnotherProgramArePackedAtOpen) {
  testsupport::TempDir dir;
  WriteFile(dir.File("inboxer.DBF"), HandMadeTable({{"Gone", "", "g", "", "", true},
                                                    {"Kept", "", "k", "", ""},
                                                    {"Also gone", "", "a", "", "", true}}));
  ProfileTable table;
  table.SetDBFPath(dir.Path().string() + "/");
  table.OpenTable();
  EXPECT_EQ(table.RecordCount(), 1u);
  std::string bytes = ReadFile(dir.File("inboxer.DBF"));
  // The first four bytes, which include the date of the last write, are left out of the
  // comparison.
  EXPECT_EQ(bytes.substr(4), HandMadeTable({{"Kept", "", "k", "", ""}}).substr(4));
}

}  // namespace
}  // namespace config

/*
 * Tests ProfileTable against its dBASE III file inboxer.DBF, built by hand with
 * dbftest::HandMadeTable and read back with dbftest::Walk. Creating writes an empty table with the
 * day's date and mode 0600, and an existing file is left alone. Opening a damaged or cut file
 * either raises EDbfError, with a message that starts with the path, or yields only whole records;
 * in those cases the bytes stay as they were. Writes are checked for packing into a renamed new
 * file and for refusal after another instance changed the file. A FailingWriter that stops after a
 * set number of bytes shows what a failed write leaves.
 */
#include "config/dbf_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include "config/dbf_error.h"
#include "config/profile.h"
#include "config/profile_table.h"
#include "tests/config/dbf_fixture.h"
#include "tests/support/failing_writer.h"
#include "tests/support/temp_dir.h"

namespace config {
namespace {

using dbftest::HandMadeTable;
using dbftest::Row;
using dbftest::TableOptions;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::string DirOf(const testsupport::TempDir& dir) { return dir.Path().string() + "/"; }

// The three header date bytes. tm_year counts from 1900, so the modulo gives the year's last two
// digits; then come the month counted from one and the day.
std::string DateBytes(const std::tm& t) {
  return {static_cast<char>(t.tm_year % 100), static_cast<char>(t.tm_mon + 1),
          static_cast<char>(t.tm_mday)};
}

TEST(DbfFile, NewTableIsTheEmpty194ByteFileWithTodaysDate) {
  testsupport::TempDir dir;
  ProfileTable table;
  table.SetDBFPath(DirOf(dir));
  EXPECT_FALSE(table.Exists());
  // The clock is read before and after creating, and either day is accepted, so a run across
  // midnight still passes.
  std::time_t before = std::time(nullptr);
  ASSERT_TRUE(table.CreateTable());
  std::time_t after = std::time(nullptr);
  std::string bytes = ReadFile(dir.File("inboxer.DBF"));
  ASSERT_EQ(bytes.size(), dbftest::kEmptyTableSize);
  std::string date = bytes.substr(1, 3);
  EXPECT_EQ(bytes, HandMadeTable({}, TableOptions().WithDate(date)));
  std::tm start{}, end{};
  localtime_r(&before, &start);
  localtime_r(&after, &end);
  EXPECT_TRUE(date == DateBytes(start) || date == DateBytes(end));
  EXPECT_EQ(dbftest::ModeOf(dir.File("inboxer.DBF")), 0600u);
  EXPECT_TRUE(table.Exists());

  // A table that exists is never replaced.
  WriteFile(dir.File("inboxer.DBF"), "not mine");
  // An existing file counts as success and is left untouched. The directory still holds only that
  // one file.
  EXPECT_TRUE(table.CreateTable());
  EXPECT_EQ(ReadFile(dir.File("inboxer.DBF")), "not mine");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

struct DamagedCase {
  const char* what;
  std::string bytes;
  const char* error;  // part of the message; nullptr: opens
  std::vector<std::string> profiles;
};

std::vector<DamagedCase> DamagedCases() {
  const std::vector<Row> rows = {{"One", "s", "n1", "<b", "0"}, {"Two", "s", "n2", ">c", ""}};
  std::string good = HandMadeTable(rows);
  // Overwrites bytes in a copy of the good table, starting at the offset and keeping its length.
  auto with = [&](std::size_t at, std::string bytes) {
    std::string t = good;
    t.replace(at, bytes.size(), bytes);
    return t;
  };
  // Descriptors only: no fields at all.
  std::string noFields = good.substr(0, 32) + "\x0D";
  // Header length 33 at offset 8 and record length 1 at offset 10, both two bytes little-endian,
  // describe a header that ends just after its first 32 bytes.
  noFields.replace(8, 4, dbftest::Little(33, 2) + dbftest::Little(1, 2));
  // One extra byte after the terminator, as some writers pad the header.
  std::string padded = with(8, dbftest::Little(194, 2));
  // The header length grows by one and a NUL goes in after the terminator at offset 192, so the
  // records start one byte later.
  padded.insert(193, 1, '\0');
  std::string zeroWidth = HandMadeTable({});
  zeroWidth[32 + 4 * 32 + 16] = '\0';  // COLOR
  zeroWidth.replace(10, 2, dbftest::Little(171, 2));
  // The good table has five field descriptors and its end marker at offset 192. A header length of
  // 161 would end inside them, and record lengths 172 and 300 miss the 173 bytes the fields need.
  // Wrong counts, a cut record, a missing end marker or a flag byte of 'X' still open, showing
  // only records both counted and whole.
  return {
      {"empty file", "", "shorter than a table header (0 of 32 bytes)", {}},
      {"short header", good.substr(0, 10), "shorter than a table header", {}},
      {"not dBASE III", with(0, "\x02"), "version byte 0x02", {}},
      {"header past the end", with(8, dbftest::Little(2000, 2)), "goes past the end", {}},
      {"header shorter than its fields", with(8, dbftest::Little(161, 2)), "no end marker", {}},
      {"no terminator", with(192, " "), "no end marker", {}},
      {"no fields", noFields, "has no fields", {}},
      {"field without width", zeroWidth, "field 5 has no width", {}},
      {"record length too short",
       with(10, dbftest::Little(172, 2)),
       "record length 172 does not match its fields (173)",
       {}},
      {"record length too long", with(10, dbftest::Little(300, 2)), "record length 300", {}},
      {"count larger than the records",
       HandMadeTable(rows, TableOptions().WithCount(7)),
       nullptr,
       {"One", "Two"}},
      {"truncated last record", good.substr(0, good.size() - 20), nullptr, {"One"}},
      {"no end marker",
       HandMadeTable(rows, TableOptions().WithoutEndMarker()),
       nullptr,
       {"One", "Two"}},
      {"count smaller than the records",
       HandMadeTable(rows, TableOptions().WithCount(1)),
       nullptr,
       {"One"}},
      {"padded header", padded, nullptr, {"One", "Two"}},
      {"odd flag byte is a live record", with(193, "X"), nullptr, {"One", "Two"}},
  };
}

// An expected error must start with the path and the sentence about a readable table, and the
// table must stay inactive. Either way the bytes on disk must match what was written.
TEST(DbfFile, DamagedTablesOpenWithAClearErrorOrTheirWholeRecords) {
  for (const DamagedCase& c : DamagedCases()) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    WriteFile(dir.File("inboxer.DBF"), c.bytes);
    ProfileTable table;
    table.SetDBFPath(DirOf(dir));
    if (c.error) {
      try {
        table.OpenTable();
        ADD_FAILURE() << "opened";
      } catch (const EDbfError& e) {
        EXPECT_EQ(
            e.Message().rfind(
                "The file " + dir.File("inboxer.DBF") + " is not a readable dBASE III table: ", 0),
            0u)
            << e.Message();
        EXPECT_NE(e.Message().find(c.error), std::string::npos) << e.Message();
      }
      EXPECT_FALSE(table.Active());
    } else {
      table.OpenTable();
      EXPECT_EQ(dbftest::Walk(table), c.profiles);
      EXPECT_EQ(table.RecordCount(), c.profiles.size());
    }
    EXPECT_EQ(ReadFile(dir.File("inboxer.DBF")), c.bytes) << "opening rewrote the file";
  }
}

TEST(DbfFile, SomethingElseUnderTheTablesNameIsNotATable) {
  testsupport::TempDir dir;
  ProfileTable table;
  table.SetDBFPath(DirOf(dir));
  std::filesystem::create_directory(dir.File("inboxer.DBF"));
  // A directory at the table's name cannot be opened as a file. There is no error, and the table
  // stays closed.
  EXPECT_NO_THROW(table.OpenTable()) << "a file that cannot be opened leaves the table closed";
  EXPECT_FALSE(table.Active());
  std::filesystem::remove(dir.File("inboxer.DBF"));
  // A FIFO would make an ordinary open wait for a writer, so opening must notice it and raise
  // EDbfError instead.
  ASSERT_EQ(mkfifo(dir.File("inboxer.DBF").c_str(), 0600), 0);
  try {
    table.OpenTable();  // must not block waiting for a writer
    ADD_FAILURE() << "opened";
  } catch (const EDbfError& e) {
    EXPECT_NE(e.Message().find("not a regular file"), std::string::npos) << e.Message();
  }
}

TEST(DbfFile, EveryCutOfASavedTableOpensWithAnErrorOrItsWholeRecords) {
  testsupport::TempDir dir;
  std::string saved;
  {
    ProfileTable table;
    table.SetDBFPath(DirOf(dir));
    table.CreateTable();
    table.OpenTable();
    for (const char* name : {"First", "Second", "Third"}) {
      AddProfile(table, {name, "login", "pw", true});
    }
    saved = ReadFile(dir.File("inboxer.DBF"));
  }
  // Three records after the header, plus one end-marker byte.
  ASSERT_EQ(saved.size(), dbftest::kHeaderLength + 3 * dbftest::kRecordLength + 1);
  const std::vector<std::string> all = {"First", "Second", "Third"};
  // Every prefix, from empty to one byte short of the saved file, so each one lacks at least the
  // end marker.
  for (std::size_t cut = 0; cut < saved.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::string bytes = saved.substr(0, cut);
    WriteFile(dir.File("inboxer.DBF"), bytes);
    ProfileTable table;
    table.SetDBFPath(DirOf(dir));
    if (cut < dbftest::kHeaderLength) {
      EXPECT_THROW(table.OpenTable(), EDbfError);
      EXPECT_FALSE(table.Active());
    } else {
      ASSERT_NO_THROW(table.OpenTable());
      // Only records wholly present count. For example, a cut at the header plus two records plus
      // ten bytes yields First and Second.
      std::size_t whole = (cut - dbftest::kHeaderLength) / dbftest::kRecordLength;
      EXPECT_EQ(dbftest::Walk(table), std::vector<std::string>(all.begin(), all.begin() + whole));
    }
    EXPECT_EQ(ReadFile(dir.File("inboxer.DBF")), bytes);
  }
}

TEST(DbfFile, PackWritesANewFileBesideTheOldAndKeepsItPrivate) {
  testsupport::TempDir dir;
  std::string path = dir.File("inboxer.DBF");
  WriteFile(path,
            HandMadeTable(
                {{"A", "", "a", "<b", ""}, {"B", "", "b", "<c", ""}, {"C", "", "c", "<d", ""}}));
  // The mode is loosened to 0644 before opening, so the check after opening shows that opening set
  // 0600 again.
  chmod(path.c_str(), 0644);
  ProfileTable table;
  table.SetDBFPath(DirOf(dir));
  table.OpenTable();
  EXPECT_EQ(dbftest::ModeOf(path), 0600u) << "a table of passwords stays private";
  struct stat before {};
  stat(path.c_str(), &before);
  ASSERT_TRUE(DeleteProfile(table, "B"));
  struct stat after {};
  stat(path.c_str(), &after);
  // A new inode shows the packed table is a new file renamed into place, not the old one
  // rewritten.
  EXPECT_NE(before.st_ino, after.st_ino);
  EXPECT_EQ(dbftest::ModeOf(path), 0600u);
  std::string bytes = ReadFile(path);
  // The first four bytes, the version and the date, may differ. The rest must equal a hand-made
  // table of the two remaining rows.
  EXPECT_EQ(bytes.substr(4),
            HandMadeTable({{"A", "", "a", "<b", ""}, {"C", "", "c", "<d", ""}}).substr(4));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
      << "the packed copy was renamed, not left beside";
  // The table goes on working on the new file.
  AddProfile(table, {"D", "d", "e", false});
  EXPECT_EQ(dbftest::Walk(table), (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(ReadFile(path).size(), dbftest::kHeaderLength + 3 * dbftest::kRecordLength + 1);
}

TEST(DbfFile, AWriteAfterAnotherProgramChangedTheTableIsRefused) {
  testsupport::TempDir dir;
  ProfileTable first, second;
  for (ProfileTable* t : {&first, &second}) {
    t->SetDBFPath(DirOf(dir));
    t->CreateTable();
    t->OpenTable();
  }
  AddProfile(first, {"Mine", "a", "b", true});
  std::string afterFirst = ReadFile(dir.File("inboxer.DBF"));
  try {
    // After the first table added a record, the second table's view of the file is out of date, so
    // its add is refused and the file keeps the first table's bytes.
    AddProfile(second, {"Theirs", "c", "d", true});
    ADD_FAILURE() << "wrote over the other record";
  } catch (const EDbfError& e) {
    EXPECT_NE(e.Message().find("was changed by another program"), std::string::npos);
  }
  EXPECT_EQ(ReadFile(dir.File("inboxer.DBF")), afterFirst);

  // A pack renames a new file over the old one; the other copy must not write to the old.
  second.OpenTable();
  // Adding and then deleting "Gone" packs the file, so the file the second table reopened has been
  // replaced.
  AddProfile(first, {"Gone", "x", "y", true});
  ASSERT_TRUE(DeleteProfile(first, "Gone"));
  second.First();
  ASSERT_TRUE(second.FindProfile("Mine"));
  second.BeginEdit();
  second.PutField(kFieldName, "changed");
  // The second table's edit is refused, and the first table still reads the unchanged Name "a".
  EXPECT_THROW(second.Post(), EDbfError);
  EXPECT_EQ(ReadProfile(first, "Mine")->Name, "a");
}

TEST(DbfFile, AFailedWriteLeavesATableThatOpensWithWhatWasThere) {
  // What each step writes: a record with its flag byte, the end marker after
  // an added one, the header's date and count.
  constexpr std::size_t kRecord = dbftest::kRecordLength;
  constexpr std::size_t kHeader = 7;
  struct Case {
    const char* what;
    std::size_t bytes;  // that reach the file before the disk is full
    std::function<void(ProfileTable&)> change;
    std::vector<std::string> after;  // profiles when the table is opened again
  } cases[] = {
      {"add: the record",
       0,
       [](ProfileTable& t) {
         AddProfile(t, {"New", "n", "", true});
       },
       {"A", "B"}},
      {"add: half the record",
       kRecord / 2,
       [](ProfileTable& t) {
         AddProfile(t, {"New", "n", "", true});
       },
       {"A", "B"}},
      {"add: the header that would count it",
       kRecord + 1,
       [](ProfileTable& t) {
         // The record and the end marker are written but the count is not. Reopening counts only A
         // and B.
         AddProfile(t, {"New", "n", "", true});
       },
       {"A", "B"}},
      {"change: the header",
       kRecord,
       [](ProfileTable& t) {
         // The record is rewritten in full, but the header write after it fails. Reopening still
         // shows A and B.
         ChangeProfile(t, "A", {"changed", std::nullopt, std::nullopt});
       },
       {"A", "B"}},
      {"delete: the mark", 0, [](ProfileTable& t) { DeleteProfile(t, "A"); }, {"A", "B"}},
      // The mark is on disk: the next open packs the record away.
      {"delete: the header after the mark",
       kRecord,
       [](ProfileTable& t) { DeleteProfile(t, "A"); },
       {"B"}},
      {"pack: the new file",
       kRecord + kHeader + 100,
       [](ProfileTable& t) { DeleteProfile(t, "A"); },
       {"B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    std::string path = dir.File("inboxer.DBF");
    std::string before = HandMadeTable({{"A", "", "a", "<", ""}, {"B", "", "b", "<", ""}});
    WriteFile(path, before);
    // Lets c.bytes bytes reach the file, then fails like a full disk.
    testsupport::FailingWriter full(c.bytes);
    ProfileTable table;
    table.SetWriter(full);
    table.SetDBFPath(DirOf(dir));
    table.OpenTable();
    {
      try {
        c.change(table);
        ADD_FAILURE() << "no error";
      } catch (const EDbfError& e) {
        EXPECT_EQ(e.Message().rfind("Cannot write the table " + path + ": ", 0), 0u) << e.Message();
      }
    }
    if (c.bytes == 0) {
      EXPECT_EQ(ReadFile(path), before) << "nothing was to be written";
    }
    // Reopening with the system writer shows what a fresh start would read.
    table.SetWriter(os::SystemWriter());
    table.OpenTable();
    EXPECT_EQ(dbftest::Walk(table), c.after);
    // No failed write, not even the cut pack file, leaves an extra file in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  }
}

TEST(DbfFile, ATableThatCannotBeWrittenIsNotCreated) {
  testsupport::TempDir dir;
  // With one byte short of the empty table, creation fails and leaves no partial file.
  testsupport::FailingWriter full(dbftest::kEmptyTableSize - 1);
  ProfileTable table;
  table.SetWriter(full);
  table.SetDBFPath(DirOf(dir));
  EXPECT_FALSE(table.CreateTable());
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace config

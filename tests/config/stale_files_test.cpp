/*
 * Checks that RemoveStaleTemporaryFiles deletes, from the directory it is given, only old regular
 * files whose names fit the program's temporary patterns, and that it returns how many it deleted.
 * The test fills a TempDir with matching names and near misses. Age then makes every entry except
 * one older than kStaleTemporaryAge. Entries lists what survives, and the test compares that with
 * the expected set. A second TempDir holds a link target and a file with a matching name, to show
 * that nothing outside the given directory is touched.
 */
#include "config/stale_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/temp_dir.h"

namespace config {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteFile;

// Collects bare file names, not paths, so the result compares directly with the name sets of the
// test.
std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// Makes the entry look last changed that long ago, without following a link.
void Age(const std::string& path, std::chrono::seconds age) {
  struct timespec times[2] = {};
  // Both the access time (index 0) and the modification time (index 1) are set to now minus age;
  // an age of 65 s gives a time 65 s in the past.
  times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - age.count();
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(StaleFiles, RemovesOnlyTheProgramsOwnOldTemporaryFiles) {
  TempDir dir, outside;
  // The extra five seconds keep the aged files past the threshold even if the clock moves on
  // before the removal runs.
  const auto old = std::chrono::duration_cast<std::chrono::seconds>(kStaleTemporaryAge) +
                   std::chrono::seconds(5);
  const std::set<std::string> stale = {
      ".inboxer-report-aB3dE9", ".inboxer-profile-000000", ".inboxer-table-Zz09Qq",
      "ROZAZAV.INI.tmp4242-17", "inboxer.DBF.a1B2c3",      "INBOXER.dbf.XXXXXX",
  };
  // Each name misses a pattern by one detail: a suffix too short or too long, no digits after tmp,
  // a lower-case settings name, or a base that is not one of the program's files; case counts for
  // the .tmp name but not for the table name.
  const std::set<std::string> kept = {
      "ROZAZAV.INI",         "inboxer.DBF",         "Home",
      ".inboxer-report-abc", "ROZAZAV.INI.tmp",     "ROZAZAV.INI.tmpx-1",
      "inboxer.DBF.a1B2c",   "inboxer.DBF.a1B2c3d", "Home.a1B2c3",
      "rozazav.ini.tmp1-2",
  };
  for (const auto& name : stale) WriteFile(dir.File(name), "left by a killed run");
  for (const auto& name : kept) WriteFile(dir.File(name), "mine");
  // Of the right shape but no regular file, or written a moment ago.
  WriteFile(outside.File("target"), "not the program's");
  fs::create_symlink(outside.File("target"), dir.File(".inboxer-report-LINK00"));
  fs::create_directory(dir.File(".inboxer-table-DIR000"));
  ASSERT_EQ(::mkfifo(dir.File(".inboxer-table-FIFO00").c_str(), 0600), 0);
  WriteFile(dir.File(".inboxer-profile-busy00"), "being written by a running command");
  // Aging runs after every entry exists, so the link, directory and FIFO are old too and survive
  // only because of their type.
  for (const auto& entry : fs::directory_iterator(dir.Path())) {
    if (entry.path().filename() != ".inboxer-profile-busy00") Age(entry.path(), old);
  }
  // An old temporary file outside the data directory is none of its business.
  WriteFile(outside.File(".inboxer-report-aB3dE9"), "elsewhere");
  Age(outside.File(".inboxer-report-aB3dE9"), old);

  // The count covers only the six stale names, not the entries that were skipped.
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.Path().string() + "/"), static_cast<int>(stale.size()));
  std::set<std::string> expected = kept;
  expected.insert({".inboxer-report-LINK00", ".inboxer-table-DIR000", ".inboxer-table-FIFO00",
                   ".inboxer-profile-busy00"});
  EXPECT_EQ(Entries(dir.Path()), expected);
  EXPECT_EQ(testsupport::ReadFile(outside.File("target")), "not the program's");
  EXPECT_TRUE(fs::exists(outside.File(".inboxer-report-aB3dE9")));
  // A directory that does not exist yields 0, not an error.
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.File("missing/")), 0);
}

}  // namespace
}  // namespace config

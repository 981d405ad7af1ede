/*
 * Tests ReplaceFile, which puts new bytes, or what a producer writes through a FileSink, at a path
 * by way of a temporary file in the same directory. ReplaceOptions chooses how the new file takes
 * the name (rename, swap or no-replace), whether the old mode is kept, whether the result is made
 * durable, whether the descriptor is handed back, and which FileWriter writes; tests pass in a
 * writer that fails after a set number of bytes. Each test checks the final bytes and mode, that a
 * symlink at the name is replaced while its target stays untouched, and that no temporary file is
 * left beside the target.
 */
#include "os/file_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/failing_writer.h"
#include "tests/support/temp_dir.h"

namespace os {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Names of every entry in the directory; comparing it with {"target"} shows that no temporary file
// was left.
std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// umask(2) only reports the mask by replacing it, so it is set to zero and the old mask is put
// straight back.
mode_t Umask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// lstat rather than stat, so a symlink left at the path shows as a link, not as its target.
struct stat Status(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

TEST(ReplaceFile, EveryTakeoverPutsTheWholeFileAtTheNameAndLeavesNothingBeside) {
  struct Case {
    const char* what;
    Takeover takeover;
    bool keepMode;
    const char* before;  // "file", "link" or "none"
    // With keepMode the new file takes 0640 from what stood at the name, through a link from its
    // target; without keepMode, or with nothing there, it gets 0600.
    mode_t expectedMode;
  } cases[] = {
      {"rename over a file", Takeover::kRename, false, "file", 0600},
      {"rename keeping the mode", Takeover::kRename, true, "file", 0640},
      {"rename over a link", Takeover::kRename, true, "link", 0640},
      {"rename to a new name", Takeover::kRename, true, "none", 0600},
      {"swap with a file", Takeover::kSwap, true, "file", 0640},
      {"swap with a link", Takeover::kSwap, false, "link", 0600},
      {"swap with nothing", Takeover::kSwap, false, "none", 0600},
      {"no replace, new name", Takeover::kNoReplace, false, "none", 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir, outside;
    const std::string path = dir.File("target");
    const std::string victim = outside.File("victim");
    WriteFile(victim, "not yours");
    ::chmod(victim.c_str(), 0640);
    if (std::string(c.before) == "file") {
      WriteFile(path, "old");
      ::chmod(path.c_str(), 0640);
    } else if (std::string(c.before) == "link") {
      fs::create_symlink(victim, path);
    }
    ReplaceOptions options;
    options.takeover = c.takeover;
    options.keepMode = c.keepMode;
    // Only the rename cases ask for durability, so swap and no-replace run without it.
    options.durable = c.takeover == Takeover::kRename;
    ASSERT_EQ(ReplaceFile(path, "new bytes", options), 0) << std::strerror(errno);
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(ReadFile(path), "new bytes");
    EXPECT_EQ(Status(path).st_mode & 07777, c.expectedMode);
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"target"});
    // Replacing a link must not write through it, so the file outside the directory still holds
    // its old text.
    EXPECT_EQ(ReadFile(victim), "not yours");
  }
}

TEST(ReplaceFile, AFailureChangesNothingAndLeavesNoTemporaryFile) {
  struct Case {
    const char* what;
    Takeover takeover;
    std::size_t writable;  // bytes the disk takes
    // For kNoReplace the failure is EEXIST, caused by the old file at the name, with room enough
    // on the disk for all nine bytes.
    int error;
  } cases[] = {
      {"disk full at once", Takeover::kRename, 0, ENOSPC},
      {"disk full part-way", Takeover::kSwap, 4, ENOSPC},
      {"a file is there", Takeover::kNoReplace, 100, EEXIST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.File("target");
    WriteFile(path, "old");
    testsupport::FailingWriter writer(c.writable);
    ReplaceOptions options;
    options.takeover = c.takeover;
    options.keepOpen = true;
    options.writer = &writer;
    // Cleared first so the check below can only see a value that ReplaceFile set.
    errno = 0;
    EXPECT_EQ(ReplaceFile(path, "new bytes", options), -1);
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"target"});
  }
  EXPECT_EQ(ReplaceFile("/nonexistent-dir/target", "x", {}), -1);
}

// A file made in pieces while it is written meets every promise of one
// written whole.
TEST(ReplaceFile, AProducerWritesTheFileInPiecesAndALinkAtTheNameIsReplaced) {
  TempDir dir, outside;
  const std::string path = dir.File("target");
  const std::string victim = outside.File("victim");
  WriteFile(victim, "not yours");
  fs::create_symlink(victim, path);
  ReplaceOptions options;
  options.takeover = Takeover::kSwap;
  options.durable = true;
  options.newFileMode = 0640;
  std::vector<bool> results;
  ASSERT_EQ(ReplaceFile(
                path,
                [&](FileSink& file) {
                  // The empty piece must also report true, so a zero-byte Write counts as success.
                  for (std::string_view piece : {"new ", "", "bytes", " in pieces"}) {
                    results.push_back(file.Write(piece));
                  }
                },
                options),
            0)
      << std::strerror(errno);
  EXPECT_EQ(results, std::vector<bool>(4, true));
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(ReadFile(path), "new bytes in pieces");
  // newFileMode passes through the umask: under 022, 0640 stays 0640; under 077 it would become
  // 0600.
  EXPECT_EQ(Status(path).st_mode & 0777, 0640u & ~Umask());
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"target"});
  EXPECT_EQ(ReadFile(victim), "not yours");
}

TEST(ReplaceFile, AProducerThatFailsHalfWayChangesNothing) {
  struct Case {
    const char* what;
    std::size_t writable;       // bytes the disk takes
    bool throws;                // the producer throws after its first piece
    std::vector<bool> results;  // what each Write returned
  } cases[] = {
      {"disk full in the second piece", 10, false, {true, false, false}},
      {"disk full at once", 0, false, {false, false, false}},
      {"producer throws", 100, true, {true}},
      {"producer throws after a failed write", 0, true, {false}},
  };
  // With writable 10, the first 8 bytes fit and the second piece would pass byte 10, so it fails;
  // after that every later Write also reports false. A throwing producer's exception leaves
  // ReplaceFile unchanged and the old file stands.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.File("target");
    WriteFile(path, "old");
    testsupport::FailingWriter writer(c.writable);
    ReplaceOptions options;
    options.takeover = Takeover::kSwap;
    options.writer = &writer;
    std::vector<bool> results;
    auto produce = [&](FileSink& file) {
      results.push_back(file.Write("8 bytes "));
      if (c.throws) throw std::runtime_error("producer failed");
      results.push_back(file.Write("and more"));
      results.push_back(file.Write("and the rest"));
    };
    if (c.throws) {
      try {
        ReplaceFile(path, produce, options);
        ADD_FAILURE() << "the producer's exception did not pass on";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "producer failed");
      }
    } else {
      errno = 0;
      EXPECT_EQ(ReplaceFile(path, produce, options), -1);
      EXPECT_EQ(errno, ENOSPC);
    }
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"target"});
  }
}

// The returned descriptor is the file now at the name (same inode) and is open for writing: a
// pwrite of "N" at offset 0 turns "new" into "New".
TEST(ReplaceFile, KeptOpenTheDescriptorIsTheNewFile) {
  TempDir dir;
  const std::string path = dir.File("target");
  WriteFile(path, "old");
  ReplaceOptions options;
  options.keepOpen = true;
  options.purpose = "table";
  int fd = ReplaceFile(path, "new", options);
  ASSERT_GE(fd, 0);
  struct stat opened {};
  ASSERT_EQ(::fstat(fd, &opened), 0);
  EXPECT_EQ(opened.st_ino, Status(path).st_ino);
  EXPECT_EQ(::pwrite(fd, "N", 1, 0), 1) << "open for writing";
  ::close(fd);
  EXPECT_EQ(ReadFile(path), "New");
}

TEST(ReplaceFile, TemporaryNamesAreKnownByTheirShape) {
  struct Case {
    const char* name;
    bool temporary;
  } cases[] = {
      {".inboxer-report-aZ09xY", true},
      {".inboxer-profile-000000", true},
      {".inboxer-table-abcdef", true},
      {".inboxer-report-abcde", false},
      {".inboxer-report-abcdefg", false},
      {".inboxer--abcdef", false},
      {".inboxer-Report-abcdef", false},
      {".inboxer-report-abc.ef", false},
      {"inboxer-report-abcdef", false},
      {".inboxer-report_abcdef", false},
      {"Home", false},
      {".inboxer-abcdef", false},
  };
  // A temporary name is a dot, the fixed prefix, a lowercase purpose, a dash and exactly six
  // letters or digits. Five or seven characters, an uppercase or empty purpose, a dot in the
  // suffix, a missing leading dot, an underscore or no purpose at all each fail.
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryFileName(c.name), c.temporary) << c.name;

  // What ReplaceFile leaves when killed has that shape.
  TempDir dir;
  // Spy fails its first write after noting the name of the file behind the descriptor, read
  // through /proc/self/fd, so the temporary file is seen while it still exists.
  struct Spy : FileWriter {
    std::string seen;
    bool WriteAt(int fd, std::string_view, off_t) override {
      seen = fs::read_symlink("/proc/self/fd/" + std::to_string(fd)).filename();
      return false;
    }
  } spy;
  ReplaceOptions options;
  options.purpose = "report";
  options.writer = &spy;
  EXPECT_EQ(ReplaceFile(dir.File("Home"), "x", options), -1);
  EXPECT_TRUE(IsTemporaryFileName(spy.seen)) << spy.seen;
  EXPECT_TRUE(spy.seen.starts_with(".inboxer-report-")) << spy.seen;
}

}  // namespace
}  // namespace os

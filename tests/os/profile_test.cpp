/*
 * Tests the profile functions, which read and write key=value lines under [section] headers in a
 * CRLF text file, and ProfileBatch, which gathers writes and saves them at Commit. Section and key
 * names match in any case. A write replaces the whole file and keeps its mode. A write is refused,
 * leaving the directory unchanged, for a file it cannot or may not write, for a value that would
 * break a line or pass kProfileFileMax, and on any failure part-way. Reads give the default when
 * no value is found.
 */
#include "os/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace os {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

const char kFileName[] = "ROZAZAV.INI";
const std::string kSample = "; kept\r\n[Options]\r\nTime=10\r\n";

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

mode_t Mode(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

TEST(Profile, CreatesReadsAndRewritesTheFile) {
  TempDir dir;
  std::string path = dir.File(kFileName);
  // The default comes back without its trailing spaces: "none  " gives "none".
  EXPECT_EQ(GetPrivateProfileString("Options", "Proxy", "none  ", path), "none");
  EXPECT_EQ(GetPrivateProfileInt("Options", "RAS", 7, path), 7);

  ASSERT_TRUE(WritePrivateProfileString("Options", "AutoCheck", "true", path));
  ASSERT_TRUE(WritePrivateProfileString("Options", "RAS", "0x2", path));
  ASSERT_TRUE(WritePrivateProfileString("Options", "Playfile", "", path));
  // Keys match in any case, so "autocheck" replaces AutoCheck's value, and the key keeps the
  // spelling first written.
  ASSERT_TRUE(WritePrivateProfileString("Options", "autocheck", "false", path));
  EXPECT_EQ(ReadFile(path), "[Options]\r\nAutoCheck=false\r\nRAS=0x2\r\nPlayfile=\r\n");
  mode_t mask = ::umask(0);
  ::umask(mask);
  // A file made by a plain write gets 0666 less the umask.
  EXPECT_EQ(Mode(path), 0666 & ~mask);

  EXPECT_EQ(GetPrivateProfileString("OPTIONS", "AUTOCHECK", "", path), "false");
  // "0x2" reads as 2, so hexadecimal values are accepted.
  EXPECT_EQ(GetPrivateProfileInt("Options", "RAS", 7, path), 2);
  EXPECT_EQ(GetPrivateProfileInt("Options", "Playfile", 7, path), 7);        // empty: the default
  EXPECT_EQ(GetPrivateProfileString("Options", "Playfile", "x", path), "");  // found, empty
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{kFileName});
}

TEST(Profile, KeepsTheModeOfTheFile) {
  TempDir dir;
  std::string path = dir.File(kFileName);
  WriteFile(path, kSample);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The rewrite keeps the comment line, and the file's 0640 mode survives.
  ASSERT_TRUE(WritePrivateProfileString("Options", "Time", "20", path));
  EXPECT_EQ(ReadFile(path), "; kept\r\n[Options]\r\nTime=20\r\n");
  EXPECT_EQ(Mode(path), 0640u);
}

// setUp prepares the directory and the path; value is what the test tries to write, "20" unless
// given.
struct RefusalCase {
  const char* what;
  std::function<void(const TempDir&, const std::string& path)> setUp;
  std::string value = "20";
};

// Each case must leave the directory exactly as it was. The tests run as root
// in CI, where access(2) allows everything: the permission bits must decide.
TEST(Profile, RefusesWhatMayNotBeWrittenAndChangesNothing) {
  // Writes the plain sample file, for the cases that differ only in the value.
  const auto sample = [](const TempDir&, const std::string& path) { WriteFile(path, kSample); };
  const RefusalCase cases[] = {
      {"read-only file",
       [](const TempDir&, const std::string& path) {
         WriteFile(path, kSample);
         fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
       }},
      {"read-only directory, no file",
       [](const TempDir& dir, const std::string&) {
         fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
       }},
      {"read-only directory, writable file",
       [](const TempDir& dir, const std::string& path) {
         WriteFile(path, kSample);
         fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
       }},
      {"a directory of that name",
       [](const TempDir&, const std::string& path) { fs::create_directory(path); }},
      {"a FIFO of that name",
       [](const TempDir&, const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); }},
      {"over the size cap",
       [](const TempDir&, const std::string& path) {
         // The file is already over kProfileFileMax, so it is refused for writing, yet reading
         // must still give 10 or the default.
         WriteFile(path, kSample + std::string(kProfileFileMax, ';'));
       }},
      {"UTF-16 text",
       [](const TempDir&, const std::string& path) {
         // The explicit length of 12 keeps the zero bytes inside, where a C string would stop.
         WriteFile(path, std::string("\xFF\xFE[\0O\0]\0\r\0\n\0", 12));
       }},
      {"a value that would break the line", sample, "20\r\nAutoCheck=false"},
      {"a value that would pass the size cap", sample, std::string(kProfileFileMax, 'v')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path = dir.File(kFileName);
    c.setUp(dir, path);
    std::set<std::string> before = Entries(dir.Path());
    // Bytes are saved only from a regular file, because reading a FIFO would block.
    std::string bytes = fs::is_regular_file(path) ? ReadFile(path) : std::string();

    EXPECT_FALSE(WritePrivateProfileString("Options", "Time", c.value, path));
    EXPECT_EQ(Entries(dir.Path()), before);
    if (fs::is_regular_file(path)) {
      EXPECT_EQ(ReadFile(path), bytes);
    }
    // Whatever the file, reading never blocks or fails: it gives a value or the default.
    std::string time = GetPrivateProfileString("Options", "Time", "none", path);
    // The sample holds Time=10, so a read gives 10 when the file is readable text and "none"
    // otherwise.
    EXPECT_TRUE(time == "none" || time == "10") << time;
  }
}

TEST(Profile, RefusesADirectoryThatDoesNotExist) {
  TempDir dir;
  EXPECT_FALSE(WritePrivateProfileString("Options", "Time", "1", dir.File("gone/ROZAZAV.INI")));
}

TEST(Profile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  std::string path = dir.File(kFileName);
  WriteFile(path, kSample);
  {
    // Files are capped at the sample size plus 16 bytes, so the 100-byte value cannot be written
    // but Time=5 can.
    testsupport::FileSizeLimit full(kSample.size() + 16);  // as if the disk filled up
    EXPECT_FALSE(WritePrivateProfileString("Options", "Proxy", std::string(100, 'p'), path));
    EXPECT_TRUE(WritePrivateProfileString("Options", "Time", "5", path));  // fits
  }
  EXPECT_EQ(ReadFile(path), "; kept\r\n[Options]\r\nTime=5\r\n");
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{kFileName});
}

TEST(Profile, ABatchReachesTheFileWholeAtCommitOrNotAtAll) {
  TempDir dir;
  std::string path = dir.File(kFileName);
  WriteFile(path, kSample);
  ::chmod(path.c_str(), 0640);
  {
    ProfileBatch batch(path);
    ASSERT_TRUE(batch.WriteString("Options", "Time", "20"));
    ASSERT_TRUE(batch.WriteString("Options", "Proxy", "p"));
    ASSERT_TRUE(batch.WriteString("Other", "Key", "v"));
    EXPECT_EQ(ReadFile(path), kSample) << "written before the commit";
    ASSERT_TRUE(batch.Commit());
  }
  // A new key joins the end of its section, and a new section is appended after a blank line.
  const std::string saved = "; kept\r\n[Options]\r\nTime=20\r\nProxy=p\r\n\r\n[Other]\r\nKey=v\r\n";
  EXPECT_EQ(ReadFile(path), saved);
  EXPECT_EQ(Mode(path), 0640u);

  // One refused write spoils the batch: the writes before it do not reach the file either.
  ProfileBatch spoilt(path);
  EXPECT_TRUE(spoilt.WriteString("Options", "Time", "30"));
  // A value with a line break is refused, and from then on every write and the Commit fail.
  EXPECT_FALSE(spoilt.WriteString("Options", "Proxy", "a\nb"));
  EXPECT_FALSE(spoilt.WriteString("Options", "Playfile", "x"));
  EXPECT_FALSE(spoilt.Commit());
  EXPECT_EQ(ReadFile(path), saved);
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{kFileName});

  // A new file gets the mode asked for, whatever the umask allows beyond it.
  mode_t mask = ::umask(022);
  ProfileBatch fresh(dir.File("new.ini"), 0600);
  EXPECT_TRUE(fresh.WriteString("Options", "Proxypasswd", "s3cret") && fresh.Commit());
  ::umask(mask);
  EXPECT_EQ(Mode(dir.File("new.ini")), 0600u);
}

}  // namespace
}  // namespace os

/*
 * Checks ReadSmallFile and ReadFileStart against one table of paths and caps. The table covers a
 * regular file at, above and below its size, an empty file with a zero cap, a missing name, a
 * directory and a FIFO with no writer. A file larger than its cap is Unusable to ReadSmallFile,
 * but ReadFileStart still gives its first cap bytes; every other case that is not Read gives no
 * bytes and no start.
 */
#include "os/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace os {
namespace {

TEST(FileRead, ReadsRegularFilesUpToTheCapAndNothingElse) {
  testsupport::TempDir dir;
  const std::string file = dir.File("sound.wav");
  testsupport::WriteFile(file, "0123456789");
  const std::string empty = dir.File("empty");
  testsupport::WriteFile(empty, "");
  // A FIFO without a writer would block a plain open for ever.
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    std::string path;
    std::size_t cap;
    SmallFileState state;
    std::string bytes;
  } cases[] = {
      {file, 10, SmallFileState::Read, "0123456789"},
      {file, 1 << 20, SmallFileState::Read, "0123456789"},
      {file, 9, SmallFileState::Unusable, ""},
      {empty, 0, SmallFileState::Read, ""},
      {dir.File("missing"), 10, SmallFileState::Missing, ""},
      {dir.Path().string(), 10, SmallFileState::Unusable, ""},
      {fifo, 10, SmallFileState::Unusable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " cap " + std::to_string(c.cap));
    SmallFile read = ReadSmallFile(c.path, c.cap);
    EXPECT_EQ(read.state, c.state);
    EXPECT_EQ(read.bytes, c.bytes);
    // The first bytes of a file larger than its reader wants are still read.
    const std::optional<std::string> start = ReadFileStart(c.path, c.cap);
    // With the ten-byte file and cap 9, the start is the first nine bytes, "012345678".
    if (c.state == SmallFileState::Unusable && c.path == file) {
      EXPECT_EQ(start, std::string("012345678"));
    } else if (c.state == SmallFileState::Read) {
      EXPECT_EQ(start, c.bytes);
    } else {
      EXPECT_EQ(start, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace os

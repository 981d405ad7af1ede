#include "os/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    FileReadState state;
    std::string bytes;
  } cases[] = {
      {file, 10, FileReadState::kRead, "0123456789"},
      {file, 1 << 20, FileReadState::kRead, "0123456789"},
      {file, 9, FileReadState::kUnusable, ""},
      {empty, 0, FileReadState::kRead, ""},
      {dir.File("missing"), 10, FileReadState::kMissing, ""},
      {dir.Path().string(), 10, FileReadState::kUnusable, ""},
      {fifo, 10, FileReadState::kUnusable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " cap " + std::to_string(c.cap));
    FileRead read = ReadRegularFile(c.path, c.cap);
    EXPECT_EQ(read.state, c.state);
    EXPECT_EQ(read.bytes, c.bytes);
  }
}

}  // namespace
}  // namespace os

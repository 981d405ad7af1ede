/*
 * Tests DirectoryOf on absolute, relative, bare, root-level, trailing-slash and empty paths. Also
 * checks that ExecutableDirectory is the executable's path up to and including its last slash.
 */
#include "os/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace os {
namespace {

TEST(Paths, DirectoryOf) {
  const struct {
    std::string path, directory;
  } cases[] = {
      {"/home/u/data/ROZAZAV.INI", "/home/u/data"},
      {"data/inboxer.DBF", "data"},
      {"inboxer.DBF", "."},  // a bare name is in the working directory
      {"/inboxer", "/"},
      {"/home/u/data/", "/home/u/data"},
      {"", "."},
  };
  // A trailing slash is dropped and the rest kept as the directory, and an empty path lies in ".".
  for (const auto& c : cases) EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
}

TEST(Paths, TheExecutableDirectoryHoldsTheExecutableAndEndsInASeparator) {
  const std::string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  const std::string dir = ExecutableDirectory();
  ASSERT_TRUE(dir.ends_with('/')) << dir;
  EXPECT_TRUE(exe.starts_with(dir)) << exe;
  EXPECT_EQ(exe.find('/', dir.size()), std::string::npos) << exe;
}

}  // namespace
}  // namespace os

/*
 * Tests ParseCommandLine. Global options come before the command name and are checked. The data
 * directory falls back to the second argument. Every argument after the command is handed to it
 * unread, even ones that look like options.
 */
#include "check/command_line.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace check {
namespace {

TEST(CommandLine, ReadsGlobalOptionsThenTheCommand) {
  testsupport::TempDir dir;
  std::string d = dir.Path().string();
  auto r = ParseCommandLine({"--dir", d, "profiles", "add", "--dir", "x"}, "/exe/");
  ASSERT_TRUE(r.commandLine) << r.error;
  // A directory given without a final slash gets one added. The --dir= form at the end already
  // ends in a slash and keeps a single one.
  EXPECT_EQ(r.commandLine->dataDir, d + "/");
  EXPECT_EQ(r.commandLine->command, "profiles");
  // What follows the command is the command's, options included.
  EXPECT_EQ(r.commandLine->args, (std::vector<std::string>{"add", "--dir", "x"}));

  auto none = ParseCommandLine({}, "/exe/");
  ASSERT_TRUE(none.commandLine);
  EXPECT_EQ(none.commandLine->dataDir, "/exe/");
  EXPECT_TRUE(none.commandLine->command.empty());
  EXPECT_TRUE(ParseCommandLine({"--dir=" + d + "/"}, "/exe/").commandLine->dataDir == d + "/");
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--dir"}, "--dir needs a directory"},
      {{"--dir", "/no/such/dir"}, "Not a directory: /no/such/dir"},
      {{"--dir", ""}, "Not a directory: "},
      {{"--frobnicate"}, "Unknown option: --frobnicate"},
  };
  for (const auto& c : cases) {
    auto r = ParseCommandLine(c.args, "/exe/");
    EXPECT_FALSE(r.commandLine);
    EXPECT_EQ(r.error, c.error);
  }
}

}  // namespace
}  // namespace check

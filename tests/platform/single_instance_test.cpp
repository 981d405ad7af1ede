/*
 * Checks how a copy of the program learns whether another copy with the same file name is already
 * running, and what it does then. TPreviousInstance derives a lock name from the executable path
 * and takes a lock under a runtime directory. TJustOne32 is built after ScopedPreviousInstance has
 * installed such an object. It either listens for later copies or, when AlreadyRunning is set,
 * asks the first copy to come forward and throws ESecondCopy. The tests that take locks each give
 * a temporary directory of their own as the runtime directory.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/just_one32.h"
#include "platform/previous_instance.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

// The expected names fit dropping the last four characters whenever ".EXE" occurs anywhere:
// "a.EXE.b" has 7, giving "a.E". "C:inboxer.exe" has no '/', so it stays whole.
TEST(PreviousInstance, TheNameComesFromTheProgramsFileName) {
  struct Case {
    const char* path;
    const char* fileName;
    const char* name;
  } cases[] = {
      {"/usr/bin/inboxer", "inboxer", "inboxer"},
      {"inboxer", "inboxer", "inboxer"},
      {"./build/INBOXER.EXE", "INBOXER.EXE", "INBOXER"},
      // ".EXE" is looked for in capitals only, and anywhere in the name.
      {"C:inboxer.exe", "C:inboxer.exe", "C:inboxer.exe"},
      {"/opt/a.EXE.b", "a.EXE.b", "a.E"},
      {"/opt/.EXE", ".EXE", ""},
      {"/opt/dir/", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ProgramFileName(c.path), c.fileName);
    EXPECT_EQ(InstanceName(ProgramFileName(c.path)), c.name);
  }
}

TEST(PreviousInstance, CopiesOfOneFileNameSeeEachOtherAndOthersDoNot) {
  testsupport::TempDir dir;
  const std::string runtime = dir.Path().string();
  // first keeps its lock for the whole test, so each later copy below meets it held.
  TPreviousInstance first("/usr/bin/inboxer", runtime);
  EXPECT_FALSE(first.AlreadyRunning);
  EXPECT_NE(first.MutexHandle, nullptr);
  EXPECT_TRUE(first.LockError.empty());
  struct Case {
    const char* path;
    bool running;
  } cases[] = {
      {"/home/u/inboxer", true},  // the directory plays no part
      {"inboxer", true},
      {"/usr/bin/inboxer2", false},
      {"/usr/bin/INBOXER", false},
      {"/usr/bin/inboxer.EXE", false},  // the lock is named with the extension
      {"..", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Copies with other names take locks of their own, which is why their MutexHandle is set.
    TPreviousInstance later(c.path, runtime);
    EXPECT_EQ(later.AlreadyRunning, c.running);
    EXPECT_EQ(later.MutexHandle != nullptr, !c.running) << "a second copy lets go at once";
    EXPECT_EQ(later.ChannelPath == first.ChannelPath, c.running);
  }
}

TEST(PreviousInstance, ALockThatCannotBeTakenCountsAsNoOtherCopy) {
  testsupport::TempDir dir;
  // The runtime directory given is a path that does not exist, so no lock can be created in it.
  TPreviousInstance instance("/usr/bin/inboxer", dir.File("missing"));
  EXPECT_FALSE(instance.AlreadyRunning);
  EXPECT_EQ(instance.MutexHandle, nullptr);
  EXPECT_NE(instance.LockError.find("missing"), std::string::npos) << instance.LockError;
  EXPECT_EQ(instance.ChannelPath, "");
  // Nor does a guard end the program, or listen.
  ScopedPreviousInstance installed(
      std::make_unique<TPreviousInstance>("/usr/bin/inboxer", dir.File("missing")));
  EXPECT_NO_THROW(TJustOne32 guard);
}

TEST(JustOne32, ASecondCopyAsksTheFirstToComeForwardAndEnds) {
  testsupport::TempDir dir;
  const std::string runtime = dir.Path().string();
  // Without a TPreviousInstance (the commands) the guard does nothing.
  EXPECT_NO_THROW(TJustOne32 none);

  ScopedPreviousInstance firstInstalled(
      std::make_unique<TPreviousInstance>("/usr/bin/inboxer", runtime));
  TJustOne32 first;
  int forward = 0;
  first.OnBringForward = [&forward, &first](TJustOne32& sender) {
    EXPECT_EQ(&sender, &first);
    ++forward;
  };
  {
    ScopedPreviousInstance secondInstalled(
        std::make_unique<TPreviousInstance>("/home/u/inboxer", runtime));
    ASSERT_TRUE(PreviousInstance()->AlreadyRunning);
    // The second copy's constructor sends its request to the listening first copy and then throws.
    EXPECT_THROW(TJustOne32 second, ESecondCopy);
  }
  // The one request from the second copy reached first's handler.
  EXPECT_EQ(forward, 1);
  {
    // Another name: a copy of its own, which listens beside the first.
    ScopedPreviousInstance otherInstalled(
        std::make_unique<TPreviousInstance>("/usr/bin/inboxer-other", runtime));
    EXPECT_NO_THROW(TJustOne32 other);
  }
  // A copy under another name takes its own lock and does not disturb the first.
  EXPECT_EQ(forward, 1);
}

}  // namespace
}  // namespace platform

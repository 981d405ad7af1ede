/*
 * Tests InstanceLock and RuntimeDirectory. InstanceLock tries to hold a named lock file in a
 * directory and reports kHeld, kTaken when another holder has it, or kFailed with a sentence in
 * Error when the attempt cannot be made. RuntimeDirectory picks the directory such locks live in.
 * The lock is released when its object goes and is not passed to child processes. Two objects in
 * one process exclude each other.
 */
#include "os/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QProcess>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace os {
namespace {

using State = InstanceLock::State;

TEST(InstanceLock, OneHolderAtATimeAndFreeAgainWhenItGoes) {
  testsupport::TempDir dir;
  const std::string where = dir.Path().string();
  {
    InstanceLock first(where, "a.lock");
    ASSERT_EQ(first.GetState(), State::kHeld) << first.Error();
    // Two opens of one file exclude each other even in one process.
    InstanceLock second(where, "a.lock");
    EXPECT_EQ(second.GetState(), State::kTaken);
    // Being taken is not an error: Error stays empty, unlike with kFailed.
    EXPECT_TRUE(second.Error().empty());
    InstanceLock other(where, "b.lock");
    EXPECT_EQ(other.GetState(), State::kHeld) << "another name is another lock";
  }
  InstanceLock again(where, "a.lock");
  EXPECT_EQ(again.GetState(), State::kHeld);
}

TEST(InstanceLock, AChildProcessDoesNotInheritTheLock) {
  testsupport::TempDir dir;
  const std::string where = dir.Path().string();
  QProcess child;
  {
    InstanceLock lock(where, "a.lock");
    ASSERT_EQ(lock.GetState(), State::kHeld);
    // cat runs until its input closes: it outlives the lock's holder.
    child.start(QStringLiteral("cat"), {});
    ASSERT_TRUE(child.waitForStarted());
  }
  // Had the child inherited the descriptor, the lock would still be held while cat waits on its
  // input.
  InstanceLock after(where, "a.lock");
  EXPECT_EQ(after.GetState(), State::kHeld) << "a program the holder started kept the lock";
  child.closeWriteChannel();
  EXPECT_TRUE(child.waitForFinished());
}

TEST(InstanceLock, FailsWithASentenceWhenItCannotBeTried) {
  testsupport::TempDir dir;
  const std::string readOnly = dir.File("read-only");
  ASSERT_EQ(::mkdir(readOnly.c_str(), 0500), 0);
  const std::string link = dir.File("link.lock");
  ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), link.c_str()), 0);
  struct Case {
    // directoryError is an earlier failure to find the runtime directory, and the lock fails with
    // that sentence; an empty directory with no sentence fails with "no runtime directory".
    std::string directory, name, directoryError, inError;
  } cases[] = {
      {"", "a.lock", "", "no runtime directory"},
      {"", "a.lock", "the runtime directory /x is not ours", "/x is not ours"},
      {dir.File("missing"), "a.lock", "", "missing/a.lock"},
      // A link planted at the name is not followed.
      {dir.Path().string(), "link.lock", "", "link.lock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory + "/" + c.name);
    InstanceLock lock(c.directory, c.name, c.directoryError);
    EXPECT_EQ(lock.GetState(), State::kFailed);
    EXPECT_NE(lock.Error().find(c.inError), std::string::npos) << lock.Error();
  }
  if (::geteuid() != 0) {  // root writes where the mode says no
    InstanceLock lock(readOnly, "a.lock");
    EXPECT_EQ(lock.GetState(), State::kFailed);
  }
}

TEST(RuntimeDirectory, TheUsersOwnOrAPrivateOneUnderTheTemporaryDirectory) {
  testsupport::TempDir dir;
  testsupport::ScopedEnvironment env;
  env.Set("TMPDIR", dir.Path().string());
  // The fallback name ends in the real uid, so each user has its own.
  const std::string fallback =
      dir.File("inboxer-runtime-" + std::to_string(static_cast<unsigned long>(::getuid())));
  std::string error;

  // An absolute XDG_RUNTIME_DIR is returned as it stands.
  env.Set("XDG_RUNTIME_DIR", "/run/user/4242");
  EXPECT_EQ(RuntimeDirectory(&error), "/run/user/4242");
  // Not set, empty or relative: the private directory, made on first use.
  for (const char* value : {"", "relative/dir"}) {
    SCOPED_TRACE(value);
    env.Set("XDG_RUNTIME_DIR", value);
    EXPECT_EQ(RuntimeDirectory(&error), fallback) << error;
  }
  env.Unset("XDG_RUNTIME_DIR");
  EXPECT_EQ(RuntimeDirectory(&error), fallback) << error;
  struct stat status {};
  ASSERT_EQ(::stat(fallback.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);

  // Found open to others, it is closed again.
  ASSERT_EQ(::chmod(fallback.c_str(), 0777), 0);
  EXPECT_EQ(RuntimeDirectory(&error), fallback) << error;
  ASSERT_EQ(::stat(fallback.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);

  // Someone else's directory, or a link to one, is refused.
  ASSERT_EQ(::rmdir(fallback.c_str()), 0);
  // A symlink at the fallback name is refused even though it points to a directory this user owns,
  // so links are not followed.
  ASSERT_EQ(::symlink(dir.Path().c_str(), fallback.c_str()), 0);
  error.clear();
  EXPECT_EQ(RuntimeDirectory(&error), "");
  EXPECT_NE(error.find("not a directory of this user's own"), std::string::npos) << error;
  // Only root can give the directory another owner, so the foreign-owner refusal is checked only
  // then.
  if (::geteuid() == 0) {
    ASSERT_EQ(::unlink(fallback.c_str()), 0);
    ASSERT_EQ(::mkdir(fallback.c_str(), 0700), 0);
    ASSERT_EQ(::chown(fallback.c_str(), 65534, 65534), 0);
    error.clear();
    EXPECT_EQ(RuntimeDirectory(&error), "");
    EXPECT_NE(error.find("not a directory of this user's own"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace os

/*
 * Tests how ProfileTable's writes and Pack behave while another open of inboxer.DBF holds a
 * byte-range lock taken with os::LockFile. ForeignLock plays the other program. Either FastClock
 * or a still ManualTickSource, installed through ScopedTickSource, drives the tick count that
 * bounds the lock wait. QTimer callbacks fire during that wait, which shows that messages keep
 * running while a write waits. SetUp gives each test a fresh table holding one profile, Kept.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QtCore/QTimer>
#include <optional>

#include "config/dbf_error.h"
#include "config/profile.h"
#include "config/profile_table.h"
#include "os/file_lock.h"
#include "os/tick.h"
#include "tests/config/dbf_fixture.h"
#include "tests/support/temp_dir.h"

namespace config {
namespace {

using testsupport::ReadFile;

// Another program's hold on part of the table: its own open of the file.
class ForeignLock {
 public:
  // Opens the file a second time so the lock belongs to a different descriptor; offset and length
  // are stored so Release frees exactly that range.
  ForeignLock(const std::string& path, off_t offset, off_t length)
      : m_fd(open(path.c_str(), O_RDWR | O_CLOEXEC)), m_offset(offset), m_length(length) {
    EXPECT_TRUE(os::LockFile(m_fd, offset, length));
  }
  ~ForeignLock() { close(m_fd); }
  void Release() { os::UnlockFile(m_fd, m_offset, m_length); }

 private:
  int m_fd;
  off_t m_offset, m_length;
};

// The tick count runs step milliseconds every 5 ms of real time while
// messages run, so a five-second wait passes quickly.
class FastClock {
 public:
  // m_clock is declared before m_use, so it exists before being installed and outlives the
  // ScopedTickSource that points at it.
  explicit FastClock(std::uint32_t step) : m_use(&m_clock) {
    // The timer fires only while messages run, as during the lock wait; with step 100, each 5 ms
    // of real time adds 100 ms of ticks, so a five-second timeout passes in about 250 ms.
    QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this, step] { m_clock.Advance(step); });
    m_tick.start(5);
  }
  std::uint32_t Now() const { return m_clock.Now(); }

 private:
  os::ManualTickSource m_clock;
  os::ScopedTickSource m_use;
  QTimer m_tick;
};

class TableLockTest : public testing::Test {
 protected:
  void SetUp() override {
    table.SetDBFPath(dir.Path().string() + "/");
    table.CreateTable();
    table.OpenTable();
    AddProfile(table, {"Kept", "k", "pw", true});
    path = dir.File("inboxer.DBF");
  }

  testsupport::TempDir dir;
  ProfileTable table;
  std::string path;
};

TEST_F(TableLockTest, AWriteWaitsForTheHeaderLockWhileMessagesRun) {
  // The tick count stands still: however slow the machine, the wait ends with
  // the release, never with the five seconds.
  os::ManualTickSource still;
  os::ScopedTickSource stillInstalled(&still);
  // Locks the first 32 bytes, the header that the write must lock before it can append.
  ForeignLock other(path, 0, 32);
  bool released = false;
  std::optional<Profile> seenMeanwhile;
  // Fires while AddProfile below is still waiting; a read is expected to succeed under the foreign
  // lock.
  QTimer::singleShot(50, [&] { seenMeanwhile = ReadProfile(table, "Kept"); });
  QTimer::singleShot(150, [&] {
    released = true;
    other.Release();
  });
  // Returns only after the 150 ms timer has released the lock.
  AddProfile(table, {"Added", "a", "pw", true});
  EXPECT_TRUE(released) << "the write went ahead while the header was locked";
  ASSERT_TRUE(seenMeanwhile) << "a lookup while the write waited found nothing";
  EXPECT_EQ(seenMeanwhile->Name, "k");
  EXPECT_EQ(ReadProfile(table, "Added")->Name, "a");
  // Bytes 4 to 7 of the header hold the record count, now 2, little-endian.
  EXPECT_EQ(ReadFile(path).substr(4, 4), dbftest::Little(2, 4));
}

TEST_F(TableLockTest, AWriteGivesUpAfterFiveSecondsAndWritesNothing) {
  FastClock clock(100);
  ForeignLock other(path, 0, 32);
  std::string before = ReadFile(path);
  try {
    AddProfile(table, {"Added", "a", "pw", true});
    ADD_FAILURE() << "wrote under another program's lock";
  } catch (const EDbfError& e) {
    EXPECT_EQ(e.Message(), "The table " + path + " is locked by another program");
  }
  // The wait must end at the timeout in tick time, with at most two seconds of lateness.
  EXPECT_GE(clock.Now(), DbfFile::kLockTimeoutMs);
  EXPECT_LE(clock.Now(), DbfFile::kLockTimeoutMs + 2000) << "gave up late";
  EXPECT_EQ(ReadFile(path), before);
  // The failed post leaves the appended record pending, so the count stays 2 until Cancel drops
  // it.
  EXPECT_EQ(table.RecordCount(), 2u) << "the record stays ready to post";
  table.Cancel();
  EXPECT_EQ(table.RecordCount(), 1u);
}

TEST_F(TableLockTest, PackNeedsTheWholeFile) {
  FastClock clock(1000);
  AddProfile(table, {"Gone", "g", "pw", true});
  // A one-byte lock on the first record, past the header, is enough to make Pack fail.
  ForeignLock other(path, dbftest::kHeaderLength, 1);  // a record, not the header
  ASSERT_TRUE(table.FindProfile("Gone"));
  table.DeleteCurrent();
  EXPECT_THROW(table.Pack(), EDbfError);
  other.Release();
  table.Pack();
  EXPECT_EQ(dbftest::Walk(table), std::vector<std::string>{"Kept"});
  // After the pack, the file holds the header, one record and one end-of-file byte.
  EXPECT_EQ(ReadFile(path).size(), dbftest::kHeaderLength + dbftest::kRecordLength + 1);
}

}  // namespace
}  // namespace config

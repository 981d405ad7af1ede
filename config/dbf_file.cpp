/*
 * Keeps one dBASE III table open on a descriptor, with its whole records in memory. Each write
 * takes a header lock and checks that the file is still the one read. It then writes and flushes,
 * and only then updates memory. Pack builds a new file from what is on disk now, swaps it in and
 * reloads from those bytes.
 */
#include "config/dbf_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/strings.h"
#include "config/dbf_error.h"
#include "os/file_lock.h"
#include "os/file_write.h"

namespace config {
namespace {

constexpr mode_t kTableMode = S_IRUSR | S_IWUSR;  // 0600: the table holds passwords
constexpr mode_t kGroupAndOthers = S_IRWXG | S_IRWXO;
constexpr std::size_t kReadChunk = std::size_t{64} * 1024;

std::string NotATableMessage(const std::string& path, const std::string& reason) {
  return "The file " + path + " is not a readable dBASE III table: " + reason;
}

// The temporary file of a new or packed table: ".inboxer-table-XXXXXX".
constexpr std::string_view kTempPurpose = "table";

// A new or packed table: private, and on disk before it takes the name.
os::ReplaceOptions TableReplacement(os::FileWriter& writer) {
  os::ReplaceOptions options;
  options.purpose = kTempPurpose;
  options.newFileMode = kTableMode;
  options.durable = true;
  options.writer = &writer;
  return options;
}

}  // namespace

// Locks a byte range for its own lifetime, so every exit of a write, thrown or not, unlocks it. A
// lock not got within kLockTimeoutMs raises EDbfError.
class DbfFile::RegionLock {
 public:
  RegionLock(const DbfFile& file, off_t offset, off_t length)
      : m_fd(file.m_fd), m_offset(offset), m_length(length) {
    if (!os::LockFileWait(m_fd, offset, length, kLockTimeoutMs)) {
      throw EDbfError("The table " + file.m_path + " is locked by another program");
    }
  }
  ~RegionLock() { os::UnlockFile(m_fd, m_offset, m_length); }
  RegionLock(const RegionLock&) = delete;
  RegionLock& operator=(const RegionLock&) = delete;

 private:
  int m_fd;
  off_t m_offset;
  off_t m_length;
};

bool DbfFile::Create(const std::string& path, std::string_view bytes, os::FileWriter& writer) {
  os::ReplaceOptions options = TableReplacement(writer);
  // A table that appeared meanwhile stays.
  options.takeover = os::Takeover::kNoReplace;
  // Zero is success. EEXIST means a table already stands at path, which also counts as success so
  // the caller can open it.
  return os::ReplaceFile(path, bytes, options) == 0 || errno == EEXIST;
}

DbfFile::DbfFile(os::FileWriter& writer) : m_writer(&writer) {}

DbfFile::~DbfFile() { Close(); }

bool DbfFile::Open(const std::string& path, bool readOnly) {
  Close();
  // No following a link out of the data directory; no blocking on a FIFO.
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = readOnly ? -1 : open(path.c_str(), O_RDWR | flags);
  // Permission or read-only file system errors on the read-write open retry read-only and mark the
  // table as read-only; any other failure, such as a missing file, returns false.
  if (readOnly || (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))) {
    fd = open(path.c_str(), O_RDONLY | flags);
    readOnly = true;
  }
  if (fd < 0) return false;
  struct stat st {};
  // Checked on the descriptor, so it is the opened file itself that must be regular.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    throw EDbfError(NotATableMessage(path, "it is not a regular file"));
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Only a writable table is tightened, and its owner bits stay: e.g. 0644 becomes 0600.
  if (!readOnly && (st.st_mode & kGroupAndOthers) != 0) fchmod(fd, st.st_mode & ~kGroupAndOthers);
  m_fd = fd;
  m_readOnly = readOnly;
  m_path = path;
  try {
    Load(ReadWholeFile());
  } catch (...) {
    Close();
    throw;
  }
  return true;
}

void DbfFile::Close() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_readOnly = false;
  m_layout = DbfLayout();
  m_diskCount = 0;
  m_records.clear();
}

std::string DbfFile::ReadWholeFile() const {
  std::string bytes;
  struct stat st {};
  if (fstat(m_fd, &st) == 0 && st.st_size > 0) {
    // The size is only a hint, capped at the limit; the loop reads until pread returns 0.
    bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), kDbfMaxFileSize));
  }
  char chunk[kReadChunk];
  for (;;) {
    ssize_t n = pread(m_fd, chunk, sizeof chunk, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EDbfError("Cannot read the table " + m_path + ": " + std::strerror(errno));
    if (n == 0) return bytes;
    if (bytes.size() + static_cast<std::size_t>(n) > kDbfMaxFileSize) {
      throw EDbfError(NotATableMessage(
          m_path, "it is larger than " + base::IntToStr(kDbfMaxFileSize) + " bytes"));
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
}

void DbfFile::Load(const std::string& bytes) {
  DbfParseResult parsed = ParseDbfHeader(bytes);
  if (!parsed.ok) throw EDbfError(NotATableMessage(m_path, parsed.error));
  m_layout = std::move(parsed.layout);
  m_diskCount = m_layout.recordCount;
  std::size_t whole = m_layout.WholeRecords(bytes.size());
  m_records = bytes.substr(m_layout.headerLength, whole * m_layout.recordLength);
}

std::uint32_t DbfFile::RecordCount() const {
  // Counted from the records in memory, not from the header. A closed table has record length 0
  // and gives 0 rather than dividing by it.
  return m_layout.recordLength == 0
             ? 0
             : static_cast<std::uint32_t>(m_records.size() / m_layout.recordLength);
}

// Both this and IsDeleted expect index below RecordCount().
std::string_view DbfFile::Record(std::uint32_t index) const {
  return std::string_view(m_records).substr(std::size_t{index} * m_layout.recordLength,
                                            m_layout.recordLength);
}

bool DbfFile::IsDeleted(std::uint32_t index) const {
  return m_records[std::size_t{index} * m_layout.recordLength] == kDbfDeletedRecord;
}

std::uint32_t DbfFile::DeletedCount() const {
  std::uint32_t deleted = 0;
  for (std::uint32_t i = 0, n = RecordCount(); i < n; ++i) deleted += IsDeleted(i) ? 1 : 0;
  return deleted;
}

// Another program that packed the table has renamed a new file over ours, or
// has added records: writing now would go to a file nobody reads, or over its
// records. A pack reads the records afresh and needs only the file to be ours.
void DbfFile::CheckUnchanged(bool countMatters) const {
  struct stat opened {};
  struct stat named {};
  unsigned char count[4] = {};
  // The file counts as the same only when the descriptor and the name are the same inode on the
  // same device and the header's count could be read. lstat is used so that a link put at the name
  // counts as a change.
  bool same = fstat(m_fd, &opened) == 0 && lstat(m_path.c_str(), &named) == 0 &&
              opened.st_ino == named.st_ino && opened.st_dev == named.st_dev &&
              pread(m_fd, count, sizeof count, kDbfRecordCountOffset) == sizeof count;
  // Little-endian: e.g. bytes 05 01 00 00 give 261.
  std::uint32_t diskCount =
      count[0] | (count[1] << 8) | (count[2] << 16) | (static_cast<std::uint32_t>(count[3]) << 24);
  if (!same || (countMatters && diskCount != m_diskCount)) {
    throw EDbfChanged("The table " + m_path + " was changed by another program; open it again");
  }
}

void DbfFile::ThrowWriteError() const {
  throw EDbfError("Cannot write the table " + m_path + ": " + std::strerror(errno));
}

void DbfFile::WriteAt(std::size_t offset, std::string_view bytes) const {
  if (!m_writer->WriteAt(m_fd, bytes, static_cast<off_t>(offset))) ThrowWriteError();
}

void DbfFile::Flush() const {
  if (fdatasync(m_fd) != 0) ThrowWriteError();
}

// m_diskCount follows the header only after the flush, so the next CheckUnchanged matches this
// program's own write.
void DbfFile::WriteHeader(std::uint32_t recordCount) {
  WriteAt(kDbfDateAndCountOffset, DbfDateAndCount(Today(), recordCount));
  Flush();
  m_diskCount = recordCount;
}

void DbfFile::WriteRecord(std::uint32_t index, std::string_view record) {
  if (m_readOnly) throw EDbfError(kTableReadOnly);
  RegionLock lock(*this, 0, kDbfHeaderSize);
  CheckUnchanged();
  std::size_t offset = std::size_t{index} * m_layout.recordLength;
  WriteAt(m_layout.headerLength + offset, record);
  Flush();
  // The count is unchanged; only the header's date is renewed.
  WriteHeader(RecordCount());
  m_records.replace(offset, m_layout.recordLength, record);
}

std::uint32_t DbfFile::AppendRecord(std::string_view record) {
  if (m_readOnly) throw EDbfError(kTableReadOnly);
  RegionLock lock(*this, 0, kDbfHeaderSize);
  CheckUnchanged();
  std::uint32_t index = RecordCount();
  std::string bytes(record);
  // The record goes where the end marker stood, e.g. at headerLength + 3 × recordLength for a
  // table of three records. Its index is then 3 and the header count 4.
  bytes.push_back(kDbfEndOfFile);
  WriteAt(m_layout.headerLength + m_records.size(), bytes);
  Flush();
  WriteHeader(index + 1);
  m_records.append(record);
  return index;
}

void DbfFile::Pack() {
  if (m_readOnly) throw EDbfError(kTableReadOnly);
  std::string packed;
  int packedFd = -1;
  {
    RegionLock lock(*this, 0, 0);
    CheckUnchanged(false);
    // What is on disk now, not what was read at open, so nothing another
    // program wrote meanwhile is dropped.
    std::string current = ReadWholeFile();
    DbfParseResult parsed = ParseDbfHeader(current);
    if (!parsed.ok) throw EDbfError(NotATableMessage(m_path, parsed.error));
    const DbfLayout& layout = parsed.layout;
    packed = current.substr(0, layout.headerLength);
    std::uint32_t live = 0;
    for (std::uint32_t i = 0, n = layout.WholeRecords(current.size()); i < n; ++i) {
      std::size_t at = layout.headerLength + std::size_t{i} * layout.recordLength;
      // A flag byte of kDbfDeletedRecord drops the record: e.g. five records with two deleted
      // leave three, and a count of 3 in the header.
      if (current[at] == kDbfDeletedRecord) continue;
      packed.append(current, at, layout.recordLength);
      ++live;
    }
    packed.push_back(kDbfEndOfFile);
    packed.replace(kDbfDateAndCountOffset, kDbfDateAndCountSize, DbfDateAndCount(Today(), live));
    os::ReplaceOptions options = TableReplacement(*m_writer);
    // keepOpen makes ReplaceFile return the new file's descriptor, or a negative value on failure.
    options.keepOpen = true;
    packedFd = os::ReplaceFile(m_path, packed, options);
    if (packedFd < 0) ThrowWriteError();
  }
  std::string path = m_path;
  Close();
  m_fd = packedFd;
  m_path = path;
  // The packed bytes are loaded from memory rather than read back, and m_diskCount becomes their
  // count of live records.
  Load(packed);
}

}  // namespace config

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/dbf_format.h"
#include "os/file_write.h"

// An open dBASE III table file: its layout and whole records in memory, and
// the writes that keep the file sound. A record is written before the header
// that counts it and each is flushed, so a crash leaves either the old table
// or the new one; a pack writes a new file beside the old one and renames it
// over it. The file is shared with other programs: the header's 32 bytes are
// locked while records and header are written, the whole file while it is
// packed, each lock retried for up to 5 seconds while messages run.
namespace config {

class DbfFile {
 public:
  static constexpr std::uint32_t kLockTimeoutMs = 5000;

  // Writes bytes as a new file at path with mode 0600, never replacing a file
  // that exists. False when the file could not be written.
  static bool Create(const std::string& path, std::string_view bytes,
                     os::FileWriter& writer = os::SystemWriter());

  // Every byte goes to the file through writer.
  explicit DbfFile(os::FileWriter& writer = os::SystemWriter());
  ~DbfFile();
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  // Opens path for reading and writing, or for reading only when asked or
  // when writing is not allowed, and reads the table. False when the file cannot be opened at
  // all; EDbfError when it is not a table that can be read. A table whose
  // header counts more records than the file holds opens with the whole ones.
  bool Open(const std::string& path, bool readOnly = false);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }
  bool ReadOnly() const { return m_readOnly; }
  const std::string& Path() const { return m_path; }
  const DbfLayout& Layout() const { return m_layout; }

  std::uint32_t RecordCount() const;
  std::string_view Record(std::uint32_t index) const;  // flag byte and fields
  bool IsDeleted(std::uint32_t index) const;
  std::uint32_t DeletedCount() const;

  // Rewrites a record, then the header's date and record count.
  void WriteRecord(std::uint32_t index, std::string_view record);
  // Adds a record and the end marker after it, then the header; returns the
  // record's index.
  std::uint32_t AppendRecord(std::string_view record);
  // Removes the records marked deleted.
  void Pack();

 private:
  class RegionLock;

  std::string ReadWholeFile() const;
  void Load(const std::string& bytes);
  void CheckUnchanged(bool countMatters = true) const;
  void WriteAt(std::size_t offset, std::string_view bytes) const;
  void Flush() const;
  void WriteHeader(std::uint32_t recordCount);
  [[noreturn]] void ThrowWriteError() const;

  os::FileWriter* m_writer;
  int m_fd = -1;
  bool m_readOnly = false;
  std::string m_path;
  DbfLayout m_layout;
  std::uint32_t m_diskCount = 0;  // the record count of the header as last read or written
  std::string m_records;          // the whole records, back to back
};

}  // namespace config

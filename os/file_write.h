#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

// Writing files so that a crash, a full disk or a reader at the wrong moment
// never sees half of one: the one way this program replaces a file.
namespace os {

// Where the bytes of a file go. Production code writes through SystemWriter();
// a test hands in a writer that fails part-way, as a full disk does.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  // Writes every byte to fd at offset, going on after a short or interrupted
  // write; false, with errno set, when a write fails.
  virtual bool WriteAt(int fd, std::string_view bytes, off_t offset) = 0;
};

FileWriter& SystemWriter();

// Temporary files are named kTempNamePrefix, a purpose, '-' and six letters or
// digits, in the directory of the file they stand in for. The leading '.'
// hides them and is never the start of a name the program gives a file of its
// own, so a leftover of a killed program is known by its name alone.
inline constexpr std::string_view kTempNamePrefix = ".inboxer-";
inline constexpr std::size_t kTempNameUniqueLength = 6;

// Whether name (without directory) is one that ReplaceFile gives its
// temporary files.
bool IsTemporaryFileName(std::string_view name);

// How the new file takes the name.
enum class Takeover {
  kRename,  // renamed over whatever is there
  // Names exchanged with a regular file at the name, which is then deleted:
  // unlike a rename over it, ext4 does not force the data to disk at once
  // and make the rename wait for it. Anything else at the name, or a file
  // system without the exchange, gets the rename.
  kSwap,
  kNoReplace,  // only when nothing is at the name; fails with EEXIST otherwise
};

struct ReplaceOptions {
  std::string_view purpose = "file";  // the middle of the temporary name
  mode_t newFileMode = 0600;          // permission bits of the new file, before the umask
  // A regular file being replaced passes its permission bits and, where
  // allowed (root), its owner to the new one.
  bool keepMode = false;
  // The bytes reach the disk before the name changes, and the change before
  // ReplaceFile returns: needed where a power cut must leave the old file or
  // the new, and not an empty one.
  bool durable = false;
  Takeover takeover = Takeover::kRename;
  // The new file stays open for reading and writing; ReplaceFile returns its
  // descriptor, which the caller closes.
  bool keepOpen = false;
  FileWriter* writer = nullptr;  // nullptr: SystemWriter()
};

// The new file as its producer fills it: each Write goes after the last. The
// first failed write is kept, the writes after it do nothing, and ReplaceFile
// then fails with its errno.
class FileSink {
 public:
  FileSink(int fd, FileWriter& writer) : m_fd(fd), m_writer(writer) {}
  // false once a write has failed: the producer may stop early.
  bool Write(std::string_view bytes);
  // The errno of the failed write, or 0.
  int Error() const { return m_error; }

 private:
  int m_fd;
  FileWriter& m_writer;
  off_t m_offset = 0;
  int m_error = 0;
};

// Writes the new file's bytes, in pieces, through the sink.
using FileProducer = std::function<void(FileSink&)>;

// Puts a file holding bytes at path in one step, through a temporary file
// beside it: a reader or a crash sees the old file or the new, never a part of
// either, and a symbolic link at path is replaced, not followed. Returns 0 (or
// the descriptor, with keepOpen), or -1 with errno set and nothing changed
// and no temporary file left.
int ReplaceFile(const std::string& path, std::string_view bytes, const ReplaceOptions& options);
// The same, with the bytes made while they are written, so that a large file
// needs no copy in memory: a failed write of the producer fails it the same
// way, and an exception from the producer leaves the old file and no temporary
// file, and passes on.
int ReplaceFile(const std::string& path, const FileProducer& produce,
                const ReplaceOptions& options);

}  // namespace os

#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace app {

// How a new file takes the name of an account's report file.
enum class Takeover {
  // Swapped with the old file, which is then deleted. ext4 writes a file to
  // disk at once when it is renamed over another (its guard for programs that
  // write without fsync) and makes the rename wait for it; after a swap the
  // file is written back in the ordinary way, so the raw page, replaced by its
  // report milliseconds later, never reaches the disk at all.
  kSwap,
  // Renamed over the old file, which has ext4 write the new one first.
  kRename,
};

// Writes the bytes, in one write, to a new temporary file in the data directory
// (which ends in '/') and gives it the name path in one step, so that the name
// always holds a whole file: a write that fails or is interrupted leaves the
// old file as it was, and a symbolic link at path is replaced, never followed.
// Raises base::EFCreateError "Cannot create file <path>" when the file cannot be
// written or path is the running program.
void ReplaceReportFile(const std::string& dataDir, const std::string& path, std::string_view bytes,
                       Takeover how);

// A file read back after it was written.
struct FileText {
  // The file holds exactly the bytes written: nothing more was kept.
  bool asWritten = false;
  // Otherwise its contents (size bytes), which someone changed meanwhile.
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
};

// Reads the regular file at path (never through a symbolic link) and compares
// it with the bytes that were written to it, which need not then be copied
// again. Raises base::EFOpenError "Cannot open file <path>" when it cannot be
// read, and EPageTooLarge when it holds more than kMaxPageBytes.
FileText ReadReportFile(const std::string& path, std::string_view written);

}  // namespace app

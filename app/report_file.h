#pragma once

#include <string>
#include <string_view>

namespace app {

// How a new file takes the name of an account's report file.
enum class Takeover {
  // Swapped with the old file, which is then deleted. ext4 writes a file to
  // disk at once when it is renamed over another (its guard for programs that
  // write without fsync) and makes the rename wait for it; after a swap the
  // file is written back in the ordinary way, and a check of many accounts
  // never waits for the disk.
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

}  // namespace app

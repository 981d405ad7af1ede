#pragma once

#include <string>
#include <string_view>

#include "os/file_write.h"

namespace check {

// Writes the bytes to a new temporary file in the report's directory and
// gives it the name path in one step, so that the name always holds a whole
// file: a write that fails or is interrupted leaves the old file as it was,
// and a symbolic link at path is replaced, never followed.
// os::Takeover::kSwap suits a check, which writes many reports in a row: ext4
// writes a file renamed over another to disk at once and makes the rename wait
// for it. Raises base::EFCreateError "Cannot create file <path>" when the file
// cannot be written or path is the running program.
void ReplaceReportFile(const std::string& path, std::string_view bytes, os::Takeover how);
// The same, the bytes written by produce while it makes them; an exception
// from produce leaves the old file and passes on.
void ReplaceReportFile(const std::string& path, const os::FileProducer& produce, os::Takeover how);

}  // namespace check

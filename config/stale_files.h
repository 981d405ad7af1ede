#pragma once

#include <chrono>
#include <string>

// The program's own temporary files that a killed run left in the data
// directory.
namespace config {

// A temporary file is written and renamed within moments; one this old
// belongs to no writer that is still at work. A `profiles` or `check` command
// running beside the tray program is never robbed of its file mid-write, and
// should a stopped writer lose one, its rename fails and the file it was
// replacing stays whole.
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

// Deletes, in dataDir (ending in '/') only, the regular files named as the
// program names its temporary files (os::IsTemporaryFileName, and the names
// of earlier versions: "ROZAZAV.INI.tmp<pid>-<n>" and "inboxer.DBF.XXXXXX")
// whose last change is at least kStaleTemporaryAge old. Symbolic links,
// directories and every other name are left alone. Returns how many were
// deleted; a directory that cannot be read deletes none.
int RemoveStaleTemporaryFiles(const std::string& dataDir);

}  // namespace config

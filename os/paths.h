#pragma once

#include <string>

namespace os {

// The directory part of path: "." for a bare name, "/" for a name in the root.
std::string DirectoryOf(const std::string& path);

// The full path of the running executable, and its directory with a trailing
// separator (where the program keeps its data unless told otherwise).
std::string ExecutablePath();
std::string ExecutableDirectory();

}  // namespace os

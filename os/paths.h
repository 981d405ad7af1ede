#pragma once

#include <string>

namespace os {

// The full path of the running executable, and its directory with a trailing
// separator (where the program keeps its data unless told otherwise).
std::string ExecutablePath();
std::string ExecutableDirectory();

}  // namespace os

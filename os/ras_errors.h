#pragma once

#include <string>

#include "os/library.h"
#include "os/ras.h"

// The texts of the dial-up module: its result codes (RasGetErrorString) and
// the status texts of its string resources.
namespace os {

// Empty for a code the module does not know; the texts of NetworkManager's
// reasons say what NetworkManager reported.
std::string RasErrorText(DWORD code);

StringTable RasStatusStrings();

}  // namespace os

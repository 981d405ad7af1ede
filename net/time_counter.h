#pragma once

#include "os/time_counter.h"

namespace net {

// The transport shares its countdown with the dial-up manager.
using os::TTimeCounter;

}  // namespace net

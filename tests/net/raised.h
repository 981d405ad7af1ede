#pragma once

#include <string>
#include <type_traits>

#include "base/exception.h"

namespace net {

// The message of the E that f raises, or a note saying what happened instead.
template <typename E, typename F>
std::string Raised(F&& f) {
  try {
    f();
  } catch (const base::Exception& e) {
    if constexpr (std::is_same_v<E, base::Exception>) {
      return e.Message();
    } else {
      if (dynamic_cast<const E*>(&e) != nullptr) return e.Message();
      return "another exception: " + e.Message();
    }
  }
  return "nothing raised";
}

}  // namespace net

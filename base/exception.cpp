/*
 * Builds the message texts that the program's exceptions carry, with the offending value placed
 * inside.
 */
#include "base/exception.h"

namespace base {

std::string InvalidIntegerMessage(const std::string& text) {
  return "'" + text + "' is not a valid integer value";
}

std::string CannotCreateFileMessage(const std::string& path) {
  return "Cannot create file " + path;
}

std::string CannotOpenFileMessage(const std::string& path) { return "Cannot open file " + path; }

// A negative index keeps its sign: -1 gives "List index out of bounds (-1)".
std::string ListIndexMessage(long long index) {
  return "List index out of bounds (" + std::to_string(index) + ")";
}

}  // namespace base

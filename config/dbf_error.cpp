/*
 * Builds the table layer's message for a missing table file.
 */
#include "config/dbf_error.h"

namespace config {

std::string TableMissingMessage(const std::string& path) {
  return "Table does not exist on the path  " + path;
}

}  // namespace config

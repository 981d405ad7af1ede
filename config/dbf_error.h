#pragma once

#include <string>

#include "base/exception.h"

namespace config {

// Every failure of the table layer: a table that is not open, not writable,
// damaged, locked by another program, or a file that could not be written.
class EDbfError : public base::Exception {
  using Exception::Exception;
};

// A write refused because another program changed the table since it was
// read: nothing was written, and opening the table again lets it succeed.
class EDbfChanged : public EDbfError {
  using EDbfError::EDbfError;
};

// The table layer's own texts.
inline constexpr const char* kTableNotActive = "Table not active";
inline constexpr const char* kTableReadOnly = "Cannot modify a read-only table";
std::string TableMissingMessage(
    const std::string& path);  // "Table does not exist on the path  <path>"

}  // namespace config

#pragma once

#include <string>
#include <string_view>

// What every writer that replaces a file through a temporary one needs: all
// its bytes written, and the rename made durable.
namespace os {

// Writes every byte to fd, going on after a short or interrupted write; false,
// with errno set, when a write fails.
bool WriteAll(int fd, std::string_view bytes);

// Flushes the directory's entries to disk, so that a rename done in it is
// durable. The rename is done already: a failure here only weakens
// durability, so none is reported.
void SyncDirectory(const std::string& directory);

}  // namespace os

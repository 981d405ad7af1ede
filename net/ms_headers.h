#pragma once

#include <string>
#include <string_view>

#include "base/strings.h"

namespace net {

// The header block of a response: one line per entry as received, in order,
// without line terminators (continuation lines are entries of their own).
using TmsHeaders = base::StringList;

// The value of the first line that starts with name and a colon (the name
// compared without regard to case), with its continuation lines (those
// starting with a space or a tab) joined by one space each, run through
// DecodeHeaderText unless the field is Content-Type or X-UIDL. Empty when no
// line has the field. name may end in the colon or not.
std::string FieldValue(const TmsHeaders& headers, std::string_view name);

// The text after count space-separated words (blanks after each skipped word
// trimmed), or with onlyWord just the first word of it; empty when the text
// has fewer than count spaces. ExtractWord("HTTP/1.1  200 OK", 1, true) is
// "200".
std::string ExtractWord(std::string_view text, int count, bool onlyWord);

}  // namespace net

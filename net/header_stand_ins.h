#pragma once

#include <string>
#include <string_view>

#include "base/strings.h"

// Stand-ins for the header codecs (FieldValue, ExtractWord, Base64Encode) the
// HTTP client uses, until those join this branch; they follow the same rules
// except that field values are not decoded. To be replaced by the real ones.
namespace net::stand_in {

// The value of the first field called name (case-insensitive, at the start of
// the line), trimmed, with continuation lines joined by one space.
std::string FieldValue(const base::StringList& headers, std::string name);
// The text after count blank-separated words; with onlyWord, its first word.
std::string ExtractWord(std::string text, int count, bool onlyWord);
// RFC 2045 Base64 with "=" padding.
std::string Base64Encode(std::string_view text);

}  // namespace net::stand_in

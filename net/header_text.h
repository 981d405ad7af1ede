#pragma once

#include <string>
#include <string_view>

#include "net/base64.h"  // kMaxCodecText

namespace net {

// Replaces the RFC 2047 encoded words ("=?charset?B?...?=" and
// "=?charset?Q?...?=") of a header value by their bytes; the character set is
// not converted. Blanks between two encoded words are dropped, so the words
// join, and once a word has been decoded every "_" of the value becomes a
// space. An "=?" without its "?=" cuts the value there. Only the first
// kMaxCodecText characters are read, and the result is at most that long. A
// B word with a character outside Base64 raises EMessageParserError
// "Invalid Character"; a word with another encoding letter, or without one,
// decodes to nothing.
std::string DecodeHeaderText(std::string_view text);

}  // namespace net

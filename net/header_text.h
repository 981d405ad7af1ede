#pragma once

#include <string>
#include <string_view>

#include "net/base64.h"  // kMaxCodecText

namespace net {

// Replaces the RFC 2047 encoded words ("=?charset?B?...?=" and
// "=?charset?Q?...?=") of a header value by their bytes; the character set is
// not converted. The blanks after an encoded word are dropped, so it joins
// what follows, and once a word has been decoded every "_" of the value
// becomes a space. A word ends at the first "?=" that does not follow "?B" or
// "?Q" in upper case. An "=?" without its "?=" cuts the value there. Only the first
// kMaxCodecText characters are read, and the result is at most that long. A
// B word with a character outside Base64 raises EMessageParserError
// "Invalid Character"; a word with another encoding letter, or without one,
// decodes to nothing.
std::string DecodeHeaderText(std::string_view text);

}  // namespace net

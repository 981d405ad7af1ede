#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Base64 as in RFC 2045: the alphabet A-Z, a-z, 0-9, "+", "/" and "=" as pad.
namespace net {

// The header codecs work in buffers of this many characters: a decoded text
// never grows past it.
inline constexpr std::size_t kMaxCodecText = 255;

// The most bytes Base64Encode takes: their encoding (252 characters) is the
// longest that fits kMaxCodecText.
inline constexpr std::size_t kMaxBase64EncodeInput = 189;

// Lets pending messages run once, then encodes. More than
// kMaxBase64EncodeInput bytes raise EMessageParserError rather than yield a
// cut, and so wrong, encoding.
std::string Base64Encode(std::string_view text);

// Lets pending messages run once, then decodes four characters at a time. A
// character outside the alphabet (a line break too) raises
// EMessageParserError "Invalid Character". "=" decodes as a zero placeholder
// and each trailing "=" drops one byte from the end. A last group of fewer
// than four characters counts as padded with "=". The result is cut at
// kMaxCodecText bytes.
std::string Base64Decode(std::string_view text);

}  // namespace net

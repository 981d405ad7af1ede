/*
 * Encodes and decodes Base64 text with the standard alphabet and '=' padding, letting the message
 * loop run at the start of each call. Encoding packs three bytes into four characters and refuses
 * input longer than kMaxBase64EncodeInput. Decoding completes a short final group with implied
 * pads, throws on any other character outside the alphabet, drops one byte per trailing pad and
 * cuts the result to kMaxCodecText.
 */
#include "net/base64.h"

#include <algorithm>
#include <cstdint>

#include "net/message_parser_error.h"
#include "os/message_loop.h"

namespace net {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr std::size_t kGroupChars = 4;  // characters of one encoded group
constexpr std::size_t kGroupBytes = 3;  // bytes of one decoded group
constexpr int kNotInAlphabet = -1;

const char kInvalidCharacter[] = "Invalid Character";

// Maps a character to its 6-bit value by range, e.g. 'a' gives 26 and '0' gives 52; anything else
// gives kNotInAlphabet.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return kNotInAlphabet;
}

}  // namespace

std::string Base64Encode(std::string_view text) {
  os::ProcessMessages();
  if (text.size() > kMaxBase64EncodeInput) {
    throw EMessageParserError("Cannot encode " + std::to_string(text.size()) +
                              " bytes in Base64: at most " + std::to_string(kMaxBase64EncodeInput) +
                              " fit");
  }
  std::string out;
  // Room for whole groups: 5 bytes round up to 2 groups, 8 characters.
  out.reserve((text.size() + kGroupBytes - 1) / kGroupBytes * kGroupChars);
  for (std::size_t i = 0; i < text.size(); i += kGroupBytes) {
    const std::size_t n = std::min(kGroupBytes, text.size() - i);
    std::uint32_t group = 0;
    // Missing bytes of a last group shift in as zero, so "M" alone packs as 0x4D0000.
    for (std::size_t k = 0; k < kGroupBytes; ++k) {
      group <<= 8;
      if (k < n) group |= static_cast<unsigned char>(text[i + k]);
    }
    // n bytes carry 8n bits: n + 1 characters hold them.
    for (std::size_t k = 0; k <= n; ++k) out += kAlphabet[(group >> (18 - 6 * k)) & 0x3F];
  }
  while (out.size() % kGroupChars != 0) out += kPad;
  return out;
}

std::string Base64Decode(std::string_view text) {
  os::ProcessMessages();
  std::string out;
  out.reserve((text.size() + kGroupChars - 1) / kGroupChars * kGroupBytes);
  std::size_t pads = 0;  // "=" at the end of the text, the implied ones included
  for (std::size_t i = 0; i < text.size(); i += kGroupChars) {
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < kGroupChars; ++k) {
      // A length that is not a multiple of four is completed with implied pads, so "TQ" decodes as
      // "TQ==" does.
      const char c = i + k < text.size() ? text[i + k] : kPad;
      int sextet = 0;
      if (c == kPad) {
        ++pads;
      } else {
        sextet = SextetOf(c);
        if (sextet == kNotInAlphabet) throw EMessageParserError(kInvalidCharacter);
        // A character after a pad resets the count, so only the final run of pads trims bytes.
        pads = 0;
      }
      group = (group << 6) | static_cast<std::uint32_t>(sextet);
    }
    // Every group yields three bytes here; "TQ==" gives 'M' and two zero bytes, and its two pads
    // remove the zeros after the loop.
    out += static_cast<char>(group >> 16);
    out += static_cast<char>((group >> 8) & 0xFF);
    out += static_cast<char>(group & 0xFF);
  }
  // More "=" than bytes (a text of nothing but pads) leaves nothing, not less.
  out.resize(out.size() - std::min(pads, out.size()));
  if (out.size() > kMaxCodecText) out.resize(kMaxCodecText);
  return out;
}

}  // namespace net

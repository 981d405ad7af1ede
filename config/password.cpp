/*
 * Converts a profile password between plain text and its stored form: a check-flag character
 * followed by the password with each byte shifted by one. StoredPassword builds that form, while
 * StoredCheck and StoredPasswordText take it apart. ConvertLegacyPassword recognises the older "@"
 * form, deciphers it with DecryptLegacyPassword and rewrites it in the current form.
 */
#include "config/password.h"

namespace config {
namespace {

std::string Shift(std::string_view text, int by) {
  std::string out(text);
  // Adding or subtracting one wraps within a byte: 'a' becomes 'b', 0xFF becomes 0x00 and, when
  // decoding, 0x00 becomes 0xFF.
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) + by);
  return out;
}

}  // namespace

std::string EncodePassword(std::string_view password) { return Shift(password, 1); }

std::string DecodePassword(std::string_view encoded) { return Shift(encoded, -1); }

std::string StoredPassword(bool check, std::string_view password) {
  // Check on with "abc" gives "<bcd".
  return (check ? kCheckOn : kCheckOff) + EncodePassword(password);
}

bool StoredCheck(std::string_view stored) { return !stored.empty() && stored[0] == kCheckOn; }

std::string StoredPasswordText(std::string_view stored) {
  // The first character is always taken as the flag and dropped, whatever it holds.
  return stored.empty() ? std::string() : DecodePassword(stored.substr(1));
}

// Each plain byte is the cipher byte XORed with the high byte of a running 16-bit key. The key
// then becomes the low 16 bits of (key + cipher byte) * multiplier + addend, so every output byte
// depends on all the cipher bytes before it.
std::string DecryptLegacyPassword(std::string_view cipher) {
  std::uint16_t key = kLegacyStartKey;
  std::string plain;
  plain.reserve(cipher.size());
  for (char ch : cipher) {
    auto c = static_cast<unsigned char>(ch);
    plain.push_back(static_cast<char>(c ^ (key >> 8)));
    // In 32 unsigned bits: the product of two 16-bit values overflows an int.
    std::uint32_t next = (std::uint32_t{key} + c) * kLegacyMultiplier + kLegacyAddend;
    key = static_cast<std::uint16_t>(next);
  }
  return plain;
}

// "@1" followed by text turns check on and deciphers the text. A bare "@" has no flag digit and no
// cipher, and becomes ">" with an empty password.
std::optional<std::string> ConvertLegacyPassword(std::string_view stored) {
  if (stored.empty() || stored[0] != kLegacyMarker) return std::nullopt;
  bool check = stored.size() >= 2 && stored[1] == kLegacyCheckOn;
  std::string_view cipher = stored.size() > 2 ? stored.substr(2) : std::string_view();
  return StoredPassword(check, DecryptLegacyPassword(cipher));
}

}  // namespace config

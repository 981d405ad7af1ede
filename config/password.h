#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How a profile's password and check flag are stored in the "PASSWORD"
// field: a flag character, then the password with every character code
// increased by one. An older form, "@", a flag digit and enciphered text, is
// only ever read.
namespace config {

constexpr char kCheckOn = '<';
constexpr char kCheckOff = '>';
// The password entry box takes no more, so flag and password fit the field.
constexpr std::size_t kMaxPasswordLength = 18;

// Every character code plus one, modulo 256 (and its inverse).
std::string EncodePassword(std::string_view password);
std::string DecodePassword(std::string_view encoded);

// The stored form, and the two halves read back from it. An empty stored
// value is an empty password with the flag off.
std::string StoredPassword(bool check, std::string_view password);
bool StoredCheck(std::string_view stored);
std::string StoredPasswordText(std::string_view stored);

// The older stored form: "@", a digit ("1": check on), enciphered password.
constexpr char kLegacyMarker = '@';
constexpr char kLegacyCheckOn = '1';
// The running key of the legacy cipher; any fixed values serve, but only text
// enciphered with these same three deciphers correctly.
constexpr std::uint16_t kLegacyStartKey = 0x1D7B;
constexpr std::uint16_t kLegacyMultiplier = 0x8F35;
constexpr std::uint16_t kLegacyAddend = 0x4C91;

std::string DecryptLegacyPassword(std::string_view cipher);

// The current stored form of a legacy value, or nothing when stored is not one.
std::optional<std::string> ConvertLegacyPassword(std::string_view stored);

}  // namespace config

/*
 * Provides ASCII-only string helpers over byte strings. Trimming treats every byte up to the space
 * as blank. The case helpers change only a–z and A–Z, so bytes of 0x80 and above pass through
 * unchanged. StrToInt and StrToIntDef both rely on TryStrToInt, and differ only in what they do on
 * failure.
 */
#include "base/strings.h"

#include <limits>

#include "base/exception.h"

namespace base {
namespace {

// Without the cast to unsigned char, bytes of 0x80 and above would be negative and so count as
// blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = ToUpper(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = ToLower(c);
  return r;
}

// Texts of different lengths never match. Otherwise the bytes are compared pairwise after ASCII
// uppercasing.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToUpper(a[i]) != ToUpper(b[i])) return false;
  }
  return true;
}

// Only spaces are skipped before the number, not tabs, and nothing may follow the digits. "12 "
// and "-" both give nullopt, and so does a bare "0x".
std::optional<std::int32_t> TryStrToInt(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= s.size()) return std::nullopt;
  // Accumulate in 64 bits and stop as soon as the value leaves 32 bits, so no
  // digit string, however long, can overflow.
  std::uint64_t value = 0;
  // The decimal limit of 2^31 lets "-2147483648" through. A positive value above 2147483647 is
  // refused further on.
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : 0x80000000ull;
  for (; i < s.size(); ++i) {
    int digit = hex ? HexDigit(s[i]) : ((s[i] >= '0' && s[i] <= '9') ? s[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > limit) return std::nullopt;
  }
  if (hex) {
    auto bits = static_cast<std::uint32_t>(value);
    // Negation wraps in 32 bits: "-$1" gives 0xFFFFFFFF, which is -1, and "$FFFFFFFF" also gives
    // -1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }
  // Here value is at most 2^31, so its negation always fits in int32. "2147483648" without a sign
  // fails the next check.
  if (negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::int32_t StrToInt(std::string_view s) {
  if (auto v = TryStrToInt(s)) return *v;
  // The message quotes the whole text as given, including its blanks.
  throw EConvertError(InvalidIntegerMessage(std::string(s)));
}

std::int32_t StrToIntDef(std::string_view s, std::int32_t fallback) {
  return TryStrToInt(s).value_or(fallback);
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

StringList SplitLines(std::string_view text) {
  StringList lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\n' || c == '\r') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF counts as one break: "a\r\nb" gives "a" and "b", while "a\n\nb" gives "a", "" and
      // "b".
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  // Text after the last break becomes the final line. "a\n" gives only "a", and empty text gives
  // an empty list.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace base

/*
 * Converts text byte by byte between the ANSI and OEM code pages through two 256-entry lookup
 * tables. Every public conversion passes through Transliterate, which only the table and the exact
 * flag change. The lenient forms put kNoCounterpart in place of a byte that has no counterpart.
 * The exact forms give nothing instead, so the caller can refuse that text.
 */
#include "base/code_page.h"

#include <array>

namespace base {
namespace {

// For each byte of one code page, the byte of the other that stands for the
// same character, or -1 where the other code page has no such character.
// Control bytes map to themselves; the five bytes that Windows-1252 leaves
// undefined stand for the C1 controls of the same value, as Windows reads them.
constexpr CodePageTable kOemToAnsi = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,
    19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,
    38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,
    57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,
    76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,
    95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 199, 252, 233, 226, 228,
    224, 229, 231, 234, 235, 232, 239, 238, 236, 196, 197, 201, 230, 198, 244, 246, 242, 251, 249,
    255, 214, 220, 162, 163, 165, -1,  131, 225, 237, 243, 250, 241, 209, 170, 186, 191, -1,  172,
    189, 188, 161, 171, 187, -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,
    -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,
    -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  223, -1,  -1,
    -1,  -1,  181, -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  177, -1,  -1,  -1,  -1,  247,
    -1,  176, -1,  183, -1,  -1,  178, -1,  160,
};

// The reverse direction, read the same way: the index is an ANSI byte, and the entry is the OEM
// byte or -1.
constexpr CodePageTable kAnsiToOem = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,
    19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,
    38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,
    57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,
    76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,
    95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, -1,  -1,  -1,  159, -1,
    -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,
    -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  255, 173, 155, 156, -1,  157, -1,  -1,  -1,  -1,  166,
    174, 170, -1,  -1,  -1,  248, 241, 253, -1,  -1,  230, -1,  250, -1,  -1,  167, 175, 172, 171,
    -1,  168, -1,  -1,  -1,  -1,  142, 143, 146, 128, -1,  144, -1,  -1,  -1,  -1,  -1,  -1,  -1,
    165, -1,  -1,  -1,  -1,  153, -1,  -1,  -1,  -1,  -1,  154, -1,  -1,  225, 133, 160, 131, -1,
    132, 134, 145, 135, 138, 130, 136, 137, 141, 161, 140, 139, -1,  164, 149, 162, 147, -1,  148,
    246, -1,  151, 163, 150, 129, -1,  -1,  152,
};

}  // namespace

// Each input byte gives exactly one output byte, so the output is as long as the input and the
// reserve covers it. Empty text gives an empty string, not nullopt, even when exact is set.
std::optional<std::string> Transliterate(std::string_view text, const CodePageTable& table,
                                         bool exact) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // The cast to unsigned char keeps bytes from 0x80 upward at indices 128 to 255. Without it, a
    // signed char of -1 (byte 255) would index before the table's start.
    short mapped = table[static_cast<unsigned char>(c)];
    if (mapped < 0) {
      // In exact mode the first unmapped byte ends the conversion, and none of the output built so
      // far is returned.
      if (exact) return std::nullopt;
      mapped = kNoCounterpart;
    }
    out.push_back(static_cast<char>(mapped));
  }
  return out;
}

// The dereference cannot fail here: with exact false, Transliterate always returns a string.
std::string OemToAnsi(std::string_view text) { return *Transliterate(text, kOemToAnsi, false); }

std::string AnsiToOem(std::string_view text) { return *Transliterate(text, kAnsiToOem, false); }

// Returns nullopt when any byte of text has no counterpart.
std::optional<std::string> OemToAnsiExact(std::string_view text) {
  return Transliterate(text, kOemToAnsi, true);
}

std::optional<std::string> AnsiToOemExact(std::string_view text) {
  return Transliterate(text, kAnsiToOem, true);
}

}  // namespace base

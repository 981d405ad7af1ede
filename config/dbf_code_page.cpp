/*
 * Converts table text between a table's code page and the program's ANSI text. The language driver
 * byte picks the code page. Convert then transliterates code page 850 through the two tables,
 * copies Windows-1252 unchanged, and hands code page 437 to base's OEM conversions. The Exact
 * forms return the optional as it is; the others dereference it.
 */
#include "config/dbf_code_page.h"

#include "base/code_page.h"

namespace config {
namespace {

// Code page 850 against Windows-1252, byte for byte, -1 where the other has no
// such character (850 trades 437's box-drawing pieces for Latin-1 letters).
constexpr base::CodePageTable k850ToAnsi = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,
    19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,
    38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,
    57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,
    76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,
    95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 199, 252, 233, 226, 228,
    224, 229, 231, 234, 235, 232, 239, 238, 236, 196, 197, 201, 230, 198, 244, 246, 242, 251, 249,
    255, 214, 220, 248, 163, 216, 215, 131, 225, 237, 243, 250, 241, 209, 170, 186, 191, 174, 172,
    189, 188, 161, 171, 187, -1,  -1,  -1,  -1,  -1,  193, 194, 192, 169, -1,  -1,  -1,  -1,  162,
    165, -1,  -1,  -1,  -1,  -1,  -1,  -1,  227, 195, -1,  -1,  -1,  -1,  -1,  -1,  -1,  164, 240,
    208, 202, 203, 200, -1,  205, 206, 207, -1,  -1,  -1,  -1,  166, 204, -1,  211, 223, 212, 210,
    245, 213, 181, 254, 222, 218, 219, 217, 253, 221, 175, 180, 173, 177, -1,  190, 182, 167, 247,
    184, 176, 168, 183, 185, 179, 178, -1,  160};

// The reverse table, used when converting from ANSI to code page 850, with -1 on the same terms.
constexpr base::CodePageTable kAnsiTo850 = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,
    19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,
    38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,
    57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,
    76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,
    95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, -1,  -1,  -1,  159, -1,
    -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,
    -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  255, 173, 189, 156, 207, 190, 221, 245, 249, 184, 166,
    174, 170, 240, 169, 238, 248, 241, 253, 252, 239, 230, 244, 250, 247, 251, 167, 175, 172, 171,
    243, 168, 183, 181, 182, 199, 142, 143, 146, 128, 212, 144, 210, 211, 222, 214, 215, 216, 209,
    165, 227, 224, 226, 229, 153, 158, 157, 235, 233, 234, 154, 237, 232, 225, 133, 160, 131, 198,
    132, 134, 145, 135, 138, 130, 136, 137, 141, 161, 140, 139, 208, 164, 149, 162, 147, 228, 148,
    246, 155, 151, 163, 150, 129, 236, 231, 152};

// Whether text is read from the table (ToAnsi) or written to it (FromAnsi).
enum class Direction { ToAnsi, FromAnsi };

// exact chooses between the strict conversions, which may give no value, and the lenient ones.
// Every page is handled here, so the public functions only pick the direction and the strictness.
std::optional<std::string> Convert(DbfCodePage page, Direction direction, std::string_view text,
                                   bool exact) {
  bool toAnsi = direction == Direction::ToAnsi;
  switch (page) {
    case DbfCodePage::Oem850:
      return base::Transliterate(text, toAnsi ? k850ToAnsi : kAnsiTo850, exact);
    case DbfCodePage::Ansi1252:
      // The program's text already uses this code page, so the bytes are copied as they are,
      // whether exact is set or not.
      return std::string(text);
    case DbfCodePage::Oem437:
      // Leaves the switch for the OEM conversions below, as would any value outside the enum.
      break;
  }
  // Code page 437 is the OEM code page that base's conversions use.
  if (toAnsi) return exact ? base::OemToAnsiExact(text) : base::OemToAnsi(text);
  return exact ? base::AnsiToOemExact(text) : base::AnsiToOem(text);
}

}  // namespace

// For example, 0x02 gives Oem850 and 0x03 gives Ansi1252, while 0x00, 0x01 or any other byte gives
// Oem437.
DbfCodePage CodePageOfLanguageDriver(std::uint8_t driver) {
  switch (driver) {
    case kLanguageDriverIntl850:
      return DbfCodePage::Oem850;
    case kLanguageDriverWindowsAnsi:
      return DbfCodePage::Ansi1252;
    default:
      return DbfCodePage::Oem437;
  }
}

std::string DbfToAnsi(DbfCodePage page, std::string_view text) {
  // This is the lenient conversion, so the optional is expected to hold a value.
  return *Convert(page, Direction::ToAnsi, text, false);
}

std::string AnsiToDbf(DbfCodePage page, std::string_view text) {
  return *Convert(page, Direction::FromAnsi, text, false);
}

std::optional<std::string> DbfToAnsiExact(DbfCodePage page, std::string_view text) {
  // Same path as DbfToAnsi but strict; an empty optional is passed on to the caller.
  return Convert(page, Direction::ToAnsi, text, true);
}

std::optional<std::string> AnsiToDbfExact(DbfCodePage page, std::string_view text) {
  return Convert(page, Direction::FromAnsi, text, true);
}

}  // namespace config

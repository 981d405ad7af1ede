#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The dBASE III table file: a 32-byte header, one 32-byte descriptor per
// field, a terminator byte, the records (a flag byte and the fields without
// separators), and an end-of-file marker. Numbers are little-endian. Nothing
// here does I/O.
namespace config {

// Header.
constexpr std::size_t kDbfHeaderSize = 32;
constexpr std::size_t kDbfVersionOffset = 0;          // version byte
constexpr std::uint8_t kDbfVersion = 0x03;            // dBASE III, no memo file
constexpr std::uint8_t kDbfVersionLayoutMask = 0x07;  // low bits 3: this layout (0x83 adds memo)
constexpr std::size_t kDbfDateOffset = 1;             // year mod 100, month, day of the last update
constexpr std::size_t kDbfDateSize = 3;
constexpr int kDbfYearModulus = 100;
constexpr std::size_t kDbfRecordCountOffset = 4;      // uint32
constexpr std::size_t kDbfHeaderLengthOffset = 8;     // uint16: where the records start
constexpr std::size_t kDbfRecordLengthOffset = 10;    // uint16: flag byte + field widths
constexpr std::size_t kDbfLanguageDriverOffset = 29;  // code page of the text; 0 names none
// The bytes rewritten whenever a record is written: the date and the record count.
constexpr std::size_t kDbfDateAndCountOffset = kDbfDateOffset;
constexpr std::size_t kDbfDateAndCountSize = kDbfDateSize + 4;

// Field descriptor.
constexpr std::size_t kDbfFieldDescriptorSize = 32;
constexpr std::size_t kDbfFieldNameSize = 11;       // upper-case name, zero padded
constexpr std::size_t kDbfMaxFieldNameLength = 10;  // leaves at least one zero byte
constexpr std::size_t kDbfFieldTypeOffset = 11;
constexpr std::size_t kDbfFieldWidthOffset = 16;
constexpr std::size_t kDbfFieldDecimalsOffset = 17;
constexpr char kDbfCharacterType = 'C';

constexpr char kDbfHeaderTerminator = 0x0D;  // after the last descriptor
constexpr std::size_t kDbfHeaderTerminatorSize = 1;
constexpr char kDbfEndOfFile = 0x1A;  // after the last record
constexpr char kDbfLiveRecord = ' ';  // first byte of a record
constexpr char kDbfDeletedRecord = '*';
constexpr std::size_t kDbfFlagSize = 1;
constexpr char kDbfPadding = ' ';  // fills a character value to its width

// Where a table's layout makes no sense to hold in memory: far beyond any
// account list, well within what a desktop has.
constexpr std::size_t kDbfMaxFileSize = std::size_t{256} * 1024 * 1024;

struct DbfDate {
  int year = 0;  // full year
  int month = 0;
  int day = 0;
};
DbfDate Today();

struct DbfFieldSpec {
  std::string name;
  std::uint8_t width = 0;
};

struct DbfField {
  std::string name;
  char type = kDbfCharacterType;
  std::uint8_t width = 0;
  std::size_t offset = 0;  // from the start of the record, flag byte included
};

struct DbfLayout {
  std::uint8_t version = kDbfVersion;
  std::uint8_t languageDriver = 0;
  std::uint32_t recordCount = 0;  // as the header says
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  std::vector<DbfField> fields;

  // How many whole records the file of fileSize bytes holds, at most recordCount.
  std::uint32_t WholeRecords(std::size_t fileSize) const;
};

// Reads the header and descriptors from the start of a file; on failure the
// layout is empty and error says in a few words what is wrong.
struct DbfParseResult {
  bool ok = false;
  DbfLayout layout;
  std::string error;
};
DbfParseResult ParseDbfHeader(std::string_view file);

// The header length and record length that the fields need.
std::size_t DbfHeaderLength(std::size_t fieldCount);
std::size_t DbfRecordLength(const std::vector<DbfFieldSpec>& fields);

// A table with these fields and no records: header, descriptors, terminator,
// end marker.
std::string BuildEmptyDbfTable(const std::vector<DbfFieldSpec>& fields, DbfDate date);

// The bytes at kDbfDateAndCountOffset for this date and record count.
std::string DbfDateAndCount(DbfDate date, std::uint32_t recordCount);

// value cut to width, or padded with blanks to it.
std::string PadDbfValue(std::string_view value, std::size_t width);
// A stored value without its trailing blanks (only blanks: other control
// characters are data).
std::string_view TrimDbfValue(std::string_view value);

}  // namespace config

/*
 * Reads, checks and builds dBASE III table files held wholly in memory as byte strings, using the
 * offsets and sizes declared in the header. ParseDbfHeader turns the first bytes of a file into a
 * DbfLayout and places each field's offset after the record's flag byte. BuildEmptyDbfTable writes
 * the reverse: a header, descriptors and markers for a table with no records. DbfDateAndCount
 * produces the seven bytes that change with each write. PadDbfValue and TrimDbfValue convert
 * between a stored fixed-width value and its text. All multi-byte numbers go through the two
 * little-endian helpers.
 */
#include "config/dbf_format.h"

#include <cstdio>
#include <ctime>

#include "base/strings.h"

namespace config {
namespace {

// Assembles size bytes starting at offset, taking the last byte as the most significant: bytes
// 0x34 0x12 with size 2 give 0x1234. The caller keeps offset + size inside bytes and size at most
// 4; ParseDbfHeader meets this by checking for a full 32-byte header first.
std::uint32_t ReadLittleEndian(std::string_view bytes, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  }
  return value;
}

// Writes the lowest byte first, so 0x1234 with size 2 becomes 0x34 0x12; bits above size bytes are
// dropped. Each target byte must already exist in bytes.
void PutLittleEndian(std::string& bytes, std::size_t offset, std::uint32_t value,
                     std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace

// localtime_r counts years from 1900 and months from zero, so both are shifted to a full year and
// a month from 1 to 12.
DbfDate Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// A file whose length does not exceed the header, or a zero record length, gives 0 and avoids a
// division by zero. With header 194, records of 173 and a 541-byte file, (541 - 194) / 173 = 2;
// the trailing end-of-file byte never completes a record. A header count of 5 is then capped to 2.
std::uint32_t DbfLayout::WholeRecords(std::size_t fileSize) const {
  if (fileSize <= headerLength || recordLength == 0) return 0;
  std::size_t present = (fileSize - headerLength) / recordLength;
  return present < recordCount ? static_cast<std::uint32_t>(present) : recordCount;
}

// Fixed header, one descriptor per field and the terminator: five fields give 32 + 5 * 32 + 1 =
// 193.
std::size_t DbfHeaderLength(std::size_t fieldCount) {
  return kDbfHeaderSize + fieldCount * kDbfFieldDescriptorSize + kDbfHeaderTerminatorSize;
}

// One flag byte plus every width, so widths 30, 60, 60, 20 and 2 give 173.
std::size_t DbfRecordLength(const std::vector<DbfFieldSpec>& fields) {
  std::size_t length = kDbfFlagSize;
  for (const auto& field : fields) length += field.width;
  return length;
}

// Checks run in order and the first failure returns at once with error set and ok false; callers
// must check ok before using the layout.
DbfParseResult ParseDbfHeader(std::string_view file) {
  DbfParseResult result;
  if (file.size() < kDbfHeaderSize) {
    result.error = "the file is shorter than a table header (" +
                   base::IntToStr(static_cast<std::int64_t>(file.size())) + " of " +
                   base::IntToStr(kDbfHeaderSize) + " bytes)";
    return result;
  }
  DbfLayout& layout = result.layout;
  layout.version = static_cast<std::uint8_t>(file[kDbfVersionOffset]);
  // Only the low three bits are compared, so 0x83, which adds a memo file, passes like 0x03.
  if ((layout.version & kDbfVersionLayoutMask) != kDbfVersion) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", layout.version);
    result.error = std::string("the version byte ") + hex + " does not mark a dBASE III table";
    return result;
  }
  layout.languageDriver = static_cast<std::uint8_t>(file[kDbfLanguageDriverOffset]);
  layout.recordCount = ReadLittleEndian(file, kDbfRecordCountOffset, 4);
  layout.headerLength =
      static_cast<std::uint16_t>(ReadLittleEndian(file, kDbfHeaderLengthOffset, 2));
  layout.recordLength =
      static_cast<std::uint16_t>(ReadLittleEndian(file, kDbfRecordLengthOffset, 2));

  // Once headerLength is no larger than the file, every descriptor read bounded by headerEnd stays
  // inside the file.
  if (layout.headerLength > file.size()) {
    result.error = "the header length " + base::IntToStr(layout.headerLength) +
                   " goes past the end of the file (" +
                   base::IntToStr(static_cast<std::int64_t>(file.size())) + " bytes)";
    return result;
  }
  // Descriptors run up to the terminator, which must lie inside the header.
  // Some writers pad the header beyond it; records start at the header length.
  std::size_t headerEnd = layout.headerLength;
  std::size_t pos = kDbfHeaderSize;
  std::size_t recordOffset = kDbfFlagSize;
  while (pos < headerEnd && file[pos] != kDbfHeaderTerminator) {
    // A descriptor that would cross the header length ends the scan. pos then still points at a
    // byte that is not the terminator, so the check after the loop reports the missing end marker.
    if (pos + kDbfFieldDescriptorSize > headerEnd) break;
    std::string_view d = file.substr(pos, kDbfFieldDescriptorSize);
    DbfField field;
    std::string_view name = d.substr(0, kDbfFieldNameSize);
    // The name ends at its first zero byte; if all eleven bytes are non-zero, find gives npos and
    // the whole eleven bytes are kept.
    field.name = std::string(name.substr(0, name.find('\0')));
    field.type = d[kDbfFieldTypeOffset];
    field.width = static_cast<std::uint8_t>(d[kDbfFieldWidthOffset]);
    field.offset = recordOffset;
    // Numbered from 1 in the message, so the third descriptor is reported as field 3.
    if (field.width == 0) {
      result.error = "field " +
                     base::IntToStr(static_cast<std::int64_t>(layout.fields.size() + 1)) +
                     " has no width";
      return result;
    }
    recordOffset += field.width;
    layout.fields.push_back(std::move(field));
    pos += kDbfFieldDescriptorSize;
  }
  if (pos >= headerEnd || file[pos] != kDbfHeaderTerminator) {
    result.error = "no end marker after the field descriptors within the header length " +
                   base::IntToStr(layout.headerLength);
    return result;
  }
  if (layout.fields.empty()) {
    result.error = "the table has no fields";
    return result;
  }
  // The stored length must equal the flag byte plus the widths, which is the running recordOffset;
  // for the five fields above that is 173.
  if (layout.recordLength != recordOffset) {
    result.error = "the record length " + base::IntToStr(layout.recordLength) +
                   " does not match its fields (" +
                   base::IntToStr(static_cast<std::int64_t>(recordOffset)) + ")";
    return result;
  }
  result.ok = true;
  return result;
}

// Starting from an all-zero string leaves names zero-padded, reserved bytes zero and the language
// driver 0. Every field is declared as character type 'C'.
std::string BuildEmptyDbfTable(const std::vector<DbfFieldSpec>& fields, DbfDate date) {
  std::size_t headerLength = DbfHeaderLength(fields.size());
  std::string bytes(headerLength, '\0');
  bytes[kDbfVersionOffset] = static_cast<char>(kDbfVersion);
  bytes.replace(kDbfDateAndCountOffset, kDbfDateAndCountSize, DbfDateAndCount(date, 0));
  PutLittleEndian(bytes, kDbfHeaderLengthOffset, static_cast<std::uint32_t>(headerLength), 2);
  PutLittleEndian(bytes, kDbfRecordLengthOffset,
                  static_cast<std::uint32_t>(DbfRecordLength(fields)), 2);
  std::size_t pos = kDbfHeaderSize;
  for (const auto& field : fields) {
    // Upper-cased and cut to ten characters, so the eleventh name byte always stays zero.
    std::string name = base::UpperCase(field.name).substr(0, kDbfMaxFieldNameLength);
    bytes.replace(pos, name.size(), name);
    bytes[pos + kDbfFieldTypeOffset] = kDbfCharacterType;
    bytes[pos + kDbfFieldWidthOffset] = static_cast<char>(field.width);
    pos += kDbfFieldDescriptorSize;
  }
  // After the loop, pos is 32 + 32 * n, which is headerLength - 1, so the terminator is the last
  // header byte. The end marker follows directly, and five fields give a file of 194 bytes.
  bytes[pos] = kDbfHeaderTerminator;
  bytes.push_back(kDbfEndOfFile);
  return bytes;
}

// Seven bytes: year mod 100, month, day, then the count. The count goes at offset 4 - 1 = 3 in
// this buffer, so the buffer can be copied over the file starting at kDbfDateAndCountOffset.
std::string DbfDateAndCount(DbfDate date, std::uint32_t recordCount) {
  std::string bytes(kDbfDateAndCountSize, '\0');
  bytes[0] = static_cast<char>(date.year % kDbfYearModulus);
  bytes[1] = static_cast<char>(date.month);
  bytes[2] = static_cast<char>(date.day);
  PutLittleEndian(bytes, kDbfRecordCountOffset - kDbfDateAndCountOffset, recordCount, 4);
  return bytes;
}

// Longer text is cut and shorter text is padded with blanks: "abc" at width 5 becomes "abc"
// followed by two blanks.
std::string PadDbfValue(std::string_view value, std::size_t width) {
  std::string padded(value.substr(0, width));
  padded.resize(width, kDbfPadding);
  return padded;
}

// Blank or empty input gives an empty view. Otherwise the result is a view into value, so value
// must outlive it.
std::string_view TrimDbfValue(std::string_view value) {
  std::size_t end = value.find_last_not_of(kDbfPadding);
  return end == std::string_view::npos ? std::string_view() : value.substr(0, end + 1);
}

}  // namespace config

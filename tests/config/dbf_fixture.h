#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/password.h"
#include "config/profile_table.h"

// Tables written byte by byte, independently of the table layer, and small
// helpers to look at what it wrote.
namespace dbftest {

struct Row {
  std::string profile, server, name, password, color;
  bool deleted = false;
};

constexpr std::size_t kHeaderLength = 193;
constexpr std::size_t kRecordLength = 173;
constexpr std::size_t kEmptyTableSize = 194;

// A field's offset and width in a record of the five profile fields.
struct FieldAt {
  std::size_t offset, width;
};
constexpr FieldAt kProfileAt{1, 30}, kServerAt{31, 60}, kNameAt{91, 60}, kPasswordAt{151, 20},
    kColorAt{171, 2};

inline std::string Little(std::uint32_t value, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return bytes;
}

inline std::string Padded(const std::string& value, std::size_t width) {
  std::string s = value.substr(0, width);
  s.resize(width, ' ');
  return s;
}

struct TableOptions {
  std::string date = std::string("\x1A\x0C\x0C", 3);  // 2026-12-12
  std::optional<std::uint32_t> count;                 // the header's; else the rows
  bool endMarker = true;
  std::uint8_t languageDriver = 0;

  TableOptions& WithDate(std::string d) { return date = std::move(d), *this; }
  TableOptions& WithCount(std::uint32_t n) { return count = n, *this; }
  TableOptions& WithoutEndMarker() { return endMarker = false, *this; }
  TableOptions& WithLanguageDriver(std::uint8_t d) { return languageDriver = d, *this; }
};

// The profile table's layout: header, five descriptors, 0x0D, the rows
// (values already in the table's code page), 0x1A.
inline std::string HandMadeTable(const std::vector<Row>& rows, const TableOptions& options = {}) {
  std::string t = "\x03" + options.date +
                  Little(options.count.value_or(static_cast<std::uint32_t>(rows.size())), 4) +
                  Little(kHeaderLength, 2) + Little(kRecordLength, 2) + std::string(20, '\0');
  t[29] = static_cast<char>(options.languageDriver);
  const std::pair<const char*, int> fields[] = {
      {"PROFILE", 30}, {"SERVER", 60}, {"NAME", 60}, {"PASSWORD", 20}, {"COLOR", 2}};
  for (const auto& [name, width] : fields) {
    std::string d(32, '\0');
    d.replace(0, std::string(name).size(), name);
    d[11] = 'C';
    d[16] = static_cast<char>(width);
    t += d;
  }
  t += '\x0D';
  for (const Row& r : rows) {
    t += r.deleted ? '*' : ' ';
    t += Padded(r.profile, 30) + Padded(r.server, 60) + Padded(r.name, 60) +
         Padded(r.password, 20) + Padded(r.color, 2);
  }
  if (options.endMarker) t += '\x1A';
  return t;
}

// The raw bytes of a field of record n in a table file's bytes.
inline std::string RawField(const std::string& table, std::size_t record, FieldAt field) {
  return table.substr(kHeaderLength + record * kRecordLength + field.offset, field.width);
}

// Every description of the open table in navigation order.
inline std::vector<std::string> Walk(config::ProfileTable& table) {
  std::vector<std::string> seen;
  for (table.First(); !table.AtEnd(); table.Next()) {
    seen.push_back(table.GetField(config::kFieldProfile));
  }
  return seen;
}

// The enciphering direction of the legacy password cipher, which the program
// never needs: the key runs on the cipher text both ways.
inline std::string EncryptLegacy(std::string_view plain) {
  std::uint16_t key = config::kLegacyStartKey;
  std::string cipher;
  for (char ch : plain) {
    auto c = static_cast<unsigned char>(static_cast<unsigned char>(ch) ^ (key >> 8));
    cipher.push_back(static_cast<char>(c));
    key = static_cast<std::uint16_t>((std::uint32_t{key} + c) * config::kLegacyMultiplier +
                                     config::kLegacyAddend);
  }
  return cipher;
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

}  // namespace dbftest

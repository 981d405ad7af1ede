// Two account descriptions from one input (split at its first byte's value):
// each gets a report file name that stays in the data directory and never
// names one of the program's files, and two different descriptions never
// share a name. A name that was not shortened is read back to its description.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/strings.h"
#include "base/utf8.h"
#include "check/report_file_name.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view description, const std::string& name) {
  std::fprintf(stderr, "%s: description of %zu bytes, name \"%s\"\n", what, description.size(),
               name.c_str());
  std::abort();
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The description a name that was not shortened stands for: "%XX" is a byte,
// anything else UTF-8 text of ANSI characters.
std::optional<std::string> ReadBack(const std::string& name) {
  if (name == "%") return std::string();
  std::string description;
  std::size_t plain = 0;
  auto flush = [&](std::size_t end) {
    auto ansi = base::Utf8ToAnsiExact(std::string_view(name).substr(plain, end - plain));
    if (!ansi) return false;
    description += *ansi;
    return true;
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '%') continue;
    if (!flush(i) || i + 2 >= name.size() || HexValue(name[i + 1]) < 0 ||
        HexValue(name[i + 2]) < 0) {
      return std::nullopt;
    }
    description += static_cast<char>(HexValue(name[i + 1]) * 16 + HexValue(name[i + 2]));
    i += 2;
    plain = i + 1;
  }
  if (!flush(name.size())) return std::nullopt;
  return description;
}

void CheckName(std::string_view description, const std::string& name) {
  if (name.empty()) Fail("empty name", description, name);
  if (name.size() > check::kMaxReportNameBytes) Fail("name too long", description, name);
  if (name.find('/') != std::string::npos) Fail("name holds '/'", description, name);
  if (name.find('\0') != std::string::npos) Fail("name holds NUL", description, name);
  if (name == "." || name == "..") Fail("name is a directory", description, name);
  // Hidden names are the program's temporary files; a leading '-' reads as an option.
  if (name[0] == '.' || name[0] == '-')
    Fail("name hides or looks like an option", description, name);
  const std::string_view stem = std::string_view(name).substr(0, name.find('.'));
  if (base::SameText(stem, "inboxer") || base::SameText(stem, "rozazav")) {
    Fail("name of one of the program's files", description, name);
  }
  const bool shortened = name.find("%~") != std::string::npos;
  if (!shortened) {
    auto back = ReadBack(name);
    if (!back || *back != description) Fail("name does not read back", description, name);
  } else if (description.size() * 3 <= check::kMaxReportNameBytes) {
    // Each byte takes three bytes of the name at most.
    Fail("short description shortened", description, name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = std::min<std::size_t>(data[0], input.size());
  const std::string_view first = input.substr(0, split);
  const std::string_view second = input.substr(split);
  const std::string firstName = check::ReportFileName(first);
  const std::string secondName = check::ReportFileName(second);
  CheckName(first, firstName);
  CheckName(second, secondName);
  if (first != second && firstName == secondName) Fail("two descriptions share", first, firstName);
  return 0;
}

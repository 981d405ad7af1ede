// Sets one key in arbitrary settings-file bytes with the INI writer. Whatever
// the bytes, the key then reads back as written, every other key of the file
// reads as before, and a write refused changes nothing. The input is a
// section name, a key name and a value, each up to a zero byte, then the
// file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "os/profile_text.h"

namespace {

std::string_view TakeField(std::string_view& input) {
  std::size_t end = std::min(input.find('\0'), input.size());
  std::string_view field = input.substr(0, end);
  input.remove_prefix(std::min(end + 1, input.size()));
  return field;
}

// Every (section, key) pair of the file, in the order of its lines.
std::vector<std::pair<std::string, std::string>> Keys(std::string_view bytes) {
  std::vector<std::pair<std::string, std::string>> keys;
  if (bytes.starts_with(os::kUtf8Bom)) bytes.remove_prefix(os::kUtf8Bom.size());
  std::string section;
  bool inSection = false;
  while (!bytes.empty()) {
    std::size_t end = std::min(bytes.find_first_of("\r\n"), bytes.size());
    os::ProfileLine line = os::ParseProfileLine(bytes.substr(0, end));
    if (line.kind == os::ProfileLineKind::Section) {
      section = std::string(line.name);
      inSection = true;
    } else if (line.kind == os::ProfileLineKind::Key && inSection) {
      keys.emplace_back(section, std::string(line.name));
    }
    if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() &&
        bytes[end + 1] == '\n')
      ++end;
    bytes.remove_prefix(std::min(end + 1, bytes.size()));
  }
  return keys;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "ini fuzzer: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view section = TakeField(input);
  std::string_view key = TakeField(input);
  std::string_view value = TakeField(input);
  std::string_view file = input;
  if (!os::IsWritableProfileEntry(section, key, value)) return 0;

  std::string written = os::SetProfileValue(file, section, key, value);
  // What a reader finds is the value as a line "key=value" holds it.
  std::string line = "k=" + std::string(value);
  std::string_view expected = os::ParseProfileLine(line).value;
  std::optional<std::string_view> found = os::FindProfileValue(written, section, key);
  Check(found.has_value(), "the key written is not found");
  Check(*found == expected, "the key written reads back differently");

  for (const auto& [otherSection, otherKey] : Keys(file)) {
    if (base::SameText(otherSection, section) && base::SameText(otherKey, key)) continue;
    Check(os::FindProfileValue(written, otherSection, otherKey) ==
              os::FindProfileValue(file, otherSection, otherKey),
          "another key reads differently after the write");
  }
  return 0;
}

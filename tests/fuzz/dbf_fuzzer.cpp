// Opens arbitrary bytes as the profile table, adds a profile, and opens the
// table again. Whatever the bytes, opening and writing end normally or with an
// EDbfError, and a table that took the profile opens again with every profile
// it showed before and the new one after them.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "config/dbf_error.h"
#include "config/profile.h"
#include "config/profile_table.h"

namespace {

const std::string& DataDir() {
  static const std::string dir = [] {
    char name[] = "/tmp/fuzz-dbf-XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    return std::string(name) + "/";
  }();
  return dir;
}

std::vector<std::string> Walk(config::ProfileTable& table) {
  std::vector<std::string> descriptions;
  for (table.First(); !table.AtEnd(); table.Next()) {
    descriptions.push_back(table.GetField(config::kFieldProfile) + "\t" +
                           table.GetField(config::kFieldName));
  }
  return descriptions;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "dbf fuzzer: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = DataDir() + config::kProfileTableName;
  ::unlink(path.c_str());
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::vector<std::string> added;
  {
    config::ProfileTable table;
    table.SetDBFPath(DataDir());
    try {
      table.OpenTable();
      if (!table.Active() || table.ReadOnly()) return 0;
      std::vector<std::string> before = Walk(table);
      config::AddProfile(table, {"Fuzz", "login", "pw", true});
      added = Walk(table);
      Check(added.size() == before.size() + 1, "the added profile is not in the table");
      Check(std::equal(before.begin(), before.end(), added.begin()),
            "adding changed the profiles before it");
    } catch (const config::EDbfError&) {
      return 0;
    }
  }
  config::ProfileTable again;
  again.SetDBFPath(DataDir());
  try {
    again.OpenTable();
  } catch (const config::EDbfError& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    Check(false, "a table that took a profile does not open again");
  }
  Check(again.Active() && Walk(again) == added, "the table reads differently after reopening");
  return 0;
}

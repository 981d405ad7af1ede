#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/config/dbf_fixture.h"
#include "tests/support/temp_dir.h"

// Data directories whose account table the program cannot read, for every way
// the program starts: each case prepares the directory and names a piece of
// the message that must tell the user why.
namespace check::testing {

struct DamagedTable {
  std::string what;
  std::function<void(const testsupport::TempDir&)> prepare;
  std::string message;
  // The start runs with no room to write a byte (a full disk), even for root.
  bool full = false;
};

inline std::vector<DamagedTable> DamagedTables() {
  namespace fs = std::filesystem;
  const std::string whole = dbftest::HandMadeTable({{"Home", "", "alice", "<abc", ""}});
  std::vector<DamagedTable> cases;
  // Cut anywhere inside the header, down to an empty file.
  for (std::size_t size : {0, 1, 4, 8, 31, 32, 33, 100, 160, 191, 192}) {
    cases.push_back({"cut to " + std::to_string(size) + " bytes",
                     [whole, size](const testsupport::TempDir& dir) {
                       testsupport::WriteFile(dir.File("inboxer.DBF"), whole.substr(0, size));
                     },
                     "is not a readable dBASE III table"});
  }
  cases.push_back({"header length beyond the file",
                   [whole](const testsupport::TempDir& dir) {
                     std::string bytes = whole;
                     bytes[8] = '\xFF';
                     bytes[9] = '\xFF';
                     testsupport::WriteFile(dir.File("inboxer.DBF"), bytes);
                   },
                   "is not a readable dBASE III table"});
  cases.push_back({"symbolic link",
                   [whole](const testsupport::TempDir& dir) {
                     testsupport::WriteFile(dir.File("elsewhere.DBF"), whole);
                     fs::create_symlink(dir.File("elsewhere.DBF"), dir.File("inboxer.DBF"));
                   },
                   "Table not active"});
  cases.push_back(
      {"first run on a full disk", [](const testsupport::TempDir&) {}, "inboxer.DBF", true});
  return cases;
}

}  // namespace check::testing

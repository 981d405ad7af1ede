// Feeds arbitrary inbox pages to the page split and the scan, and reads each
// page a second time in the plainest way, line by line with string searches:
// the new-message count (or that it is no number), the error status and the
// number of report lines must agree.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/exception.h"
#include "base/strings.h"
#include "check/inbox_scan.h"
#include "check/page_lines.h"

namespace {

constexpr std::string_view kAddress = "http://127.0.0.1:8025";

struct Reading {
  std::optional<std::int32_t> count;  // none: the count is no number
  bool error = false;
  std::size_t reportLines = 0;
};

std::vector<std::string> Lines(std::string_view page) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < page.size(); ++i) {
    const char c = page[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < page.size() && page[i + 1] == '\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

bool Has(const std::string& line, std::string_view text) {
  return line.find(text) != std::string::npos;
}

Reading Reference(std::string_view page) {
  const std::vector<std::string> lines = Lines(page);
  Reading r;
  std::int64_t count = 0;
  std::size_t report = 1;  // <HTML><BODY>
  std::size_t i = 0;
  bool done = false;
  while (i < lines.size() && !done && !r.error) {
    std::string line = lines[i++];
    if (Has(line, "messages,") && Has(line, "new")) {
      const std::size_t p = line.find("messages,") + 9;
      const std::size_t q = line.find("new");
      const std::string text = q > p ? line.substr(p, q - p - 1) : "";
      auto value = base::TryStrToInt(text);
      if (!value) return {};
      count += *value;
      done = true;
      std::size_t rows = 0;
      while (i < lines.size() && !Has(lines[i], "</table>")) ++rows, ++i;
      // The table's opening and summary lines, its rows, less the last two
      // lines of all these, and its closing line.
      report += 2 + rows - 2 + 1;
      if (i == lines.size()) break;
      line = lines[i];
    }
    if (Has(line, "Reason")) {
      r.error = true;
      report += i < lines.size() ? 2 : 1;
    }
    if (Has(line, "no new messages")) done = true;
  }
  r.count = static_cast<std::int32_t>(count);
  r.reportLines = report + 1;  // </BODY></HTML>
  return r;
}

[[noreturn]] void Fail(const char* what, long long scan, long long reference) {
  std::fprintf(stderr, "%s: scan %lld, reference %lld\n", what, scan, reference);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const Reading expected = Reference(page);
  const check::PageLines lines = check::PageLines::Borrowing(page);
  if (lines.Count() != Lines(page).size()) Fail("lines", lines.Count(), Lines(page).size());
  try {
    const check::InboxScanResult result = check::InboxScan(lines, kAddress);
    if (!expected.count) Fail("a count that is no number was read", result.AccountNew, 0);
    if (result.AccountNew != *expected.count) Fail("count", result.AccountNew, *expected.count);
    if ((result.AccountStatus == check::kErrorStatus) != expected.error) {
      Fail("error status", !result.AccountStatus.empty(), expected.error);
    }
    const check::ReportLines& report = result.report;
    if (report.Count() != expected.reportLines) {
      Fail("report lines", report.Count(), expected.reportLines);
    }
    if (report[0] != "<HTML><BODY>" || report[report.Count() - 1] != "</BODY></HTML>") {
      Fail("report frame", 0, 0);
    }
    // A line grows by the address and a column title at most.
    const std::size_t bound = 128 + 4 * size + lines.Count() * (kAddress.size() + 8);
    if (report.Text().size() > bound) {
      Fail("report size", report.Text().size(), size);
    }
  } catch (const base::EConvertError&) {
    if (expected.count) Fail("count refused", 0, *expected.count);
  }
  return 0;
}

#include "check/inbox_scan.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/strings.h"

namespace check {
namespace {

// The markers of the inbox page. All tests are case-sensitive. The end of the
// message table, "</table>", is found by the page split (kMarkTableEnd).
constexpr std::string_view kSummaryMessages = "messages,";  // with kSummaryNew: the summary line
constexpr std::string_view kSummaryNew = "new";
constexpr std::string_view kServicePath = "/cgi-bin";  // a link relative to the service host
constexpr std::string_view kNbsp = "&nbsp;";
constexpr std::string_view kErrorReason = "Reason";     // an error page of the service
constexpr std::string_view kNoNew = "no new messages";  // an empty inbox

// The column-title images and the plain cells that stand for them, in the
// order they are tried: the first one a line holds decides.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kHeaderImages = {{
    {"do_newnf.gif", "<tr><td>New</td>"},
    {"do_fromnf.gif", "<td>From</td>"},
    {"do_datenf.gif", "<td>Date</td>"},
    {"do_subjectnf.gif", "<td>Subject</td>"},
    {"do_sizenf.gif", "<td>Size</td>"},
}};

constexpr std::string_view kReportBegin = "<HTML><BODY>";
constexpr std::string_view kTableBegin = "<center><table border=1>";
constexpr std::string_view kTableClose = "</table></center>";
constexpr std::string_view kReportEnd = "</BODY></HTML>";
// How many of the table's last lines before its end stay out of the report.
constexpr int kTableTailLines = 2;
constexpr std::string_view kServiceScheme = "http://";

bool Contains(std::string_view line, std::string_view marker) {
  return line.find(marker) != std::string_view::npos;
}

// The text between "messages," and the character before "new" (empty when
// "new" comes first), read as a number the way the framework reads one.
std::int32_t SummaryCount(std::string_view line) {
  std::size_t p = line.find(kSummaryMessages);
  std::size_t q = line.find(kSummaryNew);
  std::size_t begin = p + kSummaryMessages.size();
  std::string_view count = q > begin ? line.substr(begin, q - begin - 1) : std::string_view();
  return base::StrToInt(count);
}

// Every "&nbsp;" becomes one space. A space cannot make a new entity, so one
// pass from the left gives what replacing the first one over and over gives.
void ReplaceNbsp(std::string& line) {
  std::size_t to = line.find(kNbsp);
  if (to == std::string::npos) return;
  std::size_t from = to;
  while (from < line.size()) {
    if (line.compare(from, kNbsp.size(), kNbsp) == 0) {
      line[to++] = ' ';
      from += kNbsp.size();
      continue;
    }
    std::size_t next = std::min(line.find(kNbsp, from), line.size());
    std::char_traits<char>::move(line.data() + to, line.data() + from, next - from);
    to += next - from;
    from = next;
  }
  line.resize(to);
}

// One line of the message table as the report shows it, rewritten step by
// step as the page's reader does it.
void CopyTableLine(std::string_view pageLine, std::string_view serviceAddress, std::string& line) {
  line.assign(pageLine);
  if (std::size_t link = line.find(kServicePath); link != std::string::npos) {
    line.insert(link, serviceAddress);
  }
  for (const auto& [image, title] : kHeaderImages) {
    if (Contains(line, image)) {
      line.assign(title);
      break;
    }
  }
  ReplaceNbsp(line);
}

// Whether putting the address before "/cgi-bin" can never make a marker that
// the line did not hold: the address holds none, and no marker can begin in
// the line and go on into the address. (None can begin in the address and end
// in "/cgi-bin", as no marker holds '/'.)
bool AddressIsQuiet(std::string_view serviceAddress) {
  const std::string following = std::string(serviceAddress) + std::string(kServicePath);
  std::vector<std::string_view> markers = {kNbsp};
  for (const auto& header : kHeaderImages) markers.push_back(header.first);
  for (std::string_view marker : markers) {
    if (Contains(serviceAddress, marker)) return false;
    for (std::size_t k = 1; k < marker.size(); ++k) {
      if (std::string_view(following).starts_with(marker.substr(k))) return false;
    }
  }
  return true;
}

template <class Report>
void AddReplacingNbsp(Report& report, std::string_view piece) {
  for (std::size_t at = piece.find(kNbsp); at != std::string_view::npos; at = piece.find(kNbsp)) {
    report.Add(piece.substr(0, at));
    report.Add(" ");
    piece.remove_prefix(at + kNbsp.size());
  }
  report.Add(piece);
}

// CopyTableLine for a line without a column-title image when the address is
// quiet: the page's marks then tell all the line needs, and the line goes into
// the report in pieces without a copy of its own.
template <class Report>
void CopyPlainTableLine(std::string_view pageLine, std::uint8_t marks,
                        std::string_view serviceAddress, Report& report) {
  auto add = [&](std::string_view piece) {
    if (marks & kMarkNbsp) {
      AddReplacingNbsp(report, piece);
    } else {
      report.Add(piece);
    }
  };
  report.BeginLine();
  if (marks & kMarkServiceLink) {
    std::size_t link = pageLine.find(kServicePath);
    add(pageLine.substr(0, link));
    report.Add(serviceAddress);
    add(pageLine.substr(link));
  } else {
    add(pageLine);
  }
  report.EndLine();
}

template <class Report>
ScanOutcome Scan(const PageLines& page, std::string_view serviceAddress, Report& report) {
  ScanOutcome result;
  const std::size_t count = page.Count();
  report.Append(kReportBegin);

  std::size_t i = 0;
  bool tableDone = false;
  bool errorSeen = false;
  std::string rewritten;
  const bool quiet = AddressIsQuiet(serviceAddress);
  while (i < count && !tableDone && !errorSeen) {
    std::string_view line = page[i];
    ++i;
    if (Contains(line, kSummaryMessages) && Contains(line, kSummaryNew)) {
      result.AccountNew += SummaryCount(line);
      tableDone = true;
      report.Reserve(
          page.TextSize() + 2 * count + page.ServiceLinkLines() * serviceAddress.size() + 256,
          count + 8);
      report.Append(kTableBegin);
      report.Append(line);
      // The end test looks at the line as the page has it, before any rewriting.
      for (; i < count && !(page.Marks(i) & kMarkTableEnd); ++i) {
        const std::uint8_t marks = page.Marks(i);
        if (marks == 0 && page.EndsInCrLf(i)) {
          // Lines that need no rewriting and end as the report's lines do go
          // in together, as the page has them.
          std::size_t end = i + 1;
          while (end < count && page.Marks(end) == 0 && page.EndsInCrLf(end)) ++end;
          report.AppendLines(page, i, end);
          i = end - 1;
        } else if (marks == 0) {
          report.Append(page[i]);
        } else if (quiet && !(marks & kMarkHeaderImage)) {
          CopyPlainTableLine(page[i], marks, serviceAddress, report);
        } else {
          CopyTableLine(page[i], serviceAddress, rewritten);
          report.Append(rewritten);
        }
      }
      for (int k = 0; k < kTableTailLines; ++k) report.RemoveLast();
      report.Append(kTableClose);
      // A page that ends inside the table leaves no line for the tests below.
      if (i == count) break;
      // The "</table>" line goes on to the tests below; i still points at it.
      line = page[i];
    }
    if (Contains(line, kErrorReason)) {
      errorSeen = true;
      report.Append(line);
      // The line at i: the one after the error line, or after a table the
      // "</table>" line itself, so such a line is copied twice.
      if (i < count) report.Append(page[i]);
      result.AccountStatus = kErrorStatus;
    }
    if (Contains(line, kNoNew)) tableDone = true;
  }
  report.Append(kReportEnd);
  return result;
}

}  // namespace

std::string ServiceAddress(std::string_view loginHost) {
  return std::string(kServiceScheme) + std::string(loginHost);
}

InboxScanResult InboxScan(const PageLines& page, std::string_view serviceAddress) {
  InboxScanResult result;
  static_cast<ScanOutcome&>(result) = Scan(page, serviceAddress, result.report);
  return result;
}

ScanOutcome InboxScan(const PageLines& page, std::string_view serviceAddress,
                      ReportStream& report) {
  static_assert(static_cast<std::size_t>(kTableTailLines) <= ReportStream::kHeldLines);
  return Scan(page, serviceAddress, report);
}

}  // namespace check

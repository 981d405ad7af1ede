#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "check/page_lines.h"
#include "check/report_lines.h"
#include "check/report_stream.h"

namespace check {

// The account status of an error page of the service.
inline constexpr std::string_view kErrorStatus = "Error";

// What the scan of one page tells the check cycle about its account.
struct ScanOutcome {
  std::int32_t AccountNew = 0;
  std::string AccountStatus;  // kErrorStatus when the page carried an error line, else empty
};

struct InboxScanResult : ScanOutcome {
  ReportLines report;
};

// "http://" and the service's login host: the address the service's own links
// are relative to.
std::string ServiceAddress(std::string_view loginHost);

// Reads the inbox page: the new-message count of its summary line, the error
// line of an error page, the end of the scan at "no new messages", and the
// message header report ("<HTML><BODY>", the summary line and the message table
// with the service's links made absolute, plain column titles and spaces for
// "&nbsp;", or the error line and the one after it, then "</BODY></HTML>").
// A page that ends inside the message table has its table closed as though a
// "</table>" line followed its last line.
// A count that is not a number raises base::EConvertError
// "'<count>' is not a valid integer value".
InboxScanResult InboxScan(const PageLines& page, std::string_view serviceAddress);
// The same, the report written to its file as it is made; an exception leaves
// part of it written.
ScanOutcome InboxScan(const PageLines& page, std::string_view serviceAddress, ReportStream& report);

}  // namespace check

#include "app/header_report.h"

#include <utility>

#include "app/report_file.h"
#include "app/report_file_name.h"

namespace app {

ScanOutcome Savedata(const std::string& dataDir, const std::string& CurrentProfile,
                     std::string_view Body, std::string_view serviceAddress) {
  if (Body.size() > kMaxPageBytes) throw EPageTooLarge::Bytes(Body.size());
  const std::string path = ReportFilePath(dataDir, CurrentProfile);
  ReplaceReportFile(dataDir, path, Body, Takeover::kSwap);
  FileText back = ReadReportFile(path, Body);
  // The file is the body, unless someone changed it meanwhile.
  PageLines page =
      back.asWritten ? PageLines::Borrowing(Body) : PageLines(std::move(back.bytes), back.size);
  InboxScanResult result = InboxScan(page, serviceAddress);
  // The report swaps in too: a rename over the page would make ext4 write it to
  // disk before the next account, and the next check writes it again anyway.
  ReplaceReportFile(dataDir, path, result.report.Text(), Takeover::kSwap);
  return std::move(static_cast<ScanOutcome&>(result));
}

}  // namespace app

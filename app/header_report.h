#pragma once

#include <string>
#include <string_view>

#include "app/inbox_scan.h"

namespace app {

// Turns the fetched inbox page of the account described by CurrentProfile into
// its message header report in the data directory (which ends in '/'), at
// ReportFilePath(dataDir, CurrentProfile):
// 1. the body, byte for byte, replaces the report file;
// 2. the file is read back and scanned (InboxScan);
// 3. the report, every line followed by CR LF, replaces the file.
// Each file is written to a temporary file beside it that then takes the
// report's name in one step (ReplaceReportFile), so a write that fails or is
// interrupted leaves the file whole as it was (the previous report, or the raw
// page), and a symbolic link standing at the report's name is replaced, never
// followed.
//
// Raises EPageTooLarge above kMaxPageBytes before touching any file;
// base::EFCreateError "Cannot create file <path>" when a file cannot be
// written; base::EFOpenError "Cannot open file <path>" when the page cannot be
// read back; base::EConvertError from the scan, and then the file keeps the
// raw page.
ScanOutcome Savedata(const std::string& dataDir, const std::string& CurrentProfile,
                     std::string_view Body, std::string_view serviceAddress);

}  // namespace app

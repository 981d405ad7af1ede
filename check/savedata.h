#pragma once

#include <string>
#include <string_view>

#include "check/inbox_scan.h"

namespace check {

// Turns the fetched inbox page of the account described by CurrentProfile into
// its message header report in the data directory (which ends in '/'), at
// ReportFilePath(dataDir, CurrentProfile): the page is scanned where it is
// (InboxScan), and the report, every line followed by CR LF, is written while
// the scan makes it and replaces the file; a page whose count is not a number
// replaces it byte for byte instead.
// The file is written to a temporary file beside it that then takes the
// report's name in one step (ReplaceReportFile), so a write that fails or is
// interrupted leaves the file whole as it was, and a symbolic link standing at
// the report's name is replaced, never followed.
//
// Raises EPageTooLarge above kMaxPageBytes or kMaxPageLines before touching
// any file; base::EFCreateError "Cannot create file <path>" when the file
// cannot be written; base::EConvertError from the scan, and then the file
// holds the raw page.
ScanOutcome Savedata(const std::string& dataDir, const std::string& CurrentProfile,
                     std::string_view Body, std::string_view serviceAddress);

}  // namespace check

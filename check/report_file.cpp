#include "check/report_file.h"

#include <sys/stat.h>

#include "base/exception.h"
#include "os/paths.h"

namespace check {
namespace {

// The running executable may itself stand in the data directory under a name a
// description maps to (when renamed); replacing it would destroy the program.
bool IsExecutable(const std::string& path) {
  struct stat target {};
  struct stat exe {};
  std::string exePath = os::ExecutablePath();
  return !exePath.empty() && ::lstat(path.c_str(), &target) == 0 &&
         ::stat(exePath.c_str(), &exe) == 0 && target.st_dev == exe.st_dev &&
         target.st_ino == exe.st_ino;
}

}  // namespace

void ReplaceReportFile(const std::string& path, std::string_view bytes, os::Takeover how) {
  ReplaceReportFile(
      path, [bytes](os::FileSink& file) { file.Write(bytes); }, how);
}

// Not durable: a report is written again by every check.
void ReplaceReportFile(const std::string& path, const os::FileProducer& produce, os::Takeover how) {
  if (IsExecutable(path)) throw base::EFCreateError(base::CannotCreateFileMessage(path));
  os::ReplaceOptions options;
  options.purpose = "report";
  options.takeover = how;
  if (os::ReplaceFile(path, produce, options) != 0) {
    throw base::EFCreateError(base::CannotCreateFileMessage(path));
  }
}

}  // namespace check

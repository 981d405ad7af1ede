// Scanning a large inbox page and writing its header report.
//
//   bench_inbox_scan page FILE [MESSAGES [NEW]]  writes an inbox page (100000 messages)
//   bench_inbox_scan report FILE DATADIR/        takes FILE as the fetched body and
//                                                writes its report (Savedata); prints
//                                                the new-message count and the
//                                                milliseconds Savedata took
//   bench_inbox_scan files FILE DATADIR/         the file step of Savedata alone: FILE
//                                                replaces the report, as a report of its
//                                                size does; prints milliseconds
//   bench_inbox_scan start                       nothing: the cost of starting the program
//   bench_inbox_scan [benchmark options]         times each step in-process, beside
//                                                memchr splitting the page into lines
//
// bench/scan_vs_grep.sh times these against grep over the same page.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "check/inbox_scan.h"
#include "check/report_file.h"
#include "check/report_file_name.h"
#include "check/savedata.h"
#include "tests/support/inbox_page.h"

namespace {

constexpr int kMessages = 100000;
constexpr int kNew = 42;
constexpr std::string_view kAddress = "http://127.0.0.1:8025";

// The page as the HTTP client holds it, the whole body in memory: mapped, so
// that taking it costs the process next to nothing beside Savedata.
std::string_view MapAll(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0)
    throw std::runtime_error(std::string("cannot open ") + path);
  auto size = static_cast<std::size_t>(info.st_size);
  void* data = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : nullptr;
  ::close(fd);
  if (data == MAP_FAILED) throw std::runtime_error(std::string("cannot map ") + path);
  return {static_cast<const char*>(data), size};
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

const std::string& Page() {
  static const std::string page = testsupport::InboxPage(kMessages, kNew);
  return page;
}

void BM_PageLines(benchmark::State& state) {
  for (auto _ : state) {
    check::PageLines lines = check::PageLines::Borrowing(Page());
    benchmark::DoNotOptimize(lines.Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(BM_PageLines)->Unit(benchmark::kMillisecond);

void BM_InboxScan(benchmark::State& state) {
  const check::PageLines lines = check::PageLines::Borrowing(Page());
  for (auto _ : state) {
    check::InboxScanResult r = check::InboxScan(lines, kAddress);
    benchmark::DoNotOptimize(r.report.Text().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(BM_InboxScan)->Unit(benchmark::kMillisecond);

// The floor a line split is measured against: memchr finding each line feed,
// and nothing else.
void BM_MemchrLines(benchmark::State& state) {
  const std::string& page = Page();
  for (auto _ : state) {
    std::size_t lines = 0;
    const char* at = page.data();
    const char* end = at + page.size();
    while (const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
      ++lines;
      at = static_cast<const char*>(lf) + 1;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(BM_MemchrLines)->Unit(benchmark::kMillisecond);

// Drops what a report stream writes: the scan's cost without the file's.
class DroppingWriter : public os::FileWriter {
 public:
  bool WriteAt(int, std::string_view bytes, off_t) override {
    benchmark::DoNotOptimize(bytes.data());
    return true;
  }
};

// The scan as Savedata runs it, the report streamed through its buffer.
void BM_InboxScanStreamed(benchmark::State& state) {
  const check::PageLines lines = check::PageLines::Borrowing(Page());
  DroppingWriter dropping;
  for (auto _ : state) {
    os::FileSink file(-1, dropping);
    check::ReportStream report(file);
    benchmark::DoNotOptimize(check::InboxScan(lines, kAddress, report).AccountNew);
    report.Finish();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(BM_InboxScanStreamed)->Unit(benchmark::kMillisecond);

// Savedata's work in memory, without the file: the split and the scan.
void BM_SplitAndScan(benchmark::State& state) {
  DroppingWriter dropping;
  for (auto _ : state) {
    const check::PageLines lines = check::PageLines::Borrowing(Page());
    os::FileSink file(-1, dropping);
    check::ReportStream report(file);
    benchmark::DoNotOptimize(check::InboxScan(lines, kAddress, report).AccountNew);
    report.Finish();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(BM_SplitAndScan)->Unit(benchmark::kMillisecond);

void BM_Savedata(benchmark::State& state) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / "inboxer-bench-savedata").string() + "/";
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    // As a check minutes after the last: that report is on the disk already.
    state.PauseTiming();
    ::sync();
    state.ResumeTiming();
    benchmark::DoNotOptimize(check::Savedata(dir, "Home", Page(), kAddress).AccountNew);
  }
  std::filesystem::remove_all(dir);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(BM_Savedata)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "page" && argc >= 3) {
    int messages = argc > 3 ? std::atoi(argv[3]) : kMessages;
    int newCount = argc > 4 ? std::atoi(argv[4]) : kNew;
    std::ofstream(argv[2], std::ios::binary) << testsupport::InboxPage(messages, newCount);
    return 0;
  }
  if (command == "start") return 0;
  if ((command == "report" || command == "files") && argc == 4) {
    try {
      const std::string_view body = MapAll(argv[2]);
      const std::string dataDir = argv[3];
      const auto start = std::chrono::steady_clock::now();
      if (command == "report") {
        check::ScanOutcome outcome = check::Savedata(dataDir, "Home", body, kAddress);
        std::printf("%d %.2f\n", outcome.AccountNew, MillisecondsSince(start));
      } else {
        const std::string path = check::ReportFilePath(dataDir, "Home");
        check::ReplaceReportFile(path, body, os::Takeover::kSwap);
        std::printf("%.2f\n", MillisecondsSince(start));
      }
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench_inbox_scan: %s\n", e.what());
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

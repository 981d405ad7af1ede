// Scanning a large inbox page and writing its header report.
//
//   bench_inbox_scan page FILE [MESSAGES [NEW]]  writes an inbox page (100000 messages)
//   bench_inbox_scan report FILE DATADIR/        reads FILE as the fetched body and
//                                                writes its report (Savedata)
//   bench_inbox_scan [benchmark options]         times each step in-process
//
// bench/scan_vs_grep.sh times "report" against grep over the same page.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/header_report.h"
#include "app/inbox_scan.h"
#include "tests/support/inbox_page.h"

namespace {

constexpr int kMessages = 100000;
constexpr int kNew = 42;
constexpr std::string_view kAddress = "http://127.0.0.1:8025";

// The page as the HTTP client holds it: the whole body in memory.
std::string ReadAll(const char* path) {
  std::string body(std::filesystem::file_size(path), '\0');
  std::ifstream(path, std::ios::binary)
      .read(body.data(), static_cast<std::streamsize>(body.size()));
  return body;
}

const std::string& Page() {
  static const std::string page = testsupport::InboxPage(kMessages, kNew);
  return page;
}

void BM_PageLines(benchmark::State& state) {
  for (auto _ : state) {
    app::PageLines lines{std::string(Page())};
    benchmark::DoNotOptimize(lines.Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(BM_PageLines)->Unit(benchmark::kMillisecond);

void BM_InboxScan(benchmark::State& state) {
  const app::PageLines lines{std::string(Page())};
  for (auto _ : state) {
    app::InboxScanResult r = app::InboxScan(lines, kAddress);
    benchmark::DoNotOptimize(r.report.Text().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(BM_InboxScan)->Unit(benchmark::kMillisecond);

void BM_Savedata(benchmark::State& state) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / "inboxer-bench-savedata").string() + "/";
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    benchmark::DoNotOptimize(app::Savedata(dir, "Home", Page(), kAddress).AccountNew);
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
  if (command == "report" && argc == 4) {
    try {
      app::ScanOutcome outcome = app::Savedata(argv[3], "Home", ReadAll(argv[2]), kAddress);
      std::printf("%d\n", outcome.AccountNew);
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

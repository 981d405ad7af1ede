// Opening the new-mail window: from the show until the report viewer has
// drawn the first rows of the first account's report, and until it has
// rendered the whole report, for reports of 10, 1 000 and 10 000 messages
// (the last one past the window's cut, which it shows cut).
//
//   QT_QPA_PLATFORM=offscreen bench_new_mail_window [benchmark options]
#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <cstdlib>
#include <memory>

#include "app/program_windows.h"
#include "app/report_browser.h"
#include "check/report_file_name.h"
#include "check/savedata.h"
#include "os/file_read.h"
#include "tests/support/inbox_page.h"

namespace {

// Until the first rows are drawn (whole: until the whole report is).
void OpenWindow(benchmark::State& state, bool whole) {
  const int messages = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  const std::string dataDir = dir.path().toStdString() + "/";
  check::Savedata(dataDir, "Bench", testsupport::InboxPage(messages, messages),
                  "http://127.0.0.1:8025");
  app::ProgramWindows windows(dataDir, std::make_unique<os::RecordingMessageSink>());
  app::TForm2& window = *windows.newMail;
  window.Grid.SetRowCount(2);
  window.Grid.SetCells(0, 1, "Bench");
  for (auto _ : state) {
    window.ShowFirstRow();
    // Drawing the viewer lays the whole report out, as its first paint does.
    benchmark::DoNotOptimize(window.ReportViewer->grab());
    while (whole && window.ReportPending()) QCoreApplication::processEvents();
    state.PauseTiming();
    window.close();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  const auto report = os::ReadFileStart(check::ReportFilePath(dataDir, "Bench"), 1u << 30);
  state.counters["report_KiB"] = static_cast<double>(report ? report->size() : 0) / 1024;
}

BENCHMARK_CAPTURE(OpenWindow, first_rows, false)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenWindow, whole_report, true)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

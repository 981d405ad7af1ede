// Opening, indexing and walking the profile table as the program does at
// start-up, for tables of 10, 1 000 and 100 000 profiles.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "config/dbf_format.h"
#include "config/profile.h"
#include "config/profile_list.h"
#include "config/profile_table.h"

namespace {

// A directory holding a table of n profiles with descriptions in no order,
// written in one go (adding them one by one would measure flushes instead).
class TableDir {
 public:
  explicit TableDir(int n) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "inboxer-bench-XXXXXX").string();
    m_dir = mkdtemp(pattern.data());
    m_dir += '/';
    std::string bytes = config::BuildEmptyDbfTable(config::ProfileFields(), config::Today());
    bytes.pop_back();  // the end marker goes after the records
    std::uint32_t seed = 12345;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      std::string description =
          "Account " + std::to_string(seed % 1000003) + "-" + std::to_string(i);
      bytes += config::kDbfLiveRecord;
      bytes += config::PadDbfValue(description, 30) + config::PadDbfValue("127.0.0.1", 60) +
               config::PadDbfValue("user" + std::to_string(i), 60) +
               config::PadDbfValue("<qbttxpse", 20) + config::PadDbfValue("0", 2);
    }
    bytes += config::kDbfEndOfFile;
    bytes.replace(config::kDbfDateAndCountOffset, config::kDbfDateAndCountSize,
                  config::DbfDateAndCount(config::Today(), static_cast<std::uint32_t>(n)));
    std::ofstream(m_dir + config::kProfileTableName, std::ios::binary) << bytes;
  }
  ~TableDir() { std::filesystem::remove_all(m_dir); }
  const std::string& Path() const { return m_dir; }

 private:
  std::string m_dir;
};

const TableDir& DirFor(int n) {
  static std::map<int, std::unique_ptr<TableDir>> dirs;
  auto& dir = dirs[n];
  if (!dir) dir = std::make_unique<TableDir>(n);
  return *dir;
}

// Start-up as a whole: open, build and select the index, walk it filling the list.
void BM_LoadProfiles(benchmark::State& state) {
  const TableDir& dir = DirFor(static_cast<int>(state.range(0)));
  config::ProfileTable table;
  config::ProfileList list;
  for (auto _ : state) {
    config::LoadProfiles(table, dir.Path(), list);
    benchmark::DoNotOptimize(list.entries.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OpenTable(benchmark::State& state) {
  const TableDir& dir = DirFor(static_cast<int>(state.range(0)));
  config::ProfileTable table;
  table.SetDBFPath(dir.Path());
  for (auto _ : state) table.OpenTable();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BuildIndex(benchmark::State& state) {
  const TableDir& dir = DirFor(static_cast<int>(state.range(0)));
  config::ProfileTable table;
  table.SetDBFPath(dir.Path());
  table.OpenTable();
  for (auto _ : state) table.BuildIndex(dir.Path() + config::kProfileIndexName);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The walk of the list and, per entry, the lookup the check cycle makes.
void BM_WalkAndFind(benchmark::State& state) {
  const TableDir& dir = DirFor(static_cast<int>(state.range(0)));
  config::ProfileTable table;
  config::ProfileList list;
  config::LoadProfiles(table, dir.Path(), list);
  for (auto _ : state) {
    for (const std::string& entry : list.entries) {
      benchmark::DoNotOptimize(config::ReadProfile(table, entry));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_LoadProfiles)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenTable)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildIndex)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkAndFind)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);  // lock waits run on the event loop
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

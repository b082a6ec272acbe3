// Database benchmarks: the tool's minute-row insertion, the reserve01 carry
// over, the merge and a whole day's database work, each next to a plain
// SQLite bulk insert of the same rows. At the end the ratios
// (plain time / tool time; 1 means as fast as the plain insert) are printed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchDayData.h"
#include "recovery/indexdb/RcvDataBaseManager.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "tests/support/TempFolder.h"

namespace {

// The day as YYYYMMDD. It names the old database (20261216.db) and is the day given to
// InitializeDataBase, so the two must stay equal.
constexpr int kDay = 20261216;
// Benchmarks that take a row count divide it by this: 500 rows are 100 recordings of 5 minutes. An
// argument that is no multiple of 5 would lose its remainder in the integer division.
constexpr int kMinutesPerRecording = 5;
const std::vector<_struct_resolution_info> kNoResolutions;
const std::vector<_struct_recid_info> kNoSounds;

using testsupport::TempFolder;

// One day folder whose current database is the recorder's old database of
// the synthetic day; the manager is initialised afresh for every iteration.
struct BenchDay {
  // The initialisers run in the order the members are declared, so `minutes` is filled before
  // MakeOldIdxRows reads it. `withOldDatabase` decides whether the rows also go to disk; in memory
  // they exist either way, and the plain benchmarks insert them from there.
  explicit BenchDay(int recordings, bool withOldDatabase = true)
      : minutes(bench::MakeMinuteRows(recordings, kMinutesPerRecording)),
        oldIdx(bench::MakeOldIdxRows(minutes)) {
    if (!withOldDatabase) return;
    std::vector<idxdb::testing::OldCntRow> oldCnt;
    for (const _struct_cnt_info& m : minutes)
      oldCnt.emplace_back(m, std::optional<std::string>("R" + m.rec_id));
    idxdb::testing::WriteDayDatabase(folder / std::to_string(kDay) + ".db", oldIdx, oldCnt);
  }

  void Initialize(CRcvDataBaseManager& manager) const { manager.InitializeDataBase(kDay, folder.path()); }

  // The minute rows split into one array per camera, as the run hands them.
  std::vector<std::vector<_struct_cnt_info>> ByCamera() const {
    // The ordered map yields the cameras by ascending cam_id and keeps a camera's rows in their
    // original order. The rows are copied, because `minutes` serves every iteration.
    std::map<int, std::vector<_struct_cnt_info>> cameras;
    for (const _struct_cnt_info& m : minutes) cameras[m.cam_id].push_back(m);
    std::vector<std::vector<_struct_cnt_info>> out;
    for (auto& entry : cameras) out.push_back(std::move(entry.second));
    return out;
  }

  TempFolder folder;
  std::vector<_struct_cnt_info> minutes;
  std::vector<_struct_idx_info> oldIdx;
};

// Turns the rows of one iteration into the total behind the items-per-second figure: 10 iterations
// of 500 rows are 5000 items. Call it after the loop, when the iteration count is complete.
void SetRows(benchmark::State& state, size_t rows) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rows));
}

// --- minute rows -----------------------------------------------------------

template <int (CRcvDataBaseManager::*Insert)(const std::vector<_struct_cnt_info>&)>
void InsertBenchmark(benchmark::State& state) {
  // The method under test is a template argument, so both insertions share this loop and differ in
  // nothing but the timed call. The rows are made once, outside the loop.
  const auto rows =
      bench::MakeMinuteRows(static_cast<int>(state.range(0)) / kMinutesPerRecording, kMinutesPerRecording);
  BenchDay day(0, false);
  CRcvDataBaseManager manager;
  for (auto _ : state) {
    state.PauseTiming();
    day.Initialize(manager);
    state.ResumeTiming();
    benchmark::DoNotOptimize((manager.*Insert)(rows));
  }
  SetRows(state, rows.size());
}

void BM_InsertCNTArray(benchmark::State& state) {
  InsertBenchmark<&CRcvDataBaseManager::InsertCNTArray>(state);
}
// The arguments must match those of BM_PlainInsertCnt: the ratio table pairs names by their "/500"
// or "/100000" ending and leaves out a benchmark without a partner.
BENCHMARK(BM_InsertCNTArray)->Arg(500)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_InsertCNTArrayFast(benchmark::State& state) {
  InsertBenchmark<&CRcvDataBaseManager::InsertCNTArrayFast>(state);
}
BENCHMARK(BM_InsertCNTArrayFast)->Arg(500)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PlainInsertCnt(benchmark::State& state) {
  const auto rows =
      bench::MakeMinuteRows(static_cast<int>(state.range(0)) / kMinutesPerRecording, kMinutesPerRecording);
  BenchDay day(0, false);
  CRcvDataBaseManager manager;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop form
    state.PauseTiming();
    day.Initialize(manager);  // the same fresh new database the tool writes into
    state.ResumeTiming();
    benchmark::DoNotOptimize(bench::PlainBulkInsert(manager.m_strNewDBPath, rows, {}));
  }
  SetRows(state, rows.size());
}
BENCHMARK(BM_PlainInsertCnt)->Arg(500)->Arg(100000)->Unit(benchmark::kMillisecond);

// --- merge -------------------------------------------------------------------

template <int (CRcvDataBaseManager::*Merge)(const std::vector<_struct_resolution_info>&,
                                            const std::vector<_struct_recid_info>&)>
void MergeBenchmark(benchmark::State& state) {
  // Here the argument counts recordings, not minutes: 500 gives 500 old idx rows and 2500 minute
  // rows.
  BenchDay day(static_cast<int>(state.range(0)));
  CRcvDataBaseManager manager;
  for (auto _ : state) {
    state.PauseTiming();
    day.Initialize(manager);
    // The minute rows go in before the merge, as in a whole day's work, but with the clock paused:
    // their insertion is not what is measured.
    manager.InsertCNTArray(day.minutes);
    state.ResumeTiming();
    benchmark::DoNotOptimize((manager.*Merge)(kNoResolutions, kNoSounds));
  }
  SetRows(state, day.oldIdx.size());
}

void BM_Merge(benchmark::State& state) { MergeBenchmark<&CRcvDataBaseManager::GetIdxAndInsert>(state); }
// Iterations(1) fixes a single pass instead of letting the library choose the count; it also adds
// "/iterations:1" to the name, which BaseName removes again.
BENCHMARK(BM_Merge)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MergeFast(benchmark::State& state) {
  MergeBenchmark<&CRcvDataBaseManager::GetIdxAndInsertFast>(state);
}
BENCHMARK(BM_MergeFast)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PlainInsertIdx(benchmark::State& state) {
  BenchDay day(static_cast<int>(state.range(0)), false);
  CRcvDataBaseManager manager;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop form
    state.PauseTiming();
    day.Initialize(manager);
    state.ResumeTiming();
    benchmark::DoNotOptimize(bench::PlainBulkInsert(manager.m_strNewDBPath, {}, day.oldIdx));
  }
  SetRows(state, day.oldIdx.size());
}
BENCHMARK(BM_PlainInsertIdx)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// --- a whole day: reserve01 carry over and minute rows per camera, merge ------

template <int (CRcvDataBaseManager::*Reserve)(std::vector<_struct_cnt_info>&),
          int (CRcvDataBaseManager::*Insert)(const std::vector<_struct_cnt_info>&),
          int (CRcvDataBaseManager::*Merge)(const std::vector<_struct_resolution_info>&,
                                            const std::vector<_struct_recid_info>&)>
void DayBenchmark(benchmark::State& state) {
  BenchDay day(static_cast<int>(state.range(0)));
  CRcvDataBaseManager manager;
  // Outside the loop: freeing the previous iteration's copies is not timed.
  std::vector<std::vector<_struct_cnt_info>> cameras;
  for (auto _ : state) {
    state.PauseTiming();
    day.Initialize(manager);
    // The reserve step takes the rows by non-const reference and may change them, so each
    // iteration starts from new copies of the day's rows.
    cameras = day.ByCamera();
    state.ResumeTiming();
    // Reserve comes before insert, since it works on the very rows the insert then writes; the
    // merge waits until every camera has been through both.
    for (auto& rows : cameras) {
      (manager.*Reserve)(rows);
      (manager.*Insert)(rows);
    }
    benchmark::DoNotOptimize((manager.*Merge)(kNoResolutions, kNoSounds));
  }
  SetRows(state, day.minutes.size());
}

void BM_DayWork(benchmark::State& state) {
  DayBenchmark<&CRcvDataBaseManager::GetCntReserveFromOldDB, &CRcvDataBaseManager::InsertCNTArray,
               &CRcvDataBaseManager::GetIdxAndInsert>(state);
}
BENCHMARK(BM_DayWork)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DayWorkFast(benchmark::State& state) {
  DayBenchmark<&CRcvDataBaseManager::GetCntReserveFromOldDBFast, &CRcvDataBaseManager::InsertCNTArrayFast,
               &CRcvDataBaseManager::GetIdxAndInsertFast>(state);
}
BENCHMARK(BM_DayWorkFast)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PlainInsertDay(benchmark::State& state) {
  BenchDay day(static_cast<int>(state.range(0)), false);
  CRcvDataBaseManager manager;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop form
    state.PauseTiming();
    day.Initialize(manager);
    state.ResumeTiming();
    benchmark::DoNotOptimize(bench::PlainBulkInsert(manager.m_strNewDBPath, day.minutes, day.oldIdx));
  }
  SetRows(state, day.minutes.size());
}
BENCHMARK(BM_PlainInsertDay)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Collects every run's time and prints plain/tool ratios at the end. With
// --benchmark_repetitions each benchmark's fastest repetition counts: on a
// shared machine the other load only ever adds time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Aggregate runs such as mean or median are skipped, so that just real repetitions compete for
  // the fastest time. Adjusted times are in the benchmark's own unit; all are registered in
  // milliseconds, so a ratio needs no conversion.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = BaseName(run.benchmark_name());
      KeepFastest(m_real, name, run.GetAdjustedRealTime());
      KeepFastest(m_cpu, name, run.GetAdjustedCPUTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nSpeed relative to the plain bulk insert of the same rows (plain time / tool time,\n"
        "fastest repetition of each):\n");
    std::printf("  %-22s %10s %10s  %s\n", "benchmark", "real", "cpu", "baseline");
    for (const auto& [name, toolTime] : m_real) {
      const std::string plain = PlainFor(name);
      // The count test covers a baseline left out by a filter, and it precedes m_real[plain],
      // which would otherwise insert a zero entry. The time tests keep zero out of the divisors.
      if (plain.empty() || m_real.count(plain) == 0 || toolTime <= 0 || m_cpu[name] <= 0) continue;
      // Plain 20 ms against tool 40 ms prints 0.500: the tool takes twice as long.
      std::printf("  %-22s %10.3f %10.3f  %s\n", name.c_str(), m_real[plain] / toolTime,
                  m_cpu[plain] / m_cpu[name], plain.c_str());
    }
  }

 private:
  // try_emplace stores the first time and leaves an existing entry alone; after that the smaller
  // one wins: 12, 10, 11 leaves 10.
  static void KeepFastest(std::map<std::string, double>& times, const std::string& name, double time) {
    auto [it, fresh] = times.try_emplace(name, time);
    if (!fresh && time < it->second) it->second = time;
  }
  // "BM_Merge/500/iterations:1" -> "BM_Merge/500"; "…/repeats:5" likewise.
  static std::string BaseName(const std::string& name) {
    // The library writes "/iterations:" ahead of "/repeats:", so cutting at the first removes
    // both.
    size_t suffix = name.find("/iterations:");
    if (suffix == std::string::npos) suffix = name.find("/repeats:");
    return suffix == std::string::npos ? name : name.substr(0, suffix);
  }
  // The prefix test matches the Fast variants as well: "BM_MergeFast/500" splits into
  // "BM_MergeFast" and "/500" and gives "BM_PlainInsertIdx/500". Names without an argument, and
  // the plain benchmarks themselves, give an empty string.
  static std::string PlainFor(const std::string& name) {
    const size_t slash = name.find('/');
    if (slash == std::string::npos) return {};
    const std::string base = name.substr(0, slash), arg = name.substr(slash);
    if (base.rfind("BM_InsertCNTArray", 0) == 0) return "BM_PlainInsertCnt" + arg;
    if (base.rfind("BM_Merge", 0) == 0) return "BM_PlainInsertIdx" + arg;
    if (base.rfind("BM_DayWork", 0) == 0) return "BM_PlainInsertDay" + arg;
    return {};
  }
  std::map<std::string, double> m_real;
  std::map<std::string, double> m_cpu;
};

}  // namespace

int main(int argc, char** argv) {
  // Initialize takes the library's own flags out of argv, so whatever is left afterwards is
  // unknown and ends the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

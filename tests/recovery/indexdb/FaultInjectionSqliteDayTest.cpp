// A whole day's database work (initialise, carry reserve01 over and insert
// camera by camera, merge, finalise or cancel) while SQLite's own file
// operations on the new database or the backup fail: after every fault the day is either rebuilt completely
// or left with its old database and reported failed, and running it again without the fault gives the tables
// of an uninterrupted run, keywords, properties and reserve01 included.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "IndexDbTestSupport.h"
#include "SqliteFaultLoop.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "recovery/indexdb/testing/SqliteFaultVfs.h"

namespace testsupport {
namespace {

using idxdb::testing::MakeCntRow;
using idxdb::testing::MakeIdxRow;
using idxdb::testing::OldCntRow;
using idxdb::testing::PathsContaining;
using idxdb::testing::QueryDatabase;
using idxdb::testing::SqliteFaultPlan;
using idxdb::testing::SqlRow;
using idxdb::testing::WriteDayDatabase;
using testsupport::FailEachSqliteOperation;
using testsupport::SqliteFaultShot;

constexpr int kDay = 20261216;

// The recordings the run finds, and what the recorder's old database knew.
struct DayInput {
  std::vector<std::vector<_struct_cnt_info>> cameras;
  std::vector<_struct_idx_info> oldIdx;
  std::vector<OldCntRow> oldCnt;
};

// Three cameras of three recordings of a few minutes; the old database knows
// all but one recording with keywords and every minute with reserve01.
DayInput MakeDay(int recordingsPerCamera = 3) {
  DayInput day;
  for (int camera = 1; camera <= 3; ++camera) {
    std::vector<_struct_cnt_info> rows;
    for (int r = 0; r < recordingsPerCamera; ++r) {
      const std::string id = "20261216_" + std::to_string(100000 + r * 1000);
      const int minutes = 1 + (r + camera) % 3;
      for (int m = 0; m < minutes; ++m) {
        rows.push_back(MakeCntRow(id, camera, 10 + r % 10, m));
        day.oldCnt.emplace_back(rows.back(), "N" + std::to_string(camera * 1000 + r * 10 + m));
      }
      if (camera == 2 && r == 1) continue;  // a recording the old database never knew
      _struct_idx_info old = MakeIdxRow(id, camera);
      old.keyword1 = "0A" + std::to_string(camera * 100 + r);
      old.keyword2 = "FF";
      old.rec_trigger = 4;
      old.interval = 1000;
      day.oldIdx.push_back(old);
    }
    day.cameras.push_back(rows);
  }
  return day;
}

enum class DayEnd { Rebuilt, Failed };

// The run's database steps of one day, as RecoverProcess takes them.
DayEnd BuildDayDatabase(CRcvDataBaseManager& manager, const std::string& folder, const DayInput& input,
                        bool fast) {
  if (manager.InitializeDataBase(kDay, folder) != 0) {
    manager.CancelDataBase();
    return DayEnd::Failed;
  }
  for (std::vector<_struct_cnt_info> rows : input.cameras) {
    const int reserves =
        fast ? manager.GetCntReserveFromOldDBFast(rows) : manager.GetCntReserveFromOldDB(rows);
    if (reserves == CRcvDataBaseManager::kBackupUnreadable ||
        (fast ? manager.InsertCNTArrayFast(rows) : manager.InsertCNTArray(rows)) != 0) {
      manager.CancelDataBase();
      return DayEnd::Failed;
    }
  }
  if ((fast ? manager.GetIdxAndInsertFast({}, {}) : manager.GetIdxAndInsert({}, {})) != 0) {
    manager.CancelDataBase();
    return DayEnd::Failed;
  }
  manager.FinalizeDataBase();
  return DayEnd::Rebuilt;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every row of the day's tables, ids included.
std::map<std::string, std::vector<SqlRow>> Tables(const std::string& path) {
  std::map<std::string, std::vector<SqlRow>> tables;
  for (const char* table : {"idx_tb", "cnt_tb", "sqlite_sequence"})
    tables[table] = QueryDatabase(path, std::string("SELECT * FROM ") + table + " ORDER BY 1;");
  return tables;
}

// What the probes counted, for the reliability report.
struct ProbeCounts {
  int runs = 0, rebuilt = 0, failed = 0, equal = 0, lost = 0;
  void Print(const std::string& name) const {
    std::cout << "[db probe] " << name << ": runs=" << runs << " rebuilt=" << rebuilt << " failed=" << failed
              << " equal=" << equal << " lost=" << lost << '\n';
  }
};

class SqliteDayFaultTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { UseDay(MakeDay()); }
  // The day to build, and its uninterrupted run.
  void UseDay(const DayInput& day) {
    input = day;
    // The old database is written once; each run starts from a copy.
    const std::string original = m_originals.path() + "/20261216.db";
    std::filesystem::remove(original);
    ASSERT_EQ(WriteDayDatabase(original, input.oldIdx, input.oldCnt), 0);
    oldBytes = ReadBytes(original);
    PrepareDay();
    ObservedManager manager;
    ASSERT_EQ(BuildDayDatabase(manager, m_folder->path(), input, fast()), DayEnd::Rebuilt);
    reference = Tables(DbPath());
  }
  bool fast() const { return GetParam(); }
  void PrepareDay() {
    m_folder.emplace();
    std::ofstream(DbPath(), std::ios::binary) << oldBytes;
  }
  std::string DbPath() const { return m_folder->path() + "/20261216.db"; }

  // Checks one faulty run's end, then runs the day again without faults.
  void CheckAndRerun(DayEnd end, const SqliteFaultShot& shot, ProbeCounts& counts) {
    ++counts.runs;
    // A disk that keeps failing may keep SQLite from deleting the new
    // database's journal; SQLite deletes it at the next run, as a journal
    // beside an empty database is never played back.
    std::vector<std::string> files = m_folder->Files();
    if (shot.sticky && files.size() == 2 && files[1] == "20261216_new.db-journal") files.pop_back();
    EXPECT_EQ(files, std::vector<std::string>{"20261216.db"});
    bool kept = false;
    if (end == DayEnd::Rebuilt) {
      ++counts.rebuilt;
      kept = Tables(DbPath()) == reference;
      EXPECT_TRUE(kept) << "a completed day differs from the uninterrupted run";
    } else {
      ++counts.failed;
      EXPECT_TRUE(shot.injected());
      kept = ReadBytes(DbPath()) == oldBytes;
      EXPECT_TRUE(kept) << "a failed day lost its old database";
    }
    ObservedManager again;
    EXPECT_EQ(BuildDayDatabase(again, m_folder->path(), input, fast()), DayEnd::Rebuilt);
    const bool equal = Tables(DbPath()) == reference;
    EXPECT_TRUE(equal) << "the rerun differs from the uninterrupted run";
    EXPECT_EQ(m_folder->Files(), std::vector<std::string>{"20261216.db"});
    if (equal) ++counts.equal;
    if (!kept || !equal) ++counts.lost;
  }

  // Loops over every counted SQLite operation of the day under `plan`.
  ProbeCounts Probe(const std::string& name, const SqliteFaultPlan& plan) {
    ProbeCounts counts;
    std::optional<DayEnd> end;
    const auto summary = FailEachSqliteOperation(
        [&] { PrepareDay(); },
        [&] {
          ObservedManager manager;
          end = BuildDayDatabase(manager, m_folder->path(), input, fast());
        },
        [&](const SqliteFaultShot& shot) { CheckAndRerun(*end, shot, counts); }, plan);
    testsupport::PrintSummary(name, summary);
    counts.Print(name + (fast() ? " (fast)" : " (plain)"));
    EXPECT_GT(summary.Faults(), 0u);
    EXPECT_EQ(counts.lost, 0);
    return counts;
  }

  DayInput input;
  std::map<std::string, std::vector<SqlRow>> reference;
  TempFolder m_originals;
  std::optional<TempFolder> m_folder;
  std::string oldBytes;
};

// Every operation of SQLite on the new database and its journals (opening,
// reading, writing, locking, syncing, deleting) fails once, the N-th.
TEST_P(SqliteDayFaultTest, EachFailingOperationRebuildsTheDayOrKeepsTheOldOne) {
  SqliteFaultPlan plan;
  plan.kinds = idxdb::testing::kAllSqliteOps;
  plan.files = PathsContaining("_new.db");
  Probe("new database, one failing operation", plan);
}

// A disk that goes bad or fills up: from the N-th operation that writes
// (opening, writing, locking, syncing, deleting) every one fails, writes as
// a full disk.
TEST_P(SqliteDayFaultTest, DiskFailingForGoodRebuildsTheDayOrKeepsTheOldOne) {
  SqliteFaultPlan plan;
  plan.files = PathsContaining("_new.db");
  plan.sticky = true;
  plan.writeError = SQLITE_FULL;
  Probe("new database, failing from one operation on", plan);
}

// Every operation of SQLite on the backup, which the carry-over and the merge
// read, fails once, or from the N-th on.
TEST_P(SqliteDayFaultTest, FailingBackupReadsRebuildTheDayOrKeepTheOldOne) {
  SqliteFaultPlan plan;
  plan.kinds = idxdb::testing::kAllSqliteOps;
  plan.files = PathsContaining("_bak.db");
  Probe("backup, one failing operation", plan);
  plan.sticky = true;
  Probe("backup, failing from one operation on", plan);
}

// A disk with room for the new database up to a size: each size from
// nothing to the whole day, a quarter page at a time. The day is long
// enough that its rows need pages beyond those of the empty tables.
TEST_P(SqliteDayFaultTest, FullDiskAtEverySizeRebuildsTheDayOrKeepsTheOldOne) {
  UseDay(MakeDay(40));
  ProbeCounts counts;
  const auto finalSize = static_cast<int64_t>(std::filesystem::file_size(DbPath()));
  for (int64_t room = 0; room <= finalSize + 4096; room += 1024) {
    SCOPED_TRACE(room);
    PrepareDay();
    SqliteFaultPlan plan;
    plan.kinds = 0;
    plan.files = PathsContaining("_new.db");
    plan.maxFileSize = room;
    std::optional<DayEnd> end;
    SqliteFaultShot shot;
    {
      idxdb::testing::ScopedSqliteFaults faults(plan);
      ObservedManager manager;
      end = BuildDayDatabase(manager, m_folder->path(), input, fast());
      shot.kind = faults.FirstFaultKind();
    }
    CheckAndRerun(*end, shot, counts);
  }
  counts.Print(std::string("new database size limit") + (fast() ? " (fast)" : " (plain)"));
  EXPECT_GT(counts.failed, 0);
  EXPECT_GT(counts.rebuilt, 0);
  EXPECT_EQ(counts.lost, 0);
}

INSTANTIATE_TEST_SUITE_P(PlainAndFast, SqliteDayFaultTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Fast" : "Plain";
                         });

}  // namespace
}  // namespace testsupport

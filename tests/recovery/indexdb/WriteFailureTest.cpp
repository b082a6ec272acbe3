// Insertions and the merge when SQLite cannot write or read the new
// database or read the backup: rows that were not committed make the call
// fail and say how many, the merge never takes a failure for an empty day,
// and old values that could not be read fail the day instead of vanishing.
#include <filesystem>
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
using idxdb::testing::PathsContaining;
using idxdb::testing::QueryDatabase;
using idxdb::testing::ReadIdxTable;
using idxdb::testing::ScopedSqliteFaults;
using idxdb::testing::SqliteFaultPlan;
using idxdb::testing::SqliteOp;
using idxdb::testing::SqliteOps;
using idxdb::testing::SqlRow;
using idxdb::testing::WriteDayDatabase;

std::vector<_struct_cnt_info> Minutes(int count) {
  std::vector<_struct_cnt_info> rows;
  for (int i = 0; i < count; ++i)
    rows.push_back(MakeCntRow("20261216_07" + std::to_string(i / 60), 1, 7, i % 60));
  return rows;
}

std::vector<_struct_idx_info> Recordings(int count) {
  std::vector<_struct_idx_info> rows;
  for (int i = 0; i < count; ++i) rows.push_back(MakeIdxRow("20261216_07" + std::to_string(i), 1));
  return rows;
}

enum class Insertion { Minutes, MinutesFast, Recordings };
constexpr Insertion kInsertions[] = {Insertion::Minutes, Insertion::MinutesFast, Insertion::Recordings};
constexpr int kRows = 500;  // more than the new file's first pages hold

std::string TableOf(Insertion insertion) { return insertion == Insertion::Recordings ? "idx_tb" : "cnt_tb"; }
std::string NameOf(Insertion insertion) {
  return insertion == Insertion::Recordings ? "InsertIDXArray"
         : insertion == Insertion::Minutes  ? "InsertCNTArray"
                                            : "InsertCNTArrayFast";
}

SqliteFaultPlan OnNewFile(SqliteFaultPlan plan) {
  plan.files = PathsContaining("_new.db");
  return plan;
}

class WriteFailureTest : public DayFolderTest {
 protected:
  int Insert(Insertion insertion) {
    switch (insertion) {
      case Insertion::Minutes: return manager.InsertCNTArray(Minutes(kRows));
      case Insertion::MinutesFast: return manager.InsertCNTArrayFast(Minutes(kRows));
      case Insertion::Recordings: return manager.InsertIDXArray(Recordings(kRows));
    }
    return 0;
  }
  std::vector<SqlRow> RowCount(Insertion insertion) {
    return QueryDatabase(NewDbPath(), "SELECT count(*) FROM " + TableOf(insertion) + ";");
  }
  static std::string NotCommittedLine(Insertion insertion) {
    return "{3112}Rows not committed [table:" + TableOf(insertion) + "][rows:" + std::to_string(kRows) +
           "][date:20261216]";
  }
};

TEST_F(WriteFailureTest, FailedCommitFailsTheInsertionAndCountsItsRows) {
  for (Insertion insertion : kInsertions) {
    ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
    SqliteFaultPlan brokenWrites;
    brokenWrites.failAt = 1;
    brokenWrites.sticky = true;
    brokenWrites.kinds = SqliteOps({SqliteOp::Write});
    SqliteFaultPlan fullDisk;
    fullDisk.kinds = 0;
    fullDisk.maxFileSize = static_cast<int64_t>(std::filesystem::file_size(NewDbPath()));
    const struct {
      const char* name = nullptr;
      SqliteFaultPlan plan;
      int code = 0;
    } faults[] = {{"write error", OnNewFile(brokenWrites), SQLITE_IOERR},
                  {"full disk", OnNewFile(fullDisk), SQLITE_FULL}};
    for (const auto& fault : faults) {
      SCOPED_TRACE(std::string(fault.name) + " under " + NameOf(insertion));
      log.lines.clear();
      int result = 0;
      {
        ScopedSqliteFaults scope(fault.plan);
        result = Insert(insertion);
        EXPECT_TRUE(scope.Fired());
      }
      EXPECT_EQ(result, fault.code);
      EXPECT_TRUE(
          log.Has(kErr, "{3105}SqlExec(COMMIT) [err:" + std::to_string(fault.code) + "][date:20261216]"));
      EXPECT_TRUE(log.Has(kErr, NotCommittedLine(insertion)));
      EXPECT_EQ(log.Count("{3104}"), 0);
      // Nothing of the call stays, and the file is a sound database.
      EXPECT_EQ(RowCount(insertion), (std::vector<SqlRow>{{"0"}}));
      EXPECT_EQ(QueryDatabase(NewDbPath(), "PRAGMA integrity_check;"), (std::vector<SqlRow>{{"ok"}}));
    }
    // With the fault gone the same call goes through.
    log.lines.clear();
    EXPECT_EQ(Insert(insertion), 0);
    EXPECT_EQ(log.Count("{31"), 0);
    EXPECT_EQ(RowCount(insertion), (std::vector<SqlRow>{{std::to_string(kRows)}}));
  }
}

// Whichever of SQLite's file operations on the new database fails, an
// insertion either writes all its rows or fails, writes none and says so.
TEST_F(WriteFailureTest, InsertionWritesAllItsRowsOrFailsWithNone) {
  for (Insertion insertion : kInsertions) {
    for (bool sticky : {false, true}) {
      SCOPED_TRACE(NameOf(insertion) + (sticky ? " sticky" : ""));
      SqliteFaultPlan plan;
      plan.kinds = idxdb::testing::kAllSqliteOps;
      plan.sticky = sticky;
      int result = 0;
      const auto summary = testsupport::FailEachSqliteOperation(
          [&] {
            std::filesystem::remove(NewDbPath());
            ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
            log.lines.clear();
          },
          [&] { result = Insert(insertion); },
          [&](const testsupport::SqliteFaultShot& shot) {
            if (result == 0) {
              EXPECT_EQ(RowCount(insertion), (std::vector<SqlRow>{{std::to_string(kRows)}}));
              EXPECT_EQ(log.Count("{3104}"), 0);
              return;
            }
            EXPECT_TRUE(shot.injected());
            EXPECT_TRUE(log.Has(kErr, NotCommittedLine(insertion)));
            EXPECT_LE(log.Count("{3104}"), 1);  // the failure itself, not a line per row
            // One transaction: never a part of the rows (the caller discards the file anyway).
            const auto count = RowCount(insertion);
            EXPECT_TRUE(count.empty() || count == (std::vector<SqlRow>{{"0"}}) ||
                        count == (std::vector<SqlRow>{{std::to_string(kRows)}}));
          },
          OnNewFile(plan));
      EXPECT_GT(summary.Faults(), 0u);
    }
  }
}

// The old database knows the day's two recordings with their keywords.
class MergeWriteFailureTest : public WriteFailureTest {
 protected:
  void SetUp() override {
    WriteFailureTest::SetUp();
    std::vector<_struct_idx_info> old = {MakeIdxRow("20261216_070000", 1), MakeIdxRow("20261216_080000", 2)};
    old[0].keyword1 = "0A";
    old[1].keyword1 = "0B";
    ASSERT_EQ(WriteDayDatabase(DbPath(), old, {}), 0);
    oldKeywords = Keywords(DbPath());
  }
  void BuildNewRows() {
    ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
    ASSERT_EQ(manager.InsertCNTArray(
                  {MakeCntRow("20261216_070000", 1, 7, 0), MakeCntRow("20261216_080000", 2, 8, 0)}),
              0);
    log.lines.clear();
  }
  int Merge(bool fast) {
    return fast ? manager.GetIdxAndInsertFast({}, {}) : manager.GetIdxAndInsert({}, {});
  }
  static std::string Keywords(const std::string& path) {
    return QueryDatabase(path, "SELECT group_concat(rec_id||keyword1) FROM idx_tb;").at(0).at(0).value_or("");
  }
  std::string oldKeywords;
};

TEST_F(MergeWriteFailureTest, FailedInsertionOfTheRecordingsFailsTheMerge) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "plain");
    BuildNewRows();
    SqliteFaultPlan plan;
    plan.failAt = 1;
    plan.sticky = true;
    plan.kinds = SqliteOps({SqliteOp::Write});
    plan.files = PathsContaining("_new.db");
    int result = 0;
    {
      ScopedSqliteFaults faults(plan);
      result = Merge(fast);
    }
    EXPECT_NE(result, 0);
    EXPECT_NE(result, CRcvDataBaseManager::kMergeCancelled);
    EXPECT_TRUE(log.Has(kErr, "{3111}InsertIDXArray() [err:10][date:20261216]"));
    // The day's files are all there for the caller to restore.
    EXPECT_EQ(folder.Files(),
              (std::vector<std::string>{"20261216.db", "20261216_bak.db", "20261216_new.db"}));
    EXPECT_EQ(Keywords(DbPath()), oldKeywords);
    manager.CancelDataBase();
    EXPECT_EQ(Keywords(DbPath()), oldKeywords);
  }
}

// Whichever read of the new database fails, the merge either writes every
// recording or fails; it never deletes the day's files for want of rows.
TEST_F(MergeWriteFailureTest, FailedReadsOfTheNewDatabaseNeverLookLikeAnEmptyDay) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "plain");
    int result = 0;
    SqliteFaultPlan plan;
    plan.kinds = SqliteOps({SqliteOp::Open, SqliteOp::Read, SqliteOp::Lock, SqliteOp::FileSize});
    plan.files = PathsContaining("_new.db");
    for (bool sticky : {false, true}) {
      plan.sticky = sticky;
      const auto summary = testsupport::FailEachSqliteOperation(
          [&] {
            manager.CancelDataBase();
            BuildNewRows();
          },
          [&] { result = Merge(fast); },
          [&](const testsupport::SqliteFaultShot& shot) {
            EXPECT_TRUE(std::filesystem::exists(DbPath()));
            EXPECT_EQ(Keywords(DbPath()), oldKeywords);
            if (result == 0) {
              const std::vector<_struct_idx_info> rows = ReadIdxTable(NewDbPath());
              ASSERT_EQ(rows.size(), 2u);
              EXPECT_EQ(rows[0].keyword1, "0A");
              EXPECT_EQ(rows[1].keyword1, "0B");
            } else {
              EXPECT_TRUE(shot.injected());
              EXPECT_EQ(log.Count("{1102}"), 0);
            }
          },
          plan);
      EXPECT_GT(summary.Faults(), 0u);
    }
  }
}

// A backup that exists but cannot be read now is no missing backup: the
// carry-over and the merge fail instead of going on without its values.
TEST_F(MergeWriteFailureTest, BackupThatCannotBeReadNowIsNotTakenForAMissingOne) {
  SqliteFaultPlan plan;
  plan.failAt = 1;
  plan.sticky = true;
  plan.kinds = SqliteOps({SqliteOp::Read});
  plan.files = PathsContaining("_bak.db");
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "plain");
    BuildNewRows();
    std::vector<_struct_cnt_info> rows = {MakeCntRow("20261216_070000", 1, 7, 0)};
    int reserves = 0, merge = 0;
    {
      ScopedSqliteFaults faults(plan);
      reserves = fast ? manager.GetCntReserveFromOldDBFast(rows) : manager.GetCntReserveFromOldDB(rows);
      merge = Merge(fast);
    }
    EXPECT_EQ(reserves, CRcvDataBaseManager::kBackupUnreadable);
    EXPECT_EQ(merge, CRcvDataBaseManager::kMergeFailed);
    EXPECT_TRUE(ReadIdxTable(NewDbPath()).empty());
    manager.CancelDataBase();
  }
  // Without a backup there is nothing to lose: the day goes on.
  BuildNewRows();
  std::filesystem::remove(BakDbPath());
  std::vector<_struct_cnt_info> rows = {MakeCntRow("20261216_070000", 1, 7, 0)};
  EXPECT_EQ(manager.GetCntReserveFromOldDB(rows), -1);
  EXPECT_EQ(Merge(false), 0);
}

}  // namespace
}  // namespace testsupport

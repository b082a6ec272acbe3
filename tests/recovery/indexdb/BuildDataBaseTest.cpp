// Initialising a day and inserting minute and recording rows.
#include <sqlite3.h>

#include <filesystem>

#include "IndexDbTestSupport.h"
#include "recovery/indexdb/DbFileOps.h"
#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"

namespace testsupport {
namespace {

using idxdb::testing::ExecOnDatabase;
using idxdb::testing::MakeCntRow;
using idxdb::testing::MakeIdxRow;
using idxdb::testing::QueryDatabase;
using idxdb::testing::ReadCntTable;
using idxdb::testing::ReadIdxTable;
using idxdb::testing::SqlRow;
using idxdb::testing::WriteDayDatabase;

using BuildDataBaseTest = DayFolderTest;

// A missing current database is no failure of the day: the copy and the deletion both find no file
// and log errors 3012 and 3013, yet the call returns 0 and leaves nothing but the new database in
// the folder.
TEST_F(BuildDataBaseTest, FirstDayWithoutDatabaseCreatesBothEmptyTables) {
  ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);

  EXPECT_EQ(manager.m_strDBPath, DbPath());
  EXPECT_EQ(manager.m_strNewDBPath, NewDbPath());
  EXPECT_EQ(manager.m_strBakDBPath, BakDbPath());
  EXPECT_TRUE(manager.m_bIdxTableCreated && manager.m_bCntTableCreated);
  EXPECT_TRUE(log.Has(kErr, "{3012} DBfile copy error. [backupFile:" + BakDbPath() + "]"));
  EXPECT_TRUE(log.Has(kErr, "{3013} DBfile delete error. [TmpFile:" + NewDbPath() + "]"));
  EXPECT_TRUE(log.Has(kInf, "{1100}CreateIdxTable OK [date:20261216]"));
  EXPECT_TRUE(log.Has(kInf, "{1101}CreateCntTable OK [date:20261216]"));
  EXPECT_TRUE(log.Has(kInf, "{1105}InitializeDataBase() [date:20261216]"));
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"20261216_new.db"});

  // SQLite stores a CREATE statement without its closing semicolon, while sizeof of the constant
  // also counts the terminating NUL, so 2 is taken off to compare the same text. Descending name
  // order puts idx_tb before cnt_tb.
  EXPECT_EQ(
      QueryDatabase(NewDbPath(),
                    "SELECT sql FROM sqlite_master WHERE type='table' AND name LIKE '%_tb' "
                    "ORDER BY name DESC;"),
      (std::vector<SqlRow>{{std::string(idxdb::kCreateIdxTableSql, sizeof(idxdb::kCreateIdxTableSql) - 2)},
                           {std::string(idxdb::kCreateCntTableSql, sizeof(idxdb::kCreateCntTableSql) - 2)}}));
  EXPECT_EQ(QueryDatabase(NewDbPath(), "PRAGMA page_size;"), (std::vector<SqlRow>{{"4096"}}));
  EXPECT_TRUE(ReadIdxTable(NewDbPath()).empty());
  EXPECT_TRUE(ReadCntTable(NewDbPath()).empty());
}

// Neither `index` nor the folder below it exists beforehand, so more than one level has to be
// created.
TEST_F(BuildDataBaseTest, CreatesTheMissingFoldersOfTheDay) {
  const std::string dayFolder = folder.path() + "/index/tav_20261216";
  ASSERT_EQ(manager.InitializeDataBase(kDay, dayFolder), 0);
  EXPECT_EQ(log.Count("{3011}"), 0);
  EXPECT_TRUE(std::filesystem::exists(dayFolder + "/20261216_new.db"));
}

TEST_F(BuildDataBaseTest, TakesAFreshBackupAndDropsALeftoverNewDatabase) {
  // The three files get different contents so that the checks below can tell them apart: one index
  // row in the current database, none in the stale backup, one count row in the leftover.
  ASSERT_EQ(WriteDayDatabase(DbPath(), {MakeIdxRow("20261216_070000", 1)}, {}), 0);
  ASSERT_EQ(WriteDayDatabase(BakDbPath(), {}, {}), 0);                            // stale backup
  ASSERT_EQ(WriteDayDatabase(NewDbPath(), {}, {MakeCntRow("old", 1, 0, 0)}), 0);  // leftover

  ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);

  EXPECT_EQ(log.Count("{3012}") + log.Count("{3013}"), 0);
  // The stale backup had no index row, so a single row here can only have been copied from the
  // current database.
  EXPECT_EQ(ReadIdxTable(BakDbPath()).size(), 1u);
  EXPECT_EQ(ReadIdxTable(DbPath()).size(), 1u);  // the current database is untouched
  EXPECT_TRUE(ReadCntTable(NewDbPath()).empty());
}

// A leftover new database that cannot be deleted and already has an idx_tb.
class UndeletableFileOps : public idxdb::CDbFileOps {
 public:
  // Reports failure and leaves the file in place, so initialisation goes on to open a database
  // whose idx_tb already exists.
  bool Remove(const std::string&) override { return false; }
};

// The tables are created in order, index first. When that fails, its SQLite code is returned, the
// count table is not tried, and the closing 1105 line is still logged.
TEST_F(BuildDataBaseTest, FailedIndexTableLeavesCountTableToTheFirstInsertion) {
  ASSERT_EQ(ExecOnDatabase(NewDbPath(), "CREATE TABLE idx_tb (a);"), 0);
  UndeletableFileOps undeletable;
  manager.SetFileOpsForTesting(&undeletable);

  EXPECT_EQ(manager.InitializeDataBase(kDay, folder.path()), SQLITE_ERROR);
  EXPECT_FALSE(manager.m_bIdxTableCreated);
  EXPECT_FALSE(manager.m_bCntTableCreated);
  EXPECT_TRUE(log.Has(kErr, "{3013} DBfile delete error. [TmpFile:" + NewDbPath() + "]"));
  EXPECT_TRUE(log.Has(kErr, "{3108}CreateIdxTable() [err:1][date:20261216]"));
  EXPECT_TRUE(log.Has(kInf, "{1105}InitializeDataBase() [date:20261216]"));
  EXPECT_TRUE(QueryDatabase(NewDbPath(), "SELECT 1 FROM sqlite_master WHERE name='cnt_tb';").empty());

  // The insertion creates the missing cnt_tb itself before adding its row, which is why the 1101
  // line can appear after a failed initialisation.
  EXPECT_EQ(manager.InsertCNTArray({MakeCntRow("20261216_070000", 1, 7, 0)}), 0);
  EXPECT_TRUE(log.Has(kInf, "{1101}CreateCntTable OK [date:20261216]"));
  EXPECT_EQ(ReadCntTable(NewDbPath()).size(), 1u);
  EXPECT_FALSE(manager.m_bCntTableCreated);  // only CreateTables sets the flags
}

// Keys run on across calls: a and b take 1 and 2 in the first call, and c takes 3 in the second
// rather than starting again at 1.
TEST_F(BuildDataBaseTest, RowsGetKeysInArrayOrderAndKeepEveryValue) {
  ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
  _struct_cnt_info a = MakeCntRow("20261216_070000", 3, 7, 0);
  // 2^40 is 1099511627776, so the row must read back as 1099511627781; cut to 32 bits it would be
  // 5.
  a.size = (1LL << 40) + 5;  // needs all 64 bits
  a.reserve01 = "r";
  _struct_cnt_info b = MakeCntRow("20261216_070000", 3, 7, 1);
  _struct_cnt_info c = MakeCntRow("20261216_080000", 4, 8, 0);
  ASSERT_EQ(manager.InsertCNTArray({a, b}), 0);
  ASSERT_EQ(manager.InsertCNTArray({c}), 0);

  _struct_idx_info x = MakeIdxRow("20261216_070000", 3);
  x.rec_size = (1LL << 40) + 7;
  x.keyword1 = "AB";
  x.interval = 1000;
  _struct_idx_info y = MakeIdxRow("20261216_080000", 4);
  ASSERT_EQ(manager.InsertIDXArray({x, y}), 0);

  EXPECT_EQ(QueryDatabase(NewDbPath(), "SELECT cnt_id,minute,size,reserve01 FROM cnt_tb ORDER BY cnt_id;"),
            (std::vector<SqlRow>{
                {"1", "0", "1099511627781", "r"}, {"2", "1", "100000", ""}, {"3", "0", "100000", ""}}));
  EXPECT_EQ(QueryDatabase(NewDbPath(),
                          "SELECT idx_id,rec_id,rec_size,keyword1,interval FROM idx_tb ORDER BY idx_id;"),
            (std::vector<SqlRow>{{"1", "20261216_070000", "1099511627783", "AB", "1000"},
                                 {"2", "20261216_080000", "0", "", "0"}}));
  // These two prefixes cover the codes 3100 to 3119, so one sum shows that neither table creation
  // nor insertion logged an error in that range.
  EXPECT_EQ(log.Count("{310") + log.Count("{311"), 0);
}

TEST_F(BuildDataBaseTest, EmptyRecordingArrayIsRefusedWithoutTouchingTheDatabase) {
  ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
  log.lines.clear();
  // Opening the database for writing would create the file again, so its absence after the call
  // shows that the empty array was turned away before any open.
  std::filesystem::remove(NewDbPath());

  EXPECT_EQ(manager.InsertIDXArray({}), -1);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_FALSE(std::filesystem::exists(NewDbPath()));
}

// RAISE(ABORT) undoes just the statement that fired the trigger and keeps the transaction open, so
// the rows before and after it can still be committed.
TEST_F(BuildDataBaseTest, AFailingRowIsLoggedAndTheOthersAreCommitted) {
  ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
  ASSERT_EQ(ExecOnDatabase(NewDbPath(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON cnt_tb WHEN NEW.minute = 1 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
            0);

  // The return value stays 0 although the row of minute 1 is refused; a caller learns of the lost
  // row from the log alone.
  EXPECT_EQ(
      manager.InsertCNTArray({MakeCntRow("r", 1, 7, 0), MakeCntRow("r", 1, 7, 1), MakeCntRow("r", 1, 7, 2)}),
      0);

  EXPECT_EQ(log.Count("{3104}"), 1);
  // Error 19 is SQLITE_CONSTRAINT, the code a RAISE(ABORT) in a trigger produces.
  EXPECT_TRUE(log.Has(kErr, "{3104}sqlite3_step() [err:19][date:20261216]"));
  EXPECT_EQ(QueryDatabase(NewDbPath(), "SELECT minute FROM cnt_tb ORDER BY cnt_id;"),
            (std::vector<SqlRow>{{"0"}, {"2"}}));
}

// A directory under the database's name cannot be opened as a file whatever the user's rights, so
// the test also holds when run as root, where removing permissions would not stop the open.
TEST_F(BuildDataBaseTest, UnopenableNewDatabaseFailsTheInsertions) {
  ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
  std::filesystem::remove(NewDbPath());
  std::filesystem::create_directory(NewDbPath());  // a folder where the file should be
  log.lines.clear();

  EXPECT_EQ(manager.InsertCNTArray({MakeCntRow("r", 1, 7, 0)}), -1);
  EXPECT_EQ(manager.InsertIDXArray({MakeIdxRow("r", 1)}), -1);
  // Error 14 is SQLITE_CANTOPEN. The count is 2 because each insertion opens the database for
  // itself and logs its own failure.
  EXPECT_EQ(log.Count("{3101}sqlite3_open16() [err:14]"), 2);
}

}  // namespace
}  // namespace testsupport

// InsertCNTArrayFast, which writes several minute rows a statement, against
// InsertCNTArray: the same rows under the same ids, the same sequence, the
// same results and log lines, whether or not the rows fill whole statements
// and whether or not some rows fail, for their own content or because the
// database fails under them.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "IndexDbTestSupport.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "recovery/indexdb/testing/SqliteFaultVfs.h"

namespace testsupport {
namespace {

using idxdb::testing::ExecOnDatabase;
using idxdb::testing::MakeCntRow;
using idxdb::testing::QueryDatabase;
using idxdb::testing::ScopedSqliteFaults;
using idxdb::testing::SqliteFaultPlan;
using idxdb::testing::SqliteOp;
using idxdb::testing::SqliteOps;
using idxdb::testing::SqlRow;

constexpr int kDay = 20261216;

// What one insertion left behind.
struct InsertOutcome {
  std::vector<int> results;
  std::vector<SqlRow> rows, sequence;
  std::vector<std::string> log;
};

std::vector<_struct_cnt_info> MinuteRows(int count, int firstMinute) {
  std::vector<_struct_cnt_info> rows;
  for (int i = 0; i < count; ++i) {
    const int minute = firstMinute + i;
    _struct_cnt_info row =
        MakeCntRow("20261216_" + std::to_string(minute / 5), 1 + minute % 3, minute / 60, minute % 60);
    row.size = (int64_t{1} << 33) + minute;
    row.reserve01 = minute % 4 == 0 ? "R" + std::to_string(minute) : "";
    rows.push_back(row);
  }
  return rows;
}

// Inserts each batch of rows in a fresh day, after `prepare` ran on the new
// database, with SQLite failing as `faults` plans (when given).
InsertOutcome Insert(bool fast, const std::vector<std::vector<_struct_cnt_info>>& batches,
                     const std::string& prepare = "", const std::optional<SqliteFaultPlan>& faults = {}) {
  TempFolder folder;
  CRcvDataBaseManager manager;
  InsertOutcome out;
  EXPECT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
  // From here on no line names the folder.
  manager.SetLogObserverForTesting(
      [&](int kind, const std::string& text) { out.log.push_back(std::to_string(kind) + text); });
  if (!prepare.empty()) {
    EXPECT_EQ(ExecOnDatabase(manager.m_strNewDBPath, prepare), 0);
  }
  {
    std::optional<ScopedSqliteFaults> scope;
    if (faults) scope.emplace(*faults);
    for (const auto& rows : batches)
      out.results.push_back(fast ? manager.InsertCNTArrayFast(rows) : manager.InsertCNTArray(rows));
  }
  out.rows = QueryDatabase(manager.m_strNewDBPath, "SELECT * FROM cnt_tb ORDER BY cnt_id;");
  out.sequence = QueryDatabase(manager.m_strNewDBPath, "SELECT * FROM sqlite_sequence ORDER BY name;");
  return out;
}

void ExpectSameInsertion(const std::vector<std::vector<_struct_cnt_info>>& batches,
                         const std::string& prepare = "", const std::optional<SqliteFaultPlan>& faults = {}) {
  const InsertOutcome plain = Insert(false, batches, prepare, faults);
  const InsertOutcome fast = Insert(true, batches, prepare, faults);
  EXPECT_EQ(fast.results, plain.results);
  EXPECT_EQ(fast.rows, plain.rows);
  EXPECT_EQ(fast.sequence, plain.sequence);
  EXPECT_EQ(fast.log, plain.log);
}

TEST(FastInsertTest, RowCountsAroundWholeStatementsGiveTheSameTable) {
  for (int count : {0, 1, 31, 32, 33, 64, 100, 1000}) {
    SCOPED_TRACE(count);
    ExpectSameInsertion({MinuteRows(count, 0)});
  }
  // Several insertions into one day continue the same ids.
  ExpectSameInsertion({MinuteRows(40, 0), MinuteRows(3, 40), MinuteRows(70, 43)});
}

TEST(FastInsertTest, FailingRowsInsideAndOutsideWholeStatementsAreTheSame) {
  // Refused rows at the start, the middle and the end of a statement's
  // rows, and in the rows after the last whole statement.
  const std::string refuse =
      "CREATE TRIGGER refuse BEFORE INSERT ON cnt_tb WHEN NEW.minute IN (0, 17, 31, 33, 35, 37) AND NEW.hour IN (0, 1) "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;";
  const InsertOutcome fast = Insert(true, {MinuteRows(100, 0)}, refuse);
  EXPECT_EQ(fast.rows.size(), 100u - 12u);
  ExpectSameInsertion({MinuteRows(100, 0)}, refuse);
  // Every row refused: nothing written, each row logged.
  ExpectSameInsertion({MinuteRows(70, 0)},
                      "CREATE TRIGGER refuse BEFORE INSERT ON cnt_tb "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
}

// A statement that fails for want of the database (here SQLite's own
// integer overflow in a trigger, SQLITE_ERROR) ends the insertion at once in
// both ways: one line for it, the transaction rolled back, the rows counted.
TEST(FastInsertTest, FailedStatementEndsBothInsertionsAlike) {
  const std::string refuseThenBreak =
      "CREATE TRIGGER refuse BEFORE INSERT ON cnt_tb WHEN NEW.minute IN (3, 17) AND NEW.hour = 0 "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER broken BEFORE INSERT ON cnt_tb WHEN NEW.minute = 40 AND NEW.hour = 1 "
      "BEGIN SELECT abs(-9223372036854775807 - 1); END;";
  const InsertOutcome fast =
      Insert(true, {MinuteRows(40, 0), MinuteRows(200, 40), MinuteRows(5, 240)}, refuseThenBreak);
  EXPECT_EQ(fast.results, (std::vector<int>{0, SQLITE_ERROR, 0}));
  EXPECT_EQ(fast.rows.size(), 38u + 5u);
  ExpectSameInsertion({MinuteRows(40, 0), MinuteRows(200, 40), MinuteRows(5, 240)}, refuseThenBreak);
}

// SQLite's writes, locks or room failing under the insertions: the same
// failed calls, rows and log lines.
TEST(FastInsertTest, WriteFailuresEndBothInsertionsAlike) {
  SqliteFaultPlan brokenWrites;
  brokenWrites.failAt = 1;
  brokenWrites.sticky = true;
  brokenWrites.kinds = SqliteOps({SqliteOp::Write});
  SqliteFaultPlan refusedLock = brokenWrites;
  refusedLock.kinds = SqliteOps({SqliteOp::Lock});
  refusedLock.lockError = SQLITE_BUSY;
  SqliteFaultPlan fullDisk;
  fullDisk.kinds = 0;
  fullDisk.maxFileSize = int64_t{4} * 4096;  // the first insertions fit, the later ones do not
  for (const auto& [name, plan] : std::vector<std::pair<std::string, SqliteFaultPlan>>{
           {"broken writes", brokenWrites}, {"refused lock", refusedLock}, {"full disk", fullDisk}}) {
    SCOPED_TRACE(name);
    ExpectSameInsertion({MinuteRows(40, 0), MinuteRows(3, 40), MinuteRows(300, 43), MinuteRows(33, 343)}, "",
                        plan);
    const InsertOutcome fast = Insert(true, {MinuteRows(300, 0)}, "", plan);
    EXPECT_NE(fast.results.at(0), 0);
    EXPECT_TRUE(fast.rows.empty());
  }
}

TEST(FastInsertTest, UnopenableNewDatabaseFailsAsTheRowByRowInsertion) {
  for (bool fast : {false, true}) {
    TempFolder folder;
    CRcvDataBaseManager manager;
    LogCapture log;
    log.Attach(manager);
    ASSERT_EQ(manager.InitializeDataBase(kDay, folder.path()), 0);
    std::filesystem::remove(manager.m_strNewDBPath);
    std::filesystem::create_directory(manager.m_strNewDBPath);
    const auto rows = MinuteRows(40, 0);
    EXPECT_EQ(fast ? manager.InsertCNTArrayFast(rows) : manager.InsertCNTArray(rows), -1);
    EXPECT_EQ(log.Count("{3101}sqlite3_open16() [err:14]"), 1);
  }
}

}  // namespace
}  // namespace testsupport

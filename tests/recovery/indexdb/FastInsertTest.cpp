// InsertCNTArrayFast, which writes several minute rows a statement, against
// InsertCNTArray: the same rows under the same ids, the same sequence, the
// same results and log lines, whether or not the rows fill whole statements
// and whether or not some rows fail.
#include <filesystem>
#include <string>
#include <vector>

#include "IndexDbTestSupport.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"

namespace indexdb_test {
namespace {

using idxdb::testing::ExecOnDatabase;
using idxdb::testing::MakeCntRow;
using idxdb::testing::QueryDatabase;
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
    _struct_cnt_info row = MakeCntRow("20261216_" + std::to_string(minute / 5), 1 + minute % 3, minute / 60, minute % 60);
    row.size = (int64_t{1} << 33) + minute;
    row.reserve01 = minute % 4 == 0 ? "R" + std::to_string(minute) : "";
    rows.push_back(row);
  }
  return rows;
}

// Inserts each batch of rows in a fresh day, after `prepare` ran on the new
// database.
InsertOutcome Insert(bool fast, const std::vector<std::vector<_struct_cnt_info>>& batches,
                     const std::string& prepare = "") {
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
  for (const auto& rows : batches)
    out.results.push_back(fast ? manager.InsertCNTArrayFast(rows) : manager.InsertCNTArray(rows));
  out.rows = QueryDatabase(manager.m_strNewDBPath, "SELECT * FROM cnt_tb ORDER BY cnt_id;");
  out.sequence = QueryDatabase(manager.m_strNewDBPath, "SELECT * FROM sqlite_sequence ORDER BY name;");
  return out;
}

void ExpectSameInsertion(const std::vector<std::vector<_struct_cnt_info>>& batches, const std::string& prepare = "") {
  const InsertOutcome plain = Insert(false, batches, prepare);
  const InsertOutcome fast = Insert(true, batches, prepare);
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
  ExpectSameInsertion({MinuteRows(70, 0)}, "CREATE TRIGGER refuse BEFORE INSERT ON cnt_tb "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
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
}  // namespace indexdb_test

// Running SQL texts with their pragma prefixes and the retry rule.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "IndexDbTestSupport.h"
#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/SqlExecText.h"
#include "recovery/indexdb/SqliteHandles.h"

namespace testsupport {
namespace {

TEST(SqlExecTextTest, PrefixesEachKindOfStatement) {
  const struct {
    std::string sql;
    std::string run;
  } cases[] = {
      {"CREATE TABLE t (a);", "PRAGMA page_size=4096; PRAGMA synchronous=OFF;CREATE TABLE t (a);"},
      {"BEGIN;", "PRAGMA synchronous=OFF;BEGIN;"},
      {"COMMIT;", "COMMIT;"},
      // The table-creation rule is tested first.
      {"CREATE TABLE t (a);COMMIT;",
       "PRAGMA page_size=4096; PRAGMA synchronous=OFF;CREATE TABLE t (a);COMMIT;"},
      // Without its trailing blank it is not a table creation.
      {"CREATE TABLEx", "PRAGMA synchronous=OFF;CREATE TABLEx"},
  };
  for (const auto& c : cases) EXPECT_EQ(idxdb::SqlExecText(c.sql), c.run) << c.sql;
}

// Collects the statements SQLite starts on one connection.
std::vector<std::string> g_started;
int RecordStatement(unsigned, void*, void* stmt, void*) {
  g_started.emplace_back(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
  return 0;
}

class SqlExecTest : public DayFolderTest {
 protected:
  void SetUp() override {
    DayFolderTest::SetUp();
    ASSERT_EQ(conn.OpenReadWrite(DbPath()), SQLITE_OK);
    g_started.clear();
    sqlite3_trace_v2(conn.get(), SQLITE_TRACE_STMT, RecordStatement, nullptr);
    // Notes the timeout that SqlExec asks for and hands back 1 in its place, so the retry test can
    // check the requested 10000 without asking for waits of that length.
    manager.SetBusyTimeoutForTesting([this](int requested) {
      requestedTimeouts.push_back(requested);
      return 1;
    });
  }
  int Started(const std::string& text) const {
    return static_cast<int>(std::count(g_started.begin(), g_started.end(), text));
  }

  idxdb::SqliteConnection conn;
  std::vector<int> requestedTimeouts;
};

TEST_F(SqlExecTest, RunsBeginWithThePragmaAndCommitAlone) {
  EXPECT_EQ(manager.SqlExec(conn.get(), "BEGIN;", 0, 1), SQLITE_OK);
  EXPECT_EQ(manager.SqlExec(conn.get(), "COMMIT;", 0, 1), SQLITE_OK);
  EXPECT_EQ(g_started, (std::vector<std::string>{"PRAGMA synchronous=OFF;", "BEGIN;", "COMMIT;"}));
}

TEST_F(SqlExecTest, RetriesALockedDatabaseTenTimesThenWarnsOnce) {
  idxdb::SqliteConnection holder;
  ASSERT_EQ(holder.OpenReadWrite(DbPath()), SQLITE_OK);
  // The transaction stays open, so the holder keeps the write lock while the other connection
  // tries to create its table.
  ASSERT_EQ(sqlite3_exec(holder.get(), "CREATE TABLE x (a); BEGIN IMMEDIATE; INSERT INTO x VALUES (1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  manager.m_nDate = kDay;

  EXPECT_EQ(manager.SqlExec(conn.get(), idxdb::kCreateIdxTableSql, 10000, 10), SQLITE_BUSY);

  EXPECT_EQ(Started(idxdb::kCreateIdxTableSql), 10);
  EXPECT_EQ(requestedTimeouts, std::vector<int>(10, 10000));
  EXPECT_EQ(log.Count("{2100}"), 1);
  // Error 5 is SQLITE_BUSY. The times value is one less than the attempts made: ten give 9, and a
  // single one gives 0 in the next test.
  EXPECT_TRUE(log.Has(kWrn, "{2100}sqlite3_exec() Retry [err:5][times:9][date:20261216]"));
}

TEST_F(SqlExecTest, OneFailedAttemptReportsTimesZero) {
  EXPECT_NE(manager.SqlExec(conn.get(), "NOT SQL;", 0, 1), SQLITE_OK);
  EXPECT_TRUE(log.Has(kWrn, "{2100}sqlite3_exec() Retry [err:1][times:0][date:0]"));
}

// Zero attempts report SQLITE_OK even for a text that is not SQL, so this result does not prove
// that anything ran.
TEST_F(SqlExecTest, NoAttemptsRunsNothing) {
  EXPECT_EQ(manager.SqlExec(conn.get(), "NOT SQL;", 0, 0), SQLITE_OK);
  EXPECT_TRUE(g_started.empty());
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace testsupport

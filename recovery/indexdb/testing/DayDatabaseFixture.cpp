/*
 * Builds small day databases directly through SQLite and reads them back. WriteDayDatabase creates
 * both tables and fills them through the two insert helpers inside one transaction; ExecOnDatabase
 * can then alter the file with plain SQL. The writing functions return an SQLite result code,
 * while the reading ones open the file read-only and return the rows they got. Calls share nothing
 * but the file at the given path.
 */
#include "recovery/indexdb/testing/DayDatabaseFixture.h"

#include <sqlite3.h>

#include <filesystem>

#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/RowBinding.h"
#include "recovery/indexdb/SqliteHandles.h"

namespace idxdb::testing {
namespace {

int Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// One prepared statement serves the whole list. The first row whose step does not end in
// SQLITE_DONE, such as one that breaks a constraint, stops the loop and its code is returned;
// ending the transaction is left to the caller.
int InsertIdxRows(sqlite3* db, const std::vector<_struct_idx_info>& rows) {
  SqliteStatement stmt;
  int rc = stmt.Prepare(db, InsertStatement("idx_tb", kIdxColumns, kIdxColumnCount));
  if (rc != SQLITE_OK) return rc;
  for (const _struct_idx_info& r : rows) {
    stmt.Reset();
    BindIdxRow(stmt, r);
    rc = stmt.Step();
    if (rc != SQLITE_DONE) return rc;
  }
  return stmt.Finalize();
}

int InsertCntRows(sqlite3* db, const std::vector<OldCntRow>& rows) {
  SqliteStatement stmt;
  int rc = stmt.Prepare(db, InsertStatement("cnt_tb", kCntColumns, kCntColumnCount));
  if (rc != SQLITE_OK) return rc;
  for (const OldCntRow& r : rows) {
    stmt.Reset();
    // Must come before the bind of the last parameter below: SQLite keeps the latest value bound
    // to a parameter, so the optional text or NULL replaces what the record supplied.
    BindCntRow(stmt, r.row);
    // An old row may hold NULL in reserve01 (the last column), which the
    // record cannot carry.
    if (r.reserve01) stmt.BindText(kCntColumnCount, *r.reserve01);
    else stmt.BindNull(kCntColumnCount);
    rc = stmt.Step();
    if (rc != SQLITE_DONE) return rc;
  }
  return stmt.Finalize();
}

}  // namespace

int WriteDayDatabase(const std::string& path, const std::vector<_struct_idx_info>& idxRows,
                     const std::vector<OldCntRow>& cntRows) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  SqliteConnection db;
  int rc = db.OpenReadWrite(path);
  if (rc != SQLITE_OK) return rc;
  // BEGIN comes last, so the tables are created outside the transaction and the inserts of both
  // tables share a single commit.
  for (const std::string& sql :
       {std::string(kCreateIdxTableSql), std::string(kCreateCntTableSql), std::string("BEGIN;")}) {
    rc = Exec(db.get(), sql);
    if (rc != SQLITE_OK) return rc;
  }
  rc = InsertIdxRows(db.get(), idxRows);
  if (rc == SQLITE_OK) rc = InsertCntRows(db.get(), cntRows);
  if (rc != SQLITE_OK) return rc;
  // A failed insert has already returned above, so its transaction is not committed and none of
  // its rows are kept.
  rc = Exec(db.get(), "COMMIT;");
  if (rc != SQLITE_OK) return rc;
  return db.Close();
}

int ExecOnDatabase(const std::string& path, const std::string& sql) {
  SqliteConnection db;
  int rc = db.OpenReadWrite(path);
  if (rc != SQLITE_OK) return rc;
  rc = Exec(db.get(), sql);
  // Closes even after failed SQL; the SQL error takes precedence over the result of closing.
  int closed = db.Close();
  return rc != SQLITE_OK ? rc : closed;
}

// A failed open or prepare gives an empty list, just like a query without rows; an error while
// stepping ends the list at the rows read so far.
std::vector<SqlRow> QueryDatabase(const std::string& path, const std::string& sql) {
  std::vector<SqlRow> rows;
  SqliteConnection db;
  if (db.OpenReadOnly(path) != SQLITE_OK) return rows;
  SqliteStatement stmt;
  if (stmt.Prepare(db.get(), sql) != SQLITE_OK) return rows;
  while (stmt.Step() == SQLITE_ROW) {
    SqlRow row;
    for (int c = 0; c < stmt.ColumnCount(); ++c)
      row.push_back(stmt.IsNull(c) ? std::nullopt : std::optional<std::string>(stmt.ColumnText(c)));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<_struct_idx_info> ReadIdxTable(const std::string& path) {
  std::vector<_struct_idx_info> records;
  SqliteConnection db;
  if (db.OpenReadOnly(path) != SQLITE_OK) return records;
  SqliteStatement stmt;
  if (stmt.Prepare(db.get(), std::string("SELECT ") + kIdxColumns + " FROM idx_tb ORDER BY idx_id;") !=
      SQLITE_OK)
    return records;
  while (stmt.Step() == SQLITE_ROW) {
    _struct_idx_info r;
    ReadIdxRow(stmt, r);
    records.push_back(std::move(r));
  }
  return records;
}

std::vector<_struct_cnt_info> ReadCntTable(const std::string& path) {
  std::vector<_struct_cnt_info> records;
  SqliteConnection db;
  if (db.OpenReadOnly(path) != SQLITE_OK) return records;
  SqliteStatement stmt;
  if (stmt.Prepare(db.get(), std::string("SELECT ") + kCntColumns + " FROM cnt_tb ORDER BY cnt_id;") !=
      SQLITE_OK)
    return records;
  while (stmt.Step() == SQLITE_ROW) {
    _struct_cnt_info r;
    ReadCntRow(stmt, r);
    records.push_back(std::move(r));
  }
  return records;
}

_struct_cnt_info MakeCntRow(const std::string& recId, int camId, int hour, int minute) {
  _struct_cnt_info row;
  row.rec_id = recId;
  row.cam_id = camId;
  row.hour = hour;
  row.minute = minute;
  // Times are decimal digits HHMMSSmmm: 14:05 gives 140000000 + 500000 = 140500000, and the end
  // 59999 later is 140559999, the last millisecond of that minute.
  row.start_time = hour * 10000000 + minute * 100000;
  row.end_time = row.start_time + 59999;
  row.size = 100000;
  row.img = 60;
  return row;
}

_struct_idx_info MakeIdxRow(const std::string& recId, int camId) {
  _struct_idx_info row;
  // Resets first, because the assignments below must survive on top of the defaults.
  ResetIdxInfo(row);
  row.active_flg = IDX_FLAG_ACTIVE;
  row.rec_id = recId;
  row.cam_id = camId;
  row.date = DateFromRecId(recId);
  return row;
}

}  // namespace idxdb::testing

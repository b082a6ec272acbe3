// Inserting rows into the new database: one transaction per call, one row
// or several rows a statement, rows refused for their own content skipped
// and logged.
#include <sqlite3.h>

#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/RcvDataBaseInternal.h"
#include "recovery/indexdb/RcvDataBaseManager.h"
#include "recovery/indexdb/RowBinding.h"
#include "recovery/indexdb/RowFailure.h"

namespace {

constexpr int kTransactionBusyTimeoutMs = 0;
constexpr int kTransactionAttempts = 1;

}  // namespace

int CRcvDataBaseManager::InsertCNTArray(const std::vector<_struct_cnt_info>& rows) {
  return InsertCntRows(rows, 1);
}

int CRcvDataBaseManager::InsertCNTArrayFast(const std::vector<_struct_cnt_info>& rows) {
  return InsertCntRows(rows, kRowsPerStatementFast);
}

int CRcvDataBaseManager::InsertCntRows(const std::vector<_struct_cnt_info>& rows, int rowsPerStatement) {
  if (!m_bCntTableCreated) {
    int rc = CreateCntTable();
    if (rc != SQLITE_OK) DB_LOG(kLogErr, "{3100}CreateCntTable() [err:%d][date:%d]", rc, m_nDate);
  }
  const RowInsertion insertion{
      idxdb::kCntTableName, idxdb::kCntColumns, idxdb::kCntColumnCount, rowsPerStatement,
      [&](idxdb::SqliteStatement& stmt, int first, size_t i) { idxdb::BindCntRow(stmt, rows[i], first); }};
  bool clean = false;
  int rc = InsertRowsInTransaction(insertion, rows.size(), clean);
  TallyInsertedRows(rows, rc == 0 && clean);
  return rc;
}

void CRcvDataBaseManager::TallyInsertedRows(const std::vector<_struct_cnt_info>& rows, bool clean) {
  if (!m_newRows.valid()) return;
  // Our own commit moves the counter by one, or not at all without rows.
  const uint32_t expected = m_newRows.counter() + (rows.empty() ? 0u : 1u);
  uint32_t counter = 0;
  if (clean && idxdb::ReadChangeCounter(m_strNewDBPath, counter) && counter == expected)
    m_newRows.AddCommitted(rows, counter);
  else m_newRows.Invalidate();
}

int CRcvDataBaseManager::InsertIDXArray(const std::vector<_struct_idx_info>& rows) {
  return InsertIdxRows(rows, 1);
}

int CRcvDataBaseManager::InsertIdxRows(const std::vector<_struct_idx_info>& rows, int rowsPerStatement) {
  if (rows.empty()) return -1;
  if (!m_bIdxTableCreated) {
    int rc = CreateIdxTable();
    if (rc != SQLITE_OK) DB_LOG(kLogErr, "{3108}CreateIdxTable() [err:%d][date:%d]", rc, m_nDate);
  }
  const RowInsertion insertion{
      idxdb::kIdxTableName, idxdb::kIdxColumns, idxdb::kIdxColumnCount, rowsPerStatement,
      [&](idxdb::SqliteStatement& stmt, int first, size_t i) { idxdb::BindIdxRow(stmt, rows[i], first); }};
  bool clean = false;
  return InsertRowsInTransaction(insertion, rows.size(), clean);
}

int CRcvDataBaseManager::NotCommitted(const RowInsertion& insertion, size_t rowCount, int result) {
  DB_LOG(kLogErr, "{3112}Rows not committed [table:%s][rows:%zu][date:%d]", insertion.table, rowCount,
         m_nDate);
  return result;
}

int CRcvDataBaseManager::InsertRowsInTransaction(const RowInsertion& insertion, size_t rowCount,
                                                 bool& clean) {
  clean = false;
  idxdb::SqliteConnection db;
  if (OpenNewDataBase(db) != SQLITE_OK) return NotCommitted(insertion, rowCount, -1);
  // The rollback journal in memory spares creating and deleting a journal
  // file per insertion; a statement or transaction that fails still rolls
  // back. Only a crash, or a failure while a failed COMMIT is undone, can
  // then leave the new database broken, and a broken new database is never
  // installed: any insertion that does not commit fails the day, whose
  // CancelDataBase deletes the new database; FinalizeDataBase installs it
  // only after every insertion and the merge succeeded in the same run; and
  // the next run of an interrupted day deletes it before it starts.
  // Should this fail, the journal stays on disk, which is only safer.
  (void)sqlite3_exec(db.get(), "PRAGMA journal_mode=MEMORY;", nullptr, nullptr, nullptr);
  idxdb::SqliteStatement stmt;
  int rc = stmt.Prepare(db.get(),
                        idxdb::InsertStatement(insertion.table, insertion.columns, insertion.columnCount));
  if (rc != SQLITE_OK) {
    DB_LOG(kLogErr, "{3102}sqlite3_prepare() [err:%d][date:%d]", rc, m_nDate);
    CloseLogged(db);
    return NotCommitted(insertion, rowCount, -1);
  }
  // Several rows a statement when asked and there are that many; without
  // that statement the rows go one by one.
  idxdb::SqliteStatement batch;
  if (insertion.rowsPerStatement > 1 && rowCount >= static_cast<size_t>(insertion.rowsPerStatement))
    batch.Prepare(db.get(), idxdb::InsertStatement(insertion.table, insertion.columns, insertion.columnCount,
                                                   insertion.rowsPerStatement));
  // Without a transaction each row would commit alone: a failure part-way
  // would leave a part of the rows.
  rc = SqlExec(db.get(), "BEGIN;", kTransactionBusyTimeoutMs, kTransactionAttempts);
  if (rc != SQLITE_OK) {
    DB_LOG(kLogErr, "{3103}SqlExec(BEGIN) [err:%d][date:%d]", rc, m_nDate);
    return EndFailedInsertion(db, stmt, insertion, rowCount, rc);
  }

  bool skipped = false;
  int failure = SQLITE_OK;
  size_t next = 0;
  if (batch.IsPrepared()) {
    const size_t perStatement = static_cast<size_t>(insertion.rowsPerStatement);
    for (; failure == SQLITE_OK && rowCount - next >= perStatement; next += perStatement) {
      rc = InsertBatch(batch, insertion, next);
      if (rc == SQLITE_DONE) continue;
      if (idxdb::IsRowRefusedForItsContent(rc)) {
        failure = InsertEachRow(stmt, insertion, next, next + perStatement, skipped);
      } else {
        // What the row-by-row insertion logs for the row that meets it.
        DB_LOG(kLogErr, "{3104}sqlite3_step() [err:%d][date:%d]", rc, m_nDate);
        failure = rc;
      }
    }
  }
  if (failure == SQLITE_OK) failure = InsertEachRow(stmt, insertion, next, rowCount, skipped);
  batch.Finalize();
  if (failure != SQLITE_OK) return EndFailedInsertion(db, stmt, insertion, rowCount, failure);

  rc = SqlExec(db.get(), "COMMIT;", kTransactionBusyTimeoutMs, kTransactionAttempts);
  if (rc != SQLITE_OK) {
    DB_LOG(kLogErr, "{3105}SqlExec(COMMIT) [err:%d][date:%d]", rc, m_nDate);
    return EndFailedInsertion(db, stmt, insertion, rowCount, rc);
  }
  FinalizeLogged(stmt);
  CloseLogged(db);
  clean = !skipped;
  return 0;
}

int CRcvDataBaseManager::EndFailedInsertion(idxdb::SqliteConnection& db, idxdb::SqliteStatement& stmt,
                                            const RowInsertion& insertion, size_t rowCount, int result) {
  stmt.Reset();
  // SQLite may have rolled the transaction back itself (a full disk, an I/O
  // error); otherwise nothing of it may stay. Closing the connection below
  // rolls back what a failed ROLLBACK left.
  if (sqlite3_get_autocommit(db.get()) == 0)
    (void)sqlite3_exec(db.get(), "ROLLBACK;", nullptr, nullptr, nullptr);
  FinalizeLogged(stmt);
  CloseLogged(db);
  return NotCommitted(insertion, rowCount, result);
}

int CRcvDataBaseManager::InsertBatch(idxdb::SqliteStatement& batch, const RowInsertion& insertion,
                                     size_t first) {
  batch.Reset();
  for (int r = 0; r < insertion.rowsPerStatement; ++r)
    insertion.bind(batch, 1 + r * insertion.columnCount, first + static_cast<size_t>(r));
  // A statement that fails undoes all of its rows; when a row's content is
  // at fault the caller then writes them one by one, so that exactly the
  // rows refused alone are missing and logged, as when every row has its
  // own statement.
  const int rc = batch.Step();
  batch.Reset();
  return rc;
}

int CRcvDataBaseManager::InsertEachRow(idxdb::SqliteStatement& stmt, const RowInsertion& insertion,
                                       size_t begin, size_t end, bool& skipped) {
  int failure = SQLITE_OK;
  for (size_t i = begin; i < end && failure == SQLITE_OK; ++i) {
    stmt.Reset();
    insertion.bind(stmt, 1, i);
    const int rc = stmt.Step();
    if (rc == SQLITE_DONE) continue;
    DB_LOG(kLogErr, "{3104}sqlite3_step() [err:%d][date:%d]", rc, m_nDate);
    if (idxdb::IsRowRefusedForItsContent(rc)) skipped = true;
    else failure = rc;
  }
  // Reset so the statement holds no read or write of the transaction open.
  stmt.Reset();
  return failure;
}

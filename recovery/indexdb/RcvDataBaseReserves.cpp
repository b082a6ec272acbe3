// The reserve01 carry-over: each new minute row takes the value the old
// (backup) database holds for its minute, looked up per row (plain) or from
// the backup's minute rows read once per day (fast), with the same results.
#include <string>
#include <vector>

#include "recovery/indexdb/RcvDataBaseInternal.h"
#include "recovery/indexdb/RcvDataBaseManager.h"

namespace {

constexpr const char kSelectOldReserveSql[] =
    "SELECT reserve01 FROM cnt_tb WHERE rec_id=? AND cam_id=? AND hour=? AND minute=?;";

}  // namespace

int CRcvDataBaseManager::GetCntReserveFromOldDB(std::vector<_struct_cnt_info>& rows) {
  idxdb::SqliteConnection db;
  int rc = db.OpenReadOnly(m_strBakDBPath);
  if (rc != SQLITE_OK) {
    DB_LOG(kLogErr, "{3101}sqlite3_open16() [err:%d][date:%d]", rc, m_nDate);
    return IsBackupUnreadable(rc) ? kBackupUnreadable : -1;
  }
  int result = 0;
  for (_struct_cnt_info& row : rows) {
    idxdb::SqliteStatement stmt;
    rc = stmt.Prepare(db.get(), kSelectOldReserveSql);
    if (rc != SQLITE_OK) {
      DB_LOG(kLogErr, "{3102}sqlite3_prepare() [err:%d][date:%d]", rc, m_nDate);
      result = IsBackupUnreadable(rc) ? kBackupUnreadable : -1;
      break;
    }
    stmt.BindText(1, row.rec_id);
    stmt.BindInt(2, row.cam_id);
    stmt.BindInt(3, row.hour);
    stmt.BindInt(4, row.minute);
    while ((rc = stmt.Step()) == SQLITE_ROW) {
      if (stmt.IsNull(0)) continue;
      row.reserve01 = stmt.ColumnText(0);
      break;
    }
    FinalizeLogged(stmt);
    // A damaged backup ends a lookup silently; one that cannot be read now
    // would lose the minute's value.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && IsBackupUnreadable(rc)) {
      DB_LOG(kLogErr, "{3104}sqlite3_step() [err:%d][date:%d]", rc, m_nDate);
      result = kBackupUnreadable;
      break;
    }
  }
  CloseLogged(db);
  return result;
}

void CRcvDataBaseManager::ForgetOldReserves() {
  m_oldReserves.table.Clear();
  m_oldReserves.read = false;
  m_oldReserves.usable = false;
  m_oldReserves.path.clear();
  m_oldReserves.stamp = idxdb::FileStamp{};
}

void CRcvDataBaseManager::RefreshOldReserves() {
  const idxdb::FileStamp before = idxdb::FileStamp::Of(m_strBakDBPath);
  if (m_oldReserves.read && before.ShowsEveryCommit() && before == m_oldReserves.stamp &&
      m_oldReserves.path == m_strBakDBPath)
    return;
  ForgetOldReserves();
  if (!before.exists) return;
  idxdb::SqliteConnection db;
  // Read-only: the backup is never written, and a missing one never created.
  if (db.OpenReadOnly(m_strBakDBPath) != SQLITE_OK) return;
  const bool loaded = m_oldReserves.table.Load(db.get());
  ++m_fastPathCounts.oldMinuteReads;
  const bool closed = db.Close() == SQLITE_OK;
  // A file that changed while it was read describes neither state.
  if (!closed || !(idxdb::FileStamp::Of(m_strBakDBPath) == before)) {
    ForgetOldReserves();
    return;
  }
  if (!loaded) m_oldReserves.table.Clear();
  m_oldReserves.read = true;
  m_oldReserves.usable = loaded;
  m_oldReserves.path = m_strBakDBPath;
  m_oldReserves.stamp = before;
}

int CRcvDataBaseManager::GetCntReserveFromOldDBFast(std::vector<_struct_cnt_info>& rows) {
  if (rows.empty()) return GetCntReserveFromOldDB(rows);
  // One read of the old minute rows serves every camera of the day.
  RefreshOldReserves();
  if (!m_oldReserves.usable) return GetCntReserveFromOldDB(rows);
  for (_struct_cnt_info& row : rows)
    m_oldReserves.table.Find(row.rec_id, row.cam_id, row.hour, row.minute, row.reserve01);
  // Only a file whose header shows every change can be known unchanged at
  // the next camera; any other (a WAL database) is read again then.
  if (!m_oldReserves.stamp.ShowsEveryCommit()) ForgetOldReserves();
  return 0;
}

// Merging the rebuilt recordings with what the old (backup) database knew:
// the merge with one lookup per recording (GetIdxAndInsert) and the one that
// reads each table once (GetIdxAndInsertFast) share their step per recording
// (MergeRecordings). Every value from a file name or the old database is
// bound, never pasted into a statement.
#include <cstdint>
#include <string>

#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/IdxValueRules.h"
#include "recovery/indexdb/OldRecordings.h"
#include "recovery/indexdb/ProbedValues.h"
#include "recovery/indexdb/RcvDataBaseInternal.h"
#include "recovery/indexdb/RcvDataBaseManager.h"
#include "recovery/indexdb/RecordingTotals.h"
#include "recovery/indexdb/RowBinding.h"
#include "recovery/indexdb/RowFailure.h"

namespace {

constexpr const char kSelectRecordingsSql[] =
    "SELECT DISTINCT rec_id,cam_id FROM cnt_tb ORDER BY rec_id,cam_id;";
constexpr const char kSelectTotalsSql[] =
    "SELECT MIN(start_time),MAX(end_time),SUM(size),SUM(img) FROM cnt_tb WHERE rec_id=? AND cam_id=?;";

std::string SelectOldIdxSql() {
  return std::string("SELECT ") + idxdb::kIdxColumns + " FROM idx_tb WHERE rec_id=? AND cam_id=?;";
}

}  // namespace

namespace {

// Takes `value` over when `valid`; otherwise notes the mismatch.
void TakeOverIfValid(bool valid, int32_t value, int32_t& target, bool& changed) {
  if (valid) target = value;
  else changed = true;
}

}  // namespace

bool CRcvDataBaseManager::IsHexString(const std::string& text) { return idxdb::IsUpperHexText(text); }

bool CRcvDataBaseManager::IsBackupUnreadable(int sqliteResult) const {
  return idxdb::IsPassingReadFailure(sqliteResult) && m_pFileOps->Exists(m_strBakDBPath);
}

int CRcvDataBaseManager::GetRecIDArrayFromNewDB(std::vector<_struct_idx_info>& out) {
  out.clear();
  idxdb::SqliteConnection db;
  if (OpenNewDataBase(db) != SQLITE_OK) return -1;
  idxdb::SqliteStatement stmt;
  int rc = stmt.Prepare(db.get(), kSelectRecordingsSql);
  if (rc != SQLITE_OK) {
    DB_LOG(kLogErr, "{3102}sqlite3_prepare() [err:%d][date:%d]", rc, m_nDate);
    CloseLogged(db);
    return -1;
  }
  int result = 0;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    _struct_idx_info record;
    ResetIdxInfo(record);
    record.rec_id = stmt.ColumnText(0);
    record.cam_id = stmt.ColumnInt(1);
    out.push_back(std::move(record));
  }
  if (rc != SQLITE_DONE) {
    DB_LOG(kLogErr, "{3104}sqlite3_step() [err:%d][date:%d]", rc, m_nDate);
    result = -1;
  }
  FinalizeLogged(stmt);
  CloseLogged(db);
  return result;
}

int CRcvDataBaseManager::GetIdxInfoFromNewDB(_struct_idx_info& record) {
  bool recordingAtFault = false;
  return ReadNewTotals(record, recordingAtFault);
}

int CRcvDataBaseManager::ReadNewTotals(_struct_idx_info& record, bool& recordingAtFault) {
  recordingAtFault = false;
  idxdb::SqliteConnection db;
  if (OpenNewDataBase(db) != SQLITE_OK) return -1;
  idxdb::SqliteStatement stmt;
  int rc = stmt.Prepare(db.get(), kSelectTotalsSql);
  int result = 0;
  if (rc != SQLITE_OK) {
    DB_LOG(kLogErr, "{3102}sqlite3_prepare() [err:%d][date:%d]", rc, m_nDate);
    result = -1;
  } else {
    stmt.BindText(1, record.rec_id);
    stmt.BindInt(2, record.cam_id);
    while ((rc = stmt.Step()) == SQLITE_ROW) {
      record.start_time = stmt.ColumnInt(0);
      record.end_time = stmt.ColumnInt(1);
      record.rec_size = stmt.ColumnInt64(2);
      record.img_total = stmt.ColumnInt(3);
    }
    if (rc != SQLITE_DONE) {
      DB_LOG(kLogErr, "{3104}sqlite3_step() [err:%d][date:%d]", rc, m_nDate);
      recordingAtFault = idxdb::IsTotalsStepFailureOfTheRecording(rc);
      result = -1;
    }
    FinalizeLogged(stmt);
  }
  CloseLogged(db);
  return result;
}

int CRcvDataBaseManager::GetIdxInfoFromOldDB(_struct_idx_info& record) {
  bool unreadable = false;
  const _struct_idx_info keys = record;
  return ReadOldRow(keys, record, unreadable);
}

int CRcvDataBaseManager::ReadOldRow(const _struct_idx_info& record, _struct_idx_info& old, bool& unreadable) {
  unreadable = false;
  idxdb::SqliteConnection db;
  // Read-only: a missing backup must stay missing, never become an empty file.
  int rc = db.OpenReadOnly(m_strBakDBPath);
  if (rc != SQLITE_OK) {
    DB_LOG(kLogErr, "{3101}sqlite3_open16() [err:%d][date:%d]", rc, m_nDate);
    unreadable = IsBackupUnreadable(rc);
    return -2;
  }
  idxdb::SqliteStatement stmt;
  rc = stmt.Prepare(db.get(), SelectOldIdxSql());
  if (rc != SQLITE_OK) {
    DB_LOG(kLogErr, "{3102}sqlite3_prepare() [err:%d][date:%d]", rc, m_nDate);
    unreadable = IsBackupUnreadable(rc);
    CloseLogged(db);
    return -3;
  }
  // Bind copies of the keys: reading a row overwrites `old`, which may be
  // `record` itself.
  const std::string recId = record.rec_id;
  stmt.BindText(1, recId);
  stmt.BindInt(2, record.cam_id);
  int result = -1;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    result = 0;
    idxdb::ReadIdxRow(stmt, old);  // several rows: the last one wins
  }
  if (rc != SQLITE_DONE) {
    DB_LOG(kLogErr, "{3104}sqlite3_step() [err:%d][date:%d]", rc, m_nDate);
    unreadable = IsBackupUnreadable(rc);
    result = -4;
  }
  FinalizeLogged(stmt);
  CloseLogged(db);
  return result;
}

bool CRcvDataBaseManager::TakeOverOldValues(const _struct_idx_info& old, _struct_idx_info& record) {
  using namespace idxdb;
  // The totals always come from the recording files; a difference only
  // means the old row cannot be trusted as a whole.
  bool changed = record.date != old.date || record.start_time != old.start_time ||
                 record.end_time != old.end_time || record.rec_size != old.rec_size ||
                 record.img_total != old.img_total || (old.active_flg & IDX_FLAG_UNCONFIRMED) != 0;
  TakeOverIfValid(IsValidSound(old.sound), old.sound, record.sound, changed);
  TakeOverIfValid(IsValidFormat(old.format), old.format, record.format, changed);
  TakeOverIfValid(IsValidQuality(old.quality), old.quality, record.quality, changed);
  TakeOverIfValid(IsValidResolution(old.resolution), old.resolution, record.resolution, changed);
  TakeOverIfValid(IsValidInterval(old.interval), old.interval, record.interval, changed);
  TakeOverIfValid(IsValidRecMode(old.rec_mode), old.rec_mode, record.rec_mode, changed);
  TakeOverIfValid(IsValidRecTrigger(old.rec_trigger), old.rec_trigger, record.rec_trigger, changed);
  if (IsValidKeyword(old.keyword1)) record.keyword1 = old.keyword1;
  else changed = true;
  if (IsValidKeyword(old.keyword2)) record.keyword2 = old.keyword2;
  else changed = true;
  return changed;
}

void CRcvDataBaseManager::TakeOverProbedValues(const idxdb::CProbedValues& probed, _struct_idx_info& record) {
  if (probed.HasSound(record)) record.sound = 1;
  if (const _struct_resolution_info* resolution = probed.Resolution(record))
    record.resolution = resolution->resolution;
}

void CRcvDataBaseManager::CompleteRecording(const OldRowLookup& old, const idxdb::CProbedValues& probed,
                                            _struct_idx_info& record) {
  bool unconfirmed = true;
  if (old.result != 0) {
    DB_LOG(kLogInf, "{1106}GetIdxInfoFromOldDB() [err:%d][date:%d]", old.result, m_nDate);
    TakeOverProbedValues(probed, record);
  } else {
    unconfirmed = TakeOverOldValues(*old.row, record);
  }
  if (unconfirmed) record.active_flg |= IDX_FLAG_UNCONFIRMED;
}

CRcvDataBaseManager::OldRowLookup CRcvDataBaseManager::LookUpOldRow(const _struct_idx_info& record,
                                                                    _struct_idx_info& old) {
  ResetIdxInfo(old);
  OldRowLookup lookup;
  lookup.result = ReadOldRow(record, old, lookup.unreadable);
  if (lookup.result == 0) lookup.row = &old;
  return lookup;
}

int CRcvDataBaseManager::MergeRecordings(const MergeSource& source, const idxdb::CProbedValues& probed,
                                         int rowsPerStatement) {
  const int64_t count = static_cast<int64_t>(source.count);
  std::vector<_struct_idx_info> rows;
  rows.reserve(source.count);
  for (int64_t i = 0; i < count; ++i) {
    if (IsCancelRequested()) return kMergeCancelled;

    _struct_idx_info record;
    ResetIdxInfo(record);
    const TotalsRead totals = source.totals(static_cast<size_t>(i), record);
    if (totals == TotalsRead::Failed) return kMergeFailed;
    if (totals == TotalsRead::LeftOut) continue;
    record.date = DateFromRecId(record.rec_id);
    record.active_flg = IDX_FLAG_ACTIVE;
    if (IsCancelRequested()) return kMergeCancelled;

    const OldRowLookup old = source.oldRow(record);
    // Without the old row the recording would lose its keywords for good.
    if (old.unreadable) return kMergeFailed;
    CompleteRecording(old, probed, record);
    rows.push_back(std::move(record));
    m_nProgress = static_cast<int>((i + 1) * 100 / count);
  }
  return InsertMergedRows(rows, rowsPerStatement);
}

int CRcvDataBaseManager::GetIdxAndInsert(const std::vector<_struct_resolution_info>& resolutions,
                                         const std::vector<_struct_recid_info>& sound_list) {
  m_nProgress = 0;
  std::vector<_struct_idx_info> recordings;
  int rc = GetRecIDArrayFromNewDB(recordings);
  if (rc != 0) {
    DB_LOG(kLogErr, "{3109}GetRecIDArrayFromNewDB() [err:%d][date:%d]", rc, m_nDate);
    return kMergeFailed;
  }
  // The list was read to its end: the new cnt_tb really holds no row.
  if (recordings.empty()) return DeleteDataBaseAll() == 0 ? 0 : kMergeFailed;

  // One lookup of the totals and one of the old row per recording.
  _struct_idx_info old;
  MergeSource source;
  source.count = recordings.size();
  source.totals = [&](size_t i, _struct_idx_info& record) {
    record.rec_id = recordings[i].rec_id;
    record.cam_id = recordings[i].cam_id;
    bool recordingAtFault = false;
    const int result = ReadNewTotals(record, recordingAtFault);
    if (result == 0) return TotalsRead::Taken;
    DB_LOG(kLogErr, "{3110}GetIdxInfoFromNewDB() [err:%d][date:%d]", result, m_nDate);
    // Only a recording whose own minute rows cannot be summed is left out;
    // a database that cannot be read would lose the recording's old row.
    return recordingAtFault ? TotalsRead::LeftOut : TotalsRead::Failed;
  };
  source.oldRow = [&](const _struct_idx_info& record) { return LookUpOldRow(record, old); };
  return MergeRecordings(source, idxdb::CProbedValues(resolutions, sound_list, false), 1);
}

int CRcvDataBaseManager::InsertMergedRows(const std::vector<_struct_idx_info>& rows, int rowsPerStatement) {
  const int rc = InsertIdxRows(rows, rowsPerStatement);
  if (rc == 0) return 0;
  DB_LOG(kLogErr, "{3111}InsertIDXArray() [err:%d][date:%d]", rc, m_nDate);
  // Rows that were built but not committed fail the day, which then keeps
  // its old database; with no row to write (every recording's totals
  // failed for its own minute rows) the day goes on with the minute rows.
  return rows.empty() ? 0 : kMergeFailed;
}

bool CRcvDataBaseManager::TotalsFromTally(std::vector<idxdb::RecordingTotals>& out) {
  if (!m_newRows.valid()) return false;
  idxdb::SqliteConnection db;
  if (db.OpenReadOnly(m_strNewDBPath) != SQLITE_OK) return false;
  // A read of the table holds a read lock while the counter is compared, so
  // no commit can slip in between; and a database the merge could not read
  // is left to the reads that report it.
  idxdb::SqliteStatement read;
  if (read.Prepare(db.get(), "SELECT max(rowid) FROM cnt_tb;") != SQLITE_OK || read.Step() != SQLITE_ROW)
    return false;
  uint32_t counter = 0;
  if (!idxdb::ReadChangeCounter(m_strNewDBPath, counter) || counter != m_newRows.counter()) return false;
  m_newRows.TakeTotals(out);
  return true;
}

int CRcvDataBaseManager::GetIdxAndInsertFast(const std::vector<_struct_resolution_info>& resolutions,
                                             const std::vector<_struct_recid_info>& sound_list) {
  // Every camera's minute rows are in; the carry-over's copy is done with.
  ForgetOldReserves();
  m_nProgress = 0;
  std::vector<idxdb::RecordingTotals> totals;
  // The new database is the tool's own; if even it cannot be read in one go,
  // the recording-by-recording merge reports what went wrong.
  if (TotalsFromTally(totals)) {
    ++m_fastPathCounts.totalsFromTally;
  } else if (idxdb::ReadAllTotals(m_strNewDBPath, totals)) {
    ++m_fastPathCounts.totalsFromScan;
  } else {
    ++m_fastPathCounts.mergesPerRecording;
    return GetIdxAndInsert(resolutions, sound_list);
  }
  if (totals.empty()) return DeleteDataBaseAll() == 0 ? 0 : kMergeFailed;
  idxdb::COldRecordings oldRows;
  oldRows.rows().reserve(totals.size());
  const bool oldInMemory = idxdb::ReadOldRecordings(m_strBakDBPath, oldRows);

  _struct_idx_info old;
  MergeSource source;
  source.count = totals.size();
  source.totals = [&](size_t i, _struct_idx_info& record) {
    idxdb::RecordingTotals& t = totals[i];
    record.rec_id = std::move(t.rec_id);
    record.cam_id = t.cam_id;
    record.start_time = t.start_time;
    record.end_time = t.end_time;
    record.rec_size = t.rec_size;
    record.img_total = t.img_total;
    return TotalsRead::Taken;
  };
  source.oldRow = [&](const _struct_idx_info& record) {
    if (!oldInMemory) return LookUpOldRow(record, old);
    OldRowLookup lookup;
    lookup.row = oldRows.Find(record.rec_id, record.cam_id);
    if (lookup.row) lookup.result = 0;
    return lookup;
  };
  return MergeRecordings(source, idxdb::CProbedValues(resolutions, sound_list, true), kRowsPerStatementFast);
}

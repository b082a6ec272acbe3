// The merge and the reserve01 carry-over with one read of each old table
// per day: the old rows that can match are read once into memory instead of
// one full table scan per lookup, and the merge takes the recordings' totals
// from what InsertCNTArray committed (or sums the new minute rows in one
// pass). The results (rows, flags, progress, log lines) are those of
// GetIdxAndInsert and GetCntReserveFromOldDB; whenever a database is not one
// whose lookups memory can answer exactly, or a read fails part-way, the work
// goes through those functions instead.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/PlainTableCheck.h"
#include "recovery/indexdb/ProbedValues.h"
#include "recovery/indexdb/RcvDataBaseInternal.h"
#include "recovery/indexdb/RcvDataBaseManager.h"
#include "recovery/indexdb/RecordingTotals.h"
#include "recovery/indexdb/RowBinding.h"


// ---------------------------------------------------------------------------
// reserve01 carry-over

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

// ---------------------------------------------------------------------------
// merge

namespace {

// The old idx_tb rows that a lookup by key can find, ordered by key (equal
// keys in table order), and for each key the last of them (the one the
// lookup per recording ends with). The merge asks in the recording list's
// order, which is key order, so the lookups walk the rows once.
class COldRecordings {
 public:
  std::vector<_struct_idx_info>& rows() { return m_rows; }
  // Orders the rows once all are read; a table written in key order, as the
  // recorder writes it, needs no sorting.
  void OrderByKey() {
    m_order.resize(m_rows.size());
    std::iota(m_order.begin(), m_order.end(), size_t{0});
    const auto less = [this](size_t a, size_t b) { return KeyOf(a) < KeyOf(b); };
    if (!std::is_sorted(m_order.begin(), m_order.end(), less)) std::stable_sort(m_order.begin(), m_order.end(), less);
    m_next = 0;
  }
  const _struct_idx_info* Find(const std::string& recId, int32_t camId) {
    const Key key(recId, camId);
    // Every row before m_next is below the key asked for; a key asked out of
    // order searches afresh.
    if (m_next > 0 && !(KeyOf(m_order[m_next - 1]) < key))
      m_next = static_cast<size_t>(
          std::lower_bound(m_order.begin(), m_order.end(), key,
                           [this](size_t row, const Key& wanted) { return KeyOf(row) < wanted; }) -
          m_order.begin());
    while (m_next < m_order.size() && KeyOf(m_order[m_next]) < key) ++m_next;
    if (m_next == m_order.size() || KeyOf(m_order[m_next]) != key) return nullptr;
    while (m_next + 1 < m_order.size() && KeyOf(m_order[m_next + 1]) == key) ++m_next;
    return &m_rows[m_order[m_next++]];
  }

 private:
  // rec_id bytes as memcmp orders them, then cam_id.
  using Key = std::pair<std::string_view, int32_t>;
  Key KeyOf(size_t row) const { return Key(m_rows[row].rec_id, m_rows[row].cam_id); }

  std::vector<_struct_idx_info> m_rows;
  std::vector<size_t> m_order;
  size_t m_next = 0;
};

std::string SelectOldIdxRowsSql() { return std::string("SELECT ") + idxdb::kIdxColumns + " FROM idx_tb;"; }
constexpr int kOldIdxRecIdColumn = 0;
constexpr int kOldIdxCamIdColumn = 2;

// Only rows a bound text rec_id and a bound 32-bit cam_id can equal: a
// stored text and a stored integer in 32-bit range.
bool HasLookupKey(const idxdb::SqliteStatement& stmt) {
  const idxdb::ColumnValue cam = stmt.Column(kOldIdxCamIdColumn);
  if (stmt.Column(kOldIdxRecIdColumn).Type() != SQLITE_TEXT || cam.Type() != SQLITE_INTEGER) return false;
  const int64_t camId = cam.Int64();
  return camId >= std::numeric_limits<int32_t>::min() && camId <= std::numeric_limits<int32_t>::max();
}

// The old idx_tb rows, read once. False when memory cannot answer the
// lookups exactly or a read failed.
bool ReadOldRecordings(const std::string& bakDbPath, COldRecordings& out) {
  idxdb::SqliteConnection db;
  if (db.OpenReadOnly(bakDbPath) != SQLITE_OK) return false;
  if (!idxdb::IsPlainTable(db.get(), idxdb::kIdxTableName, idxdb::kCreateIdxTableSql)) return false;
  idxdb::SqliteStatement stmt;
  if (stmt.Prepare(db.get(), SelectOldIdxRowsSql()) != SQLITE_OK) return false;
  int rc;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    if (!HasLookupKey(stmt)) continue;
    out.rows().emplace_back();
    idxdb::ReadIdxRowValues(stmt, out.rows().back());  // a UTF-8 table (IsPlainTable)
  }
  if (rc != SQLITE_DONE) return false;
  out.OrderByKey();
  return true;
}

}  // namespace

bool CRcvDataBaseManager::TotalsFromTally(std::vector<idxdb::RecordingTotals>& out) {
  if (!m_newRows.valid()) return false;
  idxdb::SqliteConnection db;
  if (db.OpenReadOnly(m_strNewDBPath) != SQLITE_OK) return false;
  // A read of the table holds a read lock while the counter is compared, so
  // no commit can slip in between; and a database the merge could not read
  // is left to the reads that report it.
  idxdb::SqliteStatement read;
  if (read.Prepare(db.get(), "SELECT max(rowid) FROM cnt_tb;") != SQLITE_OK || read.Step() != SQLITE_ROW) return false;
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
  if (totals.empty()) {
    DeleteDataBaseAll();
    return 0;
  }
  COldRecordings oldRows;
  oldRows.rows().reserve(totals.size());
  const bool oldInMemory = ReadOldRecordings(m_strBakDBPath, oldRows);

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

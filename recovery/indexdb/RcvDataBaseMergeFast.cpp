// The merge and the reserve01 carry-over with one connection per database:
// the old rows that can match are read once into memory instead of one full
// table scan per lookup. The results (rows, flags, progress, log lines) are
// those of GetIdxAndInsert and GetCntReserveFromOldDB; whenever the old
// database is not one whose lookups memory can answer exactly, or a read
// fails part-way, the work goes through those functions instead.
#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/RcvDataBaseInternal.h"
#include "recovery/indexdb/RcvDataBaseManager.h"

using idxdb::kLogErr;
using idxdb::kLogInf;

namespace {

// rec_id, cam_id: the key of the old recording lookup.
using RecordingKey = std::pair<std::string, int64_t>;
// rec_id, cam_id, hour, minute: the key of the old minute lookup.
using MinuteKey = std::tuple<std::string, int64_t, int64_t, int64_t>;

constexpr const char kSelectAllTotalsSql[] =
    "SELECT rec_id,cam_id,MIN(start_time),MAX(end_time),SUM(size),SUM(img) FROM cnt_tb "
    "GROUP BY rec_id,cam_id ORDER BY rec_id,cam_id;";

// Only rows a bound text rec_id and bound integers can equal: a TEXT column
// never equals a bound text unless it holds text, an INTEGER column never
// equals a bound integer unless it holds an integer.
std::string SelectOldIdxRowsSql() {
  return std::string("SELECT ") + idxdb::kIdxColumns +
         ",cam_id FROM idx_tb WHERE typeof(rec_id)='text' AND typeof(cam_id)='integer';";
}
constexpr int kOldIdxKeyCamColumn = idxdb::kIdxColumnCount;

std::string SelectOldReservesSql(bool oneCamera) {
  return std::string(
             "SELECT rec_id,cam_id,hour,minute,reserve01 FROM cnt_tb WHERE reserve01 IS NOT NULL AND "
             "typeof(rec_id)='text' AND typeof(cam_id)='integer' AND typeof(hour)='integer' AND "
             "typeof(minute)='integer'") +
         (oneCamera ? " AND cam_id=?;" : ";");
}

// Lower case, one blank for each run of white space, none next to
// punctuation, no trailing semicolon: two texts equal after this declare the
// same table.
std::string NormalizedSchema(const std::string& sql) {
  std::string out;
  bool pendingBlank = false;
  for (char c : sql) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      pendingBlank = !out.empty();
      continue;
    }
    const bool punct = c == '(' || c == ')' || c == ',' || c == ';';
    if (pendingBlank && !punct && out.back() != '(' && out.back() != ',') out += ' ';
    pendingBlank = false;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  while (!out.empty() && out.back() == ';') out.pop_back();
  return out;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// True when `table` is a plain table exactly as the tool creates it, with no
// index or other object on it, in a UTF-8 database: then a lookup by key
// scans the table in row order and compares bytes, which memory can repeat.
bool IsPlainTable(sqlite3* db, const char* table, const char* createSql) {
  idxdb::SqliteStatement encoding;
  if (encoding.Prepare(db, "PRAGMA encoding;") != SQLITE_OK || encoding.Step() != SQLITE_ROW ||
      encoding.ColumnText(0) != "UTF-8")
    return false;
  idxdb::SqliteStatement master;
  if (master.Prepare(db, "SELECT type,tbl_name,sql FROM sqlite_master;") != SQLITE_OK) return false;
  int tables = 0;
  int rc;
  while ((rc = master.Step()) == SQLITE_ROW) {
    if (Lower(master.ColumnText(1)) != table) continue;
    if (master.ColumnText(0) != "table" || NormalizedSchema(master.ColumnText(2)) != NormalizedSchema(createSql))
      return false;
    ++tables;
  }
  return rc == SQLITE_DONE && tables == 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// reserve01 carry-over

namespace {

// Reads the first non-NULL reserve01 per key of the old minute rows of the
// given cameras. False when the table cannot be answered from memory or a
// read failed.
bool ReadOldReserves(sqlite3* db, const std::set<int32_t>& cameras, std::map<MinuteKey, std::string>& out) {
  if (!IsPlainTable(db, idxdb::kCntTableName, idxdb::kCreateCntTableSql)) return false;
  const bool oneCamera = cameras.size() == 1;
  idxdb::SqliteStatement stmt;
  if (stmt.Prepare(db, SelectOldReservesSql(oneCamera)) != SQLITE_OK) return false;
  if (oneCamera) stmt.BindInt(1, *cameras.begin());
  int rc;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    const int64_t camera = stmt.ColumnInt64(1);
    if (!oneCamera && (camera < INT32_MIN || camera > INT32_MAX || cameras.count(static_cast<int32_t>(camera)) == 0))
      continue;
    // emplace keeps the first value, as the lookup stops at the first row.
    out.emplace(MinuteKey{stmt.ColumnText(0), camera, stmt.ColumnInt64(2), stmt.ColumnInt64(3)},
                stmt.ColumnText(4));
  }
  return rc == SQLITE_DONE;
}

}  // namespace

int CRcvDataBaseManager::GetCntReserveFromOldDBFast(std::vector<_struct_cnt_info>& rows) {
  if (rows.empty()) return GetCntReserveFromOldDB(rows);
  std::map<MinuteKey, std::string> reserves;
  {
    idxdb::SqliteConnection db;
    // Read-only: the backup is never written, and a missing one never created.
    if (db.OpenReadOnly(m_strBakDBPath) != SQLITE_OK) return GetCntReserveFromOldDB(rows);
    std::set<int32_t> cameras;
    for (const _struct_cnt_info& row : rows) cameras.insert(row.cam_id);
    if (!ReadOldReserves(db.get(), cameras, reserves)) {
      db.Close();
      return GetCntReserveFromOldDB(rows);
    }
    CloseLogged(db);
  }
  for (_struct_cnt_info& row : rows) {
    auto it = reserves.find(MinuteKey{row.rec_id, row.cam_id, row.hour, row.minute});
    if (it != reserves.end()) row.reserve01 = it->second;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// merge

namespace {

// One recording of the new cnt_tb with its totals.
struct RecordingTotals {
  std::string rec_id;
  int32_t cam_id = 0;
  int32_t start_time = 0;
  int32_t end_time = 0;
  int64_t rec_size = 0;
  int32_t img_total = 0;
};

// Every recording with its totals in one grouped query, in the order of the
// recording list; false when any step of it failed.
bool ReadAllTotals(const std::string& newDbPath, std::vector<RecordingTotals>& out) {
  idxdb::SqliteConnection db;
  if (db.OpenReadWrite(newDbPath) != SQLITE_OK) return false;
  idxdb::SqliteStatement stmt;
  if (stmt.Prepare(db.get(), kSelectAllTotalsSql) != SQLITE_OK) return false;
  int rc;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    RecordingTotals t;
    t.rec_id = stmt.ColumnText(0);
    t.cam_id = stmt.ColumnInt(1);
    t.start_time = stmt.ColumnInt(2);
    t.end_time = stmt.ColumnInt(3);
    t.rec_size = stmt.ColumnInt64(4);
    t.img_total = stmt.ColumnInt(5);
    out.push_back(std::move(t));
  }
  return rc == SQLITE_DONE && stmt.Finalize() == SQLITE_OK && db.Close() == SQLITE_OK;
}

// The last old idx_tb row per recording, read once. False when memory
// cannot answer the lookups exactly or a read failed.
bool ReadOldRecordings(const std::string& bakDbPath, std::map<RecordingKey, _struct_idx_info>& out) {
  idxdb::SqliteConnection db;
  if (db.OpenReadOnly(bakDbPath) != SQLITE_OK) return false;
  if (!IsPlainTable(db.get(), idxdb::kIdxTableName, idxdb::kCreateIdxTableSql)) return false;
  idxdb::SqliteStatement stmt;
  if (stmt.Prepare(db.get(), SelectOldIdxRowsSql()) != SQLITE_OK) return false;
  int rc;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    _struct_idx_info row;
    idxdb::ReadIdxRow(stmt, row);
    // Several rows of one recording: the last one wins.
    out[RecordingKey{row.rec_id, stmt.ColumnInt64(kOldIdxKeyCamColumn)}] = std::move(row);
  }
  return rc == SQLITE_DONE;
}

}  // namespace

int CRcvDataBaseManager::GetIdxAndInsertFast(const std::vector<_struct_resolution_info>& resolutions,
                                             const std::vector<_struct_recid_info>& sound_list) {
  m_nProgress = 0;
  std::vector<RecordingTotals> totals;
  // The new database is the tool's own; if even it cannot be read in one go,
  // the recording-by-recording merge reports what went wrong.
  if (!ReadAllTotals(m_strNewDBPath, totals)) return GetIdxAndInsert(resolutions, sound_list);
  if (totals.empty()) {
    DeleteDataBaseAll();
    return 0;
  }
  std::map<RecordingKey, _struct_idx_info> oldRows;
  const bool oldInMemory = ReadOldRecordings(m_strBakDBPath, oldRows);

  const int64_t count = static_cast<int64_t>(totals.size());
  std::vector<_struct_idx_info> rows;
  rows.reserve(totals.size());
  for (int64_t i = 0; i < count; ++i) {
    if (IsCancelRequested()) return kMergeCancelled;
    const RecordingTotals& t = totals[static_cast<size_t>(i)];
    _struct_idx_info record;
    ResetIdxInfo(record);
    record.rec_id = t.rec_id;
    record.cam_id = t.cam_id;
    record.date = DateFromRecId(record.rec_id);
    record.active_flg = IDX_FLAG_ACTIVE;
    record.start_time = t.start_time;
    record.end_time = t.end_time;
    record.rec_size = t.rec_size;
    record.img_total = t.img_total;
    if (IsCancelRequested()) return kMergeCancelled;

    _struct_idx_info old;
    ResetIdxInfo(old);
    old.rec_id = record.rec_id;
    old.cam_id = record.cam_id;
    int rc = -1;
    if (!oldInMemory) {
      rc = GetIdxInfoFromOldDB(old);
    } else if (auto it = oldRows.find(RecordingKey{record.rec_id, record.cam_id}); it != oldRows.end()) {
      old = it->second;
      rc = 0;
    }
    CompleteRecording(rc, old, resolutions, sound_list, record);
    rows.push_back(std::move(record));
    m_nProgress = static_cast<int>((i + 1) * 100 / count);
  }

  int rc = InsertIDXArray(rows);
  if (rc != 0) DB_LOG(kLogErr, "{3111}InsertIDXArray() [err:%d][date:%d]", rc, m_nDate);
  return 0;
}

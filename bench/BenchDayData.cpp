/*
 * Makes synthetic recording data for benchmarks and writes it to an SQLite database.
 * MakeMinuteRows produces one row per recorded minute, MakeOldIdxRows folds these into one row per
 * recording, and PlainBulkInsert stores both sets in one transaction. The order of the minute rows
 * matters, since the folding takes start and end times from the first and last row it sees of a
 * recording.
 */
#include "bench/BenchDayData.h"

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <utility>

#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/RowBinding.h"
#include "recovery/indexdb/SqliteHandles.h"

namespace bench {
namespace {

constexpr int kMinutesPerDay = 1440;

std::string RecordingId(int camera, int firstMinute) {
  // Camera 3 at minute 95 gives a text ending in _013500_00003.
  char text[64];
  std::snprintf(text, sizeof text, "20261216_%02d%02d00_%05d", firstMinute / 60, firstMinute % 60, camera);
  return text;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

}  // namespace

std::vector<_struct_cnt_info> MakeMinuteRows(int recordings, int minutesPerRecording) {
  std::vector<_struct_cnt_info> rows;
  rows.reserve(static_cast<size_t>(recordings) * static_cast<size_t>(minutesPerRecording));
  // Needs 1 to 1440 minutes per recording; 0 or more than 1440 would lead to a division by zero.
  // With 30, a camera holds 48 recordings, so r = 50 is camera 1, third slot, starting at minute
  // 60.
  const int perCamera = kMinutesPerDay / minutesPerRecording;
  for (int r = 0; r < recordings; ++r) {
    const int camera = r / perCamera;
    const int first = (r % perCamera) * minutesPerRecording;
    const std::string id = RecordingId(camera, first);
    for (int m = first; m < first + minutesPerRecording; ++m) {
      _struct_cnt_info row;
      row.rec_id = id;
      row.cam_id = camera;
      row.hour = m / 60;
      row.minute = m % 60;
      // Times are decimal digits hhmmssmmm: 13:05 becomes 130500000 and the minute ends at
      // 130559999.
      row.start_time = row.hour * 10000000 + row.minute * 100000;
      row.end_time = row.start_time + 59999;
      row.size = 250000 + m;
      row.img = 60;
      row.reserve01 = "";
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

std::vector<_struct_idx_info> MakeOldIdxRows(const std::vector<_struct_cnt_info>& minutes) {
  std::map<std::pair<std::string, int>, _struct_idx_info> byRecording;
  for (const _struct_cnt_info& m : minutes) {
    auto [it, fresh] = byRecording.try_emplace({m.rec_id, m.cam_id});
    _struct_idx_info& r = it->second;
    // Only the first minute of a recording sets the fixed fields; later ones move the end time and
    // add to the totals.
    if (fresh) {
      ResetIdxInfo(r);
      r.active_flg = IDX_FLAG_ACTIVE;
      r.rec_id = m.rec_id;
      r.cam_id = m.cam_id;
      r.date = DateFromRecId(m.rec_id);
      r.start_time = m.start_time;
      r.rec_trigger = 2;
      r.rec_mode = 4;
      r.interval = 1000;
      r.keyword1 = "0A";
    }
    r.end_time = m.end_time;
    r.rec_size += m.size;
    r.img_total += m.img;
  }
  std::vector<_struct_idx_info> rows;
  // The map hands the rows out sorted by id and camera, not in input order.
  for (auto& entry : byRecording) rows.push_back(std::move(entry.second));
  return rows;
}

int PlainBulkInsert(const std::string& path, const std::vector<_struct_cnt_info>& cntRows,
                    const std::vector<_struct_idx_info>& idxRows) {
  idxdb::SqliteConnection db;
  int rc = db.OpenReadWrite(path);
  if (rc != SQLITE_OK) return rc;
  // The tool inserts with synchronous off as well.
  if ((rc = Exec(db.get(), "PRAGMA synchronous=OFF;BEGIN;")) != SQLITE_OK) return rc;
  idxdb::SqliteStatement cnt;
  if ((rc = cnt.Prepare(db.get(), idxdb::InsertStatement("cnt_tb", idxdb::kCntColumns,
                                                         idxdb::kCntColumnCount))) != SQLITE_OK)
    return rc;
  for (const _struct_cnt_info& r : cntRows) {
    // SQLite refuses new bindings on a statement that has been stepped but not reset.
    cnt.Reset();
    idxdb::BindCntRow(cnt, r);
    if ((rc = cnt.Step()) != SQLITE_DONE) return rc;
  }
  cnt.Finalize();
  idxdb::SqliteStatement idx;
  if ((rc = idx.Prepare(db.get(), idxdb::InsertStatement("idx_tb", idxdb::kIdxColumns,
                                                         idxdb::kIdxColumnCount))) != SQLITE_OK)
    return rc;
  for (const _struct_idx_info& r : idxRows) {
    idx.Reset();
    idxdb::BindIdxRow(idx, r);
    if ((rc = idx.Step()) != SQLITE_DONE) return rc;
  }
  idx.Finalize();
  // Each earlier error return skips this, leaving the transaction uncommitted.
  if ((rc = Exec(db.get(), "COMMIT;")) != SQLITE_OK) return rc;
  return db.Close();
}

}  // namespace bench

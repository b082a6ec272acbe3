#include "recovery/indexdb/RecordingTotals.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/PlainTableCheck.h"
#include "recovery/indexdb/SqliteHandles.h"

namespace idxdb {
namespace {

constexpr const char kSelectAllTotalsSql[] =
    "SELECT rec_id,cam_id,MIN(start_time),MAX(end_time),SUM(size),SUM(img) FROM cnt_tb "
    "GROUP BY rec_id,cam_id ORDER BY rec_id,cam_id;";
constexpr const char kSelectMinuteValuesSql[] = "SELECT rec_id,cam_id,start_time,end_time,size,img FROM cnt_tb;";

// One recording's totals as SQLite's MIN, MAX and SUM keep them (64 bits).
struct Accumulated {
  std::string rec_id;
  int64_t cam_id;
  int64_t start, end, size, img;
};

struct KeyHash {
  size_t operator()(const std::pair<std::string_view, int64_t>& key) const {
    return std::hash<std::string_view>{}(key.first) ^ (static_cast<size_t>(key.second) * 0x9E3779B97F4A7C15ULL);
  }
};

enum class ScanResult { kDone, kFailed, kNeedsSql };

// Sums the minute rows in one pass in memory, which spares SQLite the sort
// of the grouped query. Only rows of the types the tool writes (text rec_id,
// integers elsewhere) are summed here; anything else, or a sum SQLite would
// report as an overflow, is left to the grouped query.
ScanResult SumMinuteRows(sqlite3* db, std::vector<Accumulated>& out) {
  if (!IsPlainTable(db, kCntTableName, kCreateCntTableSql)) return ScanResult::kNeedsSql;
  SqliteStatement stmt;
  if (stmt.Prepare(db, kSelectMinuteValuesSql) != SQLITE_OK) return ScanResult::kFailed;
  // Keys view the rec_id texts of `sums`, whose elements never move.
  std::deque<Accumulated> sums;
  std::unordered_map<std::pair<std::string_view, int64_t>, size_t, KeyHash> index;
  size_t last = std::numeric_limits<size_t>::max();
  int rc;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    if (stmt.ColumnType(0) != SQLITE_TEXT) return ScanResult::kNeedsSql;
    for (int column = 1; column <= 5; ++column)
      if (stmt.ColumnType(column) != SQLITE_INTEGER) return ScanResult::kNeedsSql;
    const std::string_view recId = stmt.ColumnStoredBytes(0);  // a UTF-8 table: the text itself
    const int64_t camId = stmt.ColumnInt64(1);
    const int64_t start = stmt.ColumnInt64(2), end = stmt.ColumnInt64(3);
    const int64_t size = stmt.ColumnInt64(4), img = stmt.ColumnInt64(5);
    // Minute rows of one recording usually follow each other.
    if (last == std::numeric_limits<size_t>::max() || sums[last].cam_id != camId || sums[last].rec_id != recId) {
      auto found = index.find({recId, camId});
      if (found == index.end()) {
        sums.push_back(Accumulated{std::string(recId), camId, start, end, 0, 0});
        last = sums.size() - 1;
        index.emplace(std::make_pair(std::string_view(sums[last].rec_id), camId), last);
      } else {
        last = found->second;
      }
    }
    Accumulated& a = sums[last];
    a.start = std::min(a.start, start);
    a.end = std::max(a.end, end);
    if (__builtin_add_overflow(a.size, size, &a.size) || __builtin_add_overflow(a.img, img, &a.img))
      return ScanResult::kNeedsSql;
  }
  if (rc != SQLITE_DONE) return ScanResult::kFailed;
  index.clear();
  out.assign(std::make_move_iterator(sums.begin()), std::make_move_iterator(sums.end()));
  // ORDER BY rec_id,cam_id: bytes compared as memcmp (BINARY), then the integer.
  std::sort(out.begin(), out.end(), [](const Accumulated& a, const Accumulated& b) {
    return a.rec_id != b.rec_id ? a.rec_id < b.rec_id : a.cam_id < b.cam_id;
  });
  return ScanResult::kDone;
}

bool ReadGroupedTotals(sqlite3* db, std::vector<RecordingTotals>& out) {
  SqliteStatement stmt;
  if (stmt.Prepare(db, kSelectAllTotalsSql) != SQLITE_OK) return false;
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
  return rc == SQLITE_DONE && stmt.Finalize() == SQLITE_OK;
}

}  // namespace

bool ReadAllTotals(const std::string& newDbPath, std::vector<RecordingTotals>& out) {
  out.clear();
  SqliteConnection db;
  if (db.OpenReadOnly(newDbPath) != SQLITE_OK) return false;
  std::vector<Accumulated> summed;
  switch (SumMinuteRows(db.get(), summed)) {
    case ScanResult::kFailed:
      return false;
    case ScanResult::kNeedsSql:
      if (!ReadGroupedTotals(db.get(), out)) return false;
      break;
    case ScanResult::kDone:
      out.reserve(summed.size());
      for (Accumulated& a : summed) {
        // Read back as sqlite3_column_int would: the low 32 bits.
        out.push_back(RecordingTotals{std::move(a.rec_id), static_cast<int32_t>(a.cam_id),
                                      static_cast<int32_t>(a.start), static_cast<int32_t>(a.end), a.size,
                                      static_cast<int32_t>(a.img)});
      }
      break;
  }
  return db.Close() == SQLITE_OK;
}

}  // namespace idxdb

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

constexpr const char kSelectMinuteValuesSql[] =
    "SELECT rec_id,cam_id,start_time,end_time,size,img FROM cnt_tb;";

// One recording's totals as SQLite's MIN, MAX and SUM keep them (64 bits).
struct Accumulated {
  std::string rec_id;
  int64_t cam_id;
  int64_t start, end, size, img;
};

struct KeyHash {
  size_t operator()(const std::pair<std::string_view, int64_t>& key) const {
    return std::hash<std::string_view>{}(key.first) ^
           (static_cast<size_t>(key.second) * 0x9E3779B97F4A7C15ULL);
  }
};

// Sums the minute rows in one pass in memory. Only rows as the tool writes
// them (a text rec_id, a 32-bit cam_id, integers elsewhere) give the totals
// that the recording list and a totals query per recording give: a rec_id
// of another type or a cam_id beyond 32 bits is read back and looked up as
// another recording, and a sum SQLite reports as an overflow fails that
// recording. Anything of the kind gives false, and the caller merges
// recording by recording.
bool SumMinuteRows(sqlite3* db, std::vector<Accumulated>& out) {
  if (!IsPlainTable(db, kCntTableName, kCreateCntTableSql)) return false;
  SqliteStatement stmt;
  if (stmt.Prepare(db, kSelectMinuteValuesSql) != SQLITE_OK) return false;
  // Keys view the rec_id texts of `sums`, whose elements never move.
  std::deque<Accumulated> sums;
  std::unordered_map<std::pair<std::string_view, int64_t>, size_t, KeyHash> index;
  size_t last = std::numeric_limits<size_t>::max();
  int rc = SQLITE_ROW;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    if (stmt.Column(0).Type() != SQLITE_TEXT) return false;
    for (int column = 1; column <= 5; ++column)
      if (stmt.Column(column).Type() != SQLITE_INTEGER) return false;
    const std::string_view recId = stmt.Column(0).Text();  // a UTF-8 table: the text itself
    const int64_t camId = stmt.Column(1).Int64();
    if (camId < std::numeric_limits<int32_t>::min() || camId > std::numeric_limits<int32_t>::max())
      return false;
    const int64_t start = stmt.Column(2).Int64(), end = stmt.Column(3).Int64();
    const int64_t size = stmt.Column(4).Int64(), img = stmt.Column(5).Int64();
    // Minute rows of one recording usually follow each other.
    if (last == std::numeric_limits<size_t>::max() || sums[last].cam_id != camId ||
        sums[last].rec_id != recId) {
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
      return false;
  }
  if (rc != SQLITE_DONE) return false;
  index.clear();
  out.assign(std::make_move_iterator(sums.begin()), std::make_move_iterator(sums.end()));
  // ORDER BY rec_id,cam_id: bytes compared as memcmp (BINARY), then the integer.
  std::sort(out.begin(), out.end(), [](const Accumulated& a, const Accumulated& b) {
    return a.rec_id != b.rec_id ? a.rec_id < b.rec_id : a.cam_id < b.cam_id;
  });
  return true;
}

}  // namespace

bool ReadAllTotals(const std::string& newDbPath, std::vector<RecordingTotals>& out) {
  out.clear();
  SqliteConnection db;
  if (db.OpenReadOnly(newDbPath) != SQLITE_OK) return false;
  std::vector<Accumulated> summed;
  if (!SumMinuteRows(db.get(), summed)) return false;
  out.reserve(summed.size());
  for (Accumulated& a : summed) {
    // Read back as sqlite3_column_int would: the low 32 bits.
    out.push_back(RecordingTotals{std::move(a.rec_id), static_cast<int32_t>(a.cam_id),
                                  static_cast<int32_t>(a.start), static_cast<int32_t>(a.end), a.size,
                                  static_cast<int32_t>(a.img)});
  }
  return db.Close() == SQLITE_OK;
}

}  // namespace idxdb

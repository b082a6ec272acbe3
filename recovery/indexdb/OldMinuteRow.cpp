#include "recovery/indexdb/OldMinuteRow.h"

#include <cstdint>

#include "recovery/indexdb/IdxSchema.h"
#include "recovery/indexdb/PlainTableCheck.h"
#include "recovery/indexdb/SqliteHandles.h"
#include "recovery/indexdb/StoredIntegers.h"

namespace idxdb {
namespace {

// The key is bound, never pasted; cnt_id is the row id, so the order is the
// table's own.
constexpr const char kSelectOldMinuteSql[] =
    "SELECT start_time,end_time,size,img FROM cnt_tb WHERE rec_id=? AND cam_id=? AND hour=? AND minute=? "
    "ORDER BY cnt_id LIMIT 1;";

}  // namespace

int ReadOldMinuteRow(const std::string& bakDbPath, _struct_cnt_info& row) {
  SqliteConnection db;
  // Read-only: a missing backup must stay missing.
  if (db.OpenReadOnly(bakDbPath) != SQLITE_OK) return kOldMinuteRowNoTable;
  // Only the tool's own table shape says what its columns mean.
  if (!IsPlainTable(db.get(), kCntTableName, kCreateCntTableSql)) return kOldMinuteRowNoTable;
  SqliteStatement stmt;
  if (stmt.Prepare(db.get(), kSelectOldMinuteSql) != SQLITE_OK) return kOldMinuteRowNoTable;
  stmt.BindText(1, row.rec_id);
  stmt.BindInt(2, row.cam_id);
  stmt.BindInt(3, row.hour);
  stmt.BindInt(4, row.minute);
  if (stmt.Step() != SQLITE_ROW) return kOldMinuteRowNone;
  int32_t start = 0, end = 0, img = 0;
  int64_t size = 0;
  if (!ReadStoredInt32(stmt.Column(0), start) || !ReadStoredInt32(stmt.Column(1), end) ||
      !ReadStoredInt64(stmt.Column(2), size) || !ReadStoredInt32(stmt.Column(3), img))
    return kOldMinuteRowNone;
  row.start_time = start;
  row.end_time = end;
  row.size = size;
  row.img = img;
  return kOldMinuteRowFound;
}

}  // namespace idxdb

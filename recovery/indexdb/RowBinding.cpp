#include "recovery/indexdb/RowBinding.h"

namespace idxdb {

std::string InsertStatement(const char* table, const char* columns, int columnCount) {
  std::string placeholders;
  for (int i = 0; i < columnCount; ++i) placeholders += i == 0 ? "?" : ",?";
  return std::string("INSERT INTO ") + table + " (" + columns + ") " + "VALUES" + " (" + placeholders + ");";
}

void BindCntRow(SqliteStatement& stmt, const _struct_cnt_info& row) {
  stmt.BindText(1, row.rec_id);
  stmt.BindInt(2, row.cam_id);
  stmt.BindInt(3, row.hour);
  stmt.BindInt(4, row.minute);
  stmt.BindInt(5, row.start_time);
  stmt.BindInt(6, row.end_time);
  stmt.BindInt64(7, row.size);
  stmt.BindInt(8, row.img);
  stmt.BindText(9, row.reserve01);
}

void BindIdxRow(SqliteStatement& stmt, const _struct_idx_info& row) {
  stmt.BindText(1, row.rec_id);
  stmt.BindInt(2, row.active_flg);
  stmt.BindInt(3, row.cam_id);
  stmt.BindInt(4, row.format);
  stmt.BindInt(5, row.date);
  stmt.BindInt(6, row.start_time);
  stmt.BindInt(7, row.end_time);
  stmt.BindInt(8, row.rec_trigger);
  stmt.BindInt(9, row.rec_mode);
  stmt.BindText(10, row.keyword1);
  stmt.BindText(11, row.keyword2);
  stmt.BindInt64(12, row.rec_size);
  stmt.BindInt(13, row.sound);
  stmt.BindInt(14, row.resolution);
  stmt.BindInt(15, row.quality);
  stmt.BindInt(16, row.img_total);
  stmt.BindInt(17, row.interval);
}

}  // namespace idxdb

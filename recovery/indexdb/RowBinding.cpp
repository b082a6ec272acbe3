#include "recovery/indexdb/RowBinding.h"

namespace idxdb {

std::string InsertStatement(const char* table, const char* columns, int columnCount, int rowCount) {
  std::string placeholders;
  for (int i = 0; i < columnCount; ++i) placeholders += i == 0 ? "?" : ",?";
  std::string values;
  for (int row = 0; row < rowCount; ++row) values += (row == 0 ? " (" : ",(") + placeholders + ")";
  return std::string("INSERT INTO ") + table + " (" + columns + ") " + "VALUES" + values + ";";
}

void BindCntRow(SqliteStatement& stmt, const _struct_cnt_info& row, int first) {
  stmt.BindText(first + 0, row.rec_id);
  stmt.BindInt(first + 1, row.cam_id);
  stmt.BindInt(first + 2, row.hour);
  stmt.BindInt(first + 3, row.minute);
  stmt.BindInt(first + 4, row.start_time);
  stmt.BindInt(first + 5, row.end_time);
  stmt.BindInt64(first + 6, row.size);
  stmt.BindInt(first + 7, row.img);
  stmt.BindText(first + 8, row.reserve01);
}

void BindIdxRow(SqliteStatement& stmt, const _struct_idx_info& row, int first) {
  stmt.BindText(first + 0, row.rec_id);
  stmt.BindInt(first + 1, row.active_flg);
  stmt.BindInt(first + 2, row.cam_id);
  stmt.BindInt(first + 3, row.format);
  stmt.BindInt(first + 4, row.date);
  stmt.BindInt(first + 5, row.start_time);
  stmt.BindInt(first + 6, row.end_time);
  stmt.BindInt(first + 7, row.rec_trigger);
  stmt.BindInt(first + 8, row.rec_mode);
  stmt.BindText(first + 9, row.keyword1);
  stmt.BindText(first + 10, row.keyword2);
  stmt.BindInt64(first + 11, row.rec_size);
  stmt.BindInt(first + 12, row.sound);
  stmt.BindInt(first + 13, row.resolution);
  stmt.BindInt(first + 14, row.quality);
  stmt.BindInt(first + 15, row.img_total);
  stmt.BindInt(first + 16, row.interval);
}

}  // namespace idxdb

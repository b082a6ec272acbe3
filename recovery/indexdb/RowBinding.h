#pragma once
// Writing index records into prepared statements: the insert statement of a
// table and the binding of one record in the tables' column order.
#include <string>

#include "recovery/common/IdxRecords.h"
#include "recovery/indexdb/SqliteHandles.h"

namespace idxdb {

// "INSERT INTO table (columns) VALUES (?,?,…);" with one placeholder a
// column, and one such group of placeholders for each of `rowCount` rows.
std::string InsertStatement(const char* table, const char* columns, int columnCount, int rowCount = 1);

// Bind the 9 cnt_tb and the 17 idx_tb columns, from parameter `first` on.
void BindCntRow(SqliteStatement& stmt, const _struct_cnt_info& row, int first = 1);
void BindIdxRow(SqliteStatement& stmt, const _struct_idx_info& row, int first = 1);

}  // namespace idxdb

#pragma once
// Index records in prepared statements: the insert statement of a table, and
// the binding and reading of one record in the column order of its table
// (IdxColumns.h).
#include <string>

#include "recovery/common/IdxRecords.h"
#include "recovery/indexdb/SqliteHandles.h"

namespace idxdb {

// "INSERT INTO table (columns) VALUES (?,?,…);" with one placeholder a
// column, and one such group of placeholders for each of `rowCount` rows.
std::string InsertStatement(const char* table, const char* columns, int columnCount, int rowCount = 1);

// Bind the cnt_tb and the idx_tb columns, from parameter `first` on.
void BindCntRow(SqliteStatement& stmt, const _struct_cnt_info& row, int first = 1);
void BindIdxRow(SqliteStatement& stmt, const _struct_idx_info& row, int first = 1);

// Read the columns of a result row (in column order, from column 0) into
// `record`.
void ReadCntRow(const SqliteStatement& stmt, _struct_cnt_info& record);
void ReadIdxRow(const SqliteStatement& stmt, _struct_idx_info& record);
// ReadIdxRow through ColumnValue: texts as stored, without the copy that
// adds a terminator; for statements on a UTF-8 database only.
void ReadIdxRowValues(const SqliteStatement& stmt, _struct_idx_info& record);

}  // namespace idxdb

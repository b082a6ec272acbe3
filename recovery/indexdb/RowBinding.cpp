// Binding and reading index records, derived from the column tables.
#include "recovery/indexdb/RowBinding.h"

#include "recovery/indexdb/IdxColumns.h"

namespace idxdb {
namespace {

// The field's C++ type picks the overload, so a column's SQLite binding follows from the record's
// declaration. Text is bound without a copy, so the row must stay unchanged until the statement
// has stepped.
void BindValue(SqliteStatement& stmt, int index, const std::string& value) { stmt.BindText(index, value); }
void BindValue(SqliteStatement& stmt, int index, int32_t value) { stmt.BindInt(index, value); }
void BindValue(SqliteStatement& stmt, int index, int64_t value) { stmt.BindInt64(index, value); }

void ReadValue(const SqliteStatement& stmt, int column, std::string& value) {
  value = stmt.ColumnText(column);
}
void ReadValue(const SqliteStatement& stmt, int column, int32_t& value) { value = stmt.ColumnInt(column); }
void ReadValue(const SqliteStatement& stmt, int column, int64_t& value) { value = stmt.ColumnInt64(column); }

// Same choice by field type, but from a ColumnValue. Assigning the view to the string copies the
// bytes, so the record stays valid after the next step.
void ReadValue(const ColumnValue& column, std::string& value) { value = column.Text(); }
void ReadValue(const ColumnValue& column, int32_t& value) { value = column.Int(); }
void ReadValue(const ColumnValue& column, int64_t& value) { value = column.Int64(); }

// Column index counts from 0 and parameters from 1, hence `first`: with 3 columns, the second row
// of a multi-row insert passes first = 4 and fills parameters 4 to 6.
template <typename Table, typename Record>
void BindRow(const Table& table, SqliteStatement& stmt, const Record& row, int first) {
  ForEachColumn(table,
                [&](int index, const auto& column) { BindValue(stmt, first + index, row.*column.field); });
}

template <typename Table, typename Record>
void ReadRow(const Table& table, const SqliteStatement& stmt, Record& record) {
  ForEachColumn(table, [&](int index, const auto& column) { ReadValue(stmt, index, record.*column.field); });
}

}  // namespace

// Two columns a,b and two rows on table t give "INSERT INTO t (a,b) VALUES (?,?),(?,?);". Row r,
// counted from 0, then starts at parameter r * columnCount + 1, the `first` its bind call needs.
// Both counts must be at least 1 for valid SQL.
std::string InsertStatement(const char* table, const char* columns, int columnCount, int rowCount) {
  std::string placeholders;
  for (int i = 0; i < columnCount; ++i) placeholders += i == 0 ? "?" : ",?";
  std::string values;
  for (int row = 0; row < rowCount; ++row) values += (row == 0 ? " (" : ",(") + placeholders + ")";
  return std::string("INSERT INTO ") + table + " (" + columns + ") " + "VALUES" + values + ";";
}

void BindCntRow(SqliteStatement& stmt, const _struct_cnt_info& row, int first) {
  BindRow(kCntColumnTable, stmt, row, first);
}

void BindIdxRow(SqliteStatement& stmt, const _struct_idx_info& row, int first) {
  BindRow(kIdxColumnTable, stmt, row, first);
}

void ReadCntRow(const SqliteStatement& stmt, _struct_cnt_info& record) {
  ReadRow(kCntColumnTable, stmt, record);
}

void ReadIdxRow(const SqliteStatement& stmt, _struct_idx_info& record) {
  ReadRow(kIdxColumnTable, stmt, record);
}

void ReadIdxRowValues(const SqliteStatement& stmt, _struct_idx_info& record) {
  ForEachColumn(kIdxColumnTable,
                [&](int index, const auto& column) { ReadValue(stmt.Column(index), record.*column.field); });
}

}  // namespace idxdb

#pragma once
// Shared by the manager's source files only: the log macro
// that passes the source line, and reading an idx_tb row.
#include "recovery/indexdb/IdxRecords.h"
#include "recovery/indexdb/SqliteHandles.h"

namespace idxdb {

// Reads the 17 idx_tb columns (in kIdxColumns order, from column 0) into
// `record`.
void ReadIdxRow(const SqliteStatement& stmt, _struct_idx_info& record);
// The same values through ColumnValue: texts as stored, without the copy
// that adds a terminator; for statements on a UTF-8 database only.
void ReadIdxRowValues(const SqliteStatement& stmt, _struct_idx_info& record);

}  // namespace idxdb

#define DB_LOG(kind, ...) Log(__LINE__, kind, __VA_ARGS__)

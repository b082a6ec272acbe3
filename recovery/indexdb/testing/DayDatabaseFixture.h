#pragma once
// Writing and reading day databases outside the manager: tests, demos and
// benchmarks use it to set up the recorder's "old" database of a day.
#include <optional>
#include <string>
#include <vector>

#include "recovery/common/IdxRecords.h"

namespace idxdb::testing {

// One cnt_tb row as the recorder may have stored it; reserve01 may be NULL.
struct OldCntRow {
  _struct_cnt_info row;
  std::optional<std::string> reserve01;

  // Implicit on purpose: a list of plain rows is a list of old rows.
  // NOLINTNEXTLINE(google-explicit-constructor)
  OldCntRow(const _struct_cnt_info& cnt) : row(cnt), reserve01(cnt.reserve01) {}
  OldCntRow(const _struct_cnt_info& cnt, std::optional<std::string> reserve)
      : row(cnt), reserve01(std::move(reserve)) {}
};

// Creates (or replaces) a database at `path` holding both tables with the
// tool's own schema and the given rows. 0 or the failing SQLite result.
int WriteDayDatabase(const std::string& path, const std::vector<_struct_idx_info>& idxRows,
                     const std::vector<OldCntRow>& cntRows);

// Runs any SQL on the database at `path` (created when missing), for rows no
// record can express: NULLs, text in integer columns, dropped tables.
int ExecOnDatabase(const std::string& path, const std::string& sql);

// Every result row of `sql` as texts; NULL values are std::nullopt.
using SqlRow = std::vector<std::optional<std::string>>;
std::vector<SqlRow> QueryDatabase(const std::string& path, const std::string& sql);

// The rows of idx_tb / cnt_tb in key order, read back as records.
std::vector<_struct_idx_info> ReadIdxTable(const std::string& path);
std::vector<_struct_cnt_info> ReadCntTable(const std::string& path);

// A minute row / recording row with the given keys and everything else at
// plausible values.
_struct_cnt_info MakeCntRow(const std::string& recId, int camId, int hour, int minute);
_struct_idx_info MakeIdxRow(const std::string& recId, int camId);

}  // namespace idxdb::testing

#pragma once
// The difference between two day databases, row by row: what a rebuild
// changed in the index, for a report before a run and for tests.
#include <string>
#include <utility>
#include <vector>

namespace idxdb {

// The columns of one row, each value as SQLite holds it written as text
// (NULL, numbers, 'text', x'blob').
using RowValues = std::vector<std::pair<std::string, std::string>>;

enum class RowChangeKind { Added, Removed, Changed };

// One row of a table that was added, removed or changed. Rows are matched by
// what names them, not by their row id: a recording (idx_tb) by camera and
// recording id, a minute row (cnt_tb) by camera, recording id, hour and minute.
struct RowChange {
  std::string table;
  RowChangeKind kind = RowChangeKind::Added;
  std::string key;   // "cam_id=1 rec_id='1234' hour=9 minute=5"
  RowValues before;  // empty for an added row
  RowValues after;   // empty for a removed row
};

// The rows of idx_tb and cnt_tb that differ between the day database at
// `beforePath` and the one at `afterPath`; a missing file counts as a
// database without rows. Both are opened read-only. False when a file is
// there but its tables cannot be read.
bool DiffDayDatabases(const std::string& beforePath, const std::string& afterPath,
                      std::vector<RowChange>& changes);

// "added", "removed", "changed".
const char* RowChangeWord(RowChangeKind kind);

}  // namespace idxdb

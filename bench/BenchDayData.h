#pragma once
// Synthetic day data for the database benchmarks: minute rows grouped into
// recordings of a few minutes, the recorder's old rows for them, and the
// plain SQLite bulk insert the tool's own writing is compared against.
#include <string>
#include <vector>

#include "recovery/common/IdxRecords.h"

namespace bench {

// `recordings` recordings of `minutesPerRecording` minutes each, spread over
// cameras of one day (1440 minutes per camera).
std::vector<_struct_cnt_info> MakeMinuteRows(int recordings, int minutesPerRecording);

// One trusted old idx_tb row per recording of `minutes` (totals matching).
std::vector<_struct_idx_info> MakeOldIdxRows(const std::vector<_struct_cnt_info>& minutes);

// Inserts the rows into the existing day database at `path` (both tables
// created) in one transaction with one prepared statement per table; 0 or
// the SQLite result.
int PlainBulkInsert(const std::string& path, const std::vector<_struct_cnt_info>& cntRows,
                    const std::vector<_struct_idx_info>& idxRows);

}  // namespace bench

#pragma once
// The old database's minute row of a recording file the run could not read
// for a failed file operation: the file is kept, and its minute stays in the
// day's index as the recorder last knew it instead of vanishing from it.
#include <string>

#include "recovery/common/IdxRecords.h"

namespace idxdb {

inline constexpr int kOldMinuteRowFound = 0;
inline constexpr int kOldMinuteRowNone = -1;     // no usable row for the key
inline constexpr int kOldMinuteRowNoTable = -2;  // no database, not SQLite, or not the tool's cnt_tb

// Looks up the first cnt_tb row, in the table's row order, of the backup
// database at `bakDbPath` (opened read-only) whose rec_id, cam_id, hour and
// minute equal `row`'s, and copies its start_time, end_time, size and img
// into `row`. The row's other fields are left as they are. A row whose
// values are not stored as integers that fit the fields gives
// kOldMinuteRowNone and leaves `row` unchanged.
int ReadOldMinuteRow(const std::string& bakDbPath, _struct_cnt_info& row);

}  // namespace idxdb

#pragma once
// File information of one recording file: its minute row (time range,
// picture count, size), the helpers that derive it, and its sound flag.
#include <string>
#include <vector>

#include "recovery/common/RecoverLog.h"
#include "recovery/common/IdxRecords.h"
#include "recovery/recfile/TavFormat.h"

// GetCNTInfo's result when a file operation failed while the file was read
// or repaired: the file's state is unknown and it is unchanged, so the caller
// keeps it for a later run instead of deleting it.
inline constexpr int kCntInfoIoError = -5;

// Fills rec.start_time, end_time, img and size from the file at `path`, the
// file of `rec` (rec_id, cam_id, hour, minute) on `day`, repairing a damaged
// file once. 0; -1 unreadable even after the repair; -2, -3, -4 a start, end
// or count text that is not digits; kCntInfoIoError. Logs through `log`.
// GetCNTInfo (recovery/store) finds the path in the store.
int GetCNTInfoAt(const std::string& path, int day, _struct_cnt_info& rec, CRecoverLog& log);

// Time range and picture count of one file within the time texts `lower`
// and `upper`. 0; or CheckTavFile's -1, -2, -3; or -1 when the file cannot
// be read afterwards. Outputs as described with each failure in the .cpp.
int GetDataInfo(const std::string& path, const std::string& lower, const std::string& upper,
                std::string& start, std::string& end, std::string& count);

// Duration of video entry `index` in milliseconds (500 to 1000). The last
// entry of a file that ends at second 59 lasts until `nextTime`, the first
// whole-minute entry of the next minute's file (empty when there is none).
int GetEntryDuration(const std::vector<_struct_video_index>& table, int32_t count, int32_t index,
                     const std::string& nextTime);

// The same recording's file for the following minute, or empty.
std::string GetNextMinuteFile(const std::string& path);

// Time text of the first video entry at second 0, or empty.
std::string GetFirstWholeMinuteTime(const std::string& path);

// 1 when the file has audio entries, else 0 (also when unreadable).
int GetSoundFromFile(const std::string& path);

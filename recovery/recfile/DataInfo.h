#pragma once
// GetDataInfo: the time range and picture count of one recording file within
// the bounds of its minute, on the disk or on its header region read once,
// and the entry durations the count relies on.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavHeaderRegion.h"

// Time range and picture count of one file within the time texts `lower`
// and `upper`. 0; or CheckTavFile's -1, -2, -3; or -1 when the file cannot
// be read afterwards. Outputs as described with each failure in the .cpp.
int GetDataInfo(const std::string& path, const std::string& lower, const std::string& upper,
                std::string& start, std::string& end, std::string& count);

// GetDataInfo on the file's region; `nextTime` gives the next minute's first
// whole-minute time (GetFirstWholeMinuteTime of GetNextMinuteFile) and is
// asked only where the picture count needs it.
int GetDataInfoFromRegion(const CTavHeaderRegion& region, const std::string& lower, const std::string& upper,
                          const std::function<std::string()>& nextTime, std::string& start, std::string& end,
                          std::string& count);

// Duration of video entry `index` in milliseconds (500 to 1000). The last
// entry of a file that ends at second 59 lasts until `nextTime`, the first
// whole-minute entry of the next minute's file (empty when there is none).
int GetEntryDuration(const std::vector<_struct_video_index>& table, int32_t count, int32_t index,
                     const std::string& nextTime);

#pragma once
// The day list of a save folder and the selection of days to rebuild.
#include <cstdint>
#include <string>
#include <vector>

#include "recovery/store/ItemInfo.h"

namespace tavrecover {

// One record per day folder "tav_YYYYMMDD" of `folder`, in ascending day
// order, each showing `waitingText` at 0 %.
std::vector<_struct_item_info> BuildDayRecords(const std::string& folder, const std::string& waitingText);

// Positions in `records` of the given days, in the order given and each once
// (every position when `days` is empty). False with `missingDay` set when a
// day has no folder.
bool SelectDays(const std::vector<_struct_item_info>& records, const std::vector<int>& days,
                std::vector<int32_t>& positions, int& missingDay);

}  // namespace tavrecover

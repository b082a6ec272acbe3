/*
 * Turns the day folders of a save folder into a list of records and picks records from it by day.
 * SelectDays returns indexes into that list, so they hold only while the list keeps its order.
 */
#include "tools/tavrecover/TavRecoverDays.h"

#include <algorithm>

#include "recovery/store/StorePaths.h"

namespace tavrecover {

std::vector<_struct_item_info> BuildDayRecords(const std::string& folder, const std::string& waitingText) {
  std::vector<int> days;
  ListDays(folder, days);
  std::vector<_struct_item_info> records;
  for (int day : days) {
    _struct_item_info record;
    record.nDay = day;
    record.strText = waitingText;
    records.push_back(record);
  }
  return records;
}

// On false, `positions` keeps the days found before the missing one; `missingDay` is written only
// then.
bool SelectDays(const std::vector<_struct_item_info>& records, const std::vector<int>& days,
                std::vector<int32_t>& positions, int& missingDay) {
  positions.clear();
  if (days.empty()) {
    for (size_t i = 0; i < records.size(); ++i) positions.push_back(static_cast<int32_t>(i));
    return true;
  }
  for (int day : days) {
    auto found = std::find_if(records.begin(), records.end(),
                              [day](const auto& record) { return record.nDay == day; });
    if (found == records.end()) {
      missingDay = day;
      return false;
    }
    const auto position = static_cast<int32_t>(found - records.begin());
    // A linear search drops repeats while keeping the given order, which sorting would lose.
    if (std::find(positions.begin(), positions.end(), position) == positions.end())
      positions.push_back(position);
  }
  return true;
}

}  // namespace tavrecover

#include "tools/tavrecover/TavRecoverDays.h"

#include <algorithm>

#include "recovery/common/RecoverLog.h"
#include "recovery/store/StorePaths.h"

namespace tavrecover {

std::vector<_struct_item_info> BuildDayRecords(const std::string& folder,
                                               const std::string& waitingText) {
  std::vector<std::string> names;
  ListDayFolders(folder, names);
  std::vector<_struct_item_info> records;
  for (const std::string& name : names) {
    const std::string digits = name.size() >= 8 ? name.substr(name.size() - 8) : std::string();
    if (digits.empty() || !IsDigitString(digits)) continue;
    _struct_item_info record;
    record.nDay = DigitStringToInt(digits);
    record.strText = waitingText;
    records.push_back(record);
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return a.nDay < b.nDay; });
  return records;
}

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
    if (std::find(positions.begin(), positions.end(), position) == positions.end())
      positions.push_back(position);
  }
  return true;
}

}  // namespace tavrecover

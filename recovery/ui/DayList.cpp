/*
 * Converts between a day packed as year, month and day digits and the fixed-width text in the
 * list.
 */
#include "recovery/ui/DayList.h"

#include <algorithm>
#include <cstdio>

#include "recovery/common/RecoverLog.h"
#include "recovery/ui/ProgressCell.h"

std::string FormatDayDate(int day) {
  char text[48];
  std::snprintf(text, sizeof text, "%4d/%2d/%2d", day / 10000, (day % 10000) / 100, day % 100);
  return text;
}

std::string FormatProgressText(int progress) { return std::to_string(progress) + " %"; }

int DayFromDateText(const std::string& text) {
  const std::string limited = text.substr(0, 255);
  auto numberFrom = [&limited](size_t pos) {
    // substr throws when the start lies beyond the end, so short texts yield 0 here.
    return pos < limited.size() ? LeadingNumber(limited.substr(pos)) : 0;
  };
  // "2024/ 1/ 5" gives 2024, 1 and 5, hence 20240105.
  const long long value =
      static_cast<long long>(numberFrom(0)) * 10000 + numberFrom(5) * 100LL + numberFrom(8);
  return static_cast<int>(std::clamp<long long>(value, -2147483647LL, 2147483647LL));
}

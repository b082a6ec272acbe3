#pragma once
// One row of the day list: shared by the recovery run and the dialog.
#include <cstdint>
#include <string>

struct _struct_item_info {
  int32_t nDay = 0;         // YYYYMMDD
  int32_t nProgress = 0;    // percent, 0 to 100
  std::string strText;      // status text shown in the list
  bool bCompleted = false;  // the day was rebuilt successfully
  bool bPurged = false;     // unregistered cameras were purged on this day
};

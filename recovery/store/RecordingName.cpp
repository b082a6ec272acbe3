/*
 * Cuts a recording's file name at its first underscore and first ".tav", so "05_1234.tav" gives
 * minute 5 and id "1234".
 */
#include "recovery/store/RecordingName.h"

#include "recovery/common/RecoverLog.h"

int GetRecIDandMinFromFile(_struct_cnt_info& row, const std::string& name) {
  row = _struct_cnt_info{};
  const std::string minute = name.substr(0, 2);
  if (!IsDigitString(minute)) return -1;
  row.minute = minute.empty() ? 0 : DigitStringToInt(minute);

  const size_t underscore = name.find('_');
  // From here on a failure leaves the minute set in the row.
  if (underscore == std::string::npos) return -1;
  const size_t extension = name.find(".tav");
  if (extension == std::string::npos || extension < underscore + 1) return -1;
  row.rec_id = name.substr(underscore + 1, extension - underscore - 1);
  return 0;
}

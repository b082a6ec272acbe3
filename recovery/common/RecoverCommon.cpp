// The common module: the digit helpers shared by every part of the tool and
// the process-wide log object through which the configuration reader writes.
#include "recovery/common/RecoverCommon.h"

#include <climits>

CRecoverLog g_CommonLog;

bool IsDigitString(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

int DigitStringToInt(const std::string& text) {
  if (!IsDigitString(text)) return -1;
  long long value = 0;
  for (char c : text) {
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

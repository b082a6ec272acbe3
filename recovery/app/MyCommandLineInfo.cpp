#include "recovery/app/MyCommandLineInfo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "recovery/common/StartOptions.h"

namespace {

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The signed decimal number at the start of the text, 0 when there is none;
// values beyond the int range are held at its ends.
int LeadingNumber(const char* text) {
  errno = 0;
  long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

void CMyCommandLineInfo::ParseParam(const char* param, bool isFlag, bool /*isLast*/) {
  if (param == nullptr) return;
  if (!isFlag) {
    m_strFileName = param;
    return;
  }
  if (param[0] == 'd') {
    g_nSelectDate = LeadingNumber(param + 1);
  } else if (StartsWith(param, "automode")) {
    g_bAutoMode = true;
  } else if (StartsWith(param, "coreonly")) {
    g_bCoreOnly = true;
  } else if (StartsWith(param, "RecoverPath=")) {
    g_strRecoverPath = param + std::strlen("RecoverPath=");
  }
}

/*
 * Writes the repair keys of the config file and updates the keys that track unattended runs.
 * UpdateAutoRepairKeys picks one of two helpers by g_bAutoMode; each makes two separate writes and
 * logs a failed one without skipping the other. The day and the OK mark share one key, so writing
 * either replaces the other.
 */
#include "recovery/store/RepairState.h"

#include <climits>
#include <cstdio>
#include <ctime>

#include "platform/Clock.h"
#include "platform/Profile.h"
#include "recovery/common/Config.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/common/StartOptions.h"

namespace {

constexpr const char* kModule = "RecoverProcess";
constexpr int kLevel = 1;

bool WriteMainKey(const char* key, const std::string& value) {
  return platform::WritePrivateProfileStringA(kRepairSection, key, value, g_strConfigPath);
}

// Zero-padded to a fixed width; tm_mon counts from 0, so March (2) gives "03". Empty when the
// local time can't be had.
std::string LocalTimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!platform::LocalTime(now, local)) return {};
  char text[32];
  std::snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

void ClearAfterRunByHand(CRecoverLog& log, const RepairWriteTexts& texts) {
  if (!WriteMainKey(kAutoRepairFailDateKey, ""))
    log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "%s", texts.clearFailDate);
  if (!WriteMainKey(kAutoRepairFailCounterKey, "0"))
    log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "%s", texts.failCounter);
}

void CountUnattendedRun(CRecoverLog& log, const RepairWriteTexts& texts) {
  if (!WriteMainKey(kAutoRepairFailDateKey, LocalTimeStamp()))
    log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "%s", texts.failDate);
  std::string stored;
  platform::GetPrivateProfileStringA(kRepairSection, kAutoRepairFailCounterKey, "0", stored, g_strConfigPath,
                                     256);
  int count = ParseRepairCounter(stored);
  // Stops at INT_MAX so the increment can't overflow; a stored "7" becomes "8", and text without
  // leading digits becomes "1".
  if (count < INT_MAX) ++count;
  if (!WriteMainKey(kAutoRepairFailCounterKey, std::to_string(count)))
    log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "%s", texts.failCounter);
}

}  // namespace

bool WriteRepairDate(int day) { return WriteMainKey(kRepairDateKey, std::to_string(day)); }

bool WriteRepairOK() { return WriteMainKey(kRepairDateKey, kRepairOK); }

int ParseRepairCounter(const std::string& text) {
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Tested after each digit, so value is below INT_MAX before the next multiplication and long
    // long can't overflow, however long the text.
    if (value >= INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

void UpdateAutoRepairKeys(CRecoverLog& log, const RepairWriteTexts& texts) {
  if (g_bAutoMode) CountUnattendedRun(log, texts);
  else ClearAfterRunByHand(log, texts);
}

#include "recovery/store/SafetySettings.h"

#include "platform/PathSeparator.h"
#include "platform/Profile.h"
#include "platform/ProgramPath.h"
#include "recovery/common/RecoverLog.h"

namespace {

// A whole number from `low` to `high` written as plain digits, else
// `fallback`: a value the operator mistyped never turns the guard off.
int ReadNumber(const std::string& path, const char* key, int low, int high, int fallback) {
  std::string text;
  platform::GetPrivateProfileStringA(kSafetySection, key, "", text, path);
  if (text.empty() || !IsDigitString(text)) return fallback;
  const int value = DigitStringToInt(text);
  return value >= low && value <= high ? value : fallback;
}

}  // namespace

std::string SafetySettingsPath() {
  return platform::JoinPath(platform::GetModuleFolder(), kSafetySettingsFile);
}

SafetySettings ReadSafetySettings(const std::string& path) {
  SafetySettings settings;
  platform::GetPrivateProfileStringA(kSafetySection, "QuarantineFolder", "", settings.quarantineFolder, path,
                                     4096);
  settings.massDeletion.percent =
      ReadNumber(path, "MassDeletionPercent", 0, 100, kDefaultMassDeletionPercent);
  settings.massDeletion.minimum =
      ReadNumber(path, "MassDeletionMinimum", 0, 1000000, kDefaultMassDeletionMinimum);
  return settings;
}

#include "recovery/store/SafetySettings.h"

#include "platform/PathSeparator.h"
#include "platform/Profile.h"
#include "platform/ProgramPath.h"

std::string SafetySettingsPath() {
  return platform::JoinPath(platform::GetModuleFolder(), kSafetySettingsFile);
}

SafetySettings ReadSafetySettings(const std::string& path) {
  SafetySettings settings;
  platform::GetPrivateProfileStringA(kSafetySection, "QuarantineFolder", "", settings.quarantineFolder, path,
                                     4096);
  const int percent = platform::GetPrivateProfileIntA(kSafetySection, "MassDeletionPercent",
                                                      kDefaultMassDeletionPercent, path);
  if (percent >= 0 && percent <= 100) settings.massDeletion.percent = percent;
  const int minimum = platform::GetPrivateProfileIntA(kSafetySection, "MassDeletionMinimum",
                                                      kDefaultMassDeletionMinimum, path);
  if (minimum >= 0) settings.massDeletion.minimum = minimum;
  return settings;
}

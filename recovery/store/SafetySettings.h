#pragma once
// The tools' own safety settings, kept apart from the recorder's
// config4.ini in "Rebuild4.ini" in the tool folder (beside the programs),
// which the operator writes; the tools only read it. Section "SAFETY":
//   QuarantineFolder=PATH    files the run gives up are moved there (empty: deleted)
//   MassDeletionPercent=50   the guard's share of a camera-day's files (0: no guard)
//   MassDeletionMinimum=10   and the least number of files it acts on
#include <string>

#include "recovery/store/MassDeletionGuard.h"

inline constexpr const char* kSafetySettingsFile = "Rebuild4.ini";
inline constexpr const char* kSafetySection = "SAFETY";
inline constexpr int kDefaultMassDeletionPercent = 50;
inline constexpr int kDefaultMassDeletionMinimum = 10;

struct SafetySettings {
  std::string quarantineFolder;
  MassDeletionLimit massDeletion{kDefaultMassDeletionPercent, kDefaultMassDeletionMinimum};
};

// The path of the settings file of the tool folder (the program's folder).
std::string SafetySettingsPath();

// The settings in the file at `path`; the defaults for what it lacks (or
// when there is no file). A value that is not plain digits, or a share
// above 100, is taken as the default, never as "no guard".
SafetySettings ReadSafetySettings(const std::string& path);

#pragma once
// The repair keys in section "MAIN" of config4.ini: an interrupted repair,
// the folder it worked on, and the count of unattended runs. Every access is
// a single-key profile call on g_strConfigPath.
#include <string>

class CRecoverLog;

inline constexpr const char* kRepairSection = "MAIN";
inline constexpr const char* kRepairDateKey = "RepairDate";
inline constexpr const char* kRepairFolderKey = "RepairFolder";
inline constexpr const char* kAutoRepairFailDateKey = "AutoRepairFailDate";
inline constexpr const char* kAutoRepairFailCounterKey = "AutoRepairFailCounter";
inline constexpr const char* kRepairOK = "RepairOK";

// Marks `day` as a repair that has started and not ended. False on failure.
bool WriteRepairDate(int day);
// Marks that no repair is pending. False on failure.
bool WriteRepairOK();

// The log lines of failed writes of the repair keys. The recorder's own lines
// name the dialog that first wrote these keys; a tool without a dialog logs
// the same codes in its own words.
struct RepairWriteTexts {
  const char* repairDate = "{1022}OnInitDialog() Repair Date Write Error. ";
  const char* clearFailDate = "{1022}OnInitDialog() Repair Date Write Error. ";
  const char* failCounter = "{1023}OnInitDialog() AutoRepair Fail Counter Write Error. ";
  const char* failDate = "{1024}OnInitDialog() AutoRepairFail Date Write Error. ";
};
inline constexpr RepairWriteTexts kToolRepairWriteTexts{
    "{1022}config4.ini: the repair key RepairDate could not be written ",
    "{1022}config4.ini: the repair key AutoRepairFailDate could not be cleared ",
    "{1023}config4.ini: the repair key AutoRepairFailCounter could not be written ",
    "{1024}config4.ini: the repair key AutoRepairFailDate could not be written ",
};

// At the normal end of a run: clears the unattended-run keys after a run by
// hand, or stamps the time and counts one more unattended run in automode.
void UpdateAutoRepairKeys(CRecoverLog& log, const RepairWriteTexts& texts = {});

// The leading decimal digits of a stored counter (0 when there are none),
// held at the largest int instead of overflowing.
int ParseRepairCounter(const std::string& text);

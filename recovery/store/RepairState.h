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

// At the normal end of a run: clears the unattended-run keys after a run by
// hand, or stamps the time and counts one more unattended run in automode.
void UpdateAutoRepairKeys(CRecoverLog& log);

// The leading decimal digits of a stored counter (0 when there are none),
// held at the largest int instead of overflowing.
int ParseRepairCounter(const std::string& text);

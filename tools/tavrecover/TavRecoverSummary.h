#pragma once
// The end of a tavrecover run on the terminal: one line per day with its
// outcome, why a day failed, which days a cancel left, and which days had no
// old database to carry properties over from.
#include <string>
#include <vector>

#include "recovery/store/RecoverProcess.h"

namespace tavrecover {

// "the database could not be prepared: PATH: Permission denied; see LOGFILE"
std::string FailureDetail(const DayFailure& failure, const std::string& logFile);

// The line after a cancel that names the days not done; empty without any.
std::string NotDoneLine(const std::vector<int>& days);

// The line that explains the log's errors about a missing old database for
// days that had none; empty without any.
std::string FromFilesAloneLine(const std::vector<int>& days);

// The path of today's log file of the log object `log`.
std::string TodaysLogFile(const CRecoverLog& log);

// The day's current index database below `indexRoot` exists.
bool HasOldDatabase(const std::string& indexRoot, int day);

}  // namespace tavrecover

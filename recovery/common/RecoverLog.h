#pragma once
// The log object: daily log files in logs/recover/ below the program folder.
#include <chrono>
#include <ctime>
#include <functional>
#include <string>

#include "recovery/common/PrintfFormat.h"

// The label of a log line (WriteLog's `kind`). The tools write only the
// first three; MNT and DBG are known to the log format.
inline constexpr int kLogInf = 1;
inline constexpr int kLogWrn = 2;
inline constexpr int kLogErr = 3;
inline constexpr int kLogMnt = 4;
inline constexpr int kLogDbg = 5;

class CRecoverLog {
 public:
  CRecoverLog();

  // module, source line, level (compared with the threshold), label kind
  // (kLogInf ... kLogDbg above), camera (-1 none), timer (-1 none),
  // then the message format and its arguments. Never fails its caller.
  void WriteLog(const char* module, int line, int level, int kind, int camera, int timer, const char* format,
                ...) RB_PRINTF_FORMAT(8, 9);

  void WriteLogFile(int length, const char* text);
  // Removes the oldest daily files of `folder` so that, with today's file,
  // at most LogFileMax remain. `now` is the local time of the line.
  void DeleteOldLogFiles(const std::string& folder, const std::tm& now);
  std::string GetLogTimeStamp();

  // Sees the message of every line written at any level (without its stamp
  // and tags), for a run that counts what it did. Set only while no line is
  // being written.
  std::function<void(const std::string& message)> m_fnMessageObserver;

  std::string m_strModulePath;
  std::string m_strLogPrefix;
  std::string m_strLogExt;
  int m_nLogLevel;
};

// The folder of the daily log files: logs/recover/ beside the program whose
// path is `modulePath`.
std::string RecoverLogFolder(const std::string& modulePath);

// The clock the log stamps its lines with. Tests install a fixed one; null
// restores the system clock.
using LogClock = std::chrono::system_clock::time_point (*)();
void SetLogClockForTesting(LogClock clock);

// True when every character is a decimal digit (the empty text counts).
bool IsDigitString(const std::string& text);
// The value of a digit string, else -1 (values beyond the int range give INT_MAX).
int DigitStringToInt(const std::string& text);

/*
 * Turns the results of a run into strings for the caller to print; nothing here writes output or
 * keeps state between calls. The day lines share DayList, while the log path and the database
 * check depend on the clock and the disk at the moment of the call.
 */
#include "tools/tavrecover/TavRecoverSummary.h"

#include <ctime>

#include "platform/Clock.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/PathSeparator.h"
#include "recovery/store/StorePaths.h"

namespace tavrecover {
namespace {

std::string DayList(const std::vector<int>& days) {
  std::string text;
  // The blank goes in only once text has content, so 7 and 8 give "7 8" with no leading blank.
  for (int day : days) text += (text.empty() ? "" : " ") + std::to_string(day);
  return text;
}

}  // namespace

std::string FailureDetail(const DayFailure& failure, const std::string& logFile) {
  std::string detail = failure.reason + ": " + failure.path;
  const std::string system = platform::SystemErrorText(failure.error);
  detail += system.empty() ? " (no system error)" : ": " + system;
  return detail + "; see " + logFile;
}

std::string NotDoneLine(const std::vector<int>& days) {
  if (days.empty()) return {};
  return "cancelled: not done " + DayList(days) +
         "; their databases are as they were, and the same command run again finishes them";
}

std::string FromFilesAloneLine(const std::vector<int>& days) {
  if (days.empty()) return {};
  return "no old index database for " + DayList(days) +
         ": rebuilt from the recording files alone (the log's {3012}, {3013} and {3101} lines "
         "of these days say so and are expected)";
}

std::string TodaysLogFile(const CRecoverLog& log) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char date[16] = "";
  // If the local time cannot be had, date stays empty and the name is just prefix, dot and
  // extension.
  if (platform::LocalTime(now, local)) std::strftime(date, sizeof(date), "%Y%m%d", &local);
  return RecoverLogFolder(log.m_strModulePath) + log.m_strLogPrefix + date + "." + log.m_strLogExt;
}

bool HasOldDatabase(const std::string& indexRoot, int day) {
  const std::string path =
      platform::JoinPath(MakeStorePath(indexRoot, day, -1, -1, -1, ""), std::to_string(day) + ".db");
  // Day 7 needs a regular file "7.db"; a folder of that name does not count.
  return platform::IsRegularFile(path);
}

}  // namespace tavrecover

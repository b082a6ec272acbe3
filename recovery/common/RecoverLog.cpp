// The log writer: one file per local day in logs/recover/ below the program.
#include "recovery/common/RecoverLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/FolderSearch.h"
#include "platform/PathSeparator.h"
#include "platform/Profile.h"
#include "platform/ProgramPath.h"
#include "platform/Registry.h"
#include "recovery/common/LogLine.h"

namespace {

// Formats a message into one stamped line and appends it to the file of the current local day,
// pruning old files first. WriteLog filters by level, assembles the line in a CLogLine and passes
// it to WriteLogFile, which makes the folders, takes g_fileLock, calls DeleteOldLogFiles and then
// appends. The mutex orders the threads of this process, the file lock orders processes. Stamps,
// file names and pruning all take their time from Now(), so an installed clock governs them
// together. Failures are not reported to the caller.
constexpr size_t kLineRoom = 1021;  // 1024-byte buffer less "\r\n" and the zero
constexpr size_t kModuleRoom = 255;
constexpr uint32_t kHighestLogLevel = 4;
constexpr int kDefaultLogFileMax = 30;

std::atomic<LogClock> g_clock{nullptr};

// All log objects of the process write the same files: one writer at a time,
// so that two threads never lose each other's lines.
std::mutex g_fileLock;

std::chrono::system_clock::time_point Now() {
  LogClock clock = g_clock.load();
  return clock != nullptr ? clock() : std::chrono::system_clock::now();
}

bool LocalTime(std::chrono::system_clock::time_point moment, std::tm& local) {
  return platform::LocalTime(std::chrono::system_clock::to_time_t(moment), local);
}

std::string FormatTime(const char* format, const std::tm& moment) {
  char buffer[64];
  size_t n = std::strftime(buffer, sizeof(buffer), format, &moment);
  return std::string(buffer, n);
}

// The folder of the program file, ending in the separator.
std::string ProgramFolderOf(const std::string& modulePath) {
  size_t slash = modulePath.find_last_of(platform::kPathSeparator);
  // A path without a separator gives an empty folder, which makes the log folders relative to the
  // current directory.
  return slash == std::string::npos ? std::string() : modulePath.substr(0, slash + 1);
}

std::string LogsFolderOf(const std::string& modulePath) {
  return ProgramFolderOf(modulePath) + "logs" + platform::kPathSeparator;
}

const char* LabelOf(int kind) {
  switch (kind) {
    case kLogInf: return "INF";
    case kLogWrn: return "WRN";
    case kLogErr: return "ERR";
    case kLogMnt: return "MNT";
    case kLogDbg: return "DBG";
    default: return "---";
  }
}

// A key or value that is missing, has another type or exceeds kHighestLogLevel gives level 1, so a
// bad setting cannot silence the log. Only a stored 0 does that.
int ReadLogLevel() {
  std::unique_ptr<platform::RegistryKey> key;
  if (platform::OpenUserKeyForRead(platform::kRecorderRegistryKey, key) != platform::kRegOk) return 1;
  platform::RegValue value;
  if (key->Query("LOG_LEVEL", value) != platform::kRegOk) return 1;
  if (value.type != platform::RegType::Dword || value.dword > kHighestLogLevel) return 1;
  return static_cast<int>(value.dword);
}

void MakeFolderIfMissing(const std::string& folder) {
  if (!platform::PathExists(folder)) platform::MakeFolder(folder);  // a failure shows when the file opens
}

// Appends the bytes under a whole-file lock, the share rule against other
// processes: when another holds the file for long, the line is lost.
void AppendLocked(const std::string& path, const char* text, size_t length) {
  platform::AppendToFileLocked(path, text, length, platform::LockRetry{20, std::chrono::milliseconds(5)});
}

void RemoveEvery(std::string& text, const std::string& part) {
  if (part.empty()) return;
  // The search resumes where the text was cut, since the following characters have moved up to
  // that position.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
}

}  // namespace

void SetLogClockForTesting(LogClock clock) { g_clock.store(clock); }

CRecoverLog::CRecoverLog()
    : m_strModulePath(platform::GetModuleFilePath()),
      m_strLogPrefix("recover_log_"),
      m_strLogExt("txt"),
      m_nLogLevel(1) {
  // An empty path switches file output off: WriteLogFile returns at once when it finds one.
  if (!platform::PathExists(m_strModulePath)) m_strModulePath.clear();
  m_nLogLevel = ReadLogLevel();
}

void CRecoverLog::WriteLog(const char* module, int line, int level, int kind, int camera, int timer,
                           const char* format, ...) {
  // This comes before the level check, so the observer also sees messages that are not written. It
  // formats from its own va_list because a list that has been consumed cannot be used again for
  // the file line.
  if (m_fnMessageObserver) {
    CLogLine message(kLineRoom);
    va_list observed;
    va_start(observed, format);
    message.AppendV(format != nullptr ? format : "", observed);
    va_end(observed);
    m_fnMessageObserver(message.text());
  }
  if (m_nLogLevel == 0 || level > m_nLogLevel) return;
  std::string moduleName = module != nullptr ? module : "";
  if (moduleName.size() > kModuleRoom) moduleName.resize(kModuleRoom);

  std::string stamp = GetLogTimeStamp();
  // The offset counts seconds west of UTC, so its sign is turned round for the stamp: -32400
  // prints as "+09:00" and 18000 as "-05:00".
  long west = platform::StandardOffsetWest();
  long absWest = west < 0 ? -west : west;
  char sign = west > 0 ? '-' : '+';

  CLogLine text(kLineRoom);
  text.Append("%s%c%02d:%02d,%s,0x%X,", stamp.c_str(), sign, static_cast<int>(absWest / 3600),
              static_cast<int>((absWest % 3600) / 60), LabelOf(kind), platform::CurrentThreadId());
  text.Append("%s(%d),", moduleName.c_str(), line);
  va_list args;
  va_start(args, format);
  bool messageFit = text.AppendV(format != nullptr ? format : "", args);
  va_end(args);
  // The tags go on only after a message that fitted whole, and a timer is written only behind a
  // camera tag. Camera 3 with timer 7 ends the line in "[CAMERA_00003][TIMER_07]".
  if (messageFit && camera >= 0) {
    if (text.Append("[CAMERA_%05d]", camera) && timer >= 0) text.Append("[TIMER_%02d]", timer);
  }
  // The line end is added outside the room of the CLogLine, so a line that was cut still ends
  // properly and cannot run into the next one.
  std::string finished = text.text() + "\r\n";
  WriteLogFile(static_cast<int>(finished.size()), finished.c_str());
}

std::string RecoverLogFolder(const std::string& modulePath) {
  return LogsFolderOf(modulePath) + "recover" + platform::kPathSeparator;
}

void CRecoverLog::WriteLogFile(int length, const char* text) {
  if (length <= 0 || text == nullptr || m_strModulePath.empty()) return;
  const std::string folder = RecoverLogFolder(m_strModulePath);
  // The parent has to exist before the folder inside it can be made.
  MakeFolderIfMissing(LogsFolderOf(m_strModulePath));
  MakeFolderIfMissing(folder);

  std::tm now{};
  if (!LocalTime(Now(), now)) return;
  std::lock_guard<std::mutex> lock(g_fileLock);
  // Pruning and the file name below use the same `now`, so the file about to be written is the one
  // that pruning spares as today's.
  DeleteOldLogFiles(folder, now);
  std::string path = folder + m_strLogPrefix + FormatTime("%Y%m%d.", now) + m_strLogExt;
  AppendLocked(path, text, static_cast<size_t>(length));
}

void CRecoverLog::DeleteOldLogFiles(const std::string& folder, const std::tm& now) {
  int today = DigitStringToInt(FormatTime("%Y%m%d", now));
  std::vector<platform::FolderEntry> entries;
  platform::SearchFolder(folder, m_strLogPrefix + "*." + m_strLogExt, entries);

  bool todayExists = false;
  std::vector<int> numbers;  // descending
  for (const platform::FolderEntry& entry : entries) {
    if (entry.isDirectory) continue;
    std::string rest = entry.name;
    RemoveEvery(rest, m_strLogPrefix);
    RemoveEvery(rest, "." + m_strLogExt);
    // "recover_log_20240315.txt" is reduced to "20240315" and becomes that number, so numeric
    // order is date order. A remainder with other characters gives -1 and sorts behind the dated
    // files.
    int number = DigitStringToInt(rest);
    if (number == today) todayExists = true;
    auto at = numbers.begin();
    while (at != numbers.end() && *at >= number) ++at;
    numbers.insert(at, number);
  }

  std::string programFolder = ProgramFolderOf(m_strModulePath);
  // Read again at each pruning, so a changed LogFileMax takes effect without a restart.
  int keep = programFolder.empty() ? kDefaultLogFileMax
                                   : platform::GetPrivateProfileIntA("MAIN", "LogFileMax", kDefaultLogFileMax,
                                                                     programFolder + "etc/config4.ini");
  // Today's file is about to be created and needs a place of its own. With LogFileMax 30, 29 older
  // files stay and the new one makes 30.
  if (!todayExists) --keep;
  // A LogFileMax of 0 or less keeps nothing but the file being written,
  // which is never deleted (nor where a file dated later sorts before it).
  if (keep < 0) keep = 0;
  // The numbers descend, so those from index `keep` on are the oldest. With five files and keep at
  // 3, indexes 3 and 4 go.
  for (size_t i = static_cast<size_t>(keep); i < numbers.size(); ++i) {
    if (numbers[i] == today) continue;
    char name[32];
    std::snprintf(name, sizeof(name), "%08d.", numbers[i]);
    (void)unlink((folder + m_strLogPrefix + name + m_strLogExt).c_str());  // tried again at the next pruning
  }
}

std::string CRecoverLog::GetLogTimeStamp() {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  auto moment = Now();
  std::tm local{};
  // The month indexes kMonths, hence the range check. An empty stamp does not stop the line, which
  // then starts with the UTC offset.
  if (!LocalTime(moment, local) || local.tm_mon < 0 || local.tm_mon > 11) return {};
  auto sinceEpoch = moment.time_since_epoch();
  long long millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
  // A moment before 1970 leaves a negative remainder; -250 becomes 750, which keeps the field at
  // three digits.
  if (millis < 0) millis += 1000;
  char buffer[64];
  // The result looks like "Mar/05/2024 09:07:03.042".
  std::snprintf(buffer, sizeof(buffer), "%s/%02d/%04d %02d:%02d:%02d.%03d", kMonths[local.tm_mon],
                local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  return buffer;
}

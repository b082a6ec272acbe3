// GetCNTInfo: the minute row of one recording file, with one repair of a
// damaged file.
#include "recovery/recfile/FileInfo.h"

#include <cstdio>

#include "recovery/recfile/TavRepair.h"
#include "recovery/store/StorePaths.h"

namespace {

// GetCNTInfo runs inside the recovery run and writes its lines as the run.
constexpr const char* kModule = "RecoverProcess";
constexpr int kLevel = 1;
constexpr int kInfo = 1;

// Characters 9 to 17 of a time text: hhmmssmmm.
constexpr size_t kClockStart = 8;
constexpr size_t kClockLength = 9;

// The last two digits of a non-negative number, zero-filled.
std::string LastTwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02d", value);
  const std::string digits = text;
  return digits.substr(digits.size() - 2);
}

// The value of hhmmssmmm in a time text, -1 when those are not all digits.
int ClockValue(const std::string& timeText) {
  if (timeText.size() < kClockStart + kClockLength) return -1;
  const std::string clock = timeText.substr(kClockStart, kClockLength);
  return IsDigitString(clock) ? DigitStringToInt(clock) : -1;
}

struct MinuteRange {
  std::string start;
  std::string end;
  std::string count;
};

// GetDataInfo, repairing the file once when it is damaged but usable. 0, -1
// (unreadable) or kCntInfoIoError.
int ReadMinuteRange(const std::string& path, const std::string& lower, const std::string& upper,
                    int camera, CRecoverLog& log, MinuteRange& range) {
  int result = GetDataInfo(path, lower, upper, range.start, range.end, range.count);
  if (result == 0) return 0;
  log.WriteLog(kModule, __LINE__, kLevel, kInfo, camera, -1,
               "{1013}Call: GetDataInfo() Error [err:%d][path:%s]", result, path.c_str());
  // An unusable file is not repaired, except one whose only fault is a gap
  // in its audio table: rejecting it would delete its video too.
  if (result == -2) {
    const int audioGapOnly = HasBrokenAudioChainOnly(path);
    if (audioGapOnly == kTavRepairIoError) return kCntInfoIoError;
    if (audioGapOnly == 0) return -1;
  }

  const int repair = ReconstructTav(path);
  if (repair != 0) {
    log.WriteLog(kModule, __LINE__, kLevel, kInfo, camera, -1,
                 "{1014}Call: ReconstructTav() Error [err:%d][path:%s]", repair, path.c_str());
    return repair == kTavRepairIoError ? kCntInfoIoError : -1;
  }
  log.WriteLog(kModule, __LINE__, kLevel, kInfo, camera, -1, "{1017}Call: ReconstructTav() [path:%s]",
               path.c_str());
  result = GetDataInfo(path, lower, upper, range.start, range.end, range.count);
  if (result == 0) return 0;
  log.WriteLog(kModule, __LINE__, kLevel, kInfo, camera, -1,
               "{1013}Call: GetDataInfo() Error [err:%d][path:%s]", result, path.c_str());
  // The repair has just read the header and tables whole and left a file
  // whose header region they fit, so -1 (open or read failed) can only be a
  // failed operation here.
  return result == -1 ? kCntInfoIoError : -1;
}

}  // namespace

int GetCNTInfo(const std::string& root, int day, _struct_cnt_info& rec, CRecoverLog& log) {
  const std::string path = MakeStorePath(root, day, rec.cam_id, rec.hour, rec.minute, rec.rec_id);
  const std::string minute = std::to_string(day) + LastTwoDigits(rec.hour) + LastTwoDigits(rec.minute);
  MinuteRange range;
  const int read = ReadMinuteRange(path, minute + "00000", minute + "59999", rec.cam_id, log, range);
  if (read != 0) return read;

  const int start = ClockValue(range.start);
  if (start < 0) return -2;
  rec.start_time = start;
  const int end = ClockValue(range.end);
  if (end < 0) return -3;
  rec.end_time = end;
  if (!IsDigitString(range.count)) return -4;
  rec.img = range.count.empty() ? 0 : DigitStringToInt(range.count);
  rec.size = TavFileLength(path);
  return 0;
}

// GetCNTInfoAt: the minute row of one recording file, with one repair of a
// damaged file.
#include "recovery/recfile/FileInfo.h"

#include <cstdio>
#include <functional>

#include "recovery/recfile/DataInfo.h"
#include "recovery/recfile/NextMinute.h"
#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavReconstruct.h"

namespace {

// GetCNTInfo runs inside the recovery run and writes its lines as the run.
constexpr const char* kModule = "RecoverProcess";
constexpr int kLevel = 1;

// Characters 9 to 17 of a time text: hhmmssmmm.
constexpr size_t kClockStart = 8;
constexpr size_t kClockLength = 9;

// The last two digits of a non-negative number, zero-filled.
std::string LastTwoDigits(int value) {
  if (value >= 0) return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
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

// How the minute row reads its file: GetDataInfo on the disk, or on the
// header region read once. `repairTried` is told before any repair starts
// to change the file, so nothing read from it before is used again.
struct MinuteReader {
  std::function<int(MinuteRange&)> readInfo;
  std::function<void()> repairTried;
};

// GetDataInfo, repairing the file once when it is damaged but usable. 0, -1
// (unreadable) or kTavIoError.
int ReadMinuteRange(const std::string& path, int camera, CRecoverLog& log, const MinuteReader& reader,
                    MinuteRange& range) {
  int result = reader.readInfo(range);
  if (result == 0) return 0;
  log.WriteLog(kModule, __LINE__, kLevel, kLogInf, camera, -1,
               "{1013}Call: GetDataInfo() Error [err:%d][path:%s]", result, path.c_str());
  // An unusable file is not repaired, except one whose only fault is a gap
  // in its video or audio table: rejecting it would delete its video too.
  if (result == -2) {
    const int gapOnly = HasBrokenChainOnly(path);
    if (gapOnly == kTavIoError) return kTavIoError;
    if (gapOnly == 0) return -1;
  }

  reader.repairTried();
  const int repair = ReconstructTav(path);
  if (repair != 0) {
    log.WriteLog(kModule, __LINE__, kLevel, kLogInf, camera, -1,
                 "{1014}Call: ReconstructTav() Error [err:%d][path:%s]", repair, path.c_str());
    return repair == kTavIoError ? kTavIoError : -1;
  }
  log.WriteLog(kModule, __LINE__, kLevel, kLogInf, camera, -1, "{1017}Call: ReconstructTav() [path:%s]",
               path.c_str());
  result = reader.readInfo(range);
  if (result == 0) return 0;
  log.WriteLog(kModule, __LINE__, kLevel, kLogInf, camera, -1,
               "{1013}Call: GetDataInfo() Error [err:%d][path:%s]", result, path.c_str());
  // The repair has just read the header and tables whole and left a file
  // whose header region they fit, so -1 (open or read failed) can only be a
  // failed operation here.
  return result == -1 ? kTavIoError : -1;
}

// The bounds of the row's minute: day, hour and minute, then 00000 or 59999.
std::string MinuteBound(int day, const _struct_cnt_info& rec, const char* rest) {
  return std::to_string(day) + LastTwoDigits(rec.hour) + LastTwoDigits(rec.minute) + rest;
}

// The row from the minute's range; `sizeOf` gives the file's length.
template <typename SizeOf>
int FillMinuteRow(const MinuteRange& range, const SizeOf& sizeOf, _struct_cnt_info& rec) {
  const int start = ClockValue(range.start);
  if (start < 0) return -2;
  rec.start_time = start;
  const int end = ClockValue(range.end);
  if (end < 0) return -3;
  rec.end_time = end;
  if (!IsDigitString(range.count)) return -4;
  rec.img = range.count.empty() ? 0 : DigitStringToInt(range.count);
  rec.size = sizeOf();
  return 0;
}

}  // namespace

int GetCNTInfoAt(const std::string& path, int day, _struct_cnt_info& rec, CRecoverLog& log) {
  const std::string lower = MinuteBound(day, rec, "00000");
  const std::string upper = MinuteBound(day, rec, "59999");
  const MinuteReader reader{[&](MinuteRange& range) {
                              return GetDataInfo(path, lower, upper, range.start, range.end, range.count);
                            },
                            [] {}};
  MinuteRange range;
  const int read = ReadMinuteRange(path, rec.cam_id, log, reader, range);
  if (read != 0) return read;
  return FillMinuteRow(
      range, [&path] { return TavFileLength(path); }, rec);
}

int GetCNTInfoFastAt(const std::string& path, int day, _struct_cnt_info& rec, CRecoverLog& log,
                     CTavRegionCache& cache, CTavHeaderRegion& region) {
  const std::string lower = MinuteBound(day, rec, "00000");
  const std::string upper = MinuteBound(day, rec, "59999");
  region = cache.Take(path);
  // The next minute's file is read for the count here and kept for its own row.
  const auto nextTime = [&cache, &path] {
    const std::string next = NextMinuteCandidate(path);
    return next.empty() ? std::string() : FirstWholeMinuteTimeOfRegion(cache.Peek(next));
  };
  const MinuteReader reader{[&](MinuteRange& range) {
                              if (region.GetState() == CTavHeaderRegion::State::Unread) region.Read(path);
                              return GetDataInfoFromRegion(region, lower, upper, nextTime, range.start,
                                                           range.end, range.count);
                            },
                            [&] {
                              // The repair rewrites the file: what was read of it, and of any
                              // file read ahead, is read again.
                              region = CTavHeaderRegion();
                              cache.Clear();
                            }};
  MinuteRange range;
  const int read = ReadMinuteRange(path, rec.cam_id, log, reader, range);
  if (read != 0) return read;
  return FillMinuteRow(
      range,
      [&] {
        return region.GetState() == CTavHeaderRegion::State::Read ? region.Length() : TavFileLength(path);
      },
      rec);
}

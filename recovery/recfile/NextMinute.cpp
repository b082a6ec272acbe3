// The next minute's file of a recording and its first whole-minute entry,
// which tell how long the last entry of a file ending at second 59 lasts.
#include "recovery/recfile/NextMinute.h"

#include <algorithm>
#include <cstdio>

#include "platform/PathSeparator.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/recfile/TavTables.h"
#include "recovery/recfile/TavTime.h"

namespace {

constexpr int kLastHour = 23;
constexpr int kLastMinute = 59;

// The value of a two-digit text, -1 for anything else.
int TwoDigitValue(const std::string& text) {
  if (text.size() != 2 || !IsDigitString(text)) return -1;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02d", value);
  return text;
}

// The first entry at second 0, read one entry at a time from an open file
// or from its header region in memory.
template <typename Source>
std::string FirstWholeMinuteTimeFrom(const Source& file) {
  _struct_file_header header;
  if (!ReadFileHeader(file, header)) return {};
  // Entries are read one at a time: the one wanted is usually near the top.
  // The codec byte plays no part (a damaged one does not hide the entries);
  // the reads stop at the end of the largest header region.
  const int64_t fitting = (kTavLargestDataOffset - static_cast<int64_t>(kTavHeaderSize)) /
                          static_cast<int64_t>(kTavVideoIndexSize);
  const int64_t count = std::min<int64_t>(header.video_count, fitting);
  for (int64_t i = 0; i < count; ++i) {
    uint8_t bytes[kTavVideoIndexSize];
    const int64_t offset =
        static_cast<int64_t>(kTavHeaderSize) + static_cast<int64_t>(kTavVideoIndexSize) * i;
    if (!file.ReadExactly(offset, bytes, sizeof(bytes))) return {};
    _struct_video_index entry;
    DecodeVideoIndex(bytes, entry);
    if (FileTimeToFields(entry.time).second == 0) return FormatTimeText(entry.time);
  }
  return {};
}

}  // namespace

std::string GetNextMinuteFile(const std::string& path) {
  const std::string candidate = NextMinuteCandidate(path);
  return !candidate.empty() && TavFileLength(candidate) >= 1 ? candidate : std::string();
}

std::string NextMinuteCandidate(const std::string& path) {
  const size_t nameStart = path.rfind(platform::kPathSeparator);
  if (nameStart == std::string::npos || nameStart == 0) return {};
  const size_t hourStart = path.rfind(platform::kPathSeparator, nameStart - 1);
  if (hourStart == std::string::npos) return {};
  const std::string name = path.substr(nameStart + 1);
  const std::string cameraFolder = path.substr(0, hourStart);
  int hour = TwoDigitValue(path.substr(hourStart + 1, nameStart - hourStart - 1));
  int minute = name.size() > 3 ? TwoDigitValue(name.substr(0, 2)) : -1;
  if (hour < 0 || minute < 0) return {};
  // The recorder starts a new day tree at midnight; no file follows 23:59.
  if (hour == kLastHour && minute == kLastMinute) return {};

  if (++minute == 60) {
    minute = 0;
    ++hour;
  }
  return platform::JoinPath(platform::JoinPath(cameraFolder, TwoDigits(hour)),
                            TwoDigits(minute) + "_" + name.substr(3));
}

std::string GetFirstWholeMinuteTime(const std::string& path) {
  CTavFile file;
  if (!file.Open(path, CTavFile::Mode::ReadOnly)) return {};
  return FirstWholeMinuteTimeFrom(file);
}

std::string FirstWholeMinuteTimeOfRegion(const CTavHeaderRegion& region) {
  switch (region.GetState()) {
    case CTavHeaderRegion::State::Read: return FirstWholeMinuteTimeFrom(region);
    case CTavHeaderRegion::State::Failed: return GetFirstWholeMinuteTime(region.Path());
    default: return {};
  }
}

// Store trees: days, cameras, hours and one file per minute of a recording.
#include <algorithm>
#include <cstdio>

#include "platform/PathSeparator.h"
#include "tools/tavgen/TavGen.h"

namespace tavgen {
namespace {

constexpr int64_t kMsPerMinute = 60000;
constexpr int64_t kMsPerDay = 86400000;

// The format must hold exactly one int conversion; text beyond 31 characters is cut.
std::string Format(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Takes the decimal day apart: 20240131 gives 2024, 1 and 31. Callers treat a result of 0 as an
// invalid day.
TavFileTime DayStart(int day) { return MakeFileTime(day / 10000, day / 100 % 100, day % 100, 0, 0, 0, 0); }

// Time 0 stands for "nothing seen yet", so a recording without entries gets 0 for both ends.
void SetFileRange(Recording& recording) {
  TavFileTime first = 0;
  TavFileTime last = 0;
  auto widen = [&](TavFileTime time) {
    first = first == 0 ? time : std::min(first, time);
    last = std::max(last, time);
  };
  for (const auto& entry : recording.video) widen(entry.time);
  for (const auto& entry : recording.audio) widen(entry.time);
  recording.header.file_start = first;
  recording.header.file_end = last;
}

// Splits the entries of one minute into a base part and an extended part.
void SplitExtended(const Recording& whole, Recording& base, Recording& extended) {
  // Copying the whole recording carries its header and settings into both parts; the entry lists
  // are then replaced.
  base = whole;
  extended = whole;
  // The base part gets the odd picture: 5 split into 3 and 2.
  const size_t keep = (whole.video.size() + 1) / 2;
  base.video.assign(whole.video.begin(), whole.video.begin() + static_cast<std::ptrdiff_t>(keep));
  extended.video.assign(whole.video.begin() + static_cast<std::ptrdiff_t>(keep), whole.video.end());
  // Sound is divided by time, not by count: entries before the first extended picture stay in the
  // base part, one at the same time goes to the extended part.
  const TavFileTime border = extended.video.empty() ? ~TavFileTime{0} : extended.video.front().time;
  base.audio.clear();
  extended.audio.clear();
  for (const auto& entry : whole.audio) (entry.time < border ? base : extended).audio.push_back(entry);
  // Both headers still hold the range of the whole minute and must be narrowed to their own
  // entries.
  SetFileRange(base);
  SetFileRange(extended);
}

}  // namespace

// Day and start time as digits: 06:58:30 on 20240101 gives "20240101065830".
std::string DefaultRecordingId(const StoreRecording& r) {
  char text[32];
  std::snprintf(text, sizeof text, "%08d%02d%02d%02d", r.day, r.hour, r.minute, r.second);
  return text;
}

// Goes through file time so that month ends and leap years come out right: 20240228 plus 2 is
// 20240301. Returns -1 for an invalid day.
int AddDays(int day, int count) {
  const TavFileTime start = DayStart(day);
  if (start == 0) return -1;
  const TavTimeFields f = FileTimeToFields(AddMilliseconds(start, int64_t{count} * kMsPerDay));
  return static_cast<int>(f.year * 10000 + int64_t{f.month} * 100 + f.day);
}

// Builds the levels day, camera, hour and file, such as tav_20240101, 00003, 06 and
// 58_20240101065830.tav. The suffix comes right before the extension.
std::string StoreFilePath(const std::string& root, int day, int camera, int hour, int minute,
                          const std::string& recId, const std::string& suffix) {
  std::string path = platform::JoinPath(root, Format("tav_%08d", day));
  path = platform::JoinPath(path, Format("%05d", camera));
  path = platform::JoinPath(path, Format("%02d", hour));
  return platform::JoinPath(path, Format("%02d_", minute) + recId + suffix + ".tav");
}

// Cuts each recording into minutes, builds each one with MakeRecording and writes it as one or two
// files. Returns the paths in writing order. The first failure ends the run with an empty list and
// -1 in `result`, which may be null; files written before it stay on disk.
std::vector<std::string> WriteStore(const std::string& root, const std::vector<StoreRecording>& recordings,
                                    uint32_t seed, int* result) {
  std::vector<std::string> paths;
  if (result) *result = 0;
  for (const StoreRecording& r : recordings) {
    const TavFileTime dayStart = DayStart(r.day);
    // The interval is a divisor below, so it has to be at least 1.
    if (dayStart == 0 || r.interval_ms < 1) {
      if (result) *result = -1;
      return {};
    }
    const std::string recId = r.rec_id.empty() ? DefaultRecordingId(r) : r.rec_id;
    // Milliseconds since midnight: 06:58:30 is 25110000.
    const int64_t beginMs = ((int64_t{r.hour} * 60 + r.minute) * 60 + r.second) * 1000;
    // A recording never runs past midnight, since its files all belong to one day folder.
    const int64_t endMs = std::min(beginMs + int64_t{r.duration_s} * 1000, kMsPerDay);
    int fileIndex = 0;
    // Starts at the full minute holding the beginning, 25080000 for 06:58:30. fileIndex also
    // advances when a minute is skipped, so it counts minutes, not files.
    for (int64_t minuteMs = beginMs - beginMs % kMsPerMinute; minuteMs < endMs;
         minuteMs += kMsPerMinute, ++fileIndex) {
      // Entries continue the recording's own rhythm across minute borders.
      const int64_t firstMs = std::max(beginMs, minuteMs);
      // Rounds up to the first entry inside this minute. At 7000 ms, the second minute of a
      // recording begun on a full minute starts with step 9, at 63000 ms, 3 s into that minute.
      const int64_t stepsIn = (firstMs - beginMs + r.interval_ms - 1) / r.interval_ms;
      const int64_t entryMs = beginMs + stepsIn * r.interval_ms;
      const int64_t minuteEnd = std::min(minuteMs + kMsPerMinute, endMs);
      // An interval longer than a minute can leave a minute without an entry, and then no file is
      // written for it.
      if (entryMs >= minuteEnd) continue;
      RecordingSpec spec;
      spec.codec = r.codec;
      spec.start = AddMilliseconds(dayStart, entryMs);
      // Rounds up so that the entry at entryMs counts too: from 63000 to 120000 ms at 7000 ms
      // gives 9 entries, the last at 119000.
      spec.video_count = static_cast<int>((minuteEnd - entryMs + r.interval_ms - 1) / r.interval_ms);
      spec.interval_ms = r.interval_ms;
      spec.extra_frames = r.extra_frames;
      // One sound entry per started second, counted from the file's first picture.
      spec.audio_count = r.with_audio ? static_cast<int>((minuteEnd - entryMs + 999) / 1000) : 0;
      spec.width = r.width;
      spec.height = r.height;
      // Camera and minute of the day vary the content between files. The day takes no part, so the
      // same camera and minute on two days share a seed.
      spec.seed = seed ^ static_cast<uint32_t>(r.camera * 7919) ^
                  static_cast<uint32_t>((minuteMs / kMsPerMinute) * 104729);
      const Recording whole = MakeRecording(spec);
      const int hour = static_cast<int>(minuteMs / 3600000);
      const int minute = static_cast<int>(minuteMs / kMsPerMinute % 60);
      const std::string path = StoreFilePath(root, r.day, r.camera, hour, minute, recId);
      // extended_minutes counts from the recording's first minute, not by the clock. At least two
      // pictures are needed so that neither part is left without one.
      const bool split = std::find(r.extended_minutes.begin(), r.extended_minutes.end(), fileIndex) !=
                             r.extended_minutes.end() &&
                         whole.video.size() >= 2;
      int written = 0;
      if (split) {
        Recording base, extended;
        SplitExtended(whole, base, extended);
        const std::string extendedPath = StoreFilePath(root, r.day, r.camera, hour, minute, recId, "_01");
        // The bitwise or makes both writes run even if the first fails, and is nonzero if either
        // did.
        written = WriteRecording(path, base) | WriteRecording(extendedPath, extended);
        paths.push_back(path);
        paths.push_back(extendedPath);
      } else {
        written = WriteRecording(path, whole);
        paths.push_back(path);
      }
      if (written != 0) {
        if (result) *result = -1;
        return {};
      }
    }
  }
  return paths;
}

// Gives each camera the same three recordings; the codec follows the camera's position in the
// list, not its number. Zero cameras give an empty list.
std::vector<StoreRecording> DemoStore(int day, int cameras, int firstCamera) {
  std::vector<StoreRecording> list;
  for (int position = 0; position < cameras; ++position) {
    const int camera = firstCamera + position;
    const Codec codec = static_cast<Codec>(position % 3);
    const bool jpeg = codec == Codec::Jpeg;
    StoreRecording base;
    base.day = day;
    base.camera = camera;
    base.codec = codec;
    base.interval_ms = jpeg ? 500 : 1000;
    base.extra_frames = jpeg ? 0 : 9;
    base.width = 160;
    base.height = 120;

    StoreRecording acrossHour = base;  // 06:58:30 for 150 s: hours 06 and 07
    acrossHour.hour = 6;
    acrossHour.minute = 58;
    acrossHour.second = 30;
    // Ends at 07:01:00, so the files are those of 06:58, 06:59 and 07:00, the first with only its
    // last 30 s.
    acrossHour.duration_s = 150;
    list.push_back(acrossHour);

    StoreRecording withSound = base;  // 10:15:00 for 3 minutes, sound, split middle minute
    withSound.hour = 10;
    withSound.minute = 15;
    withSound.duration_s = 180;
    withSound.with_audio = true;
    // Index 1 is 10:16, which becomes a base file and a "_01" file with half the pictures each.
    withSound.extended_minutes = {1};
    list.push_back(withSound);

    StoreRecording lastMinute = base;  // 23:59:00 up to midnight
    lastMinute.hour = 23;
    lastMinute.minute = 59;
    // Ends exactly at the day limit of 86400000 ms, so one file is written and nothing is cut.
    lastMinute.duration_s = 60;
    list.push_back(lastMinute);
  }
  return list;
}

}  // namespace tavgen

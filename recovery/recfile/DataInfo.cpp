// GetDataInfo: the time range and picture count of one recording file
// within the bounds of its minute, and the entry durations it relies on.
#include "recovery/recfile/DataInfo.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "recovery/recfile/NextMinute.h"
#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavTables.h"
#include "recovery/recfile/TavTime.h"

namespace {

// An entry holds extra_frames + 1 pictures (1 to 2^31). A negative value is
// damage that would put 0 or less under the slot divisions: it counts as no
// extra picture.
int64_t PicturesOf(const _struct_video_index& entry) { return int64_t{std::max(entry.extra_frames, 0)} + 1; }

// The picture count goes into a 32-bit column: a larger total is held there.
std::string CountText(int64_t count) {
  return std::to_string(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

// Whole milliseconds from `from` to `to` (to >= from).
uint64_t MillisecondsBetween(TavFileTime from, TavFileTime to) {
  return (to - from) / static_cast<uint64_t>(kTavFileTimePerMs);
}

TavFileTime AddMs(TavFileTime time, uint64_t milliseconds) {
  return AddMilliseconds(time, static_cast<int64_t>(std::min<uint64_t>(milliseconds, INT64_MAX)));
}

// The working values of one call.
struct RangeState {
  TavFileTime lo = 0;
  TavFileTime hi = 0;
  std::string start;
  std::string end;
  std::string count;
};

// Every text compared with `range` against its start and end, as
// ExtendByAudio does.
void WidenByText(TavFileTime time, bool mayStart, bool mayEnd, RangeState& range) {
  char text[kTimeTextLength];
  WriteTimeText(time, text);
  const std::string_view entryText(text, kTimeTextLength);
  if (mayStart && entryText < range.start) range.start.assign(entryText);
  if (mayEnd && entryText > range.end) range.end.assign(entryText);
}

// Audio entries widen the range: those inside the bounds (or all of them,
// without bounds) whose texts lie before the start or after the end replace
// it. The start and the end become the least and the greatest of the texts,
// and before the year 10000 (four digits of year) the texts keep the order
// of the times: the earliest and the latest entry stand for all. A later
// time, in a damaged table, has its year cut to four digits: then every
// entry's text is compared.
void ExtendByAudio(const std::vector<_struct_audio_index>& audio, bool useBounds, RangeState& range) {
  static const TavFileTime kTextOrderEnd = MakeFileTime(10000, 1, 1, 0, 0, 0, 0);
  const _struct_audio_index* earliest = nullptr;
  const _struct_audio_index* latest = nullptr;
  bool ordered = true;
  for (const _struct_audio_index& entry : audio) {
    const bool mayStart = !useBounds || entry.time >= range.lo;
    const bool mayEnd = !useBounds || entry.time <= range.hi;
    if (!mayStart && !mayEnd) continue;
    if (entry.time >= kTextOrderEnd) ordered = false;
    if (mayStart && (earliest == nullptr || entry.time < earliest->time)) earliest = &entry;
    if (mayEnd && (latest == nullptr || entry.time > latest->time)) latest = &entry;
  }
  if (ordered) {
    if (earliest != nullptr) WidenByText(earliest->time, true, false, range);
    if (latest != nullptr) WidenByText(latest->time, false, true, range);
    return;
  }
  for (const _struct_audio_index& entry : audio) {
    const bool mayStart = !useBounds || entry.time >= range.lo;
    const bool mayEnd = !useBounds || entry.time <= range.hi;
    if (mayStart || mayEnd) WidenByText(entry.time, mayStart, mayEnd, range);
  }
}

// JPEG: one picture per entry; the range runs from the first picture at or
// after lo to the last at or before hi.
void JpegRange(const std::vector<_struct_video_index>& video, const std::vector<_struct_audio_index>& audio,
               RangeState& range) {
  int64_t first = -1;
  int64_t last = -1;
  for (size_t i = 0; i < video.size() && first < 0; ++i) {
    if (video[i].time >= range.lo) first = static_cast<int64_t>(i);
  }
  for (size_t i = video.size(); i > 0 && last < 0; --i) {
    if (video[i - 1].time <= range.hi) last = static_cast<int64_t>(i - 1);
  }
  if (first >= 0) range.start = FormatTimeText(video[static_cast<size_t>(first)].time);
  if (last >= 0) range.end = FormatTimeText(video[static_cast<size_t>(last)].time);
  ExtendByAudio(audio, true, range);
  // With file_start after file_end, the first picture may lie after the last
  // one; such a range holds no picture.
  if (first >= 0 && last >= 0) range.count = CountText(std::max<int64_t>(0, last - first + 1));
}

// A video recording without video entries holds only sound: its range is
// that of the sound within the bounds, and it has no picture.
void SoundOnlyRange(const std::vector<_struct_audio_index>& audio, RangeState& range) {
  const auto first = std::find_if(audio.begin(), audio.end(),
                                  [&](const _struct_audio_index& a) { return a.time >= range.lo; });
  const auto last = std::find_if(audio.rbegin(), audio.rend(),
                                 [&](const _struct_audio_index& a) { return a.time <= range.hi; });
  if (first != audio.end()) range.start = FormatTimeText(first->time);
  if (last != audio.rend()) range.end = FormatTimeText(last->time);
  range.count = "0";
}

// One entry of a video codec: the entry's second is the range.
void SingleEntryRange(const _struct_video_index& entry, const std::vector<_struct_audio_index>& audio,
                      RangeState& range) {
  range.start = FormatTimeText(entry.time);
  range.end = FormatTimeText(entry.extra_frames != 0 ? AddMilliseconds(entry.time, 999) : entry.time);
  ExtendByAudio(audio, false, range);
  range.count = CountText(PicturesOf(entry));
}

// Index of the first entry i in [from, last) with V(i) <= t < V(i+1), or -1.
int64_t EntryHolding(const std::vector<_struct_video_index>& video, size_t from, TavFileTime t) {
  for (size_t i = from; i + 1 < video.size(); ++i) {
    if (video[i].time <= t && t < video[i + 1].time) return static_cast<int64_t>(i);
  }
  return -1;
}

// Start: the first picture slot at or after lo, the u pictures of an entry
// lying 1000 / u ms apart; a lo more than a second into an entry starts at
// the next entry.
void SlotStart(const std::vector<_struct_video_index>& video, TavFileTime fileStart, RangeState& range) {
  if (video[0].time <= range.lo && range.lo < video[1].time) {
    range.start = FormatTimeText(fileStart);
    return;
  }
  const int64_t i = EntryHolding(video, 1, range.lo);
  if (i < 0) return;
  const _struct_video_index& entry = video[static_cast<size_t>(i)];
  const uint64_t d = MillisecondsBetween(entry.time, range.lo);
  if (d > 1000) {
    range.start = FormatTimeText(video[static_cast<size_t>(i) + 1].time);
    return;
  }
  // d is at most 1000 here: no product below can overflow.
  const uint64_t u = static_cast<uint64_t>(PicturesOf(entry));
  uint64_t w = d * u / 1000;
  if (w * 1000 / u != d) ++w;
  range.start = FormatTimeText(AddMs(entry.time, w * 1000 / u));
}

// End: the picture slot nearest to hi (halves upward) in the entry that
// holds hi; file_end when the last entry lies at or before hi.
void SlotEnd(const std::vector<_struct_video_index>& video, TavFileTime fileEnd, RangeState& range) {
  if (video.back().time <= range.hi) {
    range.end = FormatTimeText(fileEnd);
    return;
  }
  const int64_t i = EntryHolding(video, 0, range.hi);
  if (i < 0) return;
  const _struct_video_index& entry = video[static_cast<size_t>(i)];
  const uint64_t d = MillisecondsBetween(entry.time, range.hi);
  const uint64_t u = static_cast<uint64_t>(PicturesOf(entry));
  // The slots repeat every whole second, so the slot arithmetic needs only
  // the rest of d: the same result as on d itself, without a product that
  // could overflow however long the entry or however many its pictures.
  const uint64_t wholeSeconds = d / 1000 * 1000;
  const uint64_t rest = d % 1000;
  uint64_t w = rest * u / 1000;
  if ((rest * u / 100) % 10 >= 5) ++w;
  range.end = FormatTimeText(AddMs(entry.time, wholeSeconds + w * 1000 / u));
}

// The first k in 0 .. u - 1 for which `holds` is true, u when there is none;
// `holds` stays true from there on.
template <typename Predicate>
int64_t FirstSlotWhere(int64_t u, const Predicate& holds) {
  int64_t low = 0;
  int64_t high = u;
  while (low < high) {
    const int64_t middle = low + (high - low) / 2;
    if (holds(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// The pictures k = 0 .. u - 1 of an entry at `time` lie at time + floor(k x
// duration / u) ms; those from s to e are counted. The moments rise with k,
// so two searches count them without a walk over up to 2^31 pictures.
int64_t PicturesBetween(TavFileTime time, int64_t duration, int64_t u, TavFileTime s, TavFileTime e) {
  const auto moment = [&](int64_t k) { return AddMilliseconds(time, k * duration / u); };
  const int64_t first = FirstSlotWhere(u, [&](int64_t k) { return moment(k) >= s; });
  const int64_t after = FirstSlotWhere(u, [&](int64_t k) { return moment(k) > e; });
  return std::max<int64_t>(0, after - first);
}

// Count: every picture moment between start and end; the last entry of a
// file ending at second 59 lasts until `next`, the next minute's first
// whole-minute entry.
std::string CountPictures(const std::string& next, const std::vector<_struct_video_index>& video,
                          const RangeState& range) {
  const TavFileTime s = ParseTimeText(range.start);
  const TavFileTime e = ParseTimeText(range.end);
  const auto n = static_cast<int32_t>(video.size());
  int64_t total = 0;
  for (int32_t i = 0; i < n; ++i) {
    const _struct_video_index& entry = video[static_cast<size_t>(i)];
    total += PicturesBetween(entry.time, GetEntryDuration(video, n, i, next), PicturesOf(entry), s, e);
  }
  return CountText(total);
}

// GetDataInfo after its check, on an open file (nullptr: it could not be
// opened) or on its header region in memory. `nextTime` gives the next
// minute's first whole-minute time; it is asked only where the count needs it.
template <typename Source, typename NextTime>
int ReadDataInfo(const Source* file, const std::string& lower, const std::string& upper,
                 const NextTime& nextTime, std::string& start, std::string& end, std::string& count) {
  RangeState range;
  range.start = lower;
  range.end = upper;
  count.clear();
  start = range.start;
  end = range.end;

  _struct_file_header header;
  if (file == nullptr || !ReadFileHeader(*file, header)) return -1;
  range.lo = ParseTimeText(lower);
  if (range.lo < header.file_start) {
    range.lo = header.file_start;
    range.start = FormatTimeText(header.file_start);
  }
  range.hi = ParseTimeText(upper);
  if (range.hi > header.file_end) {
    range.hi = header.file_end;
    range.end = FormatTimeText(header.file_end);
  }
  start = range.start;
  end = range.end;

  std::vector<_struct_video_index> video;
  std::vector<_struct_audio_index> audio;
  const int32_t videoCount = DescribedEntries(header.video_count);
  if (!ReadVideoTable(*file, videoCount, video)) return -1;
  if (header.audio_count > 0 && !ReadAudioTable(*file, videoCount, header.audio_count, audio)) return -1;

  if (VideoKindOfCodec(header.codec) == TavVideoKind::Jpeg) {
    JpegRange(video, audio, range);
  } else if (video.size() == 1) {
    SingleEntryRange(video[0], audio, range);
  } else if (video.size() >= 2) {
    SlotStart(video, header.file_start, range);
    SlotEnd(video, header.file_end, range);
    ExtendByAudio(audio, true, range);
    range.count = CountPictures(nextTime(), video, range);
  } else {
    SoundOnlyRange(audio, range);
  }
  start = range.start;
  end = range.end;
  count = range.count;
  return 0;
}

}  // namespace

int GetEntryDuration(const std::vector<_struct_video_index>& table, int32_t count, int32_t index,
                     const std::string& nextTime) {
  constexpr int kLongest = 1000;
  constexpr int kShortest = 500;
  const auto n = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(table.size())));
  if (index < 0 || index > n - 1) return kLongest;
  const TavFileTime time = table[static_cast<size_t>(index)].time;
  TavFileTime following = 0;
  if (index < n - 1) {
    following = table[static_cast<size_t>(index) + 1].time;
  } else {
    if (FileTimeToFields(time).second < 59 || nextTime.empty()) return kLongest;
    following = ParseTimeText(nextTime);
  }
  // Taken as a signed 32-bit number, so a following moment before the
  // entry gives a wrapped value that the limits below catch.
  const auto d = static_cast<int32_t>(
      static_cast<uint32_t>((following - time) / static_cast<uint64_t>(kTavFileTimePerMs)));
  return std::clamp(d, kShortest, kLongest);
}

// A failure in the check leaves the outputs untouched; a later failure
// leaves them at the bounds (or file_start / file_end where those narrowed
// them) with an empty count.
int GetDataInfo(const std::string& path, const std::string& lower, const std::string& upper,
                std::string& start, std::string& end, std::string& count) {
  const int check = CheckTavFile(path);
  if (check < 0) return check;
  CTavFile file;
  const bool opened = file.Open(path, CTavFile::Mode::ReadOnly);
  const auto nextTime = [&path] {
    const std::string nextFile = GetNextMinuteFile(path);
    return nextFile.empty() ? std::string() : GetFirstWholeMinuteTime(nextFile);
  };
  return ReadDataInfo(opened ? &file : nullptr, lower, upper, nextTime, start, end, count);
}

int GetDataInfoFromRegion(const CTavHeaderRegion& region, const std::string& lower, const std::string& upper,
                          const std::function<std::string()>& nextTime, std::string& start, std::string& end,
                          std::string& count) {
  if (region.GetState() == CTavHeaderRegion::State::Failed) {
    return GetDataInfo(region.Path(), lower, upper, start, end, count);
  }
  const int check = CheckTavRegion(region);
  if (check < 0) return check;
  return ReadDataInfo(&region, lower, upper, nextTime, start, end, count);
}

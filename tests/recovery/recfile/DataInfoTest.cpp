// GetDataInfo and its helpers over recordings built entry by entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "recovery/recfile/DataInfo.h"
#include "recovery/recfile/NextMinute.h"
#include "recovery/recfile/SoundInfo.h"
#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavHeaderRegion.h"
#include "recovery/recfile/TavTime.h"
#include "tests/recovery/recfile/FileInfoTestFolder.h"
#include "tools/tavgen/TavGen.h"

namespace {

// Every hand-made time and store path uses this date, so it has to agree with the 2024-01-05 in T
// below; changing one alone would put entries of one day under the folder of another.
constexpr int kDay = 20240105;

// The hour belongs to a real clock: tests that want a file in an hour folder 24 keep that hour for
// the path and pass hour % 24 here.
TavFileTime T(int hour, int minute, int second, int ms) {
  return MakeFileTime(2024, 1, 5, hour, minute, second, ms);
}
// Bounds go into GetDataInfo and results come back as 17 digits, date first and milliseconds last:
// 10:15:00.100 reads "20240105101500100". Texts of this fixed width sort like their times as long
// as the year has four digits.
std::string Text(TavFileTime time) { return FormatTimeText(time); }

// Smallest data that carries the codec's entry markers.
std::vector<uint8_t> EntryData(tavgen::Codec codec) {
  switch (codec) {
    case tavgen::Codec::Jpeg: return {0xFF, 0xD8, 0x00, 0xFF, 0xD9};
    case tavgen::Codec::Mpeg4: return {0x00, 0x00, 0x01, 0xB6, 0x10, 0x20};
    case tavgen::Codec::H264: return {0x00, 0x00, 0x01, 0x09, 0x10, 0x20};
  }
  // Reached only for a value outside the three codecs; the entry then carries no data at all.
  return {};
}

// One video entry. extraFrames counts the pictures after the first, so 9 stands for ten pictures
// and 0 for a single one.
struct EntryAt {
  TavFileTime time;
  int extraFrames;
};

// Builds the recording in memory only. fileStart and fileEnd go into the header as given and are
// not derived from the entries, which lets a test write a header that contradicts its pictures,
// such as a start after the end.
tavgen::Recording MakeFile(tavgen::Codec codec, const std::vector<EntryAt>& video, TavFileTime fileStart,
                           TavFileTime fileEnd, const std::vector<TavFileTime>& audio = {}) {
  tavgen::Recording recording;
  recording.header.codec = static_cast<uint8_t>(codec);
  // The offset depends on the codec, so both header fields must be set from the same value; a test
  // that wants a mismatch damages the finished recording instead.
  recording.header.data_offset = RequiredDataOffset(static_cast<int>(codec));
  recording.header.file_start = fileStart;
  recording.header.file_end = fileEnd;
  for (const EntryAt& e : video) recording.video.push_back({e.time, e.extraFrames, EntryData(codec)});
  for (TavFileTime t : audio) recording.audio.push_back({t, std::vector<uint8_t>(16, 0x11)});
  return recording;
}

// Entries every `intervalMs` from `first`.
std::vector<EntryAt> Every(TavFileTime first, int count, int intervalMs, int extraFrames) {
  std::vector<EntryAt> entries;
  for (int i = 0; i < count; ++i) {
    // The product is formed in 64 bits, so a long series cannot overflow int. With 300 entries 200
    // ms apart from 10:15:00.100, the last is 299 * 200 = 59800 ms later, at 10:15:59.900.
    entries.push_back({AddMilliseconds(first, int64_t{i} * intervalMs), extraFrames});
  }
  return entries;
}

// What one call of GetDataInfo gave. The texts start out empty, so an empty count after a call
// means that no number was reported, which differs from "0".
struct Info {
  int result = 0;
  std::string start, end, count;
};

class DataInfo : public FileInfoTestFolder {
 protected:
  // The file of minute hh:mm of recording "rec" of camera 3.
  std::string MinutePath(int hour, int minute) const {
    // Only names the file and writes nothing. Tests that depend on the following minute need this
    // layout, because GetNextMinuteFile finds no neighbour for a file that lies outside an hour
    // folder.
    return tavgen::StoreFilePath(m_root.string(), kDay, 3, hour, minute, "rec");
  }
  std::string Write(const tavgen::Recording& recording, const std::string& path) {
    // EXPECT rather than ASSERT, because gtest's fatal assertions work only in functions that
    // return void and this one hands the path back.
    EXPECT_EQ(tavgen::WriteRecording(path, recording), 0);
    return path;
  }
  static Info Read(const std::string& path, TavFileTime lower, TavFileTime upper) {
    Info info;
    info.result = GetDataInfo(path, Text(lower), Text(upper), info.start, info.end, info.count);
    return info;
  }
};

TEST_F(DataInfo, JpegRangeRunsFromFirstToLastPictureInsideTheMinute) {
  const auto entries = Every(T(10, 15, 0, 100), 300, 200, 0);
  const std::string path = Write(
      MakeFile(tavgen::Codec::Jpeg, entries, T(10, 15, 0, 100), T(10, 15, 59, 900)), MinutePath(10, 15));
  // The bounds are wider than the pictures on both sides, so the results must come from the first
  // and last picture and not from the bounds.
  const Info info = Read(path, T(10, 15, 0, 0), T(10, 15, 59, 999));
  EXPECT_EQ(info.result, 0);
  EXPECT_EQ(info.start, "20240105101500100");
  EXPECT_EQ(info.end, "20240105101559900");
  EXPECT_EQ(info.count, "300");

  // Audio inside the bounds widens the range; audio outside does not.
  const std::string withAudio =
      Write(MakeFile(tavgen::Codec::Jpeg, Every(T(10, 15, 1, 0), 3, 1000, 0), T(10, 15, 0, 500),
                     T(10, 15, 5, 0), {T(10, 15, 0, 500), T(10, 15, 4, 0), T(10, 15, 5, 0)}),
            PathOf("audio.tav"));
  // The pictures lie at seconds 1, 2 and 3. The sound at 0.500 moves the start forward and the one
  // at 4.000 moves the end back; the one at 5.000 is past the upper bound of 4.500. Sound never
  // adds to the count, which stays 3.
  const Info widened = Read(withAudio, T(10, 15, 0, 0), T(10, 15, 4, 500));
  EXPECT_EQ(widened.start, Text(T(10, 15, 0, 500)));
  EXPECT_EQ(widened.end, Text(T(10, 15, 4, 0)));
  EXPECT_EQ(widened.count, "3");
}

TEST_F(DataInfo, JpegRangesWithoutPictures) {
  // Every picture after the upper bound: no count, the end stays at the bound.
  const std::string late = Write(
      MakeFile(tavgen::Codec::Jpeg, Every(T(10, 16, 0, 0), 5, 1000, 0), T(10, 16, 0, 0), T(10, 16, 4, 0)),
      PathOf("late.tav"));
  // The start is the first picture, 10:16:00.000, and the end is the bound, 10:15:59.999, so a
  // caller can get a start later than the end. The empty count is what marks this case.
  const Info afterHi = Read(late, T(10, 15, 0, 0), T(10, 15, 59, 999));
  EXPECT_EQ(afterHi.result, 0);
  EXPECT_EQ(afterHi.start, Text(T(10, 16, 0, 0)));
  EXPECT_EQ(afterHi.end, Text(T(10, 15, 59, 999)));
  EXPECT_EQ(afterHi.count, "");

  // file_start after file_end with pictures on both sides: the first
  // picture lies after the last one, and the range holds none.
  const std::string crossed = Write(
      MakeFile(tavgen::Codec::Jpeg, {{T(10, 15, 10, 0), 0}, {T(10, 15, 25, 0), 0}, {T(10, 15, 40, 0), 0}},
               T(10, 15, 30, 0), T(10, 15, 20, 0)),
      PathOf("crossed.tav"));
  // Counting from file_start at second 30, the first picture is the one at 40; counting back from
  // file_end at second 20, the last is the one at 10. Unlike the late file above, this gives the
  // text "0" and not an empty count.
  const Info none = Read(crossed, T(10, 15, 0, 0), T(10, 15, 59, 999));
  EXPECT_EQ(none.result, 0);
  EXPECT_EQ(none.count, "0");
}

TEST_F(DataInfo, SingleEntryCoversOneSecondWhateverTheBounds) {
  struct Case {
    int extraFrames;
    std::vector<TavFileTime> audio;
    std::string start, end, count;
  };
  const TavFileTime v0 = T(10, 15, 20, 500);
  // Five pictures give an end 999 ms after the entry, 20.500 + 0.999 = 21.499, while a single
  // picture ends where it starts. In the last case the year 10001 is the latest time but its text
  // sorts before "2024", so it becomes the start and the end stays at 10:15:22.000.
  const Case cases[] = {
      {4, {}, Text(v0), Text(T(10, 15, 21, 499)), "5"},
      {0, {}, Text(v0), Text(v0), "1"},
      // Audio widens the range even outside the bounds.
      {4, {T(10, 14, 59, 0), T(10, 15, 22, 0)}, Text(T(10, 14, 59, 0)), Text(T(10, 15, 22, 0)), "5"},
      // A damaged entry in the year 10001 writes its year as 0001: the texts
      // decide, not the times.
      {4,
       {T(10, 15, 22, 0), MakeFileTime(10001, 1, 5, 10, 15, 22, 0)},
       "00010105101522000",
       Text(T(10, 15, 22, 0)),
       "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extraFrames);
    const std::string path =
        Write(MakeFile(tavgen::Codec::Mpeg4, {{v0, c.extraFrames}}, v0, T(10, 15, 21, 0), c.audio),
              PathOf("single.tav"));
    // Both bounds lie after the entry and all of its pictures, and the results still describe the
    // whole entry.
    const Info info = Read(path, T(10, 15, 30, 0), T(10, 15, 40, 0));
    EXPECT_EQ(info.result, 0);
    EXPECT_EQ(info.start, c.start);
    EXPECT_EQ(info.end, c.end);
    EXPECT_EQ(info.count, c.count);
  }
}

TEST_F(DataInfo, SeveralEntriesSnapTheBoundsToPictureSlots) {
  // Ten pictures per entry; a 3 s gap between V2 and V3.
  const TavFileTime v0 = T(10, 15, 0, 0), v1 = T(10, 15, 1, 0), v2 = T(10, 15, 2, 0), v3 = T(10, 15, 5, 0),
                    v4 = T(10, 15, 6, 0);
  // V4 lasts 1000 ms, so its ten slots are 100 ms apart and the tenth begins 900 ms in. Ending the
  // file exactly there makes the last slot and file_end the same time.
  const TavFileTime fileEnd = AddMilliseconds(v4, 900);
  const std::string path =
      Write(MakeFile(tavgen::Codec::H264, {{v0, 9}, {v1, 9}, {v2, 9}, {v3, 9}, {v4, 9}}, v0, fileEnd),
            MinutePath(10, 15));
  auto ms = [](TavFileTime t, int milliseconds) { return AddMilliseconds(t, milliseconds); };
  const TavFileTime minuteStart = T(10, 15, 0, 0), minuteEnd = T(10, 15, 59, 999);
  struct Case {
    const char* name;
    TavFileTime lower, upper, start, end;
    const char* count;
  };
  // A lower bound moves up to the next slot: V1 + 250 becomes V1 + 300, leaving 7 pictures of V1
  // and 30 of V2 to V4, 37 in all. Inside V0 it goes back to file_start instead. The gap case asks
  // for 10:15:04.000, past V2's last slot at 2.900, and so moves on to V3. An upper bound goes to
  // the nearest slot: V1 + 250 gives 300 and 10 + 4 = 14 pictures, V1 + 240 gives 200 and 13.
  const Case cases[] = {
      {"whole minute", minuteStart, minuteEnd, v0, fileEnd, "50"},
      {"lo inside V0 starts at file_start", ms(v0, 500), minuteEnd, v0, fileEnd, "50"},
      {"lo between slots", ms(v1, 250), minuteEnd, ms(v1, 300), fileEnd, "37"},
      {"lo on a slot", ms(v1, 200), minuteEnd, ms(v1, 200), fileEnd, "38"},
      {"lo in a gap", ms(v2, 2000), minuteEnd, v3, fileEnd, "20"},
      {"hi half way rounds up", minuteStart, ms(v1, 250), v0, ms(v1, 300), "14"},
      {"hi below half rounds down", minuteStart, ms(v1, 240), v0, ms(v1, 200), "13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Info info = Read(path, c.lower, c.upper);
    EXPECT_EQ(info.result, 0);
    EXPECT_EQ(info.start, Text(c.start));
    EXPECT_EQ(info.end, Text(c.end));
    EXPECT_EQ(info.count, c.count);
  }
}

TEST_F(DataInfo, EveryEntryHoldsItsExtraFramesPlusOnePictures) {
  // Whole entries inside the minute: the count is the sum of extra_frames + 1,
  // a negative extra_frames counts as one picture and the total is held to
  // the 32-bit range.
  const TavFileTime v0 = T(10, 15, 0, 0), v1 = T(10, 15, 1, 0);
  const TavFileTime fileEnd = AddMilliseconds(v1, 999);
  // The largest 32-bit int. Adding the one for the first picture already leaves the range, so the
  // sum has to be formed in a wider type and cut back to this value afterwards.
  constexpr int kLargest = 2147483647;
  struct Case {
    const char* name;
    std::vector<EntryAt> entries;
    const char* count;
  };
  const Case cases[] = {
      {"one entry of 150", {{v0, 150}}, "151"},
      {"two entries of 150", {{v0, 150}, {v1, 150}}, "302"},
      {"two entries of 100", {{v0, 100}, {v1, 100}}, "202"},
      {"negative values", {{v0, -1}, {v1, -7}}, "2"},
      {"one entry of the largest value", {{v0, kLargest}}, "2147483647"},
      {"two entries of the largest value", {{v0, kLargest}, {v1, kLargest}}, "2147483647"},
  };
  for (const Case& c : cases) {
    const std::string path = Write(MakeFile(tavgen::Codec::H264, c.entries, v0, fileEnd), MinutePath(10, 15));
    const Info whole = Read(path, T(10, 15, 0, 0), T(10, 15, 59, 999));
    EXPECT_EQ(whole.result, 0) << c.name;
    EXPECT_EQ(whole.count, c.count) << c.name;
  }

  // Slots of an entry of 501 pictures lie 1000 / 501 ms apart.
  const TavFileTime v2 = T(10, 15, 2, 0);
  const std::string path =
      Write(MakeFile(tavgen::Codec::H264, {{v0, -1}, {v1, 500}, {v2, 0}}, v0, v2), MinutePath(10, 15));
  // 1 picture for the negative entry, 501 for V1 and 1 for V2.
  EXPECT_EQ(Read(path, T(10, 15, 0, 0), T(10, 15, 59, 999)).count, "503");
  // Slot 8 of V1 begins at 8 * 1000 / 501 = 15.97 ms, written as 15, so a bound of 15 starts
  // there: slots 8 to 500 are 493 pictures, and V2 adds one. Rounding the spacing to whole
  // milliseconds first would pick slot 15 and count 487.
  const Info slot = Read(path, AddMilliseconds(v1, 15), T(10, 15, 59, 999));
  EXPECT_EQ(slot.start, Text(AddMilliseconds(v1, 15)));
  EXPECT_EQ(slot.count, "494");
}

TEST_F(DataInfo, EndSlotOfAnEntryLongBeforeTheBoundWithTheLargestCount) {
  // d x u of the end slot exceeds 64 bits here: 2^31 pictures, and the
  // bound lies 24 years into the entry.
  const TavFileTime v0 = MakeFileTime(2000, 1, 1, 0, 0, 0, 0), v1 = T(10, 16, 30, 0);
  const std::string path =
      Write(MakeFile(tavgen::Codec::H264, {{v0, 2147483647}, {v1, 0}}, v0, v1), MinutePath(10, 15));
  // Slots here are far less than 1 ms apart. The one nearest to the bound begins a fraction before
  // .999, and dropping that fraction gives .998. An overflow in the product would put the end
  // somewhere else entirely.
  const Info info = Read(path, T(10, 15, 0, 0), T(10, 15, 59, 999));
  EXPECT_EQ(info.result, 0);
  EXPECT_EQ(info.end, Text(T(10, 15, 59, 998)));
}

TEST_F(DataInfo, VideoCodecFileWithOnlySoundHasTheSoundsRangeAndNoPicture) {
  const std::string path = Write(MakeFile(tavgen::Codec::Mpeg4, {}, T(10, 15, 10, 0), T(10, 15, 12, 0),
                                          {T(10, 15, 10, 0), T(10, 15, 11, 0), T(10, 15, 12, 0)}),
                                 PathOf("sound.tav"));
  const Info whole = Read(path, T(10, 15, 0, 0), T(10, 15, 59, 999));
  EXPECT_EQ(whole.result, 0);
  EXPECT_EQ(whole.start, Text(T(10, 15, 10, 0)));
  EXPECT_EQ(whole.end, Text(T(10, 15, 12, 0)));
  EXPECT_EQ(whole.count, "0");
  // Only the sound at 11.000 lies between 10.500 and 11.500, so start and end meet on it.
  const Info narrowed = Read(path, T(10, 15, 10, 500), T(10, 15, 11, 500));
  EXPECT_EQ(narrowed.start, Text(T(10, 15, 11, 0)));
  EXPECT_EQ(narrowed.end, Text(T(10, 15, 11, 0)));
}

TEST_F(DataInfo, FailedCheckLeavesTheOutputsAndGivesItsCode) {
  tavgen::Recording recording =
      MakeFile(tavgen::Codec::Jpeg, Every(T(10, 15, 0, 0), 3, 1000, 0), T(10, 15, 0, 0), T(10, 15, 2, 0));
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(recording);
  // The copy has to be taken before ApplyDamage changes bytes in place; otherwise the trailing
  // file would carry the wrong codec too and fail with that code instead of its own.
  std::vector<uint8_t> trailing = bytes;
  trailing.resize(trailing.size() + 10, 0);
  ASSERT_TRUE(tavgen::ApplyDamage(bytes, tavgen::Damage::WrongCodec, 0));
  ASSERT_EQ(tavgen::WriteBytes(PathOf("codec.tav"), bytes), 0);
  ASSERT_EQ(tavgen::WriteBytes(PathOf("trailing.tav"), trailing), 0);
  struct Case {
    std::string name;
    int result;
  };
  for (const Case& c : {Case{"codec.tav", -2}, Case{"trailing.tav", -3}, Case{"missing.tav", -1}}) {
    // Marker values: if the three still join to "sec" after the call, none of the outputs was
    // touched.
    std::string start = "s", end = "e", count = "c";
    EXPECT_EQ(GetDataInfo(PathOf(c.name), "20240105101500000", "20240105101559999", start, end, count),
              c.result);
    EXPECT_EQ(start + end + count, "sec") << c.name;
  }
}

TEST(EntryDuration, FollowingEntryOrNextMinutesFirstWholeMinuteEntry) {
  struct Case {
    const char* name;
    std::vector<TavFileTime> times;
    int index;
    std::string next;
    int duration;
  };
  // The start of the next file's first usable entry, in the text form that GetEntryDuration takes;
  // an empty text stands for no next file.
  const std::string nextAtZero = Text(T(11, 0, 0, 0));
  // The distance to the following entry is held between 500 and 1000 ms: 800 stays, 300 becomes
  // 500 and 3000 becomes 1000. The last entry measures to the next file in the same way, 59.300 to
  // 11:00:00.000 being 700 ms. With no next file, or an index past the table, the result is 1000.
  const Case cases[] = {
      {"following entry 800 ms later", {T(10, 59, 50, 0), T(10, 59, 50, 800)}, 0, "", 800},
      {"following entry 300 ms later", {T(10, 59, 50, 0), T(10, 59, 50, 300)}, 0, "", 500},
      {"following entry 3 s later", {T(10, 59, 50, 0), T(10, 59, 53, 0)}, 0, "", 1000},
      {"next file 700 ms later", {T(10, 59, 59, 300)}, 0, nextAtZero, 700},
      {"next file 300 ms later", {T(10, 59, 59, 700)}, 0, nextAtZero, 500},
      {"next file 1.5 s later", {T(10, 59, 59, 0)}, 0, Text(T(11, 0, 0, 500)), 1000},
      {"no next file", {T(10, 59, 59, 300)}, 0, "", 1000},
      {"last entry before second 59", {T(10, 59, 58, 300)}, 0, nextAtZero, 1000},
      {"index beyond the table", {T(10, 59, 59, 300)}, 1, nextAtZero, 1000},
  };
  for (const Case& c : cases) {
    // Only the times are filled in; the duration is expected to follow from them, the index and
    // the next file's text.
    std::vector<_struct_video_index> table;
    for (TavFileTime t : c.times) {
      table.emplace_back();
      table.back().time = t;
    }
    EXPECT_EQ(GetEntryDuration(table, static_cast<int32_t>(table.size()), c.index, c.next), c.duration)
        << c.name;
  }
}

TEST_F(DataInfo, NextMinuteFileOfTheSameRecording) {
  // Writes a one-entry file for the minute. Hour 24 is kept for the folder name but wraps to 0 for
  // the times inside.
  const auto write = [&](int hour, int minute) {
    return Write(MakeFile(tavgen::Codec::H264, {{T(hour % 24, minute, 0, 0), 9}}, T(hour % 24, minute, 0, 0),
                          T(hour % 24, minute, 0, 900)),
                 MinutePath(hour, minute));
  };
  // All files exist before the first lookup, since each answer depends on what lies on disk at
  // that moment.
  const std::string h10m05 = write(10, 5), h10m06 = write(10, 6);
  const std::string h10m59 = write(10, 59), h11m00 = write(11, 0);
  const std::string h23m59 = write(23, 59);
  write(24, 0);  // never looked for: no file follows midnight
  const std::string h10m07 = write(10, 7), h10m08 = MinutePath(10, 8);
  ASSERT_EQ(tavgen::WriteBytes(h10m08, {}), 0);  // empty files do not count

  // 10:59 must lead into the next hour's folder. 10:07 has a successor on disk, but an empty one,
  // and 11:00 has none at all; both give an empty text.
  EXPECT_EQ(GetNextMinuteFile(h10m05), h10m06);
  EXPECT_EQ(GetNextMinuteFile(h10m59), h11m00);
  EXPECT_EQ(GetNextMinuteFile(h23m59), "");
  EXPECT_EQ(GetNextMinuteFile(h10m07), "");
  EXPECT_EQ(GetNextMinuteFile(h11m00), "");
  EXPECT_EQ(GetNextMinuteFile(PathOf("05_rec.tav")), "");  // not inside an hour folder
}

TEST_F(DataInfo, FirstWholeMinuteEntry) {
  const std::string path = Write(
      MakeFile(tavgen::Codec::H264, {{T(11, 0, 59, 800), 9}, {T(11, 1, 0, 300), 9}, {T(11, 1, 0, 700), 9}},
               T(11, 0, 59, 800), T(11, 1, 1, 0)),
      PathOf("whole.tav"));
  // The file opens with an entry still in second 59 of the minute before, which is passed over;
  // the first entry of the new minute, at 0.300, is the answer.
  EXPECT_EQ(GetFirstWholeMinuteTime(path), Text(T(11, 1, 0, 300)));
  const std::string none = Write(MakeFile(tavgen::Codec::H264, {{T(11, 0, 58, 0), 9}, {T(11, 0, 59, 0), 9}},
                                          T(11, 0, 58, 0), T(11, 0, 59, 0)),
                                 PathOf("none.tav"));
  // With entries at seconds 58 and 59 only, no minute begins in the file. A missing file gives the
  // same empty text, so callers cannot tell the two apart.
  EXPECT_EQ(GetFirstWholeMinuteTime(none), "");
  EXPECT_EQ(GetFirstWholeMinuteTime(PathOf("missing.tav")), "");
}

TEST_F(DataInfo, LastEntryOfMinute59LastsUntilTheNextFile) {
  // V1 at 10:59:59.300 holds ten pictures; file_end 10:59:59.930. Lasting
  // 700 ms (next file at 11:00:00.000) all ten lie before the end; lasting
  // 1000 ms only seven do.
  const TavFileTime fileEnd = T(10, 59, 59, 930);
  // V0 lasts the 1000 ms up to V1 and always gives ten pictures. At 700 ms V1's slots are 70 ms
  // apart and the tenth begins at 59.300 + 0.630 = 59.930, exactly file_end, for 20 in all. At
  // 1000 ms the last slot not after file_end is the seventh, at 59.900, for 17.
  const std::string path =
      Write(MakeFile(tavgen::Codec::H264, {{T(10, 59, 58, 300), 9}, {T(10, 59, 59, 300), 9}},
                     T(10, 59, 58, 300), fileEnd),
            MinutePath(10, 59));
  const std::string next = Write(
      MakeFile(tavgen::Codec::H264, Every(T(11, 0, 0, 0), 2, 1000, 9), T(11, 0, 0, 0), T(11, 0, 1, 900)),
      MinutePath(11, 0));
  EXPECT_EQ(Read(path, T(10, 59, 0, 0), T(10, 59, 59, 999)).count, "20");
  // The next file's entries are read whatever its codec byte says.
  tavgen::Recording odd =
      MakeFile(tavgen::Codec::H264, Every(T(11, 0, 0, 0), 2, 1000, 9), T(11, 0, 0, 0), T(11, 0, 1, 900));
  odd.header.codec = 9;
  Write(odd, next);
  EXPECT_EQ(Read(path, T(10, 59, 0, 0), T(10, 59, 59, 999)).count, "20");
  CTavHeaderRegion region;
  region.Read(next);
  // Asks the header region directly, so that a wrong count above can be traced either to reading
  // the next file or to the use of its time.
  EXPECT_EQ(FirstWholeMinuteTimeOfRegion(region), Text(T(11, 0, 0, 0)));
  // The recording itself is unchanged; taking away its neighbour alone brings the count from 20
  // down to 17.
  std::filesystem::remove(next);
  EXPECT_EQ(Read(path, T(10, 59, 0, 0), T(10, 59, 59, 999)).count, "17");

  // 23:59 has no next file even when a later hour folder exists.
  const std::string lastMinute =
      Write(MakeFile(tavgen::Codec::H264, {{T(23, 59, 58, 300), 9}, {T(23, 59, 59, 300), 9}},
                     T(23, 59, 58, 300), T(23, 59, 59, 930)),
            MinutePath(23, 59));
  Write(MakeFile(tavgen::Codec::H264, {{T(0, 0, 0, 0), 9}}, T(0, 0, 0, 0), T(0, 0, 0, 900)),
        MinutePath(24, 0));
  // 17 shows that V1 lasted the full 1000 ms; had the file in folder 24 been used, the count would
  // be 20 as it was for 10:59.
  EXPECT_EQ(Read(lastMinute, T(23, 59, 0, 0), T(23, 59, 59, 999)).count, "17");
}

TEST_F(DataInfo, SoundFlagFromTheHeader) {
  const auto video = Every(T(10, 15, 0, 0), 2, 1000, 0);
  // The two files have the same pictures and times and differ only in the one sound entry, so the
  // flag can come from nothing else.
  const std::string withSound =
      Write(MakeFile(tavgen::Codec::Jpeg, video, T(10, 15, 0, 0), T(10, 15, 1, 0), {T(10, 15, 0, 0)}),
            PathOf("sound.tav"));
  const std::string silent =
      Write(MakeFile(tavgen::Codec::Jpeg, video, T(10, 15, 0, 0), T(10, 15, 1, 0)), PathOf("silent.tav"));
  EXPECT_EQ(GetSoundFromFile(withSound), 1);
  EXPECT_EQ(GetSoundFromFile(silent), 0);
  // A file that cannot be read reports no sound, the same value as a silent one.
  EXPECT_EQ(GetSoundFromFile(PathOf("missing.tav")), 0);
}

}  // namespace

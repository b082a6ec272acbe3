// The file information read once from a file's header region against the
// plain functions that open the file each time: the same check, range,
// count, sound, resolution and next-minute time for sound, damaged and cut
// files of every codec, with every kind of next minute's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "recovery/recfile/DataInfo.h"
#include "recovery/recfile/MediaProbe.h"
#include "recovery/recfile/NextMinute.h"
#include "recovery/recfile/SoundInfo.h"
#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavHeaderRegion.h"
#include "recovery/recfile/TavRegionCache.h"
#include "recovery/recfile/TavTime.h"
#include "tests/recovery/recfile/FileInfoTestFolder.h"
#include "tools/tavgen/TavGen.h"

namespace {

// The day and the two bounds describe one minute, 07:05, as year to millisecond in 17 digits: from
// 07:05:00.000 to 07:05:59.999 inclusive. FilePath(5) and the recordings made for minute 5 must
// stay within it, or the range and count would be asked for a minute the file does not hold.
constexpr int kDay = 20240105;
const std::string kLower = "20240105070500000";
const std::string kUpper = "20240105070559999";

// What one GetDataInfo call gives back. The strings start as placeholders, so an output that one
// way writes and the other leaves alone shows up as a difference, even if the written value is
// empty.
struct Info {
  int result = 0;
  std::string start = "s", end = "e", count = "c";
  bool operator==(const Info&) const = default;
};

// Lets a failed EXPECT_EQ print both answers as readable text.
std::ostream& operator<<(std::ostream& out, const Info& info) {
  return out << info.result << " [" << info.start << "][" << info.end << "][" << info.count << "]";
}

// Every answer about `path` both ways, the region read with each first
// read (a right or wrong guess of its size); fails the test where they differ.
void ExpectSameAnswers(const std::string& path) {
  // The plain answers are taken once and are the expected values for all three first-read sizes
  // below.
  Info plain;
  plain.result = GetDataInfo(path, kLower, kUpper, plain.start, plain.end, plain.count);
  const int check = CheckTavFile(path);
  const int sound = GetSoundFromFile(path);
  const int resolution = GetResolutionFromFile(path);
  const std::string wholeMinute = GetFirstWholeMinuteTime(path);
  for (int64_t firstRead : {4096, 16384, 65536}) {
    SCOPED_TRACE(firstRead);
    // A new region in each round, so bytes read with the former size cannot help the next one.
    CTavHeaderRegion region;
    // The returned state is not checked, because missing and cut files come through here too and
    // must also give equal answers.
    region.Read(path, firstRead);
    EXPECT_EQ(CheckTavRegion(region), check);
    Info once;
    // Handed over as a function, so the next minute's file need only be read if the count asks for
    // it. Each call reads into its own region and leaves the one under test untouched.
    const auto nextTime = [&path] {
      CTavHeaderRegion next;
      next.Read(NextMinuteCandidate(path));
      return FirstWholeMinuteTimeOfRegion(next);
    };
    once.result = GetDataInfoFromRegion(region, kLower, kUpper, nextTime, once.start, once.end, once.count);
    EXPECT_EQ(once, plain);
    EXPECT_EQ(SoundOfRegion(region), sound);
    EXPECT_EQ(ResolutionOfRegion(region), resolution);
    EXPECT_EQ(FirstWholeMinuteTimeOfRegion(region), wholeMinute);
  }
}

class HeaderRegion : public FileInfoTestFolder {
 protected:
  // With the default id, FilePath(5) and FilePath(6) differ only in the minute, which makes the
  // second the next minute's file of the first.
  std::string FilePath(int minute, const std::string& id = "20240105070500") const {
    return tavgen::StoreFilePath(m_root.string(), kDay, 0, 7, minute, id);
  }
  // A recording for minute 07:05 or later, its last entry at second 59 so
  // the count asks for the next minute's file.
  static tavgen::Recording Make(tavgen::Codec codec, int minute, int videoCount, int audioCount,
                                int startSecond = 60 - 1) {
    tavgen::RecordingSpec spec;
    spec.codec = codec;
    spec.start = MakeFileTime(2024, 1, 5, 7, minute, 0, 0);
    spec.video_count = videoCount;
    // Spreads the entries from second 0 to startSecond: 5 entries give 59 * 1000 / 4 = 14750 ms,
    // and four such gaps reach 59 s. With one entry or none there is no gap to divide by, so a
    // fixed second is used.
    spec.interval_ms = videoCount > 1 ? startSecond * 1000 / (videoCount - 1) : 1000;
    spec.extra_frames = codec == tavgen::Codec::Jpeg ? 0 : 9;
    spec.audio_count = audioCount;
    spec.width = 320;
    spec.height = 240;
    return tavgen::MakeRecording(spec);
  }
};

TEST_F(HeaderRegion, SoundDamagedAndCutFilesOfEveryCodecGiveTheSameAnswers) {
  const tavgen::Codec codecs[] = {tavgen::Codec::Jpeg, tavgen::Codec::Mpeg4, tavgen::Codec::H264};
  struct Shape {
    int video, audio;
  };
  // Tables from none to beyond the first 4 KiB read.
  const Shape shapes[] = {{0, 0}, {0, 3}, {1, 0}, {1, 2}, {7, 0}, {7, 5}, {300, 200}};
  const std::vector<std::pair<tavgen::Damage, int>> damages = {
      {tavgen::Damage::None, 0},
      {tavgen::Damage::ShortHeader, 0},
      {tavgen::Damage::HeaderOnly, 0},
      {tavgen::Damage::TablesBeyondData, 2},
      {tavgen::Damage::FileEndZero, 0},
      {tavgen::Damage::TrailingBytes, 10},
      {tavgen::Damage::OverwrittenEntry, 1},
      {tavgen::Damage::BrokenChain, 1},
      {tavgen::Damage::WrongCodec, 0},
      {tavgen::Damage::WrongDataOffset, 0},
      {tavgen::Damage::AbsurdCount, 0},
      {tavgen::Damage::NegativeCount, 0},
  };
  const std::string path = FilePath(5);
  // Written once and left in place for all the combinations, so the count can find a readable next
  // minute whatever is done to minute 5.
  ASSERT_EQ(tavgen::WriteRecording(FilePath(6), Make(tavgen::Codec::H264, 6, 5, 0)), 0);
  for (tavgen::Codec codec : codecs) {
    for (const Shape& shape : shapes) {
      const std::vector<uint8_t> sound = tavgen::SerializeRecording(Make(codec, 5, shape.video, shape.audio));
      for (const auto& [damage, param] : damages) {
        // Each damage starts from a copy of the sound bytes, so damages never add up.
        std::vector<uint8_t> bytes = sound;
        // A damage that cannot be applied to this shape, reported by false, is skipped and does
        // not fail the test.
        if (!tavgen::ApplyDamage(bytes, damage, param)) continue;
        SCOPED_TRACE(testing::Message()
                     << "codec " << static_cast<int>(codec) << ", " << shape.video << " video, "
                     << shape.audio << " audio, " << tavgen::DamageName(damage));
        ASSERT_EQ(tavgen::WriteBytes(path, bytes), 0);
        ExpectSameAnswers(path);
      }
      // Cut at every kind of place: inside the header, the tables, the
      // region's zero bytes and the data.
      for (size_t cut : {size_t{10}, size_t{68}, size_t{80}, size_t{300}, size_t{4095}, size_t{4097},
                         size_t{16383}, size_t{16385}, size_t{65535}, size_t{65537}}) {
        // A cut at or past the end would not shorten the file, and the iterator below would run
        // out of range. The larger cuts lie one byte either side of 4096, 16384 and 65536, the
        // first-read sizes tried in ExpectSameAnswers.
        if (cut >= sound.size()) continue;
        SCOPED_TRACE(testing::Message() << "codec " << static_cast<int>(codec) << " cut at " << cut);
        ASSERT_EQ(tavgen::WriteBytes(path, {sound.begin(), sound.begin() + static_cast<long>(cut)}), 0);
        ExpectSameAnswers(path);
      }
    }
  }
}

TEST_F(HeaderRegion, EveryKindOfNextMinuteFileGivesTheSameCount) {
  const std::string path = FilePath(5);
  const std::string next = FilePath(6);
  ASSERT_EQ(tavgen::WriteRecording(path, Make(tavgen::Codec::Mpeg4, 5, 12, 2)), 0);
  // Six entries up to second 50 are 10000 ms apart, at seconds 0, 10, 20, 30, 40 and 50.
  const std::vector<uint8_t> nextBytes = tavgen::SerializeRecording(Make(tavgen::Codec::Mpeg4, 6, 6, 0, 50));
  // The flags decide before the bytes do: folder creates a directory, absent leaves nothing, and
  // otherwise the bytes are written. Empty bytes without a flag therefore mean a file of length
  // zero, which is a different case from no file.
  struct Case {
    const char* name = nullptr;
    std::vector<uint8_t> bytes;
    bool folder = false;
    bool absent = false;
  };
  std::vector<Case> cases = {
      {"sound", nextBytes},
      {"absent", {}, false, true},
      {"empty", {}},
      {"a folder of that name", {}, true},
      {"cut in its header", {nextBytes.begin(), nextBytes.begin() + 40}},
      {"cut in its table", {nextBytes.begin(), nextBytes.begin() + 68 + 24 + 5}},
  };
  std::vector<uint8_t> wrongCodec = nextBytes;
  // Here the damage must apply: if it were skipped, this case would silently repeat the sound one.
  ASSERT_TRUE(tavgen::ApplyDamage(wrongCodec, tavgen::Damage::WrongCodec, 0));
  cases.push_back({"unknown codec", wrongCodec});
  std::vector<uint8_t> absurd = nextBytes;
  ASSERT_TRUE(tavgen::ApplyDamage(absurd, tavgen::Damage::AbsurdCount, 0));
  cases.push_back({"absurd count", absurd});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The former case may have left a file, a folder or nothing; remove_all copes with all three.
    std::filesystem::remove_all(next);
    if (c.folder) {
      std::filesystem::create_directories(next);
    } else if (!c.absent) {
      ASSERT_EQ(tavgen::WriteBytes(next, c.bytes), 0);
    }
    // Only minute 5 is questioned; the changed neighbour can affect the answers just through the
    // next-minute lookup.
    ExpectSameAnswers(path);
  }
}

TEST_F(HeaderRegion, JpegPicturesFromTheRegionGiveTheDecodedCode) {
  const int sizes[][2] = {{1280, 720}, {720, 483}, {640, 480}, {160, 120}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
    tavgen::RecordingSpec spec;
    spec.start = MakeFileTime(2024, 1, 5, 7, 5, 0, 0);
    spec.video_count = 2;
    spec.width = size[0];
    spec.height = size[1];
    tavgen::Recording recording = tavgen::MakeRecording(spec);
    // Set before serializing, so both the whole file and the cut one below have their first
    // picture at this offset.
    recording.first_video_offset = 100;
    ASSERT_EQ(tavgen::WriteRecording(FilePath(5), recording), 0);
    ExpectSameAnswers(FilePath(5));
    // The first picture cut short by the end of the file.
    std::vector<uint8_t> bytes = tavgen::SerializeRecording(recording);
    // This keeps 66236 bytes: 65536, the offset of 100 set above, and 600 bytes of the picture.
    bytes.resize(65536 + 100 + 600);
    ASSERT_EQ(tavgen::WriteBytes(FilePath(5), bytes), 0);
    ExpectSameAnswers(FilePath(5));
  }
}

TEST_F(HeaderRegion, MissingFileAndCacheHandOverTheRegionOnce) {
  // Nothing has been written yet, so this compares both ways on a file that does not exist.
  ExpectSameAnswers(FilePath(5));
  CTavHeaderRegion missing;
  EXPECT_EQ(missing.Read(FilePath(5)), CTavHeaderRegion::State::Missing);

  ASSERT_EQ(tavgen::WriteRecording(FilePath(6), Make(tavgen::Codec::H264, 6, 5, 0)), 0);
  CTavRegionCache cache;
  // Peek reads the file and keeps the region in the cache; the Take after the deletion depends on
  // it.
  EXPECT_EQ(cache.Peek(FilePath(6)).GetState(), CTavHeaderRegion::State::Read);
  // Changed on the disk after the read: the kept region is handed over as
  // read, once; a second Take reads the disk again.
  std::filesystem::remove(FilePath(6));
  EXPECT_EQ(cache.Take(FilePath(6)).GetState(), CTavHeaderRegion::State::Read);
  // Missing proves that the first Take emptied the cache, since a region still kept would report
  // Read.
  EXPECT_EQ(cache.Take(FilePath(6)).GetState(), CTavHeaderRegion::State::Missing);
  ASSERT_EQ(tavgen::WriteRecording(FilePath(6), Make(tavgen::Codec::H264, 6, 5, 0)), 0);
  cache.Peek(FilePath(6));
  // Clear must drop the region just kept by Peek. With the file then deleted, the last Take can
  // only report Missing if it went back to the disk.
  cache.Clear();
  std::filesystem::remove(FilePath(6));
  EXPECT_EQ(cache.Take(FilePath(6)).GetState(), CTavHeaderRegion::State::Missing);
}

}  // namespace

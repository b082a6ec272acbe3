#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/FileFaults.h"

#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavFrameScan.h"
#include "recovery/recfile/TavReconstruct.h"
#include "recovery/recfile/TavTime.h"
#include "tests/recovery/recfile/TavTestSupport.h"

using tavgen::Codec;
using tavgen::Damage;
using tavgen::Recording;
using testsupport::ScratchFolder;
using testsupport::SmallSpec;

namespace {

// The recording a repair must leave behind: the listed video rows (moved
// together from offset 0), the audio entries with zeros when their data was
// lost, the file range narrowed to the kept rows, and the data sizes record
// only where the repair writes one (with audio entries).
Recording Repaired(const Recording& original, const std::vector<int>& rows, bool audioLost) {
  Recording result = original;
  result.video.clear();
  for (int row : rows) result.video.push_back(original.video[static_cast<size_t>(row)]);
  if (audioLost) {
    for (auto& entry : result.audio) std::fill(entry.data.begin(), entry.data.end(), 0);
  }
  result.header.file_start = std::max(result.header.file_start, result.video.front().time);
  result.header.file_end = std::min(result.header.file_end, result.video.back().time);
  result.first_video_offset = 0;
  result.with_data_sizes = !result.audio.empty();
  return result;
}

std::vector<int> Rows(std::initializer_list<int> rows) { return rows; }

std::vector<int> RowRange(int count) {
  std::vector<int> rows(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) rows[static_cast<size_t>(i)] = i;
  return rows;
}

// Writes the bytes, repairs them, and gives the bytes after the repair.
std::vector<uint8_t> Repair(const ScratchFolder& folder, const std::vector<uint8_t>& bytes,
                            int expectedResult = 0) {
  const std::string path = folder.File("15_20240105101500.tav");
  EXPECT_EQ(0, tavgen::WriteBytes(path, bytes));
  EXPECT_EQ(expectedResult, ReconstructTav(path));
  if (expectedResult == 0) {
    EXPECT_EQ(0, CheckTavFile(path));
  }
  return tavgen::ReadBytes(path);
}

void ExpectUniqueVideoSizes(const Recording& recording) {
  std::vector<size_t> sizes;
  for (const auto& entry : recording.video) sizes.push_back(entry.data.size());
  std::sort(sizes.begin(), sizes.end());
  ASSERT_EQ(sizes.end(), std::adjacent_find(sizes.begin(), sizes.end())) << "fixture needs distinct sizes";
}

}  // namespace

TEST(ReconstructTavTest, CountBeyondTheDataIsLoweredAndAudioZeroed) {
  ScratchFolder folder;
  const Recording original = tavgen::MakeRecording(SmallSpec(Codec::Jpeg, 120, 10));
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(original);
  ASSERT_TRUE(tavgen::ApplyDamage(bytes, Damage::TablesBeyondData, 20));
  const std::vector<uint8_t> after = Repair(folder, bytes);
  EXPECT_EQ(100, testsupport::HeaderOf(after).video_count);
  EXPECT_EQ(tavgen::SerializeRecording(Repaired(original, RowRange(100), true)), after);
}

TEST(ReconstructTavTest, AudioLostInALongerFileCutsItToTheDescribedLength) {
  // Entry 8's size runs past the end of the file: the count drops to 8 and
  // the file, still longer than 8 entries and the audio, is cut.
  ScratchFolder folder;
  const Recording original = tavgen::MakeRecording(SmallSpec(Codec::Jpeg, 10, 5));
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(original);
  _struct_video_index row = testsupport::VideoRowOf(bytes, 8);
  row.size += 100000;
  testsupport::SetVideoRow(bytes, 8, row);
  EXPECT_EQ(tavgen::SerializeRecording(Repaired(original, RowRange(8), true)), Repair(folder, bytes));
}

TEST(ReconstructTavTest, CopiesOnlyWhatTheRepairedFileKeeps) {
  // 64 MiB of sparse zeros behind the data: the repair must neither copy
  // them nor, where its rescan reads them, write them into its copy.
  constexpr uintmax_t kTrailing = uintmax_t{64} << 20;
  // The last of three audio entries described twice as long as the zeros.
  const auto audioBeyondTheData = [](std::vector<uint8_t>& bytes) {
    const size_t lastAudioSize = kTavHeaderSize + 6 * kTavVideoIndexSize + 2 * kTavAudioIndexSize + 4;
    int32_t size = 0;
    std::memcpy(&size, bytes.data() + lastAudioSize, 4);
    size += static_cast<int32_t>(2 * kTrailing);
    std::memcpy(bytes.data() + lastAudioSize, &size, 4);
  };
  struct Case {
    const char* name;
    int audio;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool rescan;
  };
  const Case cases[] = {
      {"no audio", 0, [](std::vector<uint8_t>&) {}, false},
      {"audio", 3, [](std::vector<uint8_t>&) {}, false},
      {"audio described beyond the data", 3, audioBeyondTheData, false},
      {"rescan", 3,
       [](std::vector<uint8_t>& bytes) { tavgen::ApplyDamage(bytes, Damage::OverwrittenEntry, 2); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const std::string path = folder.File("15_20240105101500.tav");
    const std::vector<uint8_t> sound =
        tavgen::SerializeRecording(tavgen::MakeRecording(SmallSpec(Codec::Jpeg, 6, c.audio)));
    std::vector<uint8_t> bytes = sound;
    c.damage(bytes);
    ASSERT_EQ(0, tavgen::WriteBytes(path, bytes));
    std::filesystem::resize_file(path, bytes.size() + kTrailing);
    platform::ScopedFileFaults counter(platform::FaultPlan{});
    ASSERT_EQ(0, ReconstructTav(path));
    // A whole copy takes over 1024 reads and writes of 64 KiB.
    EXPECT_LT(counter.Count(platform::FileOp::Write), 64u);
#ifndef _WIN32  // the trailing zeros are a hole, skipped unread; Windows reads them
    if (!c.rescan) {
      EXPECT_LT(counter.Count(platform::FileOp::Read), 64u);
    }
#endif
    if (bytes == sound) {
      EXPECT_EQ(sound, tavgen::ReadBytes(path));
    }
    EXPECT_EQ(0, CheckTavFile(path));
    EXPECT_EQ((std::vector<std::string>{"15_20240105101500.tav"}), folder.Names());
  }
}

struct RescanCase {
  const char* name;
  Codec codec;
  std::vector<int> kept;
};

class RescanOverwrittenEntryTest : public ::testing::TestWithParam<RescanCase> {};

// Entry 2 of 6 is overwritten. JPEG keeps every other entry; for MPEG-4 and
// H.264 entry 1 then runs on into entry 2 and matches no size, and the last
// entry has no following start code.
TEST_P(RescanOverwrittenEntryTest, KeepsTheEntriesWhoseLengthStillMatches) {
  ScratchFolder folder;
  const Recording original = tavgen::MakeRecording(SmallSpec(GetParam().codec, 6, 2));
  ExpectUniqueVideoSizes(original);
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(original);
  ASSERT_TRUE(tavgen::ApplyDamage(bytes, Damage::OverwrittenEntry, 2));
  EXPECT_EQ(tavgen::SerializeRecording(Repaired(original, GetParam().kept, true)), Repair(folder, bytes));
}

INSTANTIATE_TEST_SUITE_P(Codecs, RescanOverwrittenEntryTest,
                         ::testing::Values(RescanCase{"Jpeg", Codec::Jpeg, {0, 1, 3, 4, 5}},
                                           RescanCase{"Mpeg4", Codec::Mpeg4, {0, 3, 4}},
                                           RescanCase{"H264", Codec::H264, {0, 3, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReconstructTavTest, Mpeg4RescanOfFiveEntriesKeepsFour) {
  // Every offset one byte late (the chain still holds): the first entry lacks
  // its start code, the rescan finds all five, the fifth has no successor.
  ScratchFolder folder;
  const Recording original = tavgen::MakeRecording(SmallSpec(Codec::Mpeg4, 5));
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(original);
  for (int i = 0; i < 5; ++i) {
    _struct_video_index row = testsupport::VideoRowOf(bytes, i);
    row.offset += 1;
    testsupport::SetVideoRow(bytes, i, row);
  }
  EXPECT_EQ(tavgen::SerializeRecording(Repaired(original, Rows({0, 1, 2, 3}), false)), Repair(folder, bytes));
}

struct FileEndCase {
  const char* name;
  Codec codec;
  int video;
  int audio;
};

class FileEndZeroTest : public ::testing::TestWithParam<FileEndCase> {};

// file_end 0 with sound frames: it is filled from the last video entry, or
// from the last audio entry when there is no video, and the header written.
TEST_P(FileEndZeroTest, IsFilledAndTheHeaderRewritten) {
  ScratchFolder folder;
  const FileEndCase& c = GetParam();
  Recording original = tavgen::MakeRecording(SmallSpec(c.codec, c.video, c.audio));
  original.with_data_sizes = c.audio > 0;
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(original);
  ASSERT_TRUE(tavgen::ApplyDamage(bytes, Damage::FileEndZero, 0));
  EXPECT_EQ(tavgen::SerializeRecording(original), Repair(folder, bytes));
}

INSTANTIATE_TEST_SUITE_P(Files, FileEndZeroTest,
                         ::testing::Values(FileEndCase{"JpegVideoOnly", Codec::Jpeg, 8, 0},
                                           FileEndCase{"H264AudioOnly", Codec::H264, 0, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TrailingCase {
  const char* name;
  Codec codec;
  int audio;
};

class TrailingBytesTest : public ::testing::TestWithParam<TrailingCase> {};

// Trailing bytes are cut; the header region stays as it was (the unused
// bytes below header_sum prove it) and only header_sum is recomputed.
TEST_P(TrailingBytesTest, AreCutAndOnlyTheSumRecomputed) {
  ScratchFolder folder;
  const Recording original = tavgen::MakeRecording(SmallSpec(GetParam().codec, 4, GetParam().audio));
  std::vector<uint8_t> expected = tavgen::SerializeRecording(original);
  const size_t sumAt = static_cast<size_t>(original.header.data_offset) - 4;
  std::memset(expected.data() + sumAt - 40, 0x3C, 40);
  const uint32_t sum = testsupport::ByteSum(expected, sumAt);
  for (size_t i = 0; i < 4; ++i) expected[sumAt + i] = static_cast<uint8_t>(sum >> (8 * i));
  std::vector<uint8_t> bytes = expected;
  std::memset(bytes.data() + sumAt, 0, 4);
  ASSERT_TRUE(tavgen::ApplyDamage(bytes, Damage::TrailingBytes, 500));
  EXPECT_EQ(expected, Repair(folder, bytes));
}

INSTANTIATE_TEST_SUITE_P(Files, TrailingBytesTest,
                         ::testing::Values(TrailingCase{"JpegWithAudio", Codec::Jpeg, 3},
                                           TrailingCase{"Mpeg4WithoutAudio", Codec::Mpeg4, 0},
                                           TrailingCase{"H264WithoutAudio", Codec::H264, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  Codec codec;
  int video;
  int audio;
  void (*damage)(std::vector<uint8_t>&);
};

class RefusedRepairTest : public ::testing::TestWithParam<RefusedCase> {};

// Files the repair must refuse give -1 and stay exactly as they were.
TEST_P(RefusedRepairTest, GivesMinusOneAndChangesNothing) {
  ScratchFolder folder;
  const RefusedCase& c = GetParam();
  std::vector<uint8_t> bytes =
      tavgen::SerializeRecording(tavgen::MakeRecording(SmallSpec(c.codec, c.video, c.audio)));
  c.damage(bytes);
  EXPECT_EQ(bytes, Repair(folder, bytes, -1));
}

namespace {

void EditRow(std::vector<uint8_t>& bytes, int index, void (*edit)(_struct_video_index&)) {
  _struct_video_index row = testsupport::VideoRowOf(bytes, index);
  edit(row);
  testsupport::SetVideoRow(bytes, index, row);
}

void YearTwoThousand(std::vector<uint8_t>& bytes) {
  EditRow(bytes, 3, [](_struct_video_index& row) { row.time = MakeFileTime(2000, 12, 31, 23, 59, 59, 0); });
  tavgen::ApplyDamage(bytes, Damage::FileEndZero, 0);
}
void HundredExtraFrames(std::vector<uint8_t>& bytes) {
  EditRow(bytes, 1, [](_struct_video_index& row) { row.extra_frames = 100; });
  tavgen::ApplyDamage(bytes, Damage::TrailingBytes, 10);
}
void EmptyEntry(std::vector<uint8_t>& bytes) {
  EditRow(bytes, 2, [](_struct_video_index& row) { row.size = 0; });
}
void AudioInYear3000(std::vector<uint8_t>& bytes) {
  const _struct_file_header header = testsupport::HeaderOf(bytes);
  const size_t at = kTavHeaderSize + static_cast<size_t>(header.video_count) * kTavVideoIndexSize;
  _struct_audio_index row;
  DecodeAudioIndex(bytes.data() + at, row);
  row.time = MakeFileTime(3000, 1, 1, 0, 0, 0, 0);
  EncodeAudioIndex(row, bytes.data() + at);
  tavgen::ApplyDamage(bytes, Damage::TrailingBytes, 10);
}
void SingleEntryOverwritten(std::vector<uint8_t>& bytes) {
  tavgen::ApplyDamage(bytes, Damage::OverwrittenEntry, 0);
}
void NoEntryFits(std::vector<uint8_t>& bytes) { tavgen::ApplyDamage(bytes, Damage::TablesBeyondData, 3); }
void AbsurdCount(std::vector<uint8_t>& bytes) { tavgen::ApplyDamage(bytes, Damage::AbsurdCount, 0); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedRepairTest,
    ::testing::Values(RefusedCase{"EntryInYear2000", Codec::Jpeg, 5, 0, YearTwoThousand},
                      RefusedCase{"HundredExtraFrames", Codec::Mpeg4, 3, 0, HundredExtraFrames},
                      RefusedCase{"EmptyEntry", Codec::H264, 3, 0, EmptyEntry},
                      RefusedCase{"AudioInYear3000", Codec::H264, 3, 2, AudioInYear3000},
                      RefusedCase{"RescanFindsNothing", Codec::Jpeg, 1, 0, SingleEntryOverwritten},
                      RefusedCase{"FirstEntryBeyondTheEnd", Codec::Mpeg4, 3, 0, NoEntryFits},
                      RefusedCase{"AbsurdCount", Codec::Jpeg, 3, 0, AbsurdCount}),
    [](const auto& info) { return std::string(info.param.name); });

struct BorderCase {
  const char* name;
  Codec codec;
  int shift;  // entry 1 starts `shift` bytes before the first chunk border
  std::vector<int> kept;
};

class RescanChunkBorderTest : public ::testing::TestWithParam<BorderCase> {};

// A marker lying across the border of the first 65536-byte chunk is still
// found, and the data moved down to the start of the data area.
TEST_P(RescanChunkBorderTest, FindsMarkersAcrossTheBorder) {
  ScratchFolder folder;
  const BorderCase& c = GetParam();
  Recording original = tavgen::MakeRecording(SmallSpec(c.codec, 5));
  ExpectUniqueVideoSizes(original);
  original.first_video_offset = 65536 - c.shift - static_cast<int32_t>(original.video[0].data.size());
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(original);
  ASSERT_TRUE(tavgen::ApplyDamage(bytes, Damage::OverwrittenEntry, 3));
  EXPECT_EQ(tavgen::SerializeRecording(Repaired(original, c.kept, false)), Repair(folder, bytes));
}

INSTANTIATE_TEST_SUITE_P(Markers, RescanChunkBorderTest,
                         ::testing::Values(BorderCase{"JpegStartAcross", Codec::Jpeg, 1, {0, 1, 2, 4}},
                                           BorderCase{"JpegEndAcross", Codec::Jpeg, -1, {0, 1, 2, 4}},
                                           BorderCase{"JpegAtBorder", Codec::Jpeg, 0, {0, 1, 2, 4}},
                                           BorderCase{"H264Across1", Codec::H264, 1, {0, 1}},
                                           BorderCase{"H264Across2", Codec::H264, 2, {0, 1}},
                                           BorderCase{"H264Across4", Codec::H264, 4, {0, 1}},
                                           BorderCase{"Mpeg4Across3", Codec::Mpeg4, 3, {0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MoveFileBlockTest, CopiesOverlappingRangesAndZeroFillsWhatCannotBeRead) {
  ScratchFolder folder;
  const std::string path = folder.File("block");
  const std::vector<uint8_t> digits = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  ASSERT_EQ(0, tavgen::WriteBytes(path, digits));
  CTavFile file;
  ASSERT_TRUE(file.Open(path, CTavFile::Mode::ReadWrite));
  EXPECT_EQ(0, MoveFileBlock(file, 2, 0, 6));
  EXPECT_EQ(0, MoveFileBlock(file, 0, 8, 4));  // two bytes beyond the end
  file.Close();
  const std::vector<uint8_t> expected = {'8', '9', 0, 0, '2', '3', '4', '5', '8', '9'};
  EXPECT_EQ(expected, tavgen::ReadBytes(path));
}

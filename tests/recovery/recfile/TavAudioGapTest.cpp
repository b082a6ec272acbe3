// A recording whose audio table has a gap: the check calls it unusable, and
// the minute scan used to delete it with all its video. The repair now ends
// the audio table before the gap, so the video stays and is indexed.
// The first case has the shape of the fuzzer's finding
// (fuzz/regressions/fuzz_tav_reconstruct/unsound-audio-chain-repaired-then-deleted.tav):
// an H.264 file whose last video entry also runs beyond the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "recovery/recfile/FileInfo.h"
#include "recovery/recfile/SoundInfo.h"
#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavReconstruct.h"
#include "recovery/recfile/TavTime.h"
#include "tests/recovery/recfile/FileInfoTestFolder.h"
#include "tests/recovery/recfile/TavTestSupport.h"

namespace {

using tavgen::Codec;

constexpr int kDay = 20240105;

size_t AudioRowAt(const std::vector<uint8_t>& bytes, int index) {
  return kTavHeaderSize + static_cast<size_t>(testsupport::HeaderOf(bytes).video_count) * kTavVideoIndexSize +
         static_cast<size_t>(index) * kTavAudioIndexSize;
}

_struct_audio_index AudioRowOf(const std::vector<uint8_t>& bytes, int index) {
  _struct_audio_index row;
  DecodeAudioIndex(bytes.data() + AudioRowAt(bytes, index), row);
  return row;
}

// Moves audio entries `from` onwards `by` bytes further: a gap in front of
// entry `from`.
void OpenGap(std::vector<uint8_t>& bytes, int from, int by) {
  for (int i = from; i < testsupport::HeaderOf(bytes).audio_count; ++i) {
    _struct_audio_index row = AudioRowOf(bytes, i);
    row.offset += by;
    EncodeAudioIndex(row, bytes.data() + AudioRowAt(bytes, i));
  }
}

struct GapCase {
  const char* name;
  Codec codec;
  int videoCount;
  int gapBefore;       // audio entry the gap lies in front of
  bool lastBeyondEnd;  // the last video entry also runs beyond the file
  int videoKept;
  bool audioZeroed;  // audio lost with the dropped video entry
};

class AudioGapTest : public FileInfoTestFolder, public ::testing::WithParamInterface<GapCase> {};

TEST_P(AudioGapTest, MinuteRowKeepsTheVideoAndTheAudioBeforeTheGap) {
  const GapCase& gap = GetParam();
  const std::string program = PathOf("Rebuild4");
  std::ofstream(program).put('x');
  CRecoverLog log;
  log.m_strModulePath = program;
  log.m_nLogLevel = 1;

  tavgen::RecordingSpec spec = testsupport::SmallSpec(gap.codec, gap.videoCount, 4);
  spec.start = MakeFileTime(2024, 1, 5, 7, 5, 0, 0);
  const tavgen::Recording original = tavgen::MakeRecording(spec);
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(original);
  OpenGap(bytes, gap.gapBefore, 768);
  if (gap.lastBeyondEnd) {
    _struct_video_index last = testsupport::VideoRowOf(bytes, gap.videoCount - 1);
    last.size += 1 << 20;
    testsupport::SetVideoRow(bytes, gap.videoCount - 1, last);
  }
  const std::string path = tavgen::StoreFilePath(m_root.string(), kDay, 3, 7, 5, "rec");
  ASSERT_EQ(0, tavgen::WriteBytes(path, bytes));
  ASSERT_EQ(-2, CheckTavFile(path));

  _struct_cnt_info rec;
  rec.rec_id = "rec";
  rec.cam_id = 3;
  rec.hour = 7;
  rec.minute = 5;
  ASSERT_EQ(0, GetCNTInfoAt(path, kDay, rec, log));
  EXPECT_EQ(0, CheckTavFile(path));

  const std::vector<uint8_t> after = tavgen::ReadBytes(path);
  const _struct_file_header header = testsupport::HeaderOf(after);
  EXPECT_EQ(header.video_count, gap.videoKept);
  EXPECT_EQ(header.audio_count, gap.gapBefore);
  for (int i = 0; i < gap.videoKept; ++i) {
    const _struct_video_index row = testsupport::VideoRowOf(after, i);
    const std::vector<uint8_t>& data = original.video[static_cast<size_t>(i)].data;
    ASSERT_EQ(static_cast<size_t>(row.size), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), after.begin() + header.data_offset + row.offset)) << i;
  }
  const _struct_video_index lastVideo = testsupport::VideoRowOf(after, gap.videoKept - 1);
  const size_t audioStart = static_cast<size_t>(header.data_offset) + static_cast<size_t>(lastVideo.offset) +
                            static_cast<size_t>(lastVideo.size);
  for (int i = 0; i < gap.gapBefore; ++i) {
    const _struct_audio_index row = AudioRowOf(after, i);
    std::vector<uint8_t> expected = original.audio[static_cast<size_t>(i)].data;
    if (gap.audioZeroed) std::fill(expected.begin(), expected.end(), 0);
    ASSERT_EQ(static_cast<size_t>(row.size), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), after.begin() + audioStart + row.offset)) << i;
  }
  EXPECT_EQ(1, GetSoundFromFile(path));
  EXPECT_EQ(static_cast<int64_t>(after.size()), rec.size);
}

INSTANTIATE_TEST_SUITE_P(Files, AudioGapTest,
                         ::testing::Values(GapCase{"JpegGapOnly", Codec::Jpeg, 8, 2, false, 8, false},
                                           GapCase{"H264GapAndLastBeyondEnd", Codec::H264, 3, 1, true, 2,
                                                   true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Damage that the check calls unusable for another reason is still not
// repaired: only gaps in the tables open the way to the repair.
TEST(AudioGapOnlyTest, TellsTheAudioGapFromOtherUnusableDamage) {
  testsupport::ScratchFolder folder;
  const std::string path = folder.File("05_rec.tav");
  const std::vector<uint8_t> sound =
      tavgen::SerializeRecording(tavgen::MakeRecording(testsupport::SmallSpec(Codec::Jpeg, 6, 4)));
  std::vector<uint8_t> gap = sound;
  OpenGap(gap, 2, 100);
  std::vector<uint8_t> videoGapToo = gap;
  _struct_video_index row = testsupport::VideoRowOf(videoGapToo, 3);
  row.offset += 10;
  testsupport::SetVideoRow(videoGapToo, 3, row);
  std::vector<uint8_t> negativeVideoOffset = sound;
  row = testsupport::VideoRowOf(negativeVideoOffset, 0);
  row.offset = -5;
  testsupport::SetVideoRow(negativeVideoOffset, 0, row);
  std::vector<uint8_t> wrongCodec = gap;
  ASSERT_TRUE(tavgen::ApplyDamage(wrongCodec, tavgen::Damage::WrongCodec, 0));

  // A gap in the video table opens the way too (the repair's rescan mends it).
  const struct {
    const std::vector<uint8_t>* bytes;
    int expected;
  } cases[] = {{&sound, 0}, {&gap, 1}, {&videoGapToo, 1}, {&negativeVideoOffset, 0}, {&wrongCodec, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(0, tavgen::WriteBytes(path, *c.bytes));
    EXPECT_EQ(c.expected, HasBrokenChainOnly(path));
  }
  EXPECT_EQ(0, HasBrokenChainOnly(folder.File("missing.tav")));
}

}  // namespace

// A recording whose video table has a gap while every frame carries its
// markers: the frame check finds nothing wrong, yet the consistency check
// calls the file unusable, and the minute scan used to delete it. The repair
// now moves the entries it finds together (the rescan), so both readers of
// the minute row repair the file and index it.
#include <gtest/gtest.h>

#include <fstream>

#include "recovery/recfile/FileInfo.h"
#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavHeaderRegion.h"
#include "recovery/recfile/TavReconstruct.h"
#include "recovery/recfile/TavRegionCache.h"
#include "tests/recovery/recfile/FileInfoTestFolder.h"
#include "tests/recovery/recfile/TavTestSupport.h"

namespace {

using tavgen::Codec;

constexpr int kDay = 20240105;
constexpr int kVideoCount = 8;
constexpr int kGapBefore = 3;

struct GapCase {
  const char* name;
  Codec codec;
  bool fastReader;
  // The rescan confirms an MPEG-4 or H.264 entry only up to the next start
  // code: the entry in front of the gap (its candidate takes in the gap) and
  // the last entry (no start code follows) cannot be confirmed.
  std::vector<int> kept;
};

class VideoGapTest : public FileInfoTestFolder, public ::testing::WithParamInterface<GapCase> {
 protected:
  int ReadMinuteRow(bool fast, _struct_cnt_info& rec) {
    const std::string program = PathOf("Rebuild4");
    std::ofstream(program).put('x');
    CRecoverLog log;
    log.m_strModulePath = program;
    log.m_nLogLevel = 1;
    rec.rec_id = "rec";
    rec.cam_id = 3;
    rec.hour = 10;
    rec.minute = 15;
    const std::string path = tavgen::StoreFilePath(m_root.string(), kDay, 3, 10, 15, "rec");
    if (!fast) return GetCNTInfoAt(path, kDay, rec, log);
    CTavRegionCache cache;
    CTavHeaderRegion region;
    return GetCNTInfoFastAt(path, kDay, rec, log, cache, region);
  }
};

TEST_P(VideoGapTest, RepairMovesTheFramesTogetherAndTheMinuteIsIndexed) {
  const GapCase& c = GetParam();
  const tavgen::Recording original = tavgen::MakeRecording(testsupport::SmallSpec(c.codec, kVideoCount, 4));
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(original);
  ASSERT_TRUE(tavgen::ApplyDamage(bytes, tavgen::Damage::VideoGap, kGapBefore));
  const std::string path = tavgen::StoreFilePath(m_root.string(), kDay, 3, 10, 15, "rec");
  ASSERT_EQ(0, tavgen::WriteBytes(path, bytes));
  ASSERT_EQ(-2, CheckTavFile(path));
  ASSERT_EQ(1, HasBrokenChainOnly(path));

  _struct_cnt_info rec;
  ASSERT_EQ(0, ReadMinuteRow(c.fastReader, rec));
  EXPECT_EQ(0, CheckTavFile(path));

  const std::vector<uint8_t> after = tavgen::ReadBytes(path);
  const _struct_file_header header = testsupport::HeaderOf(after);
  ASSERT_EQ(static_cast<size_t>(header.video_count), c.kept.size());
  int64_t expectedOffset = 0;
  for (size_t row = 0; row < c.kept.size(); ++row) {
    const _struct_video_index entry = testsupport::VideoRowOf(after, static_cast<int>(row));
    const tavgen::VideoEntry& source = original.video[static_cast<size_t>(c.kept[row])];
    EXPECT_EQ(entry.time, source.time) << row;
    EXPECT_EQ(entry.offset, expectedOffset) << row;
    ASSERT_EQ(static_cast<size_t>(entry.size), source.data.size()) << row;
    EXPECT_TRUE(
        std::equal(source.data.begin(), source.data.end(), after.begin() + header.data_offset + entry.offset))
        << row;
    expectedOffset += entry.size;
  }
  // The audio is handled as for any rescan: its entries stay and describe
  // zero bytes.
  EXPECT_EQ(header.audio_count, 4);
  EXPECT_EQ(static_cast<int64_t>(after.size()), rec.size);
  if (c.codec == Codec::Jpeg) {
    EXPECT_EQ(kVideoCount, rec.img);
  } else {
    EXPECT_GT(rec.img, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoGapTest,
                         ::testing::Values(GapCase{"Jpeg", Codec::Jpeg, false, {0, 1, 2, 3, 4, 5, 6, 7}},
                                           GapCase{"Mpeg4", Codec::Mpeg4, false, {0, 1, 3, 4, 5, 6}},
                                           GapCase{"H264", Codec::H264, false, {0, 1, 3, 4, 5, 6}},
                                           GapCase{
                                               "JpegFastReader", Codec::Jpeg, true, {0, 1, 2, 3, 4, 5, 6, 7}},
                                           GapCase{"H264FastReader", Codec::H264, true, {0, 1, 3, 4, 5, 6}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A gap behind entries that run beyond the end: the entries beyond are
// dropped as before, and the gap among the rest is still mended.
TEST(ReconstructVideoGapTest, GapAndEntriesBeyondTheEndTogether) {
  testsupport::ScratchFolder folder;
  const std::string path = folder.File("15_rec.tav");
  const tavgen::Recording original = tavgen::MakeRecording(testsupport::SmallSpec(Codec::Jpeg, kVideoCount));
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(original);
  ASSERT_TRUE(tavgen::ApplyDamage(bytes, tavgen::Damage::VideoGap, kGapBefore));
  ASSERT_TRUE(tavgen::ApplyDamage(bytes, tavgen::Damage::TablesBeyondData, 2));
  ASSERT_EQ(0, tavgen::WriteBytes(path, bytes));
  ASSERT_EQ(0, ReconstructTav(path));
  EXPECT_EQ(0, CheckTavFile(path));
  EXPECT_EQ(kVideoCount - 2, testsupport::HeaderOf(tavgen::ReadBytes(path)).video_count);
}

}  // namespace

#include <cstring>

#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavTime.h"
#include "recovery/recfile/TavUnite.h"
#include "tests/recovery/recfile/TavTestSupport.h"

using tavgen::Codec;
using tavgen::Recording;
using testsupport::ScratchFolder;
using testsupport::SmallSpec;

namespace {

const char kMain[] = "15_1234.tav";
const char kExtended[] = "15_1234_01.tav";

// The part of a recording whose video and audio entries pass `keep`, with
// its own file range.
template <typename Keep>
Recording Part(const Recording& whole, Keep keep) {
  Recording part = whole;
  part.video.clear();
  part.audio.clear();
  for (size_t i = 0; i < whole.video.size(); ++i) {
    if (keep(i, true)) part.video.push_back(whole.video[i]);
  }
  for (size_t i = 0; i < whole.audio.size(); ++i) {
    if (keep(i, false)) part.audio.push_back(whole.audio[i]);
  }
  TavFileTime first = ~TavFileTime{0};
  TavFileTime last = 0;
  for (const auto& e : part.video) first = std::min(first, e.time), last = std::max(last, e.time);
  for (const auto& e : part.audio) first = std::min(first, e.time), last = std::max(last, e.time);
  part.header.file_start = first;
  part.header.file_end = last;
  return part;
}

struct UnitePair {
  ScratchFolder folder;
  std::string main = folder.File(kMain);
  std::string extended = folder.File(kExtended);

  void Write(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    ASSERT_EQ(0, tavgen::WriteBytes(main, a));
    ASSERT_EQ(0, tavgen::WriteBytes(extended, b));
  }
};

}  // namespace

TEST(UniteTavDataTest, InterleavesBothFilesInTimeOrder) {
  // A holds the even seconds, B the odd ones, each with its own sound: the
  // result is the whole recording, B's entries at offsets between A's.
  UnitePair pair;
  const Recording whole = tavgen::MakeRecording(SmallSpec(Codec::H264, 60, 60));
  const Recording a = Part(whole, [](size_t i, bool) { return i % 2 == 0; });
  const Recording b = Part(whole, [](size_t i, bool) { return i % 2 == 1; });
  pair.Write(tavgen::SerializeRecording(a), tavgen::SerializeRecording(b));
  const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read;
  std::filesystem::permissions(pair.main, mode);
  EXPECT_EQ(0, UniteTavData(pair.main, pair.extended));
#ifndef _WIN32  // Windows files have no permission bits: the folder's access rules hold
  EXPECT_EQ(mode, std::filesystem::status(pair.main).permissions());
#endif
  const std::vector<uint8_t> result = tavgen::ReadBytes(pair.main);
  EXPECT_EQ(tavgen::SerializeRecording(whole), result);
  EXPECT_EQ(b.header.file_end, testsupport::HeaderOf(result).file_end);
  EXPECT_EQ(std::vector<std::string>{kMain}, pair.folder.Names());
  EXPECT_EQ(0, CheckTavFile(pair.main));
}

TEST(UniteTavDataTest, AnEntryOfTheSameTimeIsTakenFromTheMainFileOnce) {
  UnitePair pair;
  const Recording whole = tavgen::MakeRecording(SmallSpec(Codec::Jpeg, 10));
  const Recording a = Part(whole, [](size_t i, bool) { return i <= 5; });
  Recording b = Part(whole, [](size_t i, bool) { return i >= 5; });
  b.video.front().data = tavgen::EncodeJpegPicture(48, 32, 99, 99, 75);  // same time, other picture
  pair.Write(tavgen::SerializeRecording(a), tavgen::SerializeRecording(b));
  EXPECT_EQ(0, UniteTavData(pair.main, pair.extended));
  EXPECT_EQ(tavgen::SerializeRecording(whole), tavgen::ReadBytes(pair.main));
}

TEST(UniteTavDataTest, ExtendedFileWithoutSoundKeepsTheMainFilesSoundAfterTheVideo) {
  UnitePair pair;
  const Recording whole = tavgen::MakeRecording(SmallSpec(Codec::Mpeg4, 20, 20));
  const Recording a = Part(whole, [](size_t i, bool video) { return !video || i < 10; });
  const Recording b = Part(whole, [](size_t i, bool video) { return video && i >= 10; });
  pair.Write(tavgen::SerializeRecording(a), tavgen::SerializeRecording(b));
  EXPECT_EQ(0, UniteTavData(pair.main, pair.extended));
  EXPECT_EQ(tavgen::SerializeRecording(whole), tavgen::ReadBytes(pair.main));
}

TEST(UniteTavDataTest, WritesTheDataSizesRecordAlsoWithoutSound) {
  UnitePair pair;
  Recording whole = tavgen::MakeRecording(SmallSpec(Codec::Jpeg, 6));
  Recording a = Part(whole, [](size_t i, bool) { return i < 3; });
  Recording b = Part(whole, [](size_t i, bool) { return i >= 3; });
  a.with_data_sizes = false;
  b.with_data_sizes = false;
  pair.Write(tavgen::SerializeRecording(a), tavgen::SerializeRecording(b));
  EXPECT_EQ(0, UniteTavData(pair.main, pair.extended));
  EXPECT_EQ(tavgen::SerializeRecording(whole), tavgen::ReadBytes(pair.main));
}

TEST(UniteTavDataTest, ANegativeCountIsAnEmptyTable) {
  // The extended file says -5 audio entries and has none: its video is
  // united like any other instead of the file being given up.
  UnitePair pair;
  const Recording whole = tavgen::MakeRecording(SmallSpec(Codec::Mpeg4, 20, 20));
  const Recording a = Part(whole, [](size_t i, bool video) { return !video || i < 10; });
  const Recording b = Part(whole, [](size_t i, bool video) { return video && i >= 10; });
  std::vector<uint8_t> extended = tavgen::SerializeRecording(b);
  const int32_t negative = -5;
  std::memcpy(extended.data() + 64, &negative, 4);
  pair.Write(tavgen::SerializeRecording(a), extended);
  EXPECT_EQ(0, UniteTavData(pair.main, pair.extended));
  EXPECT_EQ(tavgen::SerializeRecording(whole), tavgen::ReadBytes(pair.main));
}

struct FailureCase {
  const char* name;
  int mainEntries;       // -1: main file cut inside its header
  int extendedEntries;   // -1: no extended file
  bool extendedDataCut;  // the extended file's data ends early
  bool extendedAbsurd;   // the extended file's count runs beyond any header region
  int result;
  bool extendedSurvives;  // its content replaces the main file
  bool bothStay;          // neither file is given up
};

class UniteFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Inputs whose content cannot be united leave one file under the main name:
// the extended file's content when it had more entries, else the main
// file's. A file that cannot be opened or read where its tables say its
// bytes are gives up nothing: both files stay as they were.
TEST_P(UniteFailureTest, GivesUpAFileOnlyForItsContent) {
  const FailureCase& c = GetParam();
  UnitePair pair;
  const Codec codec = Codec::Mpeg4;  // 4096-byte header region: at most 167 entries
  std::vector<uint8_t> a = tavgen::SerializeRecording(
      tavgen::MakeRecording(SmallSpec(codec, c.mainEntries < 0 ? 3 : c.mainEntries)));
  if (c.mainEntries < 0) a.resize(40);
  ASSERT_EQ(0, tavgen::WriteBytes(pair.main, a));
  std::vector<uint8_t> b;
  if (c.extendedEntries >= 0) {
    tavgen::RecordingSpec spec = SmallSpec(codec, c.extendedEntries);
    spec.start = AddMilliseconds(spec.start, 500);
    spec.seed = 3;
    b = tavgen::SerializeRecording(tavgen::MakeRecording(spec));
    if (c.extendedDataCut) b.resize(b.size() - 10);
    if (c.extendedAbsurd) {
      ASSERT_TRUE(tavgen::ApplyDamage(b, tavgen::Damage::AbsurdCount, 0));
    }
    ASSERT_EQ(0, tavgen::WriteBytes(pair.extended, b));
  }
  EXPECT_EQ(c.result, UniteTavData(pair.main, pair.extended));
  EXPECT_EQ(c.extendedSurvives ? b : a, tavgen::ReadBytes(pair.main));
  if (c.bothStay && c.extendedEntries >= 0) {
    EXPECT_EQ(b, tavgen::ReadBytes(pair.extended));
    EXPECT_EQ((std::vector<std::string>{kMain, kExtended}), pair.folder.Names());
  } else {
    EXPECT_EQ(std::vector<std::string>{kMain}, pair.folder.Names());
  }
}

constexpr int kKept = kTavIoError;

INSTANTIATE_TEST_SUITE_P(
    Paths, UniteFailureTest,
    ::testing::Values(
        FailureCase{"ExtendedMissing", 20, -1, false, false, kKept, false, true},
        FailureCase{"MainHeaderUnreadable", -1, 50, false, false, kKept, false, true},
        FailureCase{"ExtendedDataCutExtendedHasMore", 20, 50, true, false, kKept, false, true},
        FailureCase{"ExtendedDataCutMainHasMore", 50, 20, true, false, kKept, false, true},
        FailureCase{"ExtendedTablesBeyondAnyHeaderRegion", 20, 50, false, true, -1, false, false},
        FailureCase{"MergedTablesDoNotFit", 100, 100, false, false, -1, false, false},
        FailureCase{"MergedTablesDoNotFitExtendedHasMore", 60, 120, false, false, -1, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyFileBlockTest, FailsOnAShortRead) {
  ScratchFolder folder;
  ASSERT_EQ(0, tavgen::WriteBytes(folder.File("from"), {1, 2, 3, 4, 5}));
  ASSERT_EQ(0, tavgen::WriteBytes(folder.File("to"), {9, 9, 9}));
  CTavFile from;
  CTavFile to;
  ASSERT_TRUE(from.Open(folder.File("from"), CTavFile::Mode::ReadOnly));
  ASSERT_TRUE(to.Open(folder.File("to"), CTavFile::Mode::ReadWrite));
  EXPECT_EQ(0, CopyFileBlock(3, to, 1, from, 2));
  EXPECT_EQ(-1, CopyFileBlock(4, to, 0, from, 2));
  to.Close();
  EXPECT_EQ((std::vector<uint8_t>{9, 3, 4, 5}), tavgen::ReadBytes(folder.File("to")));
}

// With a give-up step (the run's quarantine), the file a unite gives up
// leaves through it with its bytes, whichever of the two it is, and the
// survivor takes the main name as before.
TEST(UniteTavDataTest, TheFileGivenUpLeavesThroughTheGiveUpStep) {
  struct Case {
    const char* name;
    int mainEntries;
    int extendedEntries;
    bool extendedSurvives;
  };
  const Case cases[] = {{"main has more", 100, 100, false}, {"extended has more", 60, 120, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitePair pair;
    const std::vector<uint8_t> a =
        tavgen::SerializeRecording(tavgen::MakeRecording(SmallSpec(Codec::Mpeg4, c.mainEntries)));
    tavgen::RecordingSpec spec = SmallSpec(Codec::Mpeg4, c.extendedEntries);
    spec.start = AddMilliseconds(spec.start, 500);
    spec.seed = 3;
    const std::vector<uint8_t> b = tavgen::SerializeRecording(tavgen::MakeRecording(spec));
    pair.Write(a, b);
    std::vector<std::vector<uint8_t>> givenUp;
    const TavGiveUp giveUp = [&givenUp](const std::string& path) {
      givenUp.push_back(tavgen::ReadBytes(path));
      return TavDeleteFile(path);
    };
    EXPECT_EQ(-1, UniteTavData(pair.main, pair.extended, giveUp));
    EXPECT_EQ(c.extendedSurvives ? b : a, tavgen::ReadBytes(pair.main));
    EXPECT_EQ(givenUp, (std::vector<std::vector<uint8_t>>{c.extendedSurvives ? a : b}));
    EXPECT_EQ(std::vector<std::string>{kMain}, pair.folder.Names());
  }
}

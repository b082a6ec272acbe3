// Uniting an extended file with its main file while file operations fail:
// after every fault both files are their originals byte for byte, or the
// main file is the whole united file (header sum included) and the extended
// file is gone. Which file holds more entries plays no part: a failed file
// operation never gives up a recording.
#include <iostream>
#include <map>

#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavUnite.h"
#include "tests/recovery/recfile/FaultTestSupport.h"
#include "tests/recovery/recfile/TavTestSupport.h"
#include "tests/support/FaultLoop.h"

namespace {

using tavgen::Codec;
using tavgen::Recording;
using testsupport::FailEachOperation;
using testsupport::FaultLoopOptions;
using testsupport::FaultShot;
using testsupport::ScratchFolder;
using testsupport::SmallSpec;

// The entries of `whole` from `first` on, up to (not including) `end`.
Recording Slice(const Recording& whole, size_t first, size_t end) {
  Recording part = whole;
  part.video.assign(whole.video.begin() + static_cast<std::ptrdiff_t>(first),
                    whole.video.begin() + static_cast<std::ptrdiff_t>(end));
  part.audio.assign(whole.audio.begin() + static_cast<std::ptrdiff_t>(first),
                    whole.audio.begin() + static_cast<std::ptrdiff_t>(end));
  part.header.file_start = part.video.front().time;
  part.header.file_end = part.video.back().time;
  return part;
}

struct UniteCase {
  const char* name;
  Codec codec;
  size_t mainEntries;  // of 12 video and 12 audio entries; the rest are extended
};

class UniteFaultTest : public ::testing::TestWithParam<std::tuple<UniteCase, bool>> {};

TEST_P(UniteFaultTest, MainFileIsAlwaysWhole) {
  const auto& [uniteCase, sticky] = GetParam();
  ScratchFolder folder;
  const std::string mainPath = folder.File("15_1234.tav");
  const std::string extendedPath = folder.File("15_1234_01.tav");
  const Recording whole = tavgen::MakeRecording(SmallSpec(uniteCase.codec, 12, 12));
  const std::vector<uint8_t> a = tavgen::SerializeRecording(Slice(whole, 0, uniteCase.mainEntries));
  const std::vector<uint8_t> b = tavgen::SerializeRecording(Slice(whole, uniteCase.mainEntries, 12));
  auto prepare = [&] {
    ASSERT_EQ(0, tavgen::WriteBytes(mainPath, a));
    ASSERT_EQ(0, tavgen::WriteBytes(extendedPath, b));
  };
  prepare();
  ASSERT_EQ(0, UniteTavData(mainPath, extendedPath));
  const std::vector<uint8_t> united = tavgen::ReadBytes(mainPath);
  ASSERT_EQ(0, CheckTavFile(mainPath));
  ASSERT_NE(united, a);

  std::map<std::string, int> states;
  int result = 0;
  const auto summary = FailEachOperation(
      prepare, [&] { result = UniteTavData(mainPath, extendedPath); },
      [&](const FaultShot& shot) {
        const std::vector<uint8_t> main = tavgen::ReadBytes(mainPath);
        const bool extendedLeft = std::filesystem::exists(extendedPath);
        std::string state;
        if (result == 0) {
          // The united file, header sum included, and the extended file gone;
          // only a failed deletion of the extended file, the very last step,
          // leaves it beside the united file, whole.
          EXPECT_EQ(main, united) << "a reported unite is the whole united file";
          if (extendedLeft) {
            EXPECT_TRUE(shot.kind == platform::FileOp::Delete);
            EXPECT_EQ(tavgen::ReadBytes(extendedPath), b);
          }
          state = extendedLeft ? "united, extended's deletion failed" : "united";
        } else {
          // A failed file operation keeps both recordings as they were.
          EXPECT_EQ(kTavIoError, result);
          EXPECT_EQ(main, a) << "the main file is its original";
          EXPECT_TRUE(extendedLeft) << "the extended file is kept";
          if (extendedLeft) {
            EXPECT_EQ(tavgen::ReadBytes(extendedPath), b);
          }
          state = "both kept";
        }
        if (!shot.sticky) {
          for (const std::string& name : folder.Names()) {
            EXPECT_TRUE(name == "15_1234.tav" || name == "15_1234_01.tav") << "left behind: " << name;
          }
        }
        if (shot.injected()) ++states[state];
      },
      FaultLoopOptions{sticky});
  testsupport::PrintSummary(std::string("UniteTavData ") + uniteCase.name + (sticky ? ", sticky" : ""),
                            summary);
  std::cout << "[faults]   left:";
  for (const auto& [state, count] : states) std::cout << " [" << state << "]=" << count;
  std::cout << '\n';
}

INSTANTIATE_TEST_SUITE_P(Pairs, UniteFaultTest,
                         ::testing::Combine(::testing::Values(UniteCase{"MainLarger", Codec::Jpeg, 8},
                                                              UniteCase{"ExtendedLarger", Codec::H264, 3}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Sticky" : "Once");
                         });

}  // namespace

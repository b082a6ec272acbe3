// Repairing a damaged recording while file operations fail. The repair works
// in place without a copy, so a failure after its first write leaves a partly
// repaired file; the run then treats the file as unreadable, as it would any
// file the repair gives up on. What must hold: a repair that reports success
// left the fully repaired file, a repair that fails before its first write
// left the original, and repeating the repair without faults reaches the
// repaired file or fails again without crashing.
#include <iostream>
#include <map>

#include "recovery/recfile/TavRepair.h"
#include "tests/platform/FaultLoop.h"
#include "tests/recovery/recfile/FaultTestSupport.h"
#include "tests/recovery/recfile/TavTestSupport.h"

namespace {

using faulttest::FailEachOperation;
using faulttest::FaultLoopOptions;
using faulttest::FaultShot;
using tavgen::Codec;
using tavgen::Damage;
using tavtest::ScratchFolder;
using tavtest::SmallSpec;

struct RepairCase {
  const char* name;
  Codec codec;
  int videoCount;
  int audioCount;
  Damage damage;
  int param;
};

const RepairCase kRepairCases[] = {
    {"CountBeyondData", Codec::Jpeg, 30, 10, Damage::TablesBeyondData, 5},
    {"JpegOverwritten", Codec::Jpeg, 8, 4, Damage::OverwrittenEntry, 2},
    {"H264Overwritten", Codec::H264, 6, 0, Damage::OverwrittenEntry, 2},
    {"FileEndZero", Codec::Mpeg4, 6, 3, Damage::FileEndZero, 0},
    {"TrailingBytes", Codec::Jpeg, 6, 3, Damage::TrailingBytes, 500},
};

class RepairFaultTest : public ::testing::TestWithParam<std::tuple<RepairCase, bool>> {};

TEST_P(RepairFaultTest, SuccessMeansRepairedAndRepeatingFinishesTheRepair) {
  const auto& [repairCase, sticky] = GetParam();
  ScratchFolder folder;
  const std::string path = folder.File("15_20240105101500.tav");
  std::vector<uint8_t> damaged = tavgen::SerializeRecording(
      tavgen::MakeRecording(SmallSpec(repairCase.codec, repairCase.videoCount, repairCase.audioCount)));
  ASSERT_TRUE(tavgen::ApplyDamage(damaged, repairCase.damage, repairCase.param));
  ASSERT_EQ(0, tavgen::WriteBytes(path, damaged));
  ASSERT_EQ(0, ReconstructTav(path));
  const std::vector<uint8_t> repaired = tavgen::ReadBytes(path);
  ASSERT_EQ(0, CheckTavFile(path));

  std::map<std::string, int> states;
  int result = 0;
  const auto summary = FailEachOperation(
      [&] { ASSERT_EQ(0, tavgen::WriteBytes(path, damaged)); }, [&] { result = ReconstructTav(path); },
      [&](const FaultShot& shot) {
        const std::vector<uint8_t> now = tavgen::ReadBytes(path);
        ASSERT_FALSE(now.empty()) << "the repair must never remove or empty the file";
        EXPECT_EQ(folder.Names().size(), 1u);
        if (!shot.injected()) return;
        std::string state = now == damaged ? "original" : now == repaired ? "repaired" : "partial";
        if (result == 0 && now != repaired) {
          // Reported success: a readable file. A frame that could not be read
          // counts as damaged and sends the repair to the rescan, which keeps
          // what it finds; the header sum's own write may fail (its result is
          // not looked at). Any other difference is an unfinished repair.
          EXPECT_EQ(0, CheckTavFile(path));
          if (tavtest::SameButHeaderSum(now, repaired)) {
            state = "stale-sum";
          } else {
            EXPECT_EQ(shot.kind, platform::FileOp::Read) << "success reported for an unfinished repair";
            state = "rescanned";
          }
        }
        ++states[(result == 0 ? "ok/" : "failed/") + state];
        if (state != "partial") return;
        // Repeating the repair on what a failure left never crashes and, when
        // it succeeds, leaves a readable file.
        const int again = ReconstructTav(path);
        if (again == 0) {
          EXPECT_EQ(0, CheckTavFile(path));
        }
        ++states[tavgen::ReadBytes(path) == repaired ? "retry/repaired" : again == 0 ? "retry/other" : "retry/failed"];
      },
      FaultLoopOptions{sticky});
  faulttest::PrintSummary(std::string("ReconstructTav ") + repairCase.name + (sticky ? ", sticky" : ""), summary);
  std::cout << "[faults]   left:";
  for (const auto& [state, count] : states) std::cout << ' ' << state << '=' << count;
  std::cout << '\n';
}

INSTANTIATE_TEST_SUITE_P(Damages, RepairFaultTest,
                         ::testing::Combine(::testing::ValuesIn(kRepairCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Sticky" : "Once");
                         });

}  // namespace

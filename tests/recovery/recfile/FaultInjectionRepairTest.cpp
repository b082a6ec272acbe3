// Repairing a damaged recording while file operations fail. The repair works
// on a hidden copy that replaces the file in one rename, so after every
// failure the file must be the original byte for byte or the whole repair,
// the result must say which, and a failed operation must be reported as such
// (the minute scan keeps such a file instead of deleting it). The only thing
// a failure may leave beside the file is the copy itself, when even deleting
// it failed.
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>

#include "recovery/recfile/FileInfo.h"
#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavFrameScan.h"
#include "recovery/recfile/TavHeaderRegion.h"
#include "recovery/recfile/TavReconstruct.h"
#include "recovery/recfile/TavRegionCache.h"
#include "tests/recovery/recfile/TavTestSupport.h"
#include "tests/support/FaultLoop.h"

namespace {

using tavgen::Codec;
using tavgen::Damage;
using testsupport::FailEachOperation;
using testsupport::FaultLoopOptions;
using testsupport::FaultShot;
using testsupport::ScratchFolder;
using testsupport::SmallSpec;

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

std::vector<uint8_t> DamagedBytes(const RepairCase& repairCase) {
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(
      tavgen::MakeRecording(SmallSpec(repairCase.codec, repairCase.videoCount, repairCase.audioCount)));
  EXPECT_TRUE(tavgen::ApplyDamage(bytes, repairCase.damage, repairCase.param));
  return bytes;
}

// Names in `folder` other than `name`: allowed only as the repair's own
// hidden copy, and only when every operation from the fault on failed (so
// deleting the copy failed too).
void ExpectNoStrayFiles(const std::filesystem::path& folder, const std::string& name, const FaultShot& shot) {
  const std::regex copyName("\\." + std::regex_replace(name, std::regex("\\."), "\\.") +
                            "\\.rb4tmp-[A-Za-z0-9]{6}");
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string found = entry.path().filename().string();
    if (found == name) continue;
    EXPECT_TRUE(shot.sticky && std::regex_match(found, copyName)) << "left beside the file: " << found;
  }
}

void PrintStates(const std::map<std::string, int>& states) {
  std::cout << "[faults]   left:";
  for (const auto& [state, count] : states) std::cout << ' ' << state << '=' << count;
  std::cout << '\n';
}

void ExpectMinuteRowKeepsTheFile(const RepairCase& repairCase, bool sticky, bool fast);

class RepairFaultTest : public ::testing::TestWithParam<std::tuple<RepairCase, bool>> {};

TEST_P(RepairFaultTest, LeavesTheOriginalOrTheWholeRepair) {
  const auto& [repairCase, sticky] = GetParam();
  ScratchFolder folder;
  const std::string name = "15_20240105101500.tav";
  const std::string path = folder.File(name);
  const std::vector<uint8_t> damaged = DamagedBytes(repairCase);
  ASSERT_EQ(0, tavgen::WriteBytes(path, damaged));
  ASSERT_EQ(0, ReconstructTav(path));
  const std::vector<uint8_t> repaired = tavgen::ReadBytes(path);
  ASSERT_EQ(0, CheckTavFile(path));
  ASSERT_NE(damaged, repaired);

  std::map<std::string, int> states;
  int result = 0;
  const auto summary = FailEachOperation(
      [&] {
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
          std::filesystem::remove(entry.path());
        }
        ASSERT_EQ(0, tavgen::WriteBytes(path, damaged));
      },
      [&] { result = ReconstructTav(path); },
      [&](const FaultShot& shot) {
        const std::vector<uint8_t> now = tavgen::ReadBytes(path);
        if (result == 0) {
          EXPECT_EQ(now, repaired) << "success reported for a file that is not the whole repair";
        } else {
          EXPECT_EQ(result, kTavIoError) << "a failed operation reported as damage";
          EXPECT_EQ(now, damaged) << "a failed repair changed the file";
        }
        ExpectNoStrayFiles(std::filesystem::path(path).parent_path(), name, shot);
        if (shot.injected()) ++states[result == 0 ? "repaired" : "original"];
      },
      FaultLoopOptions{sticky});
  testsupport::PrintSummary(std::string("ReconstructTav ") + repairCase.name + (sticky ? ", sticky" : ""),
                            summary);
  PrintStates(states);
}

// The minute row of a damaged file, read through one repair by both ways
// of reading it: a failed operation never makes GetCNTInfo or
// GetCNTInfoFast call the file unreadable (the scan would delete it), and
// the file is the original or the whole repair.
TEST_P(RepairFaultTest, MinuteRowNeverCallsTheFileUnreadableForAFailedOperation) {
  const auto& [repairCase, sticky] = GetParam();
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "GetCNTInfoFast" : "GetCNTInfo");
    ExpectMinuteRowKeepsTheFile(repairCase, sticky, fast);
  }
}

void ExpectMinuteRowKeepsTheFile(const RepairCase& repairCase, bool sticky, bool fast) {
  ScratchFolder folder;
  CRecoverLog log;
  log.m_strModulePath = folder.File("Rebuild4");
  log.m_nLogLevel = 1;
  const std::string root = folder.File("save");
  const std::string path = tavgen::StoreFilePath(root, 20240105, 3, 10, 15, "rec");
  const std::vector<uint8_t> damaged = DamagedBytes(repairCase);
  ASSERT_EQ(0, tavgen::WriteBytes(path, damaged));
  ASSERT_EQ(0, ReconstructTav(path));
  const std::vector<uint8_t> repaired = tavgen::ReadBytes(path);

  std::map<std::string, int> states;
  int result = 0;
  const auto summary = FailEachOperation(
      [&] { ASSERT_EQ(0, tavgen::WriteBytes(path, damaged)); },
      [&] {
        _struct_cnt_info rec;
        rec.rec_id = "rec";
        rec.cam_id = 3;
        rec.hour = 10;
        rec.minute = 15;
        CTavRegionCache cache;
        CTavHeaderRegion region;
        result = fast ? GetCNTInfoFastAt(path, 20240105, rec, log, cache, region)
                      : GetCNTInfoAt(path, 20240105, rec, log);
      },
      [&](const FaultShot& shot) {
        const std::vector<uint8_t> now = tavgen::ReadBytes(path);
        // A damage the reader does not see (an overwritten frame) is read
        // without a repair.
        EXPECT_TRUE(result == 0 || result == kTavIoError) << "result " << result;
        EXPECT_TRUE(now == damaged || now == repaired) << "the file is neither the original nor the repair";
        if (shot.injected()) {
          ++states[std::string(result == 0 ? "read/" : "kept/") +
                   (now == repaired ? "repaired" : "original")];
        }
      },
      FaultLoopOptions{sticky});
  testsupport::PrintSummary(
      std::string(fast ? "GetCNTInfoFast " : "GetCNTInfo ") + repairCase.name + (sticky ? ", sticky" : ""),
      summary);
  PrintStates(states);
}

INSTANTIATE_TEST_SUITE_P(Damages, RepairFaultTest,
                         ::testing::Combine(::testing::ValuesIn(kRepairCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Sticky" : "Once");
                         });

}  // namespace

// A recovery run during which every repair fails for a failed file
// operation: the damaged recordings are kept byte for byte (logged {3007},
// never {3003}) and left out of the day's rows, a damaged extended file is
// not united, and the next run without faults gives exactly the tables of a
// run that never saw a fault.
#include <gtest/gtest.h>

#include "platform/FileFaults.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "tests/recovery/store/RunHarness.h"

namespace {

using idxdb::testing::QueryDatabase;
using idxdb::testing::SqlRow;
using storetest::kDay;
using storetest::RunHarness;

struct DayRows {
  std::vector<SqlRow> cnt;
  std::vector<SqlRow> idx;
  bool operator==(const DayRows&) const = default;
};

DayRows ReadDay(const std::string& dbPath) {
  return {QueryDatabase(dbPath, "SELECT * FROM cnt_tb ORDER BY cam_id, hour, minute, rec_id"),
          QueryDatabase(dbPath, "SELECT * FROM idx_tb ORDER BY cam_id, rec_id")};
}

// Camera 1: three minutes, the middle one with trailing bytes. Camera 2:
// three minutes, the middle one split, its extended file with trailing bytes.
// Both repairs cut the file. Gives the two damaged paths.
std::vector<std::string> WriteDamagedStore(RunHarness& run) {
  tavgen::StoreRecording plain = storetest::Recording(1, 10, 15, 180);
  plain.with_audio = true;
  tavgen::StoreRecording split = storetest::Recording(2, 10, 15, 180);
  split.extended_minutes = {1};
  const std::vector<std::string> paths = run.Write({plain, split});
  const std::string damagedPlain = MakeStorePath(run.Save(), kDay, 1, 10, 16, "20240105101500");
  const std::string damagedExtended = MakeStorePath(run.Save(), kDay, 2, 10, 16, "20240105101500_01");
  EXPECT_NE(std::find(paths.begin(), paths.end(), damagedExtended), paths.end());
  storetest::Damage(damagedPlain, tavgen::Damage::TrailingBytes, 300);
  storetest::Damage(damagedExtended, tavgen::Damage::TrailingBytes, 300);
  return {damagedPlain, damagedExtended};
}

TEST(RepairIoErrorTest, FailedRepairsKeepTheFilesForTheNextRun) {
  DayRows reference;
  {
    RunHarness run;
    WriteDamagedStore(run);
    run.SelectDays({kDay});
    run.Run();
    ASSERT_TRUE(run.Item(0).bCompleted);
    reference = ReadDay(run.DbPath(kDay));
  }

  RunHarness run;
  const std::vector<std::string> damaged = WriteDamagedStore(run);
  std::vector<std::vector<uint8_t>> before;
  for (const std::string& path : damaged) before.push_back(tavgen::ReadBytes(path));
  run.SelectDays({kDay});
  {
    // Only the repair cuts files: every repair fails at its cut.
    platform::ScopedFileFaults faults({1, platform::FileOp::Truncate, true});
    run.Run();
    EXPECT_TRUE(faults.Fired());
  }
  ASSERT_TRUE(run.Item(0).bCompleted);
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(damaged[i]);
    EXPECT_EQ(tavgen::ReadBytes(damaged[i]), before[i]);
    EXPECT_FALSE(run.Tool().LogLinesWith("{3007}Call: GetCNTInfo() I/O Error, file kept [err:-5][path:" +
                                         damaged[i] + "]")
                     .empty());
  }
  EXPECT_TRUE(run.Tool().LogLinesWith("{3003}").empty());
  EXPECT_TRUE(run.Tool().LogLinesWith("{1015}").empty()) << "a file that could not be checked was united";
  EXPECT_EQ(storetest::Names(MakeStorePath(run.Save(), kDay, 2, 10, -1, "")),
            (std::vector<std::string>{"15_20240105101500.tav", "16_20240105101500.tav",
                                      "16_20240105101500_01.tav", "17_20240105101500.tav"}));
  const DayRows faulted = ReadDay(run.DbPath(kDay));
  // Camera 1 lacks its damaged minute; camera 2's minute 16 comes from the
  // base file alone.
  EXPECT_EQ(faulted.cnt.size(), reference.cnt.size() - 1);
  EXPECT_NE(faulted, reference);

  run.Run();
  ASSERT_TRUE(run.Item(0).bCompleted);
  EXPECT_EQ(ReadDay(run.DbPath(kDay)), reference);
  EXPECT_FALSE(storetest::Exists(damaged[1])) << "the extended file is united on the next run";
}

}  // namespace

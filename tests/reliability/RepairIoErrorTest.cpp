// A recovery run during which every repair fails for a failed file
// operation: the damaged recordings are kept byte for byte (logged {3007},
// never {3003}), a damaged extended file is not united, and the next run
// without faults gives exactly the tables of a run that never saw a fault.
// Until then a kept file's minute keeps the row the old database had for it
// ({1025}); without one it is left out of the day's rows.
#include <gtest/gtest.h>

#include "platform/FileFaults.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"
#include "tests/recovery/store/RunHarness.h"

namespace {

using idxdb::testing::ExecOnDatabase;
using idxdb::testing::QueryDatabase;
using idxdb::testing::SqlRow;
using testsupport::kDay;
using testsupport::RunHarness;

struct DayRows {
  std::vector<SqlRow> cnt;
  std::vector<SqlRow> idx;
  bool operator==(const DayRows&) const = default;
};

// The rows without their ids, of the cameras `where` selects.
DayRows ReadDay(const std::string& dbPath, const std::string& where = "1") {
  return {
      QueryDatabase(dbPath,
                    "SELECT rec_id,cam_id,hour,minute,start_time,end_time,size,img,reserve01 FROM cnt_tb "
                    "WHERE " +
                        where + " ORDER BY cam_id, hour, minute, rec_id"),
      QueryDatabase(dbPath,
                    "SELECT rec_id,active_flg,cam_id,format,date,start_time,end_time,rec_trigger,rec_mode,"
                    "keyword1,keyword2,rec_size,sound,resolution,quality,img_total,interval FROM idx_tb "
                    "WHERE " +
                        where + " ORDER BY cam_id, rec_id")};
}

// Camera 1: three minutes with sound, the middle one with trailing bytes.
// Camera 2: three minutes, the middle one split, its extended file with
// trailing bytes. Camera 3: one minute with sound, with trailing bytes.
std::vector<tavgen::StoreRecording> Recordings() {
  tavgen::StoreRecording plain = testsupport::Recording(1, 10, 15, 180);
  plain.with_audio = true;
  tavgen::StoreRecording split = testsupport::Recording(2, 10, 15, 180);
  split.extended_minutes = {1};
  tavgen::StoreRecording single = testsupport::Recording(3, 11, 20, 40);
  single.with_audio = true;
  return {plain, split, single};
}

// Every repair cuts the file. Gives the damaged paths.
std::vector<std::string> WriteDamagedStore(RunHarness& run) {
  const std::vector<std::string> paths = run.Write(Recordings());
  std::vector<std::string> damaged = {MakeStorePath(run.Save(), kDay, 1, 10, 16, "20240105101500"),
                                      MakeStorePath(run.Save(), kDay, 2, 10, 16, "20240105101500_01"),
                                      MakeStorePath(run.Save(), kDay, 3, 11, 20, "20240105112000")};
  for (const std::string& path : damaged) {
    EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
    testsupport::Damage(path, tavgen::Damage::TrailingBytes, 300);
  }
  return damaged;
}

// Runs with every cut failing; checks the damaged files are kept as they were.
void RunWithFailingRepairs(RunHarness& run, const std::vector<std::string>& damaged) {
  std::vector<std::vector<uint8_t>> before;
  for (const std::string& path : damaged) before.push_back(tavgen::ReadBytes(path));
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
    EXPECT_FALSE(
        run.Tool()
            .LogLinesWith("{3007}Call: GetCNTInfo() I/O Error, file kept [err:-5][path:" + damaged[i] + "]")
            .empty());
  }
  EXPECT_TRUE(run.Tool().LogLinesWith("{3003}").empty());
  EXPECT_TRUE(run.Tool().LogLinesWith("{1015}").empty()) << "a file that could not be checked was united";
  EXPECT_EQ(testsupport::Names(MakeStorePath(run.Save(), kDay, 2, 10, -1, "")),
            (std::vector<std::string>{"15_20240105101500.tav", "16_20240105101500.tav",
                                      "16_20240105101500_01.tav", "17_20240105101500.tav"}));
}

DayRows ReferenceRun(const std::vector<uint8_t>& oldDatabase = {}) {
  RunHarness run;
  WriteDamagedStore(run);
  if (!oldDatabase.empty()) {
    EXPECT_EQ(tavgen::WriteBytes(run.DbPath(kDay), oldDatabase), 0);
  }
  run.SelectDays({kDay});
  run.Run();
  EXPECT_TRUE(run.Item(0).bCompleted);
  return ReadDay(run.DbPath(kDay));
}

TEST(RepairIoErrorTest, FailedRepairsKeepTheFilesForTheNextRun) {
  const DayRows reference = ReferenceRun();

  RunHarness run;
  const std::vector<std::string> damaged = WriteDamagedStore(run);
  run.SelectDays({kDay});
  RunWithFailingRepairs(run, damaged);
  EXPECT_TRUE(run.Tool().LogLinesWith("{1025}").empty()) << "no old database, nothing to carry over";
  const DayRows faulted = ReadDay(run.DbPath(kDay));
  // Cameras 1 and 3 lack their damaged minute (camera 3 its recording);
  // camera 2's minute 16 comes from the base file alone.
  EXPECT_EQ(faulted.cnt.size(), reference.cnt.size() - 2);
  EXPECT_EQ(faulted.idx.size(), reference.idx.size() - 1);
  EXPECT_NE(faulted, reference);

  run.Run();
  ASSERT_TRUE(run.Item(0).bCompleted);
  EXPECT_EQ(ReadDay(run.DbPath(kDay)), reference);
  EXPECT_FALSE(testsupport::Exists(damaged[1])) << "the extended file is united on the next run";
}

TEST(RepairIoErrorTest, KeptRecordingsKeepTheOldRowsUntilTheyAreRead) {
  // The recorder's database of the day before the damage, with values only
  // the recorder knows.
  RunHarness recorder;
  recorder.Write(Recordings());
  recorder.SelectDays({kDay});
  recorder.Run();
  ASSERT_TRUE(recorder.Item(0).bCompleted);
  ASSERT_EQ(ExecOnDatabase(recorder.DbPath(kDay),
                           "UPDATE idx_tb SET active_flg=1, keyword1='0A', rec_trigger=4;"
                           "UPDATE cnt_tb SET reserve01='R'||cnt_id;"),
            0);
  const std::vector<uint8_t> oldDatabase = tavgen::ReadBytes(recorder.DbPath(kDay));
  const DayRows reference = ReferenceRun(oldDatabase);

  RunHarness run;
  const std::vector<std::string> damaged = WriteDamagedStore(run);
  ASSERT_EQ(tavgen::WriteBytes(run.DbPath(kDay), oldDatabase), 0);
  run.SelectDays({kDay});
  RunWithFailingRepairs(run, damaged);
  // Cameras 1 and 3: every row as the old database had it, the kept minutes
  // included, and camera 3's recording, none of whose files could be read,
  // with the old sound and resolution; their rows still confirmed.
  const std::string keptCameras = "cam_id IN (1,3)";
  const DayRows faulted = ReadDay(run.DbPath(kDay), keptCameras);
  EXPECT_EQ(faulted, ReadDay(recorder.DbPath(kDay), keptCameras));
  ASSERT_EQ(faulted.idx.size(), 2u);
  EXPECT_EQ(faulted.idx[1][1], "1");
  EXPECT_EQ(faulted.idx[1][12], "1") << "sound";
  for (const std::string& path : {damaged[0], damaged[2]})
    EXPECT_EQ(
        run.Tool()
            .LogLinesWith("{1025}Kept file's minute row taken from the old database [path:" + path + "]")
            .size(),
        1u)
        << path;
  // The kept extended file was never in the old database: it stays out, and
  // camera 2's minute 16 comes from the base file alone.
  EXPECT_EQ(run.Tool().LogLinesWith("{1025}").size(), 2u);
  EXPECT_TRUE(QueryDatabase(run.DbPath(kDay), "SELECT 1 FROM cnt_tb WHERE rec_id LIKE '%\\_01' ESCAPE '\\';")
                  .empty());

  // The next run reads the files and gives the run without faults, but
  // for the mark of camera 2's recording: the faulted run could not confirm
  // it against the old row, and a recording once unconfirmed stays so.
  run.Run();
  ASSERT_TRUE(run.Item(0).bCompleted);
  DayRows rerun = ReadDay(run.DbPath(kDay));
  ASSERT_EQ(rerun.idx.size(), reference.idx.size());
  ASSERT_EQ(rerun.idx[1][2], "2");
  EXPECT_EQ(reference.idx[1][1], "1");
  EXPECT_EQ(rerun.idx[1][1], "33");
  rerun.idx[1][1] = reference.idx[1][1];
  EXPECT_EQ(rerun, reference);
}

}  // namespace

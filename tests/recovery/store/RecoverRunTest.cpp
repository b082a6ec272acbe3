// End-to-end runs of the recovery over stores written by the recording
// generator: the rebuilt database, the files on disk, the log lines, the
// repair keys and the records a poller sees.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>

#include "platform/FileError.h"
#include "platform/FolderSearch.h"
#include "recovery/indexdb/testing/SqliteFaultVfs.h"
#include "recovery/recfile/MediaProbe.h"
#include "recovery/store/RepairState.h"
#include "tests/recovery/store/RunHarness.h"
#include "tests/support/FaultLoop.h"

namespace {

using namespace testsupport;
using idxdb::testing::ReadCntTable;
using idxdb::testing::ReadIdxTable;

// The status text while a camera is read. Tests compare updates with it to act at a known moment
// of a run, such as the start of camera 2.
std::string Reading(int cam) { return FormatStatusText(BuiltInStatusText(kTextReadingCamera), cam); }
// The text of a failed day has the text of its reason set into it, so comparing with this checks
// the failure and its cause at once.
std::string Failed(int reason) {
  return FormatStatusText(BuiltInStatusText(kTextFailed), BuiltInStatusText(reason));
}

// The result points into rows, so the vector must outlive it. It is null when no row matches;
// callers whose row may be absent test for that first.
const _struct_cnt_info* FindRow(const std::vector<_struct_cnt_info>& rows, int cam, int hour, int minute) {
  for (const auto& row : rows)
    if (row.cam_id == cam && row.hour == hour && row.minute == minute) return &row;
  return nullptr;
}

// Returns the first row of the camera, which is enough here because each camera has one recording
// per day. As with FindRow, the pointer is valid as long as rows is.
const _struct_idx_info* FindIdx(const std::vector<_struct_idx_info>& rows, int cam) {
  for (const auto& row : rows)
    if (row.cam_id == cam) return &row;
  return nullptr;
}

// Holds a day database locked, as another program writing to it would.
class DatabaseLock {
 public:
  // An exclusive transaction keeps other connections from writing until this object goes. The
  // checks are EXPECT because the ASSERT macros return from the function, which a constructor does
  // not allow.
  explicit DatabaseLock(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(m_db, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  // Closing the connection rolls back the open transaction, which releases the lock and leaves the
  // database unchanged.
  ~DatabaseLock() { sqlite3_close(m_db); }
  // A copy would close the same connection a second time.
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

 private:
  sqlite3* m_db = nullptr;
};

// Every record a poller saw is whole: the final text only with 100 % and
// completion, and never a progress outside 0 to 100.
void ExpectWholeRecords(const std::vector<Update>& polled) {
  // The check goes one way: the final text demands 100 and completion, while a record at 100 may
  // still carry another text, as it does after a camera's last file.
  for (const Update& seen : polled) {
    EXPECT_GE(seen.item.nProgress, 0);
    EXPECT_LE(seen.item.nProgress, 100);
    if (seen.item.strText == BuiltInStatusText(kTextDone)) {
      EXPECT_EQ(seen.item.nProgress, 100);
      EXPECT_TRUE(seen.item.bCompleted);
    }
  }
}

TEST(RecoverRunTest, RebuildsADayOfSeveralCamerasRowByRow) {
  RunHarness run;
  // Camera 1: 06:58:30 for 150 s with sound, across the hour border.
  tavgen::StoreRecording acrossHour = Recording(1, 6, 58, 150);
  // From 06:58:30, 150 seconds reach 07:01:00 and so touch three minutes: 30 seconds of 06:58 and
  // all of 06:59 and 07:00.
  acrossHour.second = 30;
  acrossHour.with_audio = true;
  // Camera 2: 10:15 for three minutes, the middle minute split in two files.
  tavgen::StoreRecording split = Recording(2, 10, 15, 180);
  // Minutes count from the start of the recording, so 1 means 10:16. That minute gets a second
  // file with "_01", which makes 3 + 4 = 7 files in all.
  split.extended_minutes = {1};
  const auto paths = run.Write({acrossHour, split});
  ASSERT_EQ(paths.size(), 7u);
  const std::string recId1 = "20240105065830";
  const std::string recId2 = "20240105101500";
  // A name that is no recording file's, and a camera folder without files.
  std::filesystem::copy_file(paths[0], run.DayFolder(kDay) + "/00001/06/ab_1234.tav");
  std::filesystem::create_directories(run.DayFolder(kDay) + "/00003");

  // The recorder's database knew a reserve value and the properties of camera 2.
  _struct_idx_info old2 = idxdb::testing::MakeIdxRow(recId2, 2);
  // These values differ from what the recording itself would give, so finding them in the rebuilt
  // row proves they were carried over from the old database.
  old2.rec_trigger = 4;
  old2.rec_mode = 2;
  old2.quality = 10;
  old2.interval = 1000;
  old2.resolution = 5;
  old2.keyword1 = "AB12";
  _struct_cnt_info oldMinute = idxdb::testing::MakeCntRow(recId1, 1, 6, 58);
  oldMinute.reserve01 = "R58";
  ASSERT_EQ(idxdb::testing::WriteDayDatabase(run.DbPath(kDay), {old2}, {oldMinute}), 0);

  std::string repairDateDuringRun;
  // The key is read while camera 1 is being read, because the end of the run replaces the day in
  // it with "RepairOK".
  run.onUpdate = [&](int, const _struct_item_info& item) {
    if (item.strText == Reading(1)) repairDateDuringRun = run.Tool().MainKey(kRepairDateKey);
  };
  run.SelectDays({kDay});
  run.Run();

  const _struct_item_info item = run.Item(0);
  EXPECT_EQ(item.nProgress, 100);
  EXPECT_EQ(item.strText, BuiltInStatusText(kTextDone));
  EXPECT_TRUE(item.bCompleted);
  EXPECT_FALSE(item.bPurged);
  ExpectWholeRecords(run.polled);

  // One minute row per file on disk, with the file's own size.
  const auto cnt = ReadCntTable(run.DbPath(kDay));
  ASSERT_EQ(cnt.size(), 6u);
  // Camera, hour and minute of each expected row. Seven files give six rows, as the two files of
  // 10:16 become one.
  const int minutes[][3] = {{1, 6, 58}, {1, 6, 59}, {1, 7, 0}, {2, 10, 15}, {2, 10, 16}, {2, 10, 17}};
  for (const auto& m : minutes) {
    const _struct_cnt_info* row = FindRow(cnt, m[0], m[1], m[2]);
    ASSERT_NE(row, nullptr) << m[0] << " " << m[1] << ":" << m[2];
    const std::string recId = m[0] == 1 ? recId1 : recId2;
    EXPECT_EQ(row->rec_id, recId);
    // The path is built without an extension number, so for 10:16 this is the size of the united
    // file, not of the first part.
    EXPECT_EQ(row->size, FileSize(MakeStorePath(run.Save(), kDay, m[0], m[1], m[2], recId)));
    EXPECT_LE(row->start_time, row->end_time);
    // Times are HHMMSSmmm as a number without leading zeros: 65830000 is 06:58:30.000, and
    // dividing by 100000 leaves 658, which equals 6 * 100 + 58.
    EXPECT_EQ(row->start_time / 100000, m[1] * 100 + m[2]);
    // The old database held a reserve value for 06:58 alone; the other minutes must get an empty
    // one, not a neighbour's.
    EXPECT_EQ(row->reserve01, m[0] == 1 && m[2] == 58 ? "R58" : "");
  }
  // One picture per second, and the recording starts halfway through this minute.
  EXPECT_EQ(FindRow(cnt, 1, 6, 58)->img, 30);
  EXPECT_EQ(FindRow(cnt, 1, 6, 58)->start_time, 65830000);
  EXPECT_EQ(FindRow(cnt, 2, 10, 16)->img, 60);  // base and extended file united

  // One recording row per recording: camera 1 unknown to the old database
  // (probed sound and resolution), camera 2 with the old properties.
  const auto idx = ReadIdxTable(run.DbPath(kDay));
  ASSERT_EQ(idx.size(), 2u);
  const _struct_idx_info* new1 = FindIdx(idx, 1);
  ASSERT_NE(new1, nullptr);
  // A recording that the old database did not know is shown but marked as unconfirmed.
  EXPECT_EQ(new1->active_flg, IDX_FLAG_ACTIVE | IDX_FLAG_UNCONFIRMED);
  EXPECT_EQ(new1->sound, 1);
  EXPECT_EQ(new1->resolution, GetResolutionFromFile(paths[0]));
  EXPECT_EQ(new1->img_total, 30 + 60 + 60);
  EXPECT_EQ(new1->start_time, 65830000);
  const _struct_idx_info* new2 = FindIdx(idx, 2);
  ASSERT_NE(new2, nullptr);
  EXPECT_EQ(new2->active_flg, IDX_FLAG_ACTIVE | IDX_FLAG_UNCONFIRMED);  // totals differ
  EXPECT_EQ(new2->rec_trigger, 4);
  EXPECT_EQ(new2->rec_mode, 2);
  EXPECT_EQ(new2->quality, 10);
  EXPECT_EQ(new2->interval, 1000);
  EXPECT_EQ(new2->resolution, 5);
  EXPECT_EQ(new2->keyword1, "AB12");
  EXPECT_EQ(new2->sound, 0);
  EXPECT_EQ(new2->img_total, 180);

  // Files: the extended file is gone, the odd name stays, one database file.
  EXPECT_FALSE(Exists(tavgen::StoreFilePath(run.Save(), kDay, 2, 10, 16, recId2, "_01")));
  EXPECT_TRUE(Exists(run.DayFolder(kDay) + "/00001/06/ab_1234.tav"));
  // Neither the "_new" nor the "_bak" database is left after a run that went well.
  EXPECT_EQ(Names(run.DayFolder(kDay)), (std::vector<std::string>{"00001", "00002", "00003", "20240105.db"}));

  const ToolFolder& tool = run.Tool();
  EXPECT_EQ(tool.LogLinesWith("{1016}ExtendedFileFound [nExtFileNum:1][CAMERA_00002]").size(), 1u);
  EXPECT_EQ(tool.LogLinesWith("{1015}Call: UniteTavData() [path:").size(), 1u);
  // The odd name is reported once and then left alone; it neither stops the scan nor makes a row.
  EXPECT_EQ(tool.LogLinesWith("{3006}Call: GetRecIDandMinFromFile() Error [err:-1][path:ab_1234.tav]").size(),
            1u);
  // An empty camera folder is logged and passed over, and the day still completes.
  EXPECT_EQ(tool.LogLinesWith("{1005}arCNT is Empty [date:20240105][CAMERA_00003]").size(), 1u);
  EXPECT_TRUE(tool.LogLinesWith("{3003}").empty());
  EXPECT_TRUE(tool.LogLinesWith("{3008}").empty());

  EXPECT_EQ(repairDateDuringRun, "20240105");
  EXPECT_EQ(tool.MainKey(kRepairDateKey), "RepairOK");
  EXPECT_EQ(tool.MainKey(kAutoRepairFailDateKey), "");
  EXPECT_EQ(tool.MainKey(kAutoRepairFailCounterKey), "0");
  EXPECT_FALSE(run.process->m_bRunning);
  EXPECT_EQ(run.process->m_db.m_nRunState.load(), kRunStateEnded);
  EXPECT_EQ(run.process->m_nMergeIndex.load(), -1);

  // Confirmed by the recorder, a second rebuild keeps camera 1's row active.
  ASSERT_EQ(idxdb::testing::ExecOnDatabase(run.DbPath(kDay),
                                           "UPDATE idx_tb SET active_flg=1, rec_trigger=8 "
                                           "WHERE cam_id=1;"),
            0);
  // A completed day keeps its record and is not pending, so the flag is cleared to have the same
  // day rebuilt once more.
  run.process->m_arItemInfo[0].bCompleted = false;
  run.Run();
  const auto again = ReadIdxTable(run.DbPath(kDay));
  ASSERT_NE(FindIdx(again, 1), nullptr);
  // The old row now comes from the first rebuild, so its totals agree with the files and the
  // recorder's confirmation stands. In the first run camera 2 lost its confirmation because the
  // totals differed.
  EXPECT_EQ(FindIdx(again, 1)->active_flg, IDX_FLAG_ACTIVE);
  EXPECT_EQ(FindIdx(again, 1)->rec_trigger, 8);
  // The vector is a temporary, but it lives until the comparison is done, so the pointer into it
  // is still valid.
  EXPECT_EQ(FindRow(ReadCntTable(run.DbPath(kDay)), 1, 6, 58)->reserve01, "R58");
}

TEST(RecoverRunTest, DayRecordsShowTheMergeProgressAndTheInjectedTexts) {
  RunHarness run;
  // The source returns a format for each id. A text without an argument is used as it stands, "%d"
  // included, while the reading text gets the camera number.
  run.process->SetTextSource([](int id) { return "text " + std::to_string(id) + " %d"; });
  run.SelectDays({kDay, kNextDay, 20240107});
  // Three kinds of record before the reset: untouched, completed, and stopped at 40 without
  // completion. Of these, the completed one must survive it.
  run.process->m_arItemInfo[1].bCompleted = true;
  run.process->m_arItemInfo[1].nProgress = 100;
  run.process->m_arItemInfo[2].nProgress = 40;
  run.process->ResetPendingItems();
  EXPECT_EQ(run.Item(0).strText, "text 59 %d");
  EXPECT_EQ(run.Item(1).nProgress, 100);  // a completed day keeps its record
  EXPECT_EQ(run.Item(1).strText, "");
  EXPECT_EQ(run.Item(2).nProgress, 0);

  // While the merge index names a day, that day's record shows the database's own progress. The
  // stored value is not changed: once the index is -1 again, day 2 is back at 0.
  run.process->m_db.m_nProgress = 42;
  run.process->m_nMergeIndex = 2;
  EXPECT_EQ(run.Item(2).nProgress, 42);
  EXPECT_EQ(run.Item(0).nProgress, 0);
  run.process->m_nMergeIndex = -1;
  EXPECT_EQ(run.Item(2).nProgress, 0);
  EXPECT_EQ(run.Item(3).nDay, 0);  // outside the list: an empty record

  run.Write({Recording(1, 8, 0, 60)});
  run.SelectDays({kDay});
  run.Run();
  // Id 67 is the reading text with camera 1 filled in, and id 61 is the final text, which takes no
  // argument.
  EXPECT_EQ(run.UpdatesOf(0).front().strText, "text 67 1");
  EXPECT_EQ(run.Item(0).strText, "text 61 %d");
}

TEST(RecoverRunTest, UnreadableMiddleFileIsDeletedAndLeavesTheProgressAlone) {
  RunHarness run;
  const auto paths = run.Write({Recording(1, 8, 0, 180)});
  ASSERT_EQ(paths.size(), 3u);
  // The middle file is damaged so that the reading must go on past a failure with a sound file
  // still to come.
  Damage(paths[1], tavgen::Damage::ShortHeader);
  run.SelectDays({kDay});
  run.Run();

  std::vector<int> reading;
  for (const _struct_item_info& item : run.UpdatesOf(0))
    if (item.strText == Reading(1)) reading.push_back(item.nProgress);
  // With three files, the first gives 1 * 100 / 3 = 33 and the third 100. The unreadable second
  // file sends no update, so 66 is missing.
  EXPECT_EQ(reading, (std::vector<int>{0, 33, 100}));
  EXPECT_FALSE(Exists(paths[1]));
  EXPECT_TRUE(Exists(paths[0]));
  EXPECT_EQ(run.Tool()
                .LogLinesWith("{3003}Call: GetCNTInfo() Error [err:-1][path:" + paths[1] + "][CAMERA_00001]")
                .size(),
            1u);
  // The deleted file leaves no row, and its loss does not keep the day from completing.
  EXPECT_EQ(ReadCntTable(run.DbPath(kDay)).size(), 2u);
  EXPECT_TRUE(run.Item(0).bCompleted);
}

// The test does not fix which kinds can be repaired, apart from the two named at its end. For the
// rest it demands one of two outcomes: a row that agrees with the file on disk, or a deleted file
// with a log line.
TEST(RecoverRunTest, EveryDamagedFileIsRepairedAndIndexedOrDeleted) {
  struct Case {
    tavgen::Damage damage;
    int param;
  };
  const Case cases[] = {
      {tavgen::Damage::ShortHeader, 0},      {tavgen::Damage::HeaderOnly, 0},
      {tavgen::Damage::TablesBeyondData, 3}, {tavgen::Damage::FileEndZero, 0},
      {tavgen::Damage::TrailingBytes, 100},  {tavgen::Damage::OverwrittenEntry, 2},
      {tavgen::Damage::BrokenChain, 2},      {tavgen::Damage::WrongCodec, 0},
      {tavgen::Damage::WrongDataOffset, 0},  {tavgen::Damage::AbsurdCount, 0},
      {tavgen::Damage::NegativeCount, 0},
  };
  RunHarness run;
  const int count = static_cast<int>(std::size(cases));
  // One minute for each case, from 09:00 on, so case i is damaged in paths[i] and looked up as
  // minute i.
  const auto paths = run.Write({Recording(1, 9, 0, 60 * count)});
  ASSERT_EQ(paths.size(), std::size(cases));
  for (int i = 0; i < count; ++i) Damage(paths[i], cases[i].damage, cases[i].param);
  run.SelectDays({kDay});
  run.Run();

  ASSERT_TRUE(run.Item(0).bCompleted);
  const auto cnt = ReadCntTable(run.DbPath(kDay));
  for (int i = 0; i < count; ++i) {
    const char* name = tavgen::DamageName(cases[i].damage);
    const _struct_cnt_info* row = FindRow(cnt, 1, 9, i);
    // Worked out for every case but needed when there is no row: the file must be gone, a read
    // error must have been logged, and the log must name this path.
    const bool deletedAndLogged =
        !Exists(paths[i]) && run.Tool().LogLinesWith("{3003}Call: GetCNTInfo() Error [err:").size() > 0 &&
        run.Tool().LogLinesWith("[path:" + paths[i] + "]").size() > 0;
    if (row == nullptr) {
      EXPECT_TRUE(deletedAndLogged) << name << ": neither indexed nor deleted";
    } else {
      // The row has to hold the size after the repair, which may have cut the file. A size taken
      // before it would differ here.
      EXPECT_EQ(row->size, FileSize(paths[i])) << name;
      EXPECT_GT(row->img, 0) << name;
    }
  }
  // Minutes 0 and 4 are the cases ShortHeader and TrailingBytes; reordering the table above would
  // break these two checks.
  EXPECT_EQ(FindRow(cnt, 1, 9, 0), nullptr) << "a cut header cannot be repaired";
  EXPECT_NE(FindRow(cnt, 1, 9, 4), nullptr) << "trailing bytes are cut off by the repair";
}

TEST(RecoverRunTest, CameraScanUnitesExtendedFilesAndSkipsOddNames) {
  RunHarness run;
  tavgen::StoreRecording lone = Recording(4, 5, 5, 60);
  lone.rec_id = "1234";
  const auto paths = run.Write({lone, Recording(4, 7, 0, 60)});
  const std::string hour05 = run.DayFolder(kDay) + "/00004/05/";
  std::filesystem::rename(paths[0], hour05 + "05_1234_01.tav");  // no base file
  std::filesystem::copy_file(paths[1], hour05 + "ab_1234.tav");
  // A name that parses to another file's recording id must not touch that file.
  const std::string oddName = paths[1] + "_01.tav";
  // The name ends in "_01.tav" like an extended file's, yet its id stops at the first ".tav" and
  // so equals that of the sound 07:00 file. Both files must remain as they are.
  std::filesystem::copy_file(paths[1], oddName);
  std::filesystem::create_directories(run.DayFolder(kDay) + "/00004/06");  // an empty hour
  std::filesystem::create_directories(run.DayFolder(kDay) + "/00005");     // an empty camera

  std::vector<_struct_cnt_info> list;
  // A scan alone, without a run: it unites files and lists them but writes no database.
  ASSERT_EQ(run.process->GetRecordedList(kDay, 4, list), 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].rec_id, "1234");
  EXPECT_EQ(list[0].hour, 5);
  EXPECT_EQ(list[0].minute, 5);
  EXPECT_EQ(list[0].cam_id, 4);
  EXPECT_EQ(list[0].start_time, 0);  // the scan leaves the file information to the run
  EXPECT_EQ(list[1].hour, 7);
  EXPECT_EQ(list[1].rec_id, "20240105070000");
  // The lone extended file has taken the main name "05_1234.tav", although there was no main file
  // to unite it with.
  EXPECT_EQ(Names(hour05), (std::vector<std::string>{"05_1234.tav", "ab_1234.tav"}));
  EXPECT_TRUE(Exists(paths[1]));
  EXPECT_TRUE(Exists(oddName));
  EXPECT_EQ(run.Tool().LogLinesWith("{1016}ExtendedFileFound [nExtFileNum:1][CAMERA_00004]").size(), 2u);
  EXPECT_EQ(run.Tool().LogLinesWith("{3006}").size(), 3u);

  // The list still holds the two rows of camera 4, so this also shows that the scan clears it. A
  // folder without files is a success with an empty list.
  EXPECT_EQ(run.process->GetRecordedList(kDay, 5, list), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(run.process->GetRecordedList(kDay, 6, list), -1);  // no such camera folder
}

TEST(RecoverRunTest, InsertFailureForTheSecondCameraFailsOnlyThatDay) {
  RunHarness run;
  const auto paths = run.Write({Recording(1, 8, 0, 60), Recording(2, 8, 0, 60), Recording(3, 8, 0, 60),
                                Recording(1, 9, 0, 60, kNextDay)});
  ASSERT_EQ(paths.size(), 4u);
  Damage(paths[2], tavgen::Damage::ShortHeader);  // would be deleted if camera 3 were read
  ASSERT_EQ(
      idxdb::testing::WriteDayDatabase(run.DbPath(kDay), {idxdb::testing::MakeIdxRow("20240105080000", 1)},
                                       {idxdb::testing::MakeCntRow("20240105080000", 1, 8, 0)}),
      0);
  // The old database is kept as bytes, so that any write to it shows, even one that would leave
  // its rows alike.
  const std::string before = ReadAll(run.DbPath(kDay));

  // Another program holds the new database locked while camera 2 is read.
  std::unique_ptr<DatabaseLock> lock;
  run.onUpdate = [&](int, const _struct_item_info& item) {
    if (item.strText == Reading(2) && !lock)
      lock = std::make_unique<DatabaseLock>(run.DayFolder(kDay) + "/20240105_new.db");
  };
  run.SelectDays({kDay, kNextDay});
  run.Run();
  lock.reset();

  const _struct_item_info failed = run.Item(0);
  EXPECT_EQ(failed.strText, Failed(kTextReasonInsertRows));
  EXPECT_EQ(failed.nProgress, 0);
  EXPECT_FALSE(failed.bCompleted);
  // Camera 3 is never reached: the day ends at the first failed insert.
  for (const _struct_item_info& item : run.UpdatesOf(0)) EXPECT_NE(item.strText, Reading(3));
  // This file could not be repaired and would have been deleted on reading, so its presence proves
  // that the failed day stopped before camera 3.
  EXPECT_TRUE(Exists(paths[2]));
  EXPECT_EQ(ReadAll(run.DbPath(kDay)), before);
#ifdef _WIN32
  // Windows deletes no file that another program holds open: the unfinished
  // new database stays, and the log says so.
  EXPECT_EQ(Names(run.DayFolder(kDay)),
            (std::vector<std::string>{"00001", "00002", "00003", "20240105.db", "20240105_new.db"}));
  EXPECT_EQ(
      run.Tool().LogLinesWith("[step:delete][path:" + run.DayFolder(kDay) + "\\20240105_new.db]").size(), 1u);
#else
  EXPECT_EQ(Names(run.DayFolder(kDay)), (std::vector<std::string>{"00001", "00002", "00003", "20240105.db"}));
#endif
  // Camera 1's rows went in before the lock was taken, so the one failure is logged for camera 2.
  EXPECT_EQ(run.Tool().LogLinesWith("{3004}InsertCNTArray() [err:-1][date:20240105][CAMERA_00002]").size(),
            1u);
  EXPECT_EQ(run.Tool().LogLinesWith("{1012}SetFailedState").size(), 1u);

  // The next day has a database of its own, which was not locked, and the run goes on to it.
  EXPECT_TRUE(run.Item(1).bCompleted);
  EXPECT_EQ(ReadCntTable(run.DbPath(kNextDay)).size(), 1u);
  EXPECT_EQ(run.Tool().MainKey(kRepairDateKey), "RepairOK");
  EXPECT_EQ(run.Tool().MainKey(kAutoRepairFailCounterKey), "0");
}

// A failed day names the place of the step that failed it, not a file error
// an earlier step of the same day noted and got over (as a copy that failed
// before a move did the job): here noted on the run's thread as camera 2 is
// reached, or once its file is read. Its listing then fails without a system
// error, or its insert.
TEST(RecoverRunTest, AFailedDayNamesItsOwnStepNotAnEarlierHandledFileError) {
  for (const bool listing : {true, false}) {
    SCOPED_TRACE(listing ? "camera 2 cannot be listed" : "camera 2's rows cannot be inserted");
    RunHarness run;
    run.Write({Recording(1, 8, 0, 60), Recording(2, 8, 0, 60)});
    const std::string stale = MakeStorePath(run.Save(), kDay, 1, 8, 0, "20240105080000");
    const std::string newDb = platform::JoinPath(run.DayFolder(kDay), "20240105_new.db");
    std::unique_ptr<DatabaseLock> lock;
    run.onUpdate = [&](int, const _struct_item_info& item) {
      if (item.strText != Reading(2) || (item.nProgress > 0) == listing || lock) return;
      platform::NoteFileError(stale, EIO);
      if (!listing) lock = std::make_unique<DatabaseLock>(newDb);
    };
    std::optional<platform::ScopedUnreadableFolder> unreadable;
    if (listing) unreadable.emplace(MakeStorePath(run.Save(), kDay, 2, -1, -1, ""));
    run.SelectDays({kDay});
    run.Run();
    lock.reset();

    EXPECT_EQ(run.Item(0).strText, Failed(listing ? kTextReasonListFiles : kTextReasonInsertRows));
    const DayFailure failure = run.process->GetDayFailure(0);
    EXPECT_EQ(failure.path, listing ? run.DayFolder(kDay) : newDb);
    EXPECT_EQ(failure.error, 0);
  }
}

// Where SQLite's file operations fail during a day, and how the day must end.
struct DatabaseFault {
  const char* name;
  const char* file;   // part of the failing file's name
  bool fromTheMerge;  // armed when the merge starts, else when camera 1 is read
  idxdb::testing::SqliteOpSet kinds;
  const char* logged;  // the run's line for the failure
  // Id of the reason's text, which Failed sets into the text of the day.
  int reason;
};

// One test for each place of failure; the parameter says which file fails, from when on, and what
// the run reports.
class RecoverDatabaseFaultTest : public ::testing::TestWithParam<DatabaseFault> {};

// The day fails with its reason and keeps its old database byte for byte,
// keywords and reserve01 included; the next day is still rebuilt.
TEST_P(RecoverDatabaseFaultTest, DayFailsAndKeepsItsOldDatabase) {
  const DatabaseFault fault = GetParam();
  RunHarness run;
  run.Write({Recording(1, 8, 0, 60), Recording(2, 8, 0, 60), Recording(1, 9, 0, 60, kNextDay)});
  // The old database carries values that the recordings do not hold, a keyword and a reserve note,
  // so losing it could not be made good by another rebuild.
  _struct_idx_info old = idxdb::testing::MakeIdxRow("20240105080000", 1);
  old.keyword1 = "0A0B";
  _struct_cnt_info minute = idxdb::testing::MakeCntRow("20240105080000", 1, 8, 0);
  minute.reserve01 = "note";
  ASSERT_EQ(idxdb::testing::WriteDayDatabase(run.DbPath(kDay), {old}, {minute}), 0);
  const std::string before = ReadAll(run.DbPath(kDay));

  idxdb::testing::SqliteFaultPlan plan;
  plan.failAt = 1;
  plan.sticky = true;
  plan.kinds = fault.kinds;
  // Only the first day: the next one is rebuilt as usual.
  plan.files = idxdb::testing::PathsContaining("20240105" + std::string(fault.file));
  // Held by pointer because the faults are armed from the callback in the middle of the run, after
  // the databases have been prepared without failures.
  std::unique_ptr<idxdb::testing::ScopedSqliteFaults> faults;
  const std::string armAt = fault.fromTheMerge ? BuiltInStatusText(kTextMerging) : Reading(1);
  run.onUpdate = [&](int index, const _struct_item_info& item) {
    // The first matching update of the first day arms the faults; later ones must not start the
    // plan afresh.
    if (index == 0 && item.strText == armAt && !faults)
      faults = std::make_unique<idxdb::testing::ScopedSqliteFaults>(plan);
  };
  run.SelectDays({kDay, kNextDay});
  run.Run();
  // Without this a plan that matched no operation could go unnoticed. The pointer is tested first
  // because the callback may not have armed anything.
  ASSERT_TRUE(faults && faults->Fired());
  // The faults end before the test reads the databases itself, so that its own reads cannot meet
  // them.
  faults.reset();

  const _struct_item_info failed = run.Item(0);
  EXPECT_EQ(failed.strText, Failed(fault.reason));
  EXPECT_FALSE(failed.bCompleted);
  EXPECT_EQ(run.Tool().LogLinesWith(fault.logged).size(), 1u);
  EXPECT_EQ(ReadAll(run.DbPath(kDay)), before);
  // After the failure both working files, "_new" and "_bak", are gone and the day's database is
  // back under its own name.
  EXPECT_EQ(Names(run.DayFolder(kDay)), (std::vector<std::string>{"00001", "00002", "20240105.db"}));
  EXPECT_TRUE(run.Item(1).bCompleted);
  EXPECT_EQ(ReadCntTable(run.DbPath(kNextDay)).size(), 1u);
}

// Each case strikes at another stage: writing camera 1's minutes to the new database, writing the
// recordings at the merge, and reading the old reserve values from the backup.
INSTANTIATE_TEST_SUITE_P(
    Faults, RecoverDatabaseFaultTest,
    ::testing::Values(DatabaseFault{"MinuteRowsNotCommitted", "_new.db", false,
                                    idxdb::testing::SqliteOps({idxdb::testing::SqliteOp::Write}),
                                    "{3004}InsertCNTArray() [err:10][date:20240105][CAMERA_00001]",
                                    kTextReasonInsertRows},
                      DatabaseFault{"RecordingRowsNotCommitted", "_new.db", true,
                                    idxdb::testing::SqliteOps({idxdb::testing::SqliteOp::Write}),
                                    "{3005}GetIdxAndInsert() [err:-1][date:20240105]", kTextReasonMerge},
                      DatabaseFault{"BackupUnreadable", "_bak.db", false,
                                    idxdb::testing::SqliteOps({idxdb::testing::SqliteOp::Read}),
                                    "{3014}GetCntReserveFromOldDB() [err:-5][date:20240105][CAMERA_00001]",
                                    kTextReasonInsertRows}),
    [](const ::testing::TestParamInfo<DatabaseFault>& info) { return std::string(info.param.name); });

// Where in a run the cancel arrives.
enum class CancelAt { CameraScan, Merge };

// The parameter selects the status text at which the cancel is requested.
class RecoverCancelTest : public ::testing::TestWithParam<CancelAt> {};

TEST_P(RecoverCancelTest, LeavesThePreviousDatabaseByteForByte) {
  RunHarness run;
  run.Write({Recording(1, 8, 0, 120), Recording(2, 8, 0, 60), Recording(1, 9, 0, 60, kNextDay)});
  ASSERT_EQ(
      idxdb::testing::WriteDayDatabase(run.DbPath(kDay), {idxdb::testing::MakeIdxRow("20240105080000", 1)},
                                       {idxdb::testing::MakeCntRow("20240105080000", 1, 8, 0)}),
      0);
  const std::string before = ReadAll(run.DbPath(kDay));
  // A run that ends normally by hand sets this counter to 0, so a 5 that stays shows that the
  // cancelled run did not count as one.
  run.Tool().AppendConfig("AutoRepairFailCounter=5\r\n");

  const std::string trigger =
      GetParam() == CancelAt::CameraScan ? Reading(2) : BuiltInStatusText(kTextMerging);
  // The cancel is requested from within the run's own update, so it arrives at the same point each
  // time and needs no timing.
  run.onUpdate = [&](int, const _struct_item_info& item) {
    if (item.strText == trigger) run.process->RequestCancel();
  };
  run.SelectDays({kDay, kNextDay});
  run.Run();

  const _struct_item_info cancelled = run.Item(0);
  EXPECT_EQ(cancelled.strText, BuiltInStatusText(kTextCancelled));
  EXPECT_EQ(cancelled.nProgress, 0);
  EXPECT_FALSE(cancelled.bCompleted);
  EXPECT_EQ(ReadAll(run.DbPath(kDay)), before);
  EXPECT_EQ(Names(run.DayFolder(kDay)), (std::vector<std::string>{"00001", "00002", "20240105.db"}));
  // The run ended at the cancel: the next day was not touched.
  EXPECT_EQ(run.Item(1).strText, BuiltInStatusText(kTextWaiting));
  EXPECT_FALSE(Exists(run.DbPath(kNextDay)));

  EXPECT_EQ(run.Tool().LogLinesWith("{1011}SetCancelState").size(), 1u);
  EXPECT_EQ(run.Tool().LogLinesWith("{1002}Recover Cancel Return").size(), 1u);
  // The repair date is closed even after a cancel, so the key does not go on naming a day as being
  // repaired.
  EXPECT_EQ(run.Tool().MainKey(kRepairDateKey), "RepairOK");
  EXPECT_EQ(run.Tool().MainKey(kAutoRepairFailCounterKey), "5");  // no normal end
  EXPECT_FALSE(run.process->m_bRunning);
  // All run states are back at rest, the database's included, and no day is marked as merging any
  // more.
  EXPECT_EQ(run.process->m_nRunState.load(), kRunStateEnded);
  EXPECT_EQ(run.process->m_db.m_nRunState.load(), kRunStateEnded);
  EXPECT_EQ(run.process->m_nMergeIndex.load(), -1);
}

INSTANTIATE_TEST_SUITE_P(Moments, RecoverCancelTest,
                         ::testing::Values(CancelAt::CameraScan, CancelAt::Merge));

// The parameter is true for automode and false for a run by hand.
class RecoverRepairKeysTest : public ::testing::TestWithParam<bool> {};

// A day whose database cannot be prepared fails; the run goes on, and the
// repair keys follow the run by hand or in automode.
TEST_P(RecoverRepairKeysTest, FailedDayAndTheKeysOfARun) {
  const bool autoMode = GetParam();
  RunHarness run;
  // The mode is a global, not a member of the run, and has to be set before the run starts.
  g_bAutoMode = autoMode;
  run.Write({Recording(1, 8, 0, 60), Recording(1, 9, 0, 60, kNextDay)});
  // Starting values that no run would write, so both a change and the lack of one can be seen:
  // "untouched" may stay or go, and 12 becomes 13 or 0.
  run.Tool().AppendConfig("RepairDate=untouched\r\nAutoRepairFailCounter=12\r\n");
  // In automode the day databases lie below a separate index root, while the recordings stay in
  // the save folder; by hand both share the save folder.
  const std::string indexRoot = autoMode ? MakeIndexRoot(run.Save()) : run.Save();
  // A folder where the new database file should be: it cannot be created.
  std::filesystem::create_directories(MakeStorePath(indexRoot, kDay, -1, -1, -1, "") + "/20240105_new.db");
  std::string repairDateOnNextDay;
  // Reading the key on the second day shows that the failed first day did not end the run, and
  // whether the key moves on with the days.
  run.onUpdate = [&](int index, const _struct_item_info& item) {
    if (index == 1 && item.strText == Reading(1)) repairDateOnNextDay = run.Tool().MainKey(kRepairDateKey);
  };
  run.SelectDays({kDay, kNextDay});
  run.Run();

  EXPECT_EQ(run.Item(0).strText, Failed(kTextReasonInitDb));
  EXPECT_FALSE(run.Item(0).bCompleted);
  EXPECT_EQ(run.Tool().LogLinesWith("{3000}InitializeDataBase() [err:").size(), 1u);
  EXPECT_TRUE(run.Item(1).bCompleted);
  EXPECT_FALSE(ReadCntTable(MakeStorePath(indexRoot, kNextDay, -1, -1, -1, "") + "/20240106.db").empty());
  // Automode leaves the repair date alone and counts the failure instead, 12 + 1 = 13. The date of
  // the failure is checked by its length, as its value depends on the clock.
  if (autoMode) {
    EXPECT_EQ(repairDateOnNextDay, "untouched");
    EXPECT_EQ(run.Tool().MainKey(kRepairDateKey), "untouched");
    EXPECT_EQ(run.Tool().MainKey(kAutoRepairFailCounterKey), "13");
    EXPECT_EQ(run.Tool().MainKey(kAutoRepairFailDateKey).size(), 14u);
  } else {
    // A run by hand names the day in progress and ends with "RepairOK" and a counter of 0,
    // although one of its days failed.
    EXPECT_EQ(repairDateOnNextDay, "20240106");
    EXPECT_EQ(run.Tool().MainKey(kRepairDateKey), "RepairOK");
    EXPECT_EQ(run.Tool().MainKey(kAutoRepairFailCounterKey), "0");
    EXPECT_EQ(run.Tool().MainKey(kAutoRepairFailDateKey), "");
  }
}

INSTANTIATE_TEST_SUITE_P(ByHandAndAutomode, RecoverRepairKeysTest, ::testing::Bool());

TEST(RecoverRunTest, UnregisteredCameraIsPurgedInsteadOfIndexed) {
  RunHarness run;
  const auto paths = run.Write({Recording(1, 8, 0, 60), Recording(2, 8, 0, 120)});
  // Camera 2 has a section and a name but no address. That does not make it registered, so its
  // files are the ones to go.
  run.Tool().AppendConfig("[CAMERA_00001]\r\nAddress=10.0.0.1\r\n[CAMERA_00002]\r\nCameraName=gone\r\n");
  run.process->m_bDeleteUnregistered = true;
  run.SelectDays({kDay});
  run.Run();

  EXPECT_TRUE(Exists(paths[0]));
  EXPECT_FALSE(Exists(paths[1]));
  EXPECT_FALSE(Exists(paths[2]));
  const auto cnt = ReadCntTable(run.DbPath(kDay));
  ASSERT_EQ(cnt.size(), 1u);
  EXPECT_EQ(cnt[0].cam_id, 1);
  // The purge is noted in the record, and the day still completes with the remaining camera.
  EXPECT_TRUE(run.Item(0).bPurged);
  EXPECT_TRUE(run.Item(0).bCompleted);
  EXPECT_EQ(run.Tool().LogLinesWith("{1003}DeleteData() [date:20240105][CAMERA_00002]").size(), 1u);
  EXPECT_TRUE(run.Tool().LogLinesWith("{1003}DeleteData() [date:20240105][CAMERA_00001]").empty());
}

TEST(RecoverRunTest, PurgeWithoutAReadableConfigurationChangesNothing) {
  // Missing, empty and unreadable (a folder in its place) configurations, and
  // one that the tool's own repair keys made, registering no camera.
  for (const std::string kind : {"missing", "empty", "folder", "keys only"}) {
    // Each kind gets a store and a configuration of its own, so no case sees what the one before
    // left.
    RunHarness run;
    const auto paths = run.Write({Recording(1, 8, 0, 60), Recording(2, 8, 0, 120)});
    const std::string config = run.Tool().ConfigPath();
    // The fixture's configuration goes first in every case; for "missing" nothing takes its place.
    std::filesystem::remove(config);
    if (kind == "empty") std::ofstream(FsPath(config)).flush();
    if (kind == "folder") std::filesystem::create_directories(config);
    if (kind == "keys only") {
      // Binary mode keeps the line ends as written. The one camera section has an empty address,
      // so it registers nobody, and deleting by this file would take the recordings of both
      // cameras.
      std::ofstream(FsPath(config), std::ios::binary)
          << "[MAIN]\r\nRepairFolder=" << run.Save()
          << "\r\nRepairDate=RepairOK\r\n[CAMERA_00002]\r\nAddress=\r\n";
    }
    run.process->m_bDeleteUnregistered = true;
    run.SelectDays({kDay});
    run.Run();

    for (const std::string& path : paths) EXPECT_TRUE(Exists(path)) << kind << " " << path;
    // The refusal comes before any day is touched: no database is created and no camera is purged,
    // not even in part.
    EXPECT_FALSE(Exists(run.DbPath(kDay))) << kind;
    EXPECT_FALSE(run.Item(0).bCompleted) << kind;
    EXPECT_EQ(run.Tool().LogLinesWith("{3022}DeleteUnregistered refused").size(), 1u) << kind;
    EXPECT_TRUE(run.Tool().LogLinesWith("{1003}").empty()) << kind;
    // A refused run must still reach its end state, or whoever waits for it would not see it
    // finish.
    EXPECT_EQ(run.process->m_nRunState.load(), kRunStateEnded) << kind;
    if (kind == "missing") {
      EXPECT_FALSE(Exists(config));  // no repair key written either
    }
  }
}

TEST(RecoverRunTest, DayWithoutCamerasLosesItsDatabaseAndCompletes) {
  RunHarness run;
  // The day's folder exists but has no camera folder in it, which is different from a camera
  // folder without files.
  std::filesystem::create_directories(run.DayFolder(kDay));
  ASSERT_EQ(idxdb::testing::WriteDayDatabase(run.DbPath(kDay),
                                             {idxdb::testing::MakeIdxRow("20240105080000", 1)}, {}),
            0);
  run.SelectDays({kDay});
  run.Run();

  EXPECT_EQ(run.Tool().LogLinesWith("{1004}arCamID is Empty [date:20240105]").size(), 1u);
  // The old database is removed too, as it would list recordings that no longer exist, and no new
  // one is written.
  EXPECT_TRUE(Names(run.DayFolder(kDay)).empty());
  const _struct_item_info item = run.Item(0);
  // A day with nothing to index counts as done, not as failed.
  EXPECT_EQ(item.nProgress, 100);
  EXPECT_EQ(item.strText, BuiltInStatusText(kTextDone));
  EXPECT_TRUE(item.bCompleted);
}

// A day that has nothing left to index loses its database files; a removal
// that fails must not show the day as done while its old database stays.
TEST(RecoverRunTest, DayWhoseDatabaseCannotBeRemovedIsNotShownDone) {
  struct Case {
    const char* name;
    bool cameraWithoutFiles;  // else the day has no camera folder at all
  };
  for (const Case& c : {Case{"no cameras", false}, Case{"a camera without files", true}}) {
    SCOPED_TRACE(c.name);
    std::optional<RunHarness> run;
    const auto prepare = [&] {
      run.reset();
      run.emplace();
      std::filesystem::create_directories(run->DayFolder(kDay));
      if (c.cameraWithoutFiles)
        std::filesystem::create_directories(FsPath(MakeStorePath(run->Save(), kDay, 1, 8, -1, "")));
      ASSERT_EQ(idxdb::testing::WriteDayDatabase(run->DbPath(kDay),
                                                 {idxdb::testing::MakeIdxRow("20240105080000", 1)}, {}),
                0);
      run->SelectDays({kDay});
    };
    const auto summary = FailEachOperation(
        prepare, [&] { run->Run(); },
        [&](const FaultShot&) {
          if (run->Item(0).bCompleted) {
            EXPECT_FALSE(Exists(run->DbPath(kDay)));
          }
        });
    EXPECT_GT(summary.faults[static_cast<size_t>(platform::FileOp::Delete)], 0u);
  }
}
}  // namespace

// The walk through a store that works against it: special files, folders
// and links named like recordings, linked and looping folders, folders that
// cannot be listed, names without a recording id, and an extended file whose
// base cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <map>

#include "platform/FileFaults.h"
#include "platform/FolderSearch.h"
#include "recovery/store/CameraScan.h"
#include "tests/recovery/store/RunHarness.h"

namespace {

using namespace testsupport;
using idxdb::testing::MakeCntRow;
using idxdb::testing::ReadCntTable;
using idxdb::testing::ReadIdxTable;
namespace fs = std::filesystem;

std::string Failed(int reason) {
  return FormatStatusText(BuiltInStatusText(kTextFailed), BuiltInStatusText(reason));
}

const _struct_cnt_info* FindRow(const std::vector<_struct_cnt_info>& rows, int cam, int hour, int minute) {
  for (const auto& row : rows)
    if (row.cam_id == cam && row.hour == hour && row.minute == minute) return &row;
  return nullptr;
}

// Every file below `root` (links not followed): path -> bytes.
std::map<std::string, std::string> RecordingFilesBelow(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[entry.path().string()] = ReadAll(entry.path().string());
  return files;
}

// Rows as comparable texts.
std::vector<std::string> Texts(const std::vector<_struct_cnt_info>& rows) {
  std::vector<std::string> texts;
  for (const auto& r : rows)
    texts.push_back(r.rec_id + "|" + std::to_string(r.cam_id) + "|" + std::to_string(r.hour) + "|" +
                    std::to_string(r.minute) + "|" + std::to_string(r.start_time) + "|" +
                    std::to_string(r.end_time) + "|" + std::to_string(r.size) + "|" + std::to_string(r.img) +
                    "|" + r.reserve01);
  return texts;
}

// GetRecordedList bounded in time: a FIFO opened for reading would block it
// for ever. On a timeout every FIFO given is opened for writing, which
// releases the blocked reader, and the test fails.
int ListBounded(RunHarness& run, int cam, std::vector<_struct_cnt_info>& rows,
                const std::vector<std::string>& fifos) {
  auto listing =
      std::async(std::launch::async, [&] { return run.process->GetRecordedList(kDay, cam, rows); });
  if (listing.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    for (const std::string& fifo : fifos) ::close(::open(fifo.c_str(), O_RDWR));
    ADD_FAILURE() << "the walk blocked on a FIFO";
  }
  return listing.get();
}

TEST(StoreWalkTest, SpecialFilesFoldersAndLinksNamedLikeRecordingsAreSkippedAndKept) {
  RunHarness run;
  const auto paths = run.Write({Recording(1, 8, 0, 60), Recording(9, 8, 20, 60)});
  const std::string hour = run.DayFolder(kDay) + "/00001/08/";
  // Outside the store: a file that a walk through the link would delete.
  const std::string outside = run.Tool().Path() + "/outside.tav";
  fs::rename(paths[1], outside);
  Damage(outside, tavgen::Damage::ShortHeader);
  const std::string outsideBytes = ReadAll(outside);

  ASSERT_EQ(::mkfifo((hour + "05_fifo.tav").c_str(), 0644), 0);
  fs::create_directories(hour + "11_X.tav");
  fs::create_symlink(outside, hour + "20_link.tav");
  fs::create_symlink(hour + "nowhere", hour + "21_gone.tav");
  // An extended file whose base name is a link: nothing is written through it.
  fs::copy_file(paths[0], hour + "30_r_01.tav");
  fs::create_symlink(outside, hour + "30_r.tav");

  std::vector<_struct_cnt_info> rows;
  ASSERT_EQ(ListBounded(run, 1, rows, {hour + "05_fifo.tav"}), 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].minute, 0);
  EXPECT_EQ(rows[1].rec_id, "r_01");

  const struct {
    const char* name;
    const char* kind;
  } skipped[] = {{"05_fifo.tav", "special file"},
                 {"11_X.tav", "folder"},
                 {"20_link.tav", "link"},
                 {"21_gone.tav", "link"},
                 {"30_r.tav", "link"}};
  for (const auto& entry : skipped) {
    EXPECT_EQ(run.Tool()
                  .LogLinesWith(std::string("{1030}Not a recording file, skipped [kind:") + entry.kind +
                                "][path:" + hour + entry.name + "]")
                  .size(),
              1u)
        << entry.name;
    EXPECT_TRUE(fs::symlink_status(hour + entry.name).type() != fs::file_type::not_found) << entry.name;
  }
  EXPECT_EQ(run.Tool().LogLinesWith("{3033}Extended file not united, its base is no recording file").size(),
            1u);
  EXPECT_TRUE(run.Tool().LogLinesWith("{3007}").empty());
  EXPECT_TRUE(run.Tool().LogLinesWith("{3003}").empty());
  EXPECT_EQ(ReadAll(outside), outsideBytes);
  EXPECT_TRUE(fs::is_symlink(hour + "30_r.tav"));
  EXPECT_TRUE(fs::exists(hour + "30_r_01.tav"));
}

// The listing the read-ahead of the next camera starts from: the run's own
// rows without a log line or a change; a camera with an extended file, whose
// unite would change them, is refused and left as it is.
TEST(StoreWalkTest, PeekedListingIsTheRunsOwnWithoutLogOrChange) {
  RunHarness run;
  const auto paths =
      run.Write({Recording(1, 8, 0, 60 * 3), Recording(1, 9, 58, 60 * 3), Recording(2, 8, 0, 60)});
  const std::string hour = run.DayFolder(kDay) + "/00001/08/";
  fs::create_directories(hour + "11_X.tav");
  fs::create_symlink(paths[0], hour + "20_link.tav");
  WriteFile(hour + "25_.tav", "x");
  fs::create_directories(run.DayFolder(kDay) + "/00001/notanhour");
  WriteFile(hour + ".05_leftover.tav", "x");
  const auto before = RecordingFilesBelow(run.Save());
  const size_t logLines = run.Tool().LogLines().size();

  std::vector<_struct_cnt_info> peeked;
  ASSERT_TRUE(PeekRecordedList(run.Save(), kDay, 1, peeked));
  EXPECT_EQ(run.Tool().LogLines().size(), logLines);
  EXPECT_EQ(RecordingFilesBelow(run.Save()), before);
  std::vector<_struct_cnt_info> listed;
  ASSERT_EQ(run.process->GetRecordedList(kDay, 1, listed), 0);
  EXPECT_EQ(peeked.size(), 6u);
  EXPECT_EQ(Texts(peeked), Texts(listed));

  const std::string second = run.DayFolder(kDay) + "/00002/08/";
  fs::copy_file(paths[6], second + "00_r_01.tav");
  const auto withExtended = RecordingFilesBelow(run.Save());
  EXPECT_FALSE(PeekRecordedList(run.Save(), kDay, 2, peeked));
  EXPECT_EQ(RecordingFilesBelow(run.Save()), withExtended);
  EXPECT_FALSE(PeekRecordedList(run.Save(), kDay, 3, peeked));
}

TEST(StoreWalkTest, LinkedFoldersAreNotFollowedAndALoopDoesNotFailTheDay) {
  RunHarness run;
  const auto paths = run.Write({Recording(1, 8, 0, 60), Recording(3, 9, 0, 60), Recording(4, 8, 0, 60)});
  const std::string day = run.DayFolder(kDay);
  // Camera 4 moves out of the store; its damaged file would be deleted by a
  // walk through the links.
  const std::string outside = run.Tool().Path() + "/outside";
  fs::rename(day + "/00004", outside);
  Damage(outside + "/08/00_" + tavgen::DefaultRecordingId(Recording(4, 8, 0, 60)) + ".tav",
         tavgen::Damage::ShortHeader);
  const auto before = RecordingFilesBelow(outside);
  fs::create_directory_symlink(outside, day + "/00004");
  fs::create_symlink("00005", day + "/00005");                       // a loop
  fs::create_directory_symlink(outside + "/08", day + "/00003/08");  // an hour

  run.SelectDays({kDay});
  run.Run();
  EXPECT_TRUE(run.Item(0).bCompleted) << run.Item(0).strText;
  EXPECT_EQ(RecordingFilesBelow(outside), before);
  const auto rows = ReadCntTable(run.DbPath(kDay));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(FindRow(rows, 1, 8, 0), nullptr);
  EXPECT_NE(FindRow(rows, 3, 9, 0), nullptr);
  for (const char* link : {"/00004]", "/00005]", "/00003/08]"})
    EXPECT_EQ(run.Tool()
                  .LogLinesWith(std::string("{1031}Not a folder of the store, skipped [kind:link][path:") +
                                day + link)
                  .size(),
              1u)
        << link;
}

// A day whose every camera entry is a link is no day without cameras: its
// database stays.
TEST(StoreWalkTest, DayOfLinkedCamerasOnlyKeepsItsDatabase) {
  RunHarness run;
  run.Write({Recording(4, 8, 0, 60)});
  const std::string day = run.DayFolder(kDay);
  ASSERT_EQ(idxdb::testing::WriteDayDatabase(run.DbPath(kDay), {}, {MakeCntRow("old", 4, 8, 0)}), 0);
  fs::rename(day + "/00004", run.Tool().Path() + "/outside");
  fs::create_directory_symlink(run.Tool().Path() + "/outside", day + "/00004");
  run.SelectDays({kDay});
  run.Run();
  EXPECT_EQ(run.Item(0).strText, Failed(kTextReasonListCameras));
  EXPECT_EQ(ReadCntTable(run.DbPath(kDay)).size(), 1u);
}

// A day folder that is a link is not walked: the day fails and nothing
// behind the link changes.
TEST(StoreWalkTest, LinkedDayFolderFailsItsDayAndIsNotWalked) {
  RunHarness run;
  const auto paths = run.Write({Recording(1, 8, 0, 60)});
  Damage(paths[0], tavgen::Damage::ShortHeader);  // a walk would delete it
  const std::string outside = run.Tool().Path() + "/outside";
  fs::rename(run.DayFolder(kDay), outside);
  fs::create_directory_symlink(outside, run.DayFolder(kDay));
  const auto before = RecordingFilesBelow(outside);
  run.SelectDays({kDay});
  run.Run();
  EXPECT_EQ(run.Item(0).strText, Failed(kTextReasonListCameras));
  EXPECT_EQ(
      run.Tool().LogLinesWith("{3030}Folder cannot be listed [path:" + run.DayFolder(kDay) + "]").size(), 1u);
  EXPECT_EQ(RecordingFilesBelow(outside), before);
}

// A folder that cannot be listed is not an empty folder: the day fails and
// keeps its database, while an empty hour folder is still just empty.
TEST(StoreWalkTest, FolderThatCannotBeListedFailsTheDayAndKeepsItsDatabase) {
  RunHarness run;
  run.Write({Recording(1, 8, 0, 60), Recording(2, 9, 0, 60)});
  const std::string day = run.DayFolder(kDay);
  fs::create_directories(day + "/00002/10");  // empty
  run.SelectDays({kDay});
  run.Run();
  ASSERT_TRUE(run.Item(0).bCompleted) << run.Item(0).strText;
  ASSERT_EQ(idxdb::testing::ExecOnDatabase(run.DbPath(kDay), "UPDATE cnt_tb SET reserve01='note';"), 0);
  const auto rowsBefore = ReadCntTable(run.DbPath(kDay));
  const auto idxBefore = ReadIdxTable(run.DbPath(kDay));
  ASSERT_EQ(rowsBefore.size(), 2u);

  const struct {
    std::string folder;
    int reason;
    const char* line;
  } cases[] = {{day + "/00002/09", kTextReasonListFiles, "{3002}GetRecordedList()"},
               {day + "/00002", kTextReasonListFiles, "{3002}GetRecordedList()"},
               {day, kTextReasonListCameras, "{3001}GetNumericFolderList()"}};
  for (const auto& c : cases) {
    platform::ScopedUnreadableFolder unreadable(c.folder);
    run.SelectDays({kDay});
    run.Run();
    EXPECT_EQ(run.Item(0).strText, Failed(c.reason)) << c.folder;
    EXPECT_EQ(run.Tool().LogLinesWith("{3030}Folder cannot be listed [path:" + c.folder + "]").size(), 1u)
        << c.folder;
    EXPECT_FALSE(run.Tool().LogLinesWith(c.line).empty()) << c.folder;
    EXPECT_EQ(Texts(ReadCntTable(run.DbPath(kDay))), Texts(rowsBefore)) << c.folder;
    EXPECT_EQ(ReadIdxTable(run.DbPath(kDay)).size(), idxBefore.size()) << c.folder;
  }
}

TEST(StoreWalkTest, EmptyRecordingIdGetsNoRowEvenWhenTheOldDatabaseListsItsMinute) {
  RunHarness run;
  const auto paths = run.Write({Recording(1, 16, 0, 60)});
  const std::string hour = run.DayFolder(kDay) + "/00001/16/";
  fs::copy_file(paths[0], hour + "16_.tav");
  _struct_cnt_info old = MakeCntRow("", 1, 16, 16);
  old.reserve01 = "note";
  ASSERT_EQ(idxdb::testing::WriteDayDatabase(run.DbPath(kDay), {}, {old}), 0);
  run.SelectDays({kDay});
  run.Run();
  EXPECT_TRUE(run.Item(0).bCompleted) << run.Item(0).strText;
  const auto rows = ReadCntTable(run.DbPath(kDay));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].minute, 0);
  for (const auto& row : ReadIdxTable(run.DbPath(kDay))) EXPECT_FALSE(row.rec_id.empty());
  EXPECT_EQ(
      run.Tool().LogLinesWith("{3006}Call: GetRecIDandMinFromFile() Error [err:-1][path:16_.tav]").size(),
      1u);
  EXPECT_TRUE(run.Tool().LogLinesWith("{3007}").empty());
  EXPECT_TRUE(run.Tool().LogLinesWith("{1025}").empty());
  EXPECT_TRUE(Exists(hour + "16_.tav"));
}

// Without space for the copy, the extended file itself takes its base's
// name: the minute is indexed under the base id with its old note, as a run
// with space indexes it.
TEST(StoreWalkTest, ExtendedFileWithoutBaseIsIndexedUnderItsBaseIdWhenItsCopyFails) {
  std::vector<std::vector<std::string>> results;
  for (bool copyFails : {false, true}) {
    RunHarness run;
    tavgen::StoreRecording lone = Recording(1, 5, 5, 60);
    lone.rec_id = "1234";
    const auto paths = run.Write({lone});
    const std::string hour = run.DayFolder(kDay) + "/00001/05/";
    fs::rename(paths[0], hour + "05_1234_01.tav");
    const std::string extBytes = ReadAll(hour + "05_1234_01.tav");
    _struct_cnt_info old = MakeCntRow("1234", 1, 5, 5);
    old.reserve01 = "note";
    ASSERT_EQ(idxdb::testing::WriteDayDatabase(run.DbPath(kDay), {}, {old}), 0);
    if (copyFails) {
      // The scan's first write is the copy to the base name.
      platform::ScopedFileFaults faults({1, platform::FileOp::Write, true});
      std::vector<_struct_cnt_info> list;
      ASSERT_EQ(run.process->GetRecordedList(kDay, 1, list), 0);
      ASSERT_TRUE(faults.Fired());
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0].rec_id, "1234");
      EXPECT_EQ(Names(hour), std::vector<std::string>{"05_1234.tav"});
      EXPECT_EQ(ReadAll(hour + "05_1234.tav"), extBytes);
      EXPECT_EQ(run.Tool().LogLinesWith("{1033}Extended file moved to its base name, the copy failed").size(),
                1u);
      EXPECT_TRUE(run.Tool().LogLinesWith("{3003}").empty());
      EXPECT_TRUE(run.Tool().LogLinesWith("{3008}").empty());
    }
    run.SelectDays({kDay});
    run.Run();
    EXPECT_TRUE(run.Item(0).bCompleted) << run.Item(0).strText;
    EXPECT_EQ(Names(hour), std::vector<std::string>{"05_1234.tav"});
    const auto rows = ReadCntTable(run.DbPath(kDay));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rec_id, "1234");
    EXPECT_EQ(rows[0].reserve01, "note");
    results.push_back(Texts(rows));
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST(StoreWalkTest, PrivateDayDatabaseStaysPrivate) {
  RunHarness run;
  run.Write({Recording(1, 8, 0, 60)});
  ASSERT_EQ(idxdb::testing::WriteDayDatabase(run.DbPath(kDay), {}, {MakeCntRow("old", 1, 8, 0)}), 0);
  ASSERT_EQ(::chmod(run.DbPath(kDay).c_str(), 0600), 0);
  run.SelectDays({kDay});
  run.Run();
  ASSERT_TRUE(run.Item(0).bCompleted) << run.Item(0).strText;
  struct stat status {};
  ASSERT_EQ(::stat(run.DbPath(kDay).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

}  // namespace

namespace {

// A kill while the configuration file was written leaves its temporary file
// in etc/; the next run removes it, and only it.
TEST(StoreWalkTest, RunRemovesTheLeftoverOfAConfigurationWrite) {
  RunHarness run;
  run.Write({Recording(1, 8, 0, 60)});
  const std::string etc = run.Tool().Path() + "/etc/";
  std::ofstream(etc + ".config4.ini.rb4tmp-Ab12Cd") << "[MAIN]";
  std::ofstream(etc + "config4.ini.tmpbackup") << "mine";
  run.SelectDays({kDay});
  run.Run();
  EXPECT_TRUE(run.Item(0).bCompleted) << run.Item(0).strText;
  EXPECT_EQ(Names(etc), (std::vector<std::string>{"config4.ini", "config4.ini.tmpbackup"}));
  EXPECT_EQ(
      run.Tool()
          .LogLinesWith("{1032}Leftover temporary file removed [path:" + etc + ".config4.ini.rb4tmp-Ab12Cd]")
          .size(),
      1u);
}

}  // namespace

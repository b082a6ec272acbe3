/*
 * Drives the recovery dialog's logic through a scripted view and run, with a real configuration
 * file, day folders and log. Setup picks the folder to recover and lists its days; OnStart starts
 * the worker or, while a run is active, cancels it; the progress timer polls the run and reacts to
 * its end. An uncancelled recovery takes two runs: the first end sets g_bSecondPass and posts
 * another start, the second restores the controls and arms the auto exit. Tests write the
 * configuration before Init, then play the posted starts and timer ticks themselves.
 */
#include "recovery/ui/RecoverDlgLogic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Profile.h"
#include "platform/ProgramPath.h"
#include "recovery/common/Config.h"
#include "recovery/common/StartOptions.h"
#include "recovery/store/StoreLock.h"
#include "tests/recovery/ui/RecoverDlgFakes.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Ids 71 and 75 need real texts: 71 is appended to the text of the day under repair, 75 takes
// inserts. The others just show their number, so T59 is string 59.
std::string FakeText(int id) {
  if (id == 71) return " (repair)";
  if (id == 75) return "max %1/%2: %3";
  return "T" + std::to_string(id);
}

// A tool folder with etc/config4.ini and a save folder with three days.
class RecoverDlgLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempFolder("ui_dlg_");
    fs::create_directories(root / "tool" / "etc");
    for (const char* day : {"tav_20240301", "tav_20240105", "tav_2024010X", "tav_20231231"}) {
      fs::create_directories(root / "rec" / day);
    }
    fs::create_directories(root / "cam2");
    fs::create_directories(root / "cam2" / "tav_20200101");
    std::ofstream(root / "tool" / "Rebuild4") << "program";  // the log needs a program file
    platform::SetModuleFilePathForTesting((root / "tool" / "Rebuild4").string());
    // These globals outlive a test, so they are cleared first. A test that wants auto mode, a
    // selected day or a given path sets them before Init, which reads them.
    g_bAutoMode = false;
    g_nSelectDate = 0;
    g_strRecoverPath.clear();
    g_bSecondPass = false;
  }
  void TearDown() override {
    platform::SetModuleFilePathForTesting("");
    g_bAutoMode = false;
    g_nSelectDate = 0;
    g_strRecoverPath.clear();
    fs::remove_all(root);
  }
  // mainExtra lands inside [MAIN], so it holds plain key lines; cameras comes last and brings its
  // own section headers. A call replaces the whole file.
  void WriteConfig(const std::string& mainExtra, const std::string& cameras = "") {
    std::ofstream(root / "tool" / "etc" / "config4.ini") << "[MAIN]\nSaveFolder=" << Rec() << "\n"
                                                         << mainExtra << cameras;
  }
  std::string Rec() const { return (root / "rec").string(); }
  std::string Profile(const std::string& key) const {
    std::string value;
    platform::GetPrivateProfileStringA("MAIN", key, "<none>", value,
                                       (root / "tool" / "etc" / "config4.ini").string());
    return value;
  }
  void Init() {
    services.text = FakeText;
    services.releaseInstanceLock = [this] { events.push_back("release"); };
    services.restartRecorder = [this] { events.push_back("restart"); };
    // OnInitDialog runs right after this, so the configuration, the globals and the service
    // callbacks must be in place by now.
    logic = std::make_unique<CRecoverDlgLogic>(view, list, run, services);
    logic->OnInitDialog();
  }
  std::string Log() const {
    std::string all;
    // With an error code, a log folder that does not exist yet gives an empty text instead of an
    // exception.
    std::error_code error;
    for (const auto& file : fs::directory_iterator(root / "tool" / "logs" / "recover", error)) {
      std::ifstream in(file.path());
      std::stringstream text;
      text << in.rdbuf();
      all += text.str();
    }
    return all;
  }
  std::vector<int> CheckedRows() const {
    std::vector<int> rows;
    list.GetCheckedRows(rows);
    return rows;
  }

  fs::path root;
  FakeView view;
  FakeRun run;
  CCheckListModel list;
  RecoverDlgServices services;
  std::vector<std::string> events;
  // Declared last and so destroyed first, while the view, list and run it works on still exist.
  std::unique_ptr<CRecoverDlgLogic> logic;
};

TEST_F(RecoverDlgLogicTest, FolderToRecoverFollowsTheRepairKeys) {
  // A RepairDate that is neither empty nor RepairOK counts as a pending repair, and its
  // RepairFolder then beats the given path; if that folder is empty, SaveFolder is used even
  // though a path was given. Otherwise RepairFolder is ignored and the given path goes before
  // SaveFolder. In all five cases the chosen folder is written back and RepairDate becomes
  // RepairOK.
  struct Case {
    std::string repairDate;
    std::string repairFolder;
    std::string recoverPath;
    std::string expected;
  } cases[] = {
      {"RepairOK", "/elsewhere", "", "rec"}, {"", "/elsewhere", "", "rec"},
      {"RepairOK", "", "/given", "/given"},  {"20240105", "/pending", "/given", "/pending"},
      {"20240105", "", "/given", "rec"},
  };
  for (const Case& c : cases) {
    WriteConfig("RepairDate=" + c.repairDate + "\nRepairFolder=" + c.repairFolder + "\n");
    g_strRecoverPath = c.recoverPath;
    FakeRun freshRun;
    FakeView freshView;
    CCheckListModel freshList;
    CRecoverDlgLogic dialog(freshView, freshList, freshRun, {FakeText, {}, {}, {}, {}});
    dialog.OnInitDialog();
    const std::string expected = c.expected == "rec" ? Rec() : c.expected;
    EXPECT_EQ(freshRun.folder, expected) << c.repairDate << " " << c.repairFolder;
    EXPECT_EQ(freshView.folder, expected);
    EXPECT_EQ(Profile("RepairFolder"), expected);
    EXPECT_EQ(Profile("RepairDate"), "RepairOK");
  }
}

TEST_F(RecoverDlgLogicTest, InitialisationShowsSortedDaysAllChecked) {
  // The pending repair names 20240105, so that row gets the (repair) suffix; tav_2024010X is no
  // day, which leaves three rows.
  WriteConfig("RepairDate=20240105\nRepairFolder=" + Rec() + "\n");
  Init();
  ASSERT_EQ(list.RowCount(), 3);
  EXPECT_EQ(list.CellText(0, 0), "2023/12/31");
  EXPECT_EQ(list.CellText(1, 0), "2024/ 1/ 5");
  EXPECT_EQ(list.CellText(1, 1), "0 %");
  EXPECT_EQ(list.CellText(1, 2), "T59 (repair)");
  EXPECT_EQ(list.CellText(2, 2), "T59");
  EXPECT_EQ(CheckedRows(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list.HeaderImage(), CCheckListModel::kImageChecked);
  EXPECT_TRUE(view.checked[kIdAutoExit]);
  EXPECT_EQ(view.caption, "T64");
  ASSERT_FALSE(view.cameras.empty());
  EXPECT_EQ(view.cameras[0], (std::pair<std::string, int>{"T728", 0}));
  EXPECT_EQ(view.postedStarts, 0);
  EXPECT_FALSE(view.lockedDown);
}

TEST_F(RecoverDlgLogicTest, AutoModeChecksOnlyTheSelectedDayAndStartsItself) {
  WriteConfig("RepairDate=RepairOK\n");
  g_bAutoMode = true;
  g_nSelectDate = 20240105;
  Init();
  // Sorted, the days are 20231231, 20240105 and 20240301, so the selected one is row 1; with two
  // rows unchecked the header stays off.
  EXPECT_EQ(CheckedRows(), (std::vector<int>{1}));
  EXPECT_EQ(list.HeaderImage(), CCheckListModel::kImageUnchecked);
  EXPECT_TRUE(view.lockedDown);
  EXPECT_EQ(view.postedStarts, 1);
  EXPECT_EQ(view.visibleRows, (std::vector<int>{1}));
  EXPECT_EQ(Profile("RepairDate"), "RepairOK");  // left as it was

  logic->OnStart();
  EXPECT_EQ(run.starts, 1);
  EXPECT_EQ(run.selection, (std::vector<int>{1}));
}

TEST_F(RecoverDlgLogicTest, AutoModeWithTheOnlyDaySetsTheHeader) {
  WriteConfig("");
  g_bAutoMode = true;
  g_nSelectDate = 20200101;
  // This folder holds the selected day alone, so one checked row is already all rows.
  g_strRecoverPath = (root / "cam2").string();
  Init();
  EXPECT_EQ(CheckedRows(), (std::vector<int>{0}));
  EXPECT_EQ(list.HeaderImage(), CCheckListModel::kImageChecked);
}

TEST_F(RecoverDlgLogicTest, StartWithoutCheckedRows) {
  WriteConfig("");
  Init();
  list.OnHeaderItemClick(0);
  ASSERT_TRUE(CheckedRows().empty());
  logic->OnStart();
  EXPECT_EQ(run.starts, 0);
  EXPECT_FALSE(logic->IsNowDoing());
  EXPECT_FALSE(view.TimerRunning(kTimerProgress));
  EXPECT_TRUE(view.endLoopDelays.empty());

  // In auto mode a start with nothing checked tells the tool to end after 3000 ms instead of
  // waiting for the user.
  g_bAutoMode = true;
  logic->OnStart();
  EXPECT_EQ(view.endLoopDelays, (std::vector<int>{3000}));
  EXPECT_EQ(run.starts, 0);
}

TEST_F(RecoverDlgLogicTest, EveryRecoveryRunsTwiceThenOffersTheAutoExit) {
  WriteConfig("", "[CAMERA_00001]\nAddress=10.0.0.1\n");  // a purge needs a registered camera
  Init();
  // Unchecking row 0 leaves 1 and 2, a selection that has to survive the list being reset before
  // the second run.
  list.ToggleRowByUser(0);
  view.checked[kIdDeleteUnregistered] = true;
  logic->OnStart();
  EXPECT_EQ(run.starts, 1);
  EXPECT_EQ(run.selection, (std::vector<int>{1, 2}));
  EXPECT_TRUE(run.deleteUnregistered);
  EXPECT_TRUE(logic->IsNowDoing());
  EXPECT_TRUE(list.m_bLocked);
  EXPECT_EQ(view.caption, "T65");
  EXPECT_FALSE(view.enabled[kIdBrowse] || view.enabled[kIdDeleteUnregistered] || view.enabled[kIdCamera]);
  EXPECT_EQ(view.timers[kTimerProgress], 100);

  // Progress: only changed rows are touched and scrolled into view.
  run.items[2].nProgress = 40;
  logic->OnTimer(kTimerProgress);
  EXPECT_EQ(list.CellText(2, 1), "40 %");
  EXPECT_EQ(view.visibleRows, (std::vector<int>{2}));
  EXPECT_TRUE(view.TimerRunning(kTimerProgress));
  logic->OnTimer(kTimerProgress);
  EXPECT_EQ(view.visibleRows.size(), 1u);

  // The end of the first run posts the second start; the controls stay disabled and no exit timer
  // runs, as the recovery is only half done.
  run.FinishSelected(true);
  logic->OnTimer(kTimerProgress);
  EXPECT_EQ(list.CellText(1, 1), "100 %");
  EXPECT_TRUE(g_bSecondPass);
  EXPECT_FALSE(logic->IsNowDoing());
  EXPECT_EQ(view.postedStarts, 1);
  EXPECT_FALSE(view.TimerRunning(kTimerAutoExit));
  EXPECT_FALSE(view.enabled[kIdBrowse]);

  logic->OnStart();  // the posted command: the same rows again, from 0 %
  EXPECT_EQ(run.starts, 2);
  EXPECT_EQ(run.selection, (std::vector<int>{1, 2}));
  EXPECT_EQ(list.CellText(1, 1), "0 %");
  EXPECT_EQ(list.CellText(1, 2), "T59");

  run.FinishSelected(true);
  // With g_bSecondPass set, this end finishes the recovery, so the count of posted starts stays 1.
  logic->OnTimer(kTimerProgress);
  EXPECT_FALSE(g_bSecondPass);
  EXPECT_EQ(view.postedStarts, 1);
  EXPECT_EQ(view.timers[kTimerAutoExit], 5000);
  EXPECT_TRUE(view.enabled[kIdBrowse] && view.enabled[kIdDeleteUnregistered] && view.enabled[kIdCamera]);
  EXPECT_EQ(view.caption, "T64");
  EXPECT_FALSE(list.m_bLocked);

  logic->OnTimer(kTimerAutoExit);
  EXPECT_EQ(view.endLoopDelays, (std::vector<int>{0}));
}

TEST_F(RecoverDlgLogicTest, AutoExitStaysWhenUncheckedOrBusy) {
  WriteConfig("");
  Init();
  // The conditions are checked again when the exit timer fires: first the box is off, then a run
  // is active, and both keep the tool open.
  view.checked[kIdAutoExit] = false;
  logic->OnTimer(kTimerAutoExit);
  view.checked[kIdAutoExit] = true;
  logic->OnStart();
  logic->OnTimer(kTimerAutoExit);
  EXPECT_TRUE(view.endLoopDelays.empty());
}

TEST_F(RecoverDlgLogicTest, CancelDuringTheSecondRunEndsAndStartsOverNextTime) {
  WriteConfig("");
  Init();
  logic->OnStart();
  run.FinishSelected(true);
  logic->OnTimer(kTimerProgress);
  logic->OnStart();  // second run
  ASSERT_TRUE(g_bSecondPass);

  logic->OnStart();  // the button now cancels
  // The scripted worker has not ended, so the cancel is just requested. g_bSecondPass is cleared
  // at once, while the controls wait for the poll to see the end.
  EXPECT_EQ(run.runState, 1);
  EXPECT_FALSE(g_bSecondPass);
  EXPECT_TRUE(logic->IsNowDoing());
  EXPECT_FALSE(view.enabled[kIdBrowse]);  // not while the worker may run

  run.FinishSelected(false);
  logic->OnTimer(kTimerProgress);
  EXPECT_FALSE(logic->IsNowDoing());
  EXPECT_TRUE(view.enabled[kIdBrowse] && view.enabled[kIdCamera]);
  EXPECT_FALSE(view.TimerRunning(kTimerAutoExit));  // only automode closes after a cancel
  EXPECT_EQ(list.CellText(0, 2), "cancelled");

  logic->OnStart();
  run.FinishSelected(true);
  logic->OnTimer(kTimerProgress);
  EXPECT_TRUE(g_bSecondPass);  // a first run again
}

TEST_F(RecoverDlgLogicTest, AutoModeCancelStillClosesTheTool) {
  WriteConfig("");
  g_bAutoMode = true;
  g_nSelectDate = 20240301;
  Init();
  logic->OnStart();
  // While a run is active OnClose asks for a cancel and refuses; it agrees after the poll has seen
  // the run end.
  EXPECT_FALSE(logic->OnClose());
  EXPECT_EQ(run.runState, 1);
  run.FinishSelected(false);
  logic->OnTimer(kTimerProgress);
  EXPECT_EQ(view.timers[kTimerAutoExit], 5000);
  EXPECT_FALSE(view.enabled[kIdBrowse]);
  EXPECT_TRUE(view.enabled[kIdCamera]);
  EXPECT_TRUE(logic->OnClose());
}

TEST_F(RecoverDlgLogicTest, BrowseRejectsBadFoldersAndReopens) {
  WriteConfig("");
  Init();
  const std::string cam2 = (root / "cam2").string();
  // Three refusals come before one good path: empty, network form, missing, then cam2 with a
  // trailing separator, which is stripped. The dialog reopens at the path just refused, hence the
  // last start at nowhere.
  view.browseAnswers = {std::string(""), "//" + Rec().substr(1), (root / "nowhere").string(), cam2 + "/"};
  view.selectedCamera = 1;
  logic->OnBrowse();
  EXPECT_EQ(view.messages, (std::vector<std::string>{"T57", "T56", "T57"}));
  EXPECT_EQ(view.browseStarts.front(), Rec());
  EXPECT_EQ(view.browseStarts.back(), (root / "nowhere").string());
  EXPECT_EQ(run.folder, cam2);
  EXPECT_EQ(view.folder, cam2);
  // Browsing to a folder by hand drops the camera choice and returns to entry 0.
  EXPECT_EQ(view.selectedCamera, 0);
  EXPECT_EQ(Profile("RepairFolder"), cam2);
  ASSERT_EQ(list.RowCount(), 1);
  EXPECT_EQ(CheckedRows(), (std::vector<int>{0}));

  view.browseAnswers = {std::nullopt};
  logic->OnBrowse();
  EXPECT_EQ(run.folder, cam2);
}

TEST_F(RecoverDlgLogicTest, BrowseNamesTheLimitOfALongPath) {
  WriteConfig("");
  Init();
  std::string longFolder = (root / "rec").string();
  while (longFolder.size() <= 128) longFolder += "/abcdefghij";
  fs::create_directories(longFolder);
  // The nullopt closes the dialog that reopens after the refusal. The limits 128 and 64 fill %1
  // and %2 of text 75.
  view.browseAnswers = {longFolder, std::nullopt};
  logic->OnBrowse();
  EXPECT_EQ(view.messages, (std::vector<std::string>{"max 128/64: " + longFolder}));
  EXPECT_EQ(run.folder, Rec());
}

TEST_F(RecoverDlgLogicTest, CameraChoiceUsesItsSaveFolderOrTheDefault) {
  const std::string cam2 = (root / "cam2").string();
  WriteConfig(
      "", "[CAMERA_00002]\nCameraName=Gate\nCamSaveFolder=" + cam2 + "\n[CAMERA_00005]\nCameraName=Yard\n");
  Init();
  ASSERT_EQ(view.cameras.size(), 3u);
  // The value of an entry is the number in its section name, here 2, not its position. The section
  // for camera 5 has no CamSaveFolder, so choosing it below falls back to SaveFolder.
  EXPECT_EQ(view.cameras[1], (std::pair<std::string, int>{"Gate", 2}));
  view.selectedCamera = 1;
  logic->OnCameraChanged();
  EXPECT_EQ(run.folder, cam2);
  EXPECT_EQ(list.RowCount(), 1);
  view.selectedCamera = 2;
  logic->OnCameraChanged();
  EXPECT_EQ(run.folder, Rec());
  EXPECT_EQ(list.RowCount(), 3);
  EXPECT_EQ(CheckedRows().size(), 3u);
}

TEST_F(RecoverDlgLogicTest, FolderWithoutDaysGivesAnEmptyList) {
  WriteConfig("");
  g_strRecoverPath = (root / "nowhere").string();
  Init();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(logic->BuildDayList(), -1);
  EXPECT_TRUE(logic->Items().empty());
}

TEST_F(RecoverDlgLogicTest, AnEmptyFolderListsNoDaysWhereverTheToolRuns) {
  std::ofstream(root / "tool" / "etc" / "config4.ini") << "[MAIN]\nSaveFolder=\n";
  // The working folder belongs to the whole process, so it is put back before the first check. An
  // empty path must not be read as the current folder, which would list three days.
  const fs::path previous = fs::current_path();
  fs::current_path(root / "rec");  // a working folder full of days
  Init();
  fs::current_path(previous);
  EXPECT_EQ(run.folder, "");
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_TRUE(logic->Items().empty());
  logic->OnStart();
  EXPECT_EQ(run.starts, 0);
}

TEST_F(RecoverDlgLogicTest, DaysGoneBeforeTheSecondRunEndTheRecoveryAsUsual) {
  WriteConfig("");
  Init();
  logic->OnStart();
  // The second start lists the folder anew, finds no day, and still ends as a finished recovery:
  // Done is logged and the 5000 ms exit timer runs, not the 3000 ms exit of an auto mode start
  // without checked rows.
  for (const char* day : {"tav_20240301", "tav_20240105", "tav_20231231"}) fs::remove_all(root / "rec" / day);
  run.FinishSelected(true);
  logic->OnTimer(kTimerProgress);
  ASSERT_EQ(view.postedStarts, 1);
  logic->OnStart();  // the posted second run finds no day left
  EXPECT_EQ(run.starts, 1);
  EXPECT_FALSE(g_bSecondPass);
  EXPECT_FALSE(logic->IsNowDoing());
  EXPECT_TRUE(view.enabled[kIdBrowse] && view.enabled[kIdDeleteUnregistered] && view.enabled[kIdCamera]);
  EXPECT_EQ(view.caption, "T64");
  EXPECT_NE(Log().find("{1006}Recover Done"), std::string::npos);
  EXPECT_EQ(view.timers[kTimerAutoExit], 5000);
  EXPECT_TRUE(view.endLoopDelays.empty());
}

TEST_F(RecoverDlgLogicTest, CancelAfterTheLastDayStartsNoFurtherRun) {
  WriteConfig("");
  Init();
  // The first round cancels during the first run, the second during the second run. One logic
  // object serves both, so the second round also shows that the earlier cancel left it ready to
  // start.
  for (bool secondPass : {false, true}) {
    logic->OnStart();
    if (secondPass) {
      run.FinishSelected(true);
      logic->OnTimer(kTimerProgress);
      logic->OnStart();  // the posted second run
      ASSERT_TRUE(g_bSecondPass);
    }
    // Taken before the cancel, because earlier runs have already raised the counts.
    const int starts = run.starts;
    const int posted = view.postedStarts;
    run.FinishSelected(true);  // the worker is done, the poll has not seen it yet
    logic->OnStart();          // Cancel
    logic->OnTimer(kTimerProgress);
    EXPECT_EQ(run.starts, starts) << secondPass;
    EXPECT_EQ(view.postedStarts, posted) << secondPass;
    EXPECT_FALSE(g_bSecondPass) << secondPass;
    EXPECT_FALSE(logic->IsNowDoing()) << secondPass;
    EXPECT_TRUE(view.enabled[kIdBrowse] && view.enabled[kIdCamera]) << secondPass;
  }
  // A cancelled recovery logs no {1006}, the line that marks a finished one.
  EXPECT_EQ(Log().find("{1006}"), std::string::npos);
}

TEST_F(RecoverDlgLogicTest, AStoreHeldByAnotherRunIsNotStarted) {
  WriteConfig("");
  Init();
  {
    // The inner block ends this lock's life, which frees the store for the start below it.
    CStoreLock other;
    ASSERT_EQ(other.Take(Rec()), StoreLockResult::Taken);
    logic->OnStart();
    EXPECT_EQ(run.starts, 0);
    EXPECT_FALSE(logic->IsNowDoing());
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].find("Another recovery run is using this save folder"), std::string::npos);
    EXPECT_EQ(Log().find("{1000}"), std::string::npos);
    EXPECT_NE(Log().find("{3020}"), std::string::npos);

    g_bAutoMode = true;  // unattended: a log line, no box, and the tool ends
    logic->OnStart();
    EXPECT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.endLoopDelays, (std::vector<int>{3000}));
    g_bAutoMode = false;
  }
  // This run holds the store through both runs, and lets it go at the end.
  logic->OnStart();
  EXPECT_EQ(run.starts, 1);
  CStoreLock other;
  EXPECT_EQ(other.Take(Rec()), StoreLockResult::Busy);
  run.FinishSelected(true);
  logic->OnTimer(kTimerProgress);
  // Between the runs no worker is active, yet the store stays locked, so another run cannot slip
  // in before the posted start.
  EXPECT_EQ(other.Take(Rec()), StoreLockResult::Busy);
  logic->OnStart();
  EXPECT_EQ(run.starts, 2);
  run.FinishSelected(true);
  logic->OnTimer(kTimerProgress);
  EXPECT_FALSE(g_bSecondPass);
  EXPECT_EQ(other.Take(Rec()), StoreLockResult::Taken);
}

TEST_F(RecoverDlgLogicTest, PurgeWithoutARegisteredCameraIsNotStarted) {
  WriteConfig("");  // the repair keys only
  Init();
  // The purge needs a registered camera, such as a [CAMERA_00001] section; without one the whole
  // start is refused, not just the purge.
  view.checked[kIdDeleteUnregistered] = true;
  logic->OnStart();
  EXPECT_EQ(run.starts, 0);
  EXPECT_FALSE(logic->IsNowDoing());
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_NE(view.messages[0].find("were not deleted"), std::string::npos);
  EXPECT_NE(Log().find("{3022}"), std::string::npos);
  EXPECT_EQ(Log().find("{1000}"), std::string::npos);

  view.checked[kIdDeleteUnregistered] = false;  // without the purge the run starts
  logic->OnStart();
  EXPECT_EQ(run.starts, 1);
}

TEST_F(RecoverDlgLogicTest, DestroyCancelsWaitsThenReleasesAndRestarts) {
  WriteConfig("");
  Init();
  logic->OnStart();
  const int waitsBefore = run.waits;
  logic->OnDestroy();
  // The state stays 1 because the scripted wait just counts and does not end the run.
  EXPECT_EQ(run.runState, 1);
  EXPECT_GT(run.waits, waitsBefore);
  // The instance lock is released before the recorder is restarted, and the exact vector also
  // shows that both callbacks ran once.
  EXPECT_EQ(events, (std::vector<std::string>{"release", "restart"}));
}

}  // namespace

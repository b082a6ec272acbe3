// The dialog and the tool's start-up on Qt's offscreen platform, against the
// fake recorder and a generated store in a tool folder of their own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "platform/MessageBox.h"
#include "platform/NamedLock.h"
#include "platform/ProgramPath.h"
#include "recovery/app/MyCommandLineInfo.h"
#include "recovery/app/gui/RecoverApp.h"
#include "recovery/common/StartOptions.h"
#include "recovery/ui/CheckHeadCtrl.h"
#include "recovery/ui/CheckListCtrl.h"
#include "recovery/ui/RecoverDlg.h"
#include "tests/support/TempFolder.h"
#include "tools/tavgen/TavGen.h"

namespace fs = std::filesystem;

namespace {

// A file that is missing or can't be opened gives an empty string, because inserting the buffer of
// an unopened stream adds no characters. Polls for a log line can therefore start before the log
// exists.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search resumes one character after each hit, so overlapping matches count separately: "aa"
// occurs twice in "aaa". The log tags counted here can't overlap themselves, so for them the
// result is the number of lines written.
int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++count;
  return count;
}

// Processes events until `done` holds or `timeoutMs` passes.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
  // The condition is tested before the clock, so one that already holds returns true at once
  // without handling any event. Between tests qWait runs the event loop, which is what lets the
  // dialog's timers move on.
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QTest::qWait(10);
  }
  return true;
}

// Hidden dialogs are passed over, so a dialog that has been created but not yet shown, or has
// already closed, counts as absent. The caller gets a borrowed pointer and must not delete it.
CRecoverDlg* FindDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<CRecoverDlg*>(widget); dialog != nullptr && dialog->isVisible())
      return dialog;
  }
  return nullptr;
}

// Gives each test its own folder tree, registry file and pair of fake recorder processes, and
// steers the tool to them through environment variables and test hooks. Those settings belong to
// the whole process, so SetUp writes them afresh for each test.
class RecoverDlgWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempFolder("ui_gui_");
    tool = root / "tool";
    store = root / "store";
    fs::create_directories(tool / "etc");
    for (const char* library : {"Rebuild4", "tav4enu.dll", "tav4jpn.dll"}) {
      fs::copy_file(fs::path(RB_TOOL_DIR) / library, tool / library);
    }
    // These stand where the tool starts the recorder again after its work. They write to
    // restarted.log, where tests look for lines such as "start tav4.exe".
    for (const char* program : {"tavcore4.exe", "tav4.exe"}) {
      fs::copy_file(fs::path(RB_FAKE_RECORDER_FOLDER) / program, tool / program);
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the tool reads it. The key comes last, which lets a test add a value to it by
    // appending a line.
    std::ofstream(root / "registry.reg") << "Windows Registry Editor Version 5.00\n\n"
                                            "[HKEY_CURRENT_USER\\SOFTWARE\\Korvane\\TAV4]\n"
                                            "\"Language\"=dword:00000002\n";
    std::ofstream(tool / "etc" / "config4.ini")
        << "[MAIN]\nSaveFolder=" << store.string() << "\n[CAMERA_00000]\nCameraName=Gate\nAddress=10.0.0.1\n"
        << "[CAMERA_00001]\nCameraName=Yard\nAddress=10.0.0.2\n[CAMERA_00002]\nCameraName=Door\nAddress=10.0.0.3\n";
    // Three days give three rows in date order: 20240105 is row 0, 20240106 row 1 and 20240107 row
    // 2. The row numbers in the tests rest on this.
    for (int day : {20240105, 20240106, 20240107})
      tavgen::WriteStore(store.string(), tavgen::DemoStore(day, 3), 7);

    ::setenv("TAV4_REGISTRY_FILE", (root / "registry.reg").c_str(), 1);
    ::setenv("TAV4_WINDOW_DIR", (root / "windows").c_str(), 1);
    ::setenv("TAV4_LOCK_DIR", (root / "locks").c_str(), 1);
    ::setenv("TAV4_FAKE_RECORDER_LOG", (root / "restarted.log").c_str(), 1);
    ::setenv("TAV4_FAKE_RECORDER_LIFETIME_MS", "1500", 1);
    platform::SetModuleFilePathForTesting((tool / "Rebuild4").string());
    // The start options are globals that RunTool's command line changes. Without this reset, an
    // /automode test would leave its mode and date to the next test in the same process.
    g_bAutoMode = false;
    g_bCoreOnly = false;
    g_nSelectDate = 0;
    g_strRecoverPath.clear();
    g_bSecondPass = false;
    // The handler stores "caption|text" and answers OK at once, so no box blocks the run. It
    // captures this fixture, so TearDown has to replace it before the fixture is destroyed.
    platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, unsigned) {
      messages.push_back(caption + "|" + text);
      return platform::kMessageBoxOk;
    });
    StartRecorder("core");
    StartRecorder("ui");
  }

  void TearDown() override {
    for (auto& recorder : recorders) {
      recorder->kill();
      recorder->waitForFinished(2000);
    }
    platform::SetMessageBoxHandler({});
    platform::SetModuleFilePathForTesting("");
    // The handle is a global that outlives RunTool, so it is cleared here to keep one test's lock
    // from reaching the next.
    g_hSingleInstanceMutex = nullptr;
    // Recorders started by the tool are not in the recorders list and keep writing to
    // restarted.log for their 1500 ms lifetime. Waiting for their last line keeps them from
    // writing while the folder is removed. With restartsExpected at 0 the condition holds at once,
    // and running out of time does not fail the test.
    WaitFor([this] { return CountOf(ReadText(root / "restarted.log"), "lifetime over") >= restartsExpected; },
            4000);
    fs::remove_all(root);
  }

  void StartRecorder(const std::string& which) {
    auto recorder = std::make_unique<QProcess>();
    const fs::path ready = root / (which + ".ready");
    recorder->start(RB_FAKE_RECORDER, {"--only", QString::fromStdString(which), "--record",
                                       QString::fromStdString((root / (which + ".log")).string()), "--ready",
                                       QString::fromStdString(ready.string()), "--lifetime-ms", "60000"});
    ASSERT_TRUE(recorder->waitForStarted(5000));
    // A started process is not yet a listening one. The ready file is the fake's own sign that it
    // is set up, so the tool is not run before there is a recorder to receive its message.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(ready); }, 5000)) << which;
    recorders.push_back(std::move(recorder));
  }

  // Runs the tool with `arguments`; `script` runs once the dialog shows.
  void RunTool(std::vector<std::string> arguments, std::function<void(CRecoverDlg&)> script = {}) {
    bool scriptRan = false;
    // InitInstance does not return while the dialog is open, so the test gets its turn through
    // this timer, which ticks inside the dialog's event loop. The lambda refers to locals of
    // RunTool; the timer is declared after scriptRan and so is destroyed before it.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      CRecoverDlg* dialog = FindDialog();
      if (dialog == nullptr || scriptRan) return;
      // Later ticks find this flag set and do nothing, so the script runs once per RunTool however
      // long the dialog stays open.
      scriptRan = true;
      dialogSeen = true;
      // Shortens the wait before the automatic exit to 300 ms. It is set before the script, so it
      // already applies to a run that the script starts.
      dialog->Logic().SetAutoExitDelayForTesting(300);
      if (script) script(*dialog);
    });
    watcher.start();
    CRecoverApp app(std::move(arguments));
    // The result is false for a refused start and for a complete dialog session alike. Tests tell
    // them apart by messages, dialogSeen and the log.
    EXPECT_FALSE(app.InitInstance());
  }

  // Joins all files of the log folder, in whatever order the directory lists them. A run that
  // logged nothing may leave no folder, and then the result is empty, so a search in it finds
  // nothing.
  std::string Log() const {
    std::string all;
    if (!fs::exists(tool / "logs" / "recover")) return all;
    for (const auto& file : fs::directory_iterator(tool / "logs" / "recover")) all += ReadText(file.path());
    return all;
  }
  std::string Received(const std::string& which) const { return ReadText(root / (which + ".log")); }

  fs::path root, tool, store;
  std::vector<std::unique_ptr<QProcess>> recorders;
  std::vector<std::string> messages;
  bool dialogSeen = false;
  // The number of recorders the tool is expected to start again, which TearDown waits for. A test
  // that lets the tool get that far sets it first, so the wait also happens when an assertion ends
  // the test early.
  int restartsExpected = 0;
};

const std::string kToken = kStartToken;

TEST_F(RecoverDlgWidgetTest, WithoutTheTokenOnlyAMessageIsShown) {
  RunTool({});
  // The token in second place is refused just like an empty command line. The two starts give one
  // message each, hence the count of 2.
  RunTool({"/automode", kToken, "other"});
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            "Index Recovery|This program is started by Tavisto Ver.4. It cannot be started on its own.");
  EXPECT_FALSE(dialogSeen);
  EXPECT_EQ(Received("core").find("received"), std::string::npos);
  EXPECT_EQ(Received("ui").find("received"), std::string::npos);
}

TEST_F(RecoverDlgWidgetTest, TheTokenComesFromTheRecordersSetting) {
  // The appended line falls under the key that SetUp wrote last. From then on the recorder's
  // setting decides, and kToken, accepted in the other tests, is refused.
  std::ofstream(root / "registry.reg", std::ios::app) << "\"StartToken\"=\"shared-secret\"\n";
  RunTool({kToken});
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_FALSE(dialogSeen);
}

TEST_F(RecoverDlgWidgetTest, ASecondCopyEndsSilently) {
  // The lock is held by this variable, so it must live until RunTool has returned. The refusal
  // shows only in the log: no box, no dialog, and no message to the recorder.
  auto firstCopy = platform::CreateNamedLock(kSingleInstanceLockName);
  ASSERT_NE(firstCopy, nullptr);
  RunTool({kToken, "/automode", "/d20240105"});
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(dialogSeen);
  EXPECT_NE(Log().find("{1027}Another recovery run holds the single-instance lock"), std::string::npos);
  EXPECT_EQ(Log().find("{1009}"), std::string::npos);
  EXPECT_EQ(Received("core").find("received"), std::string::npos);
}

// The program itself with no display: Qt runs offscreen, where nobody could
// close a box.
TEST_F(RecoverDlgWidgetTest, NoDisplayMessageEndsTool) {
  restartsExpected = 1;
  // The environment is read after SetUp's setenv calls, so the child process gets this test's
  // registry, lock and window folders. QT_QPA_PLATFORM must go because main sets it for this
  // process and the child would inherit it. The message handler does not reach the child.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  auto runProgram = [&](const QStringList& arguments, std::string& errors, int timeoutMs) {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString((tool / "Rebuild4").string()), arguments);
    EXPECT_TRUE(program.waitForStarted(5000));
    // The result tells whether the program ended by itself. One that overruns is killed and waited
    // for, so its standard error is complete when read and no process is left behind.
    const bool ended = program.waitForFinished(timeoutMs);
    if (!ended) program.kill();
    program.waitForFinished(2000);
    errors = program.readAllStandardError().toStdString();
    return ended;
  };
  std::string errors;
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(runProgram({"wrong-token", "/automode"}, errors, 15000));
  std::cout << "no display, wrong start token: ended after " << clock.elapsed() << " ms\n";
  // The limit lies below the 15000 ms after which the program is killed, so a slow end is reported
  // as a measured time and a hang as a failed run.
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_NE(errors.find("It cannot be started on its own."), std::string::npos) << errors;
  EXPECT_NE(Log().find("{1026}MessageBox [Index Recovery] This program is started by"), std::string::npos)
      << Log();
  EXPECT_EQ(Received("core").find("received"), std::string::npos);

  // The lock was let go: the recorder's next unattended start runs.
  ASSERT_TRUE(runProgram({QString::fromStdString(kToken), "/automode", "/d20240105"}, errors, 30000));
  EXPECT_EQ(CountOf(Log(), "{1006}Recover Done"), 1) << errors;
  // The index repeats the store's full path below the tool's index folder. relative_path drops the
  // leading slash; joined with an absolute path, the left side would be discarded and the test
  // would look inside the store.
  EXPECT_TRUE(fs::exists(tool / "index" / store.relative_path() / "tav_20240105" / "20240105.db"));
}

// A start with the right token but no registry file finds no language
// library: no window, no box, no log line, so standard error says why.
TEST_F(RecoverDlgWidgetTest, WithoutALanguageLibraryStandardErrorSaysWhy) {
  fs::remove(root / "registry.reg");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QString::fromStdString((tool / "Rebuild4").string()), {QString::fromStdString(kToken)});
  ASSERT_TRUE(program.waitForFinished(15000));
  const std::string errors = program.readAllStandardError().toStdString();
  EXPECT_NE(
      errors.find("Rebuild4: no language library: the registry file " + (root / "registry.reg").string() +
                  " has no key HKEY_CURRENT_USER\\SOFTWARE\\Korvane\\TAV4"),
      std::string::npos)
      << errors;
  EXPECT_EQ(Received("core").find("received"), std::string::npos);
}

TEST_F(RecoverDlgWidgetTest, AutoModeRunsTheDayTwiceAndCloses) {
  restartsExpected = 1;
  // Opening without the append flag empties the file, so Language 1 replaces the 2 from SetUp. The
  // log texts checked below are the same under either setting.
  std::ofstream(root / "registry.reg") << "Windows Registry Editor Version 5.00\n\n"
                                          "[HKEY_CURRENT_USER\\SOFTWARE\\Korvane\\TAV4]\n"
                                          "\"Language\"=dword:00000001\n";
  std::vector<std::string> progressSeen;
  RunTool({kToken, "-automode", "/d20240106"}, [&](CRecoverDlg& dialog) {
    CCheckListModel& rows = dialog.DayList().Model();
    std::vector<int> checked;
    rows.GetCheckedRows(checked);
    EXPECT_EQ(checked, (std::vector<int>{1}));
    EXPECT_FALSE(dialog.StartButton().isEnabled());
    EXPECT_TRUE(dialog.AutoExitCheck().isChecked());
    // The first run starts by itself; watch the day's row on the way.
    WaitFor([&] {
      const std::string progress = rows.CellText(1, 1);
      // Only changes are kept: polls reading "0 %", "0 %", "100 %" leave two entries. The picture
      // is taken on a change to "100 %", so a later pass that reaches it again overwrites the
      // earlier one.
      if (progressSeen.empty() || progressSeen.back() != progress) {
        progressSeen.push_back(progress);
        if (progress == "100 %") dialog.grab().save(RB_TEST_OUTPUT_DIR "/recover_dialog_automode.png");
      }
      return !dialog.isVisible();
    });
  });
  const std::string log = Log();
  // One automatic run makes two passes, each with its own start line, but reports completion once,
  // after the second.
  EXPECT_EQ(CountOf(log, "{1000}Start Recover"), 2);
  EXPECT_EQ(CountOf(log, "{1006}Recover Done"), 1);
  EXPECT_NE(log.find("{1007}Auto Exit SetTimer"), std::string::npos);
  EXPECT_NE(log.find("{1019}Auto Exit"), std::string::npos);
  EXPECT_NE(log.find("{1010}Exit This Program"), std::string::npos);
  EXPECT_LT(log.find("{1006}"), log.find("{1019}"));
  EXPECT_TRUE(fs::exists(tool / "index" / store.relative_path() / "tav_20240106" / "20240106.db"));
  EXPECT_FALSE(fs::exists(tool / "index" / store.relative_path() / "tav_20240105" / "20240105.db"));
  EXPECT_NE(Received("core").find("received LM-WTQ62_CORE message=2"), std::string::npos);
  EXPECT_EQ(Received("ui").find("received"), std::string::npos);  // automode leaves the user interface
  // The restarted program is a separate process that writes its line in its own time, so the log
  // is polled rather than read once.
  EXPECT_TRUE(WaitFor(
      [&] { return ReadText(root / "restarted.log").find("start tav4.exe") != std::string::npos; }, 3000));
  EXPECT_NE(std::find(progressSeen.begin(), progressSeen.end(), "100 %"), progressSeen.end());
  EXPECT_TRUE(messages.empty());
}

TEST_F(RecoverDlgWidgetTest, AutoModeWithoutAMatchingDayEndsAfterThreeSeconds) {
  restartsExpected = 1;
  QElapsedTimer clock;
  clock.start();
  RunTool({kToken, "/automode", "/d20991231"});
  // The wait is three seconds; the bound of 2900 leaves 100 ms for timer rounding. The upper bound
  // only catches a tool that hangs. The dialog does appear, but no recovery pass starts.
  EXPECT_GE(clock.elapsed(), 2900);
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_TRUE(dialogSeen);
  EXPECT_EQ(Log().find("{1000}"), std::string::npos);
}

TEST_F(RecoverDlgWidgetTest, UserRunWithHeaderLockCancelAndAutoExit) {
  restartsExpected = 1;
  RunTool({kToken, "/coreonly"}, [&](CRecoverDlg& dialog) {
    CCheckListCtrl& list = dialog.DayList();
    CCheckListModel& rows = list.Model();
    std::vector<int> checked;
    auto checkedRows = [&] {
      rows.GetCheckedRows(checked);
      return checked;
    };
    ASSERT_EQ(rows.RowCount(), 3);
    EXPECT_EQ(rows.CellText(0, 0), "2024/ 1/ 5");
    EXPECT_EQ(checkedRows().size(), 3u);
    EXPECT_EQ(rows.HeaderImage(), CCheckListModel::kImageChecked);
    EXPECT_EQ(dialog.StartButton().text(), "Start");

    // The header check box of column 0 clears and checks every row; other headers do nothing.
    QHeaderView* header = list.horizontalHeader();
    // Sections are measured in viewport coordinates, where the click is also delivered. Twenty
    // pixels in from the left edge keeps the click off the border that resizes columns.
    const QPoint column0(header->sectionViewportPosition(0) + 20, header->height() / 2);
    const QPoint column2(header->sectionViewportPosition(2) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, column0);
    EXPECT_TRUE(checkedRows().empty());
    EXPECT_EQ(rows.HeaderImage(), CCheckListModel::kImageUnchecked);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, column2);
    EXPECT_TRUE(checkedRows().empty());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, column0);
    EXPECT_EQ(checkedRows().size(), 3u);
    // The header counts as checked only while every row is, so clearing one row clears it too.
    // This also leaves rows 0 and 1 as the days for the runs below.
    list.model()->setData(list.model()->index(2, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(rows.HeaderImage(), CCheckListModel::kImageUnchecked);

    // Enter never closes the dialog.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Enter);
    EXPECT_TRUE(dialog.isVisible());

    // A run: the rows are locked, Esc only cancels.
    QTest::mouseClick(&dialog.StartButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.StartButton().text(), "Cancel");
    // Both changes must be ignored while the run is on. If they took effect, the checked rows
    // would be 1 and 2 instead of 0 and 1.
    list.model()->setData(list.model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    list.model()->setData(list.model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(checkedRows(), (std::vector<int>{0, 1}));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(WaitFor([&] { return dialog.StartButton().text() == "Start"; }));
    EXPECT_NE(Log().find("{1008}Cancel Done"), std::string::npos);
    EXPECT_EQ(Log().find("{1006}"), std::string::npos);

    // Again, to the end of both runs; a picture of the dialog while it works.
    QTest::mouseClick(&dialog.StartButton(), Qt::LeftButton);
    // The run has started: a first picture now, replaced by a later one when a
    // poll catches the first day done and the second under way (a fast
    // machine may finish between two polls).
    const char* picture = RB_TEST_OUTPUT_DIR "/recover_dialog_running.png";
    bool pictureTaken = dialog.StartButton().text() == "Cancel" && dialog.grab().save(picture);
    bool midRunTaken = false;
    ASSERT_TRUE(WaitFor([&] {
      if (!midRunTaken && rows.CellText(0, 1) == "100 %" && rows.CellText(1, 2) != "Waiting" &&
          dialog.StartButton().text() == "Cancel") {
        // The flag takes the result of the save, so a failed save is tried again on the next poll,
        // while a successful one is not repeated.
        midRunTaken = dialog.grab().save(picture);
      }
      return Log().find("{1006}Recover Done") != std::string::npos;
    }));
    EXPECT_TRUE(pictureTaken);
    // The cancelled run logged one start and the complete run two, one per pass, which makes
    // three.
    EXPECT_EQ(CountOf(Log(), "{1000}Start Recover"), 3);
    EXPECT_EQ(rows.CellText(0, 1), "100 %");
    EXPECT_EQ(rows.CellText(1, 2), "Completed");
    EXPECT_EQ(rows.CellText(2, 1), "0 %");
    EXPECT_EQ(dialog.StartButton().text(), "Start");

    // Unchecking the automatic exit in time keeps the tool open.
    dialog.AutoExitCheck().setChecked(false);
    ASSERT_TRUE(WaitFor([&] { return Log().find("{1018}") != std::string::npos; }, 5000));
    EXPECT_NE(Log().find("{1018}Auto Exit Cancel[Check:0][m_bNowDoing:0]"), std::string::npos);
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClick(&dialog, Qt::Key_Escape);  // idle: Esc closes
  });
  EXPECT_NE(Log().find("{1010}Exit This Program"), std::string::npos);
  // With /coreonly the user interface receives the message and tavcore4.exe is started again; the
  // automatic run above leaves the user interface alone and starts tav4.exe.
  EXPECT_NE(Received("ui").find("received LM-WTQ62_UI message=2"), std::string::npos);
  EXPECT_TRUE(WaitFor(
      [&] { return ReadText(root / "restarted.log").find("start tavcore4.exe") != std::string::npos; },
      3000));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Qt picks its platform when the QApplication is constructed, so this must come first. A
  // platform already set by the caller is kept, which allows the tests to run on a real display.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

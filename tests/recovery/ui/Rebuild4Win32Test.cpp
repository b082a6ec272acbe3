// Rebuild4.exe as the recorder starts it, under Wine with a display: a tool
// folder of its own with the language libraries and the fake recorder as
// tavcore4.exe and tav4.exe, a store written by tavgen.exe, the recorder's
// setting in the registry; the program's box answered as a user would, the
// unattended run from start to end.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/LanguageLibrary.h"
#include "platform/NamedLock.h"
#include "platform/RecorderWindow.h"
#include "platform/win32/WideText.h"
#include "recovery/common/StartOptions.h"
#include "recovery/store/StatusTexts.h"
#include "recovery/ui/RecoverDlgView.h"
#include "tests/support/TempFolder.h"
#include "tests/support/win32/ChildProcess.h"
#include "tests/support/win32/FakeRecorder.h"
#include "tests/support/win32/ProgramWindows.h"
#include "tests/support/win32/WindowPicture.h"

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::FakeRecorderProcess;
using testsupport::ReadFile;
using testsupport::WaitUntil;

namespace {

constexpr const char* kToken = "WinTestToken-19";
constexpr int kDay = 20240106;
constexpr const char* kDamagedRecording = "\\tav_20240106\\00002\\12\\30_20240106123000.tav";

// A path of this machine as Wine's drive Z: shows it.
std::string WindowsPath(const std::string& unixPath) {
  std::string path = "Z:" + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class Rebuild4Win32Test : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_root.path().empty());
    m_tool = m_root / "tool";
    m_store = m_root / "store";
    fs::create_directories(testsupport::FsPath(m_tool + "\\etc"));
    for (const char* file : {"Rebuild4.exe", "tav4enu.dll", "tav4jpn.dll", "libmp4spvd.dll"})
      fs::copy_file(testsupport::FsPath(WindowsPath(RB_TOOL_DIR) + "\\" + file),
                    testsupport::FsPath(m_tool + "\\" + file));
    for (const char* file : {"tavcore4.exe", "tav4.exe"})
      fs::copy_file(testsupport::FsPath(WindowsPath(RB_FAKE_RECORDER_FOLDER) + "\\" + file),
                    testsupport::FsPath(m_tool + "\\" + file));
    WriteConfiguration(m_tool, m_store);
    WriteStore(m_store);

    m_library = platform::LoadLibraryFromPath(m_tool + "\\" + GetParam());
    ASSERT_TRUE(m_library);
    m_setting.SetDword("Language", std::string(GetParam()) == "tav4jpn.dll" ? 1 : 2);
    m_setting.SetDword("LOG_LEVEL", 1);
    m_setting.SetText("StartToken", kToken);
    // What the restarted recorder receives; it ends by itself should the
    // test not close it.
    SetEnvironmentVariableW(L"TAV4_FAKE_RECORDER_LOG",
                            platform::win32::Widen(m_root / "restarted.txt").c_str());
    SetEnvironmentVariableW(L"TAV4_FAKE_RECORDER_LIFETIME_MS", L"20000");
    StartRecorder("core");
    StartRecorder("ui");
  }

  static void TearDownTestSuite() {
    SetEnvironmentVariableW(L"TAV4_FAKE_RECORDER_LOG", nullptr);
    SetEnvironmentVariableW(L"TAV4_FAKE_RECORDER_LIFETIME_MS", nullptr);
  }

  void TearDown() override {
    // The recorder the tool started again closes on its destroy message.
    if (ReadFile(m_root / "restarted.txt").find("start") == std::string::npos) return;
    // Its windows open a moment after its first line.
    std::optional<platform::RecorderWindow> core;
    WaitUntil(
        [&] {
          core = platform::FindRecorderWindow(platform::kCoreWindowClass,
                                              std::string(platform::kCoreWindowTitle));
          return core.has_value();
        },
        10000);
    ASSERT_TRUE(core) << ReadFile(m_root / "restarted.txt");
    EXPECT_EQ(platform::PostWindowMessage(*core, platform::kWmDestroy, 0, 0), 0);
    EXPECT_TRUE(WaitUntil(
        [&] { return ReadFile(m_root / "restarted.txt").find("closed") != std::string::npos; }, 10000))
        << ReadFile(m_root / "restarted.txt");
  }

  void StartRecorder(const std::string& which) {
    m_recorders.push_back(std::make_unique<FakeRecorderProcess>(
        m_tool + "\\tavcore4.exe", m_root.path(), which, std::vector<std::string>{"--only", which}));
    ASSERT_TRUE(m_recorders.back()->Ready()) << which << ": " << m_recorders.back()->Record();
  }

  // The recorder's configuration: the save folder and three cameras.
  static void WriteConfiguration(const std::string& tool, const std::string& store) {
    fs::create_directories(testsupport::FsPath(tool + "\\etc"));
    testsupport::WriteFile(tool + "\\etc\\config4.ini",
                           "[MAIN]\r\nSaveFolder=" + store +
                               "\r\n[CAMERA_00001]\r\nCameraName=Gate\r\nAddress=10.0.0.1\r\n"
                               "[CAMERA_00002]\r\nCameraName=Yard\r\nAddress=10.0.0.2\r\n"
                               "[CAMERA_00003]\r\nCameraName=Door\r\nAddress=10.0.0.3\r\n");
  }

  // Two days of three cameras written by tavgen.exe, with a recording of the
  // rebuilt day damaged so that the run must repair it.
  static void WriteStore(const std::string& store) {
    const std::string tavgen = WindowsPath(RB_TAVGEN_FOLDER) + "\\tavgen.exe";
    ChildProcess writer(tavgen, {"store", store, "--day", std::to_string(kDay - 1), "--days", "2",
                                 "--cameras", "3", "--seed", "7"});
    ASSERT_EQ(writer.WaitForExit(60000), 0);
    ChildProcess damage(
        tavgen, {"file", store + kDamagedRecording, "--start", std::to_string(kDay) + "123000000", "--count",
                 "20", "--damage", "trailing:333"});
    ASSERT_EQ(damage.WaitForExit(60000), 0);
  }

  std::unique_ptr<ChildProcess> StartTool(const std::vector<std::string>& arguments) {
    return std::make_unique<ChildProcess>(m_tool + "\\Rebuild4.exe", arguments);
  }

  std::string Text(uint32_t id) const {
    std::u16string text;
    m_library->FindString(id, text);
    return platform::Utf16ToUtf8(text);
  }
  std::string DialogCaption() const {
    std::u16string text;
    m_library->FindDialogText(102, 0, text);
    return platform::Utf16ToUtf8(text);
  }
  std::string Log() const {
    std::string all;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(testsupport::FsPath(m_tool + "\\logs\\recover"), error))
      all += ReadFile(platform::win32::Narrow(file.path().wstring()));
    return all;
  }
  std::string Received(const std::string& which) const { return ReadFile(m_root / (which + ".txt")); }
  // The day's database in the tool's index tree (the drive's colon dropped).
  static std::string DayDatabase(const std::string& tool, const std::string& store, int day) {
    const std::string name = std::to_string(day);
    return tool + "\\index\\" + store.substr(0, 1) + store.substr(2) + "\\tav_" + name + "\\" + name + ".db";
  }
  std::string Picture(const std::string& what) const {
    return std::string(RB_TEST_OUTPUT_DIR) + "/" + what + "_win32_" + std::string(GetParam()).substr(4, 3) +
           ".png";
  }

  testsupport::TempFolder m_root{"rebuild4"};
  std::string m_tool, m_store;
  platform::LanguageLibraryHandle m_library;
  testsupport::RecorderSetting m_setting;
  std::vector<std::unique_ptr<FakeRecorderProcess>> m_recorders;
};

// Every row of both tables of a day database but the generated ids, in key order.
std::vector<std::string> Rows(const std::string& database) {
  static const char* const kQueries[] = {
      "SELECT rec_id, active_flg, cam_id, format, date, start_time, end_time, rec_trigger, rec_mode, keyword1, "
      "keyword2, rec_size, sound, resolution, quality, img_total, interval FROM idx_tb ORDER BY cam_id, rec_id",
      "SELECT rec_id, cam_id, hour, minute, start_time, end_time, size, img, reserve01 FROM cnt_tb "
      "ORDER BY cam_id, hour, minute, rec_id"};
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    for (const char* query : kQueries) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK) rows.push_back("no table");
      while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
          const unsigned char* value = sqlite3_column_text(statement, column);
          row += std::string(column == 0 ? "" : "|") +
                 (value != nullptr ? reinterpret_cast<const char*>(value) : "");
        }
        rows.push_back(row);
      }
      sqlite3_finalize(statement);
    }
  }
  sqlite3_close(db);
  return rows;
}

}  // namespace

// A start without the recorder's token shows the box of string 58 with the
// caption of string 77 and waits for the user; the recorder is not touched.
TEST_P(Rebuild4Win32Test, WithoutTheTokenTheBoxWaitsForTheUserAndTheRecorderRuns) {
  auto tool = StartTool({"not-the-token", "/automode", "/d20240106"});
  ASSERT_TRUE(tool->Started());
  HWND box = testsupport::WaitForDialogOf(tool->Id(), 20000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(testsupport::WindowText(box), Text(77));
  EXPECT_EQ(testsupport::MessageBoxText(box), FormatStatusText(Text(58), std::string("Tavisto Ver.4")));
  EXPECT_TRUE(testsupport::SaveWindowPicture(box, Picture("rebuild4_token")));
  EXPECT_EQ(tool->WaitForExit(500), -1);  // still waiting for the user
  testsupport::PressDialogButton(box, IDOK);
  EXPECT_EQ(tool->WaitForExit(10000), 0);
  EXPECT_EQ(Received("core").find("received"), std::string::npos);
  EXPECT_EQ(Received("ui").find("received"), std::string::npos);
}

// While another copy holds the single-instance mutex, a start ends at once
// without a box and says why in the log.
TEST_P(Rebuild4Win32Test, ASecondCopyEndsSilently) {
  auto firstCopy = platform::CreateNamedLock(kSingleInstanceLockName);
  ASSERT_NE(firstCopy, nullptr);
  auto tool = StartTool({kToken, "/automode", "/d20240106"});
  EXPECT_EQ(tool->WaitForExit(20000), 0);
  EXPECT_NE(Log().find("{1027}Another recovery run holds the single-instance lock"), std::string::npos);
  EXPECT_EQ(Log().find("{1009}"), std::string::npos);
  EXPECT_EQ(Received("core").find("received"), std::string::npos);
}

// The recorder's unattended start: the core is stopped (the user interface
// left alone), the day of the d flag rebuilt twice into the tool's index
// tree, with the rows tavrecover.exe makes of the same store, the dialog
// closes itself and tav4.exe starts again.
TEST_P(Rebuild4Win32Test, AutoModeStopsTheRecorderRebuildsTheDayAndStartsItAgain) {
  auto tool = StartTool({kToken, "/automode", "/d" + std::to_string(kDay)});
  ASSERT_TRUE(tool->Started());
  HWND dialog = testsupport::WaitForDialogOf(tool->Id(), 20000, platform::win32::Widen(DialogCaption()));
  ASSERT_NE(dialog, nullptr);
  // The core had been closed before the dialog appeared.
  EXPECT_NE(Received("core").find("received LM-WTQ62_CORE message=2 wparam=0 lparam=0 sent\nclosed"),
            std::string::npos);
  // Between the second run's end and the automatic close (5 s): the rows' bars full.
  ASSERT_TRUE(WaitUntil([&] { return Log().find("{1007}Auto Exit SetTimer") != std::string::npos; }, 60000))
      << Log();
  Sleep(500);
  EXPECT_TRUE(testsupport::SaveWindowPicture(dialog, Picture("rebuild4_automode")));
  EXPECT_EQ(Received("ui").find("received"), std::string::npos);  // automode leaves the user interface
  // Its window gone, the recorder started again can open both of its own.
  m_recorders.back()->Process().Kill();
  EXPECT_EQ(tool->WaitForExit(30000), 0);

  const std::string log = Log();
  EXPECT_EQ(CountOf(log, "{1000}Start Recover"), 2);
  EXPECT_EQ(CountOf(log, "{1006}Recover Done"), 1);
  EXPECT_EQ(CountOf(log, "{1012}"), 0) << log;  // no failed day
  EXPECT_LT(log.find("{1006}"), log.find("{1019}Auto Exit"));
  EXPECT_NE(log.find("{1010}Exit This Program"), std::string::npos);
  EXPECT_NE(log.find("{1021}Dll Version:4.0.0.0 (" + std::string(GetParam()) + ")"), std::string::npos)
      << log;
  EXPECT_NE(log.find("{1017}Call: ReconstructTav() [path:" + m_store + kDamagedRecording + "]"),
            std::string::npos)
      << log;
  EXPECT_FALSE(testsupport::Exists(DayDatabase(m_tool, m_store, kDay - 1)));  // only the day of the d flag

  // The same store rebuilt by tavrecover.exe in a tool folder of its own.
  const std::string referenceTool = m_root / "reference-tool";
  const std::string referenceStore = m_root / "reference-store";
  WriteConfiguration(referenceTool, referenceStore);
  WriteStore(referenceStore);
  ChildProcess reference(WindowsPath(RB_TOOL_DIR) + "\\tavrecover.exe",
                         {"--tool-dir", referenceTool, "--automode", referenceStore, std::to_string(kDay)});
  ASSERT_EQ(reference.WaitForExit(60000), 0);
  const std::vector<std::string> rows = Rows(DayDatabase(m_tool, m_store, kDay));
  EXPECT_GT(rows.size(), 20u);
  EXPECT_EQ(rows, Rows(DayDatabase(referenceTool, referenceStore, kDay)));
  EXPECT_TRUE(WaitUntil(
      [&] { return ReadFile(m_root / "restarted.txt").find("start tav4.exe args=0") != std::string::npos; },
      10000));
}

// A start by the user: both of the recorder's windows are stopped, Start
// rebuilds every day the list checks, the cleared auto-exit box keeps the
// dialog open, and Esc closes it; the recorder starts again.
TEST_P(Rebuild4Win32Test, UserStartRebuildsTheCheckedDaysAndEscCloses) {
  auto tool = StartTool({kToken});
  HWND dialog = testsupport::WaitForDialogOf(tool->Id(), 20000, platform::win32::Widen(DialogCaption()));
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(Received("core").find("received LM-WTQ62_CORE message=2 wparam=0 lparam=0 sent"),
            std::string::npos);
  EXPECT_NE(Received("ui").find("received LM-WTQ62_UI message=2 wparam=0 lparam=0 sent"), std::string::npos);
  HWND autoExit = GetDlgItem(dialog, kIdAutoExit);
  ASSERT_EQ(SendMessageW(autoExit, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageW(autoExit, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(autoExit, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessageW(GetDlgItem(dialog, kIdStart), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return Log().find("{1006}Recover Done") != std::string::npos; }, 60000))
      << Log();
  EXPECT_EQ(tool->WaitForExit(1000), -1);  // no automatic close

  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(tool->WaitForExit(20000), 0);
  const std::string log = Log();
  EXPECT_EQ(CountOf(log, "{1000}Start Recover"), 2);
  EXPECT_EQ(CountOf(log, "{1007}"), 0) << log;
  EXPECT_NE(log.find("{1010}Exit This Program"), std::string::npos) << log;
  for (int day : {kDay - 1, kDay}) EXPECT_GT(Rows(DayDatabase(m_tool, m_store, day)).size(), 20u) << day;
  EXPECT_TRUE(WaitUntil(
      [&] { return ReadFile(m_root / "restarted.txt").find("start tav4.exe args=0") != std::string::npos; },
      10000));
}

INSTANTIATE_TEST_SUITE_P(Languages, Rebuild4Win32Test, ::testing::Values("tav4enu.dll", "tav4jpn.dll"));

#include <gtest/gtest.h>

#include "corestop/CoreStop.h"
#include "corestop/CoreStopLanguage.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPath.h"
#include "platform/RecorderWindow.h"
#include "tests/corestop/CoreStopTestSupport.h"

using namespace corestop;
using namespace testsupport;

TEST(CoreStopLanguage, SettingPicksTheLibrary) {
  struct Case {
    Setting setting;
    int32_t value;
    const char* library;
  };
  // Six values have a library of their own: 1, 3, 4, 5, 7 and 13. Any other number here, negative
  // or huge ones included, falls back to English. A key without the value gives Japanese, while no
  // key at all gives English.
  const Case cases[] = {
      {Setting::Value, 1, "CoreStop4jpn.dll"},   {Setting::Value, 3, "CoreStop4ESN.dll"},
      {Setting::Value, 4, "CoreStop4DEU.dll"},   {Setting::Value, 5, "CoreStop4ITA.dll"},
      {Setting::Value, 7, "CoreStop4CHS.dll"},   {Setting::Value, 13, "CoreStop4PTB.dll"},
      {Setting::Value, 2, "CoreStop4enu.dll"},   {Setting::Value, 6, "CoreStop4enu.dll"},
      {Setting::Value, 8, "CoreStop4enu.dll"},   {Setting::Value, 9, "CoreStop4enu.dll"},
      {Setting::Value, 10, "CoreStop4enu.dll"},  {Setting::Value, 11, "CoreStop4enu.dll"},
      {Setting::Value, 12, "CoreStop4enu.dll"},  {Setting::Value, 0, "CoreStop4enu.dll"},
      {Setting::Value, -1, "CoreStop4enu.dll"},  {Setting::Value, -13, "CoreStop4enu.dll"},
      {Setting::Value, 14, "CoreStop4enu.dll"},  {Setting::Value, 0x7fffffff, "CoreStop4enu.dll"},
      {Setting::NoValue, 0, "CoreStop4jpn.dll"}, {Setting::NoKey, 0, "CoreStop4enu.dll"},
  };
  for (const Case& c : cases) {
    // A new session for each case, so that the NoKey case does not find a key written by an
    // earlier one.
    IsolatedSession session;
    WriteLanguageSetting(c.setting, c.value);
    EXPECT_EQ(GetCoreStopDllName(ReadLanguageSetting()), c.library)
        << "setting " << static_cast<int>(c.setting) << " value " << c.value;
  }
}

TEST(CoreStopLanguage, ValueOfAnotherTypeCountsAsUnreadable) {
  IsolatedSession session;
  std::unique_ptr<platform::RegistryKey> key;
  ASSERT_EQ(platform::CreateUserKey(platform::kRecorderRegistryKey, key), platform::kRegOk);
  // Were the text parsed as a number, the result would be 2 and English. The expected 1 selects
  // the Japanese library, as a key without the value does.
  key->SetString("Language", "2");
  EXPECT_EQ(ReadLanguageSetting(), 1);
}

namespace {

struct ShownBox {
  std::string text;
  std::string caption;
  // Judged while the box is being shown, because afterwards the recorder may already have been
  // closed.
  bool recorderStillUntouched = false;
};

// Runs the helper in this process, as if it lived in `programFolder`.
class CoreStopRun : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(TOOL_FOLDER);
    // Takes the place of the box and returns at once. It captures this fixture, so TearDown() has
    // to remove it before the fixture is gone.
    platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, unsigned) {
      m_boxes.push_back(
          {text, caption,
           m_recorder && !m_recorder->ReceivedAnything() &&
               platform::FindRecorderWindow(platform::kCoreWindowClass, platform::kCoreWindowTitle)});
      return platform::kMessageBoxOk;
    });
  }
  void TearDown() override {
    platform::SetMessageBoxHandler({});
    platform::SetModuleFilePathForTesting("");
  }

  // The language libraries are looked for beside the program, so moving its pretended path decides
  // whether they are found.
  void SetProgramFolder(const fs::path& folder) {
    platform::SetModuleFilePathForTesting((folder / "CoreStop4").string());
  }
  void StartRecorder() {
    m_recorder = std::make_unique<FakeRecorderProcess>(m_session.Root());
    ASSERT_TRUE(m_recorder->Start());
  }
  // Passing false plays a class library that fails to start.
  int Run(bool classLibraryStarts = true) {
    CoreStopEnvironment environment;
    environment.initClassLibrary = [=] { return classLibraryStarts; };
    environment.writeLine = [this](const std::string& line) { m_output.push_back(line); };
    return RunCoreStop(environment);
  }

  // Declared before the recorder, so it is destroyed after it and the session folder outlives the
  // process using it.
  IsolatedSession m_session;
  std::unique_ptr<FakeRecorderProcess> m_recorder;
  std::vector<ShownBox> m_boxes;
  std::vector<std::string> m_output;
};

}  // namespace

TEST_F(CoreStopRun, TellsTheUserThenPostsDestroyToTheCore) {
  WriteLanguageSetting(Setting::NoValue);  // the Japanese library
  StartRecorder();
  EXPECT_EQ(Run(), kExitOk);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].text, LibraryText("CoreStop4jpn.dll", IDS_CLOSE_CORE));
  EXPECT_EQ(m_boxes[0].caption, LibraryText("CoreStop4jpn.dll", IDS_CAPTION));
  // Rules out that both texts are equal merely because neither could be loaded.
  EXPECT_FALSE(m_boxes[0].text.empty());
  EXPECT_TRUE(m_boxes[0].recorderStillUntouched);
  EXPECT_TRUE(m_output.empty());
  // The helper posts its request without waiting for the recorder's end, so the test waits up to
  // ten seconds.
  ASSERT_TRUE(m_recorder->WaitForExit(10000));
  EXPECT_TRUE(m_recorder->ClosedByPostedDestroy());
}

TEST_F(CoreStopRun, MissingLibraryIsReportedAndTheCoreStillClosed) {
  WriteLanguageSetting(Setting::Value, 2);
  SetProgramFolder(m_session.Root());  // no language library beside the program
  StartRecorder();
  EXPECT_EQ(Run(), kExitFailed);
  // The missing library is named on the output; the run then goes on to the box and the core.
  EXPECT_EQ(m_output, std::vector<std::string>{"LoadLibrary CoreStop4enu.dll err"});
  ASSERT_EQ(m_boxes.size(), 1u);
  // With no library there are no strings, so the box appears with empty text and caption, and the
  // core is closed after it.
  EXPECT_EQ(m_boxes[0].text, "");
  EXPECT_EQ(m_boxes[0].caption, "");
  ASSERT_TRUE(m_recorder->WaitForExit(10000));
  EXPECT_TRUE(m_recorder->ClosedByPostedDestroy());
}

TEST_F(CoreStopRun, NoRecorderMeansNoMessageAndNoAction) {
  WriteLanguageSetting(Setting::Value, 2);
  // Finding no recorder counts as success.
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_TRUE(m_output.empty());

  // The same run without a library: still no box, but a different exit code.
  SetProgramFolder(m_session.Root());
  EXPECT_EQ(Run(), kExitFailed);  // the failed library still decides the exit code
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(CoreStopRun, ClassLibraryFailureWritesItsTextAndLeavesTheRecorderAlone) {
  WriteLanguageSetting(Setting::Value, 2);
  StartRecorder();
  EXPECT_EQ(Run(false), kExitFailed);
  // The failure text comes from the language library and goes to the output instead of a box.
  EXPECT_EQ(m_output, std::vector<std::string>{LibraryText("CoreStop4enu.dll", IDS_INIT_FAILED)});
  EXPECT_FALSE(m_output[0].empty());
  EXPECT_TRUE(m_boxes.empty());
  // Here the wait is expected to run out: 200 ms give a stray message time to arrive before the
  // next check.
  EXPECT_FALSE(m_recorder->WaitForExit(200));
  EXPECT_FALSE(m_recorder->ReceivedAnything());
}

// CoreStop4.exe under Wine with a display, against the fake recorder as
// tavcore4.exe: the system's message box in the language of the setting,
// answered as a user would, and the destroy message posted to the core only
// after it was closed.
#include <gtest/gtest.h>

#include <string>

#include "platform/LanguageLibrary.h"
#include "platform/win32/WideText.h"
#include "tests/support/TempFolder.h"
#include "tests/support/win32/ChildProcess.h"
#include "tests/support/win32/FakeRecorder.h"
#include "tests/support/win32/ProgramWindows.h"
#include "tests/support/win32/WindowPicture.h"

using testsupport::ChildProcess;

namespace {

// A file of the build as Wine's drive Z: shows it.
std::string BuildFile(const std::string& folder, const std::string& name) {
  std::string path = "Z:" + folder + "/" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

struct Language {
  DWORD setting;
  const char* library;
};

class CoreStopWin32Test : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    m_setting.SetDword("Language", GetParam().setting);
    m_library = platform::LoadLibraryFromPath(BuildFile(TOOL_FOLDER, GetParam().library));
    ASSERT_TRUE(m_library);
  }

  std::string Text(uint32_t id) const {
    std::u16string text;
    m_library->FindString(id, text);
    return platform::Utf16ToUtf8(text);
  }
  std::string Picture() const {
    return std::string(PICTURE_FOLDER) + "/corestop_win32_" + std::string(GetParam().library).substr(9, 3) +
           ".png";
  }

  testsupport::TempFolder m_temp{"corestop"};
  testsupport::RecorderSetting m_setting;
  platform::LanguageLibraryHandle m_library;
};

}  // namespace

TEST_P(CoreStopWin32Test, TellsTheUserThenPostsTheDestroyMessageToTheCore) {
  testsupport::FakeRecorderProcess recorder(BuildFile(FAKE_RECORDER_FOLDER, "tavcore4.exe"), m_temp.path(),
                                            "core", {"--only", "core"});
  ASSERT_TRUE(recorder.Ready());
  ChildProcess corestop(BuildFile(TOOL_FOLDER, "CoreStop4.exe"), {});
  HWND box = testsupport::WaitForDialogOf(corestop.Id(), 20000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(testsupport::WindowText(box), Text(104));
  EXPECT_EQ(testsupport::MessageBoxText(box), Text(105));
  EXPECT_TRUE(testsupport::SaveWindowPicture(box, Picture()));
  // The core is closed only once the user has closed the box.
  Sleep(500);
  EXPECT_EQ(recorder.Record().find("received"), std::string::npos);
  EXPECT_EQ(corestop.WaitForExit(0), -1);

  testsupport::PressDialogButton(box, IDOK);
  EXPECT_EQ(corestop.WaitForExit(10000), 0);
  EXPECT_EQ(recorder.Process().WaitForExit(10000), 0);
  const std::string record = recorder.Record();
  EXPECT_NE(record.find("received LM-WTQ62_CORE message=2 wparam=0 lparam=0 posted\nclosed\n"),
            std::string::npos)
      << record;
}

// Without a core there is nobody to tell: no box, exit code 0.
TEST_P(CoreStopWin32Test, WithoutACoreNoBoxIsShown) {
  ChildProcess corestop(BuildFile(TOOL_FOLDER, "CoreStop4.exe"), {});
  EXPECT_EQ(corestop.WaitForExit(10000), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, CoreStopWin32Test,
                         ::testing::Values(Language{2, "CoreStop4enu.dll"}, Language{1, "CoreStop4jpn.dll"}),
                         [](const auto& info) { return std::string(info.param.library).substr(9, 3); });

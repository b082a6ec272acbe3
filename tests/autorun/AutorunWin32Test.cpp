// The launcher's native dialog under Wine with a display: laid out from the
// shared template in both languages, driven through its buttons, pictured.
#include "autorun/win32/AutorunWindow.h"  // first: it orders the launcher's headers and windows.h

#include <gtest/gtest.h>

#include <map>

#include "platform/ShellOpen.h"
#include "platform/win32/WideText.h"
#include "tests/support/win32/ChildProcess.h"
#include "tests/support/win32/ProgramWindows.h"
#include "tests/support/win32/WindowPicture.h"

using namespace autorun;

namespace {

std::string TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return platform::win32::Narrow(text);
}

// A control's rectangle in the dialog's client area.
RECT PlaceOf(HWND dialog, int id) {
  RECT place{};
  GetWindowRect(GetDlgItem(dialog, id), &place);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// The place and size are converted apart, as the dialog manager does.
RECT DialogUnitsToPixels(HWND dialog, const DialogItemTemplate& item) {
  RECT units{item.x, item.y, item.cx, item.cy};
  MapDialogRect(dialog, &units);
  return RECT{units.left, units.top, units.left + units.right, units.top + units.bottom};
}

// The dialog with a stand-in shell (each path's result) and a recorder of
// the texts it would show in message boxes.
class AutorunWindow : public ::testing::Test {
 protected:
  void Open(AutorunLanguage language) {
    m_language = language;
    m_dialog = CreateAutorunWindow(
        GetModuleHandleW(nullptr), language,
        [this](const std::string& path) {
          m_opened.push_back(path);
          auto result = m_results.find(path);
          return result == m_results.end() ? platform::kShellOpenStarted : result->second;
        },
        [this](const std::string& text) { m_messages.push_back(text); });
    ASSERT_NE(m_dialog, nullptr);
    ShowWindow(m_dialog, SW_SHOW);
    testsupport::PumpMessages(200);
  }

  void TearDown() override {
    if (m_dialog != nullptr && IsWindow(m_dialog)) DestroyWindow(m_dialog);
  }

  void Click(int id) {
    SendMessageW(GetDlgItem(m_dialog, id), BM_CLICK, 0, 0);
    testsupport::PumpMessages(20);
  }

  AutorunLanguage m_language = AutorunLanguage::Neutral;
  HWND m_dialog = nullptr;
  std::map<std::string, int> m_results;
  std::vector<std::string> m_opened;
  std::vector<std::string> m_messages;
};

}  // namespace

// Both languages: the template's buttons at the template's places, the same
// title and install text, the picture; a picture of each saved.
TEST_F(AutorunWindow, LaysOutTheTemplateOfEachLanguage) {
  for (auto [language, name] :
       {std::pair{AutorunLanguage::Neutral, "enu"}, {AutorunLanguage::Japanese, "jpn"}}) {
    SCOPED_TRACE(name);
    Open(language);
    const AutorunDialogTemplate& dialogTemplate = GetAutorunDialogTemplate(language);
    EXPECT_EQ(TextOf(m_dialog), kAutorunTitle);
    EXPECT_EQ(TextOf(GetDlgItem(m_dialog, IDC_INSTALL)), kInstallButtonText);
    for (const DialogItemTemplate& button : dialogTemplate.buttons) {
      SCOPED_TRACE(button.nId);
      if (button.nId != IDC_INSTALL) {
        EXPECT_EQ(TextOf(GetDlgItem(m_dialog, button.nId)), button.text);
      }
      const RECT expected = DialogUnitsToPixels(m_dialog, button);
      const RECT actual = PlaceOf(m_dialog, button.nId);
      EXPECT_EQ(actual.left, expected.left);
      EXPECT_EQ(actual.top, expected.top);
      EXPECT_EQ(actual.right, expected.right);
      EXPECT_EQ(actual.bottom, expected.bottom);
      EXPECT_TRUE(GetWindowLongW(GetDlgItem(m_dialog, button.nId), GWL_STYLE) & WS_TABSTOP);
    }
    HWND picture = GetWindow(m_dialog, GW_CHILD);
    EXPECT_NE(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_NE(SendMessageW(m_dialog, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_TRUE(testsupport::SaveWindowPicture(
        m_dialog, std::string(AUTORUN_PICTURE_FOLDER) + "/autorun_win32_" + name + ".png"));
    DestroyWindow(m_dialog);
  }
}

// Each button opens its target relative to the current folder; a missing
// file is reported by all three, a missing application only by the manuals.
TEST_F(AutorunWindow, ButtonsOpenTheirTargetsAndReportWhatTheUserCanMend) {
  Open(AutorunLanguage::Japanese);
  const std::string notFound = LoadAutorunString(AutorunLanguage::Japanese, IDS_FILE_NOT_FOUND);
  const std::string noApplication = LoadAutorunString(AutorunLanguage::Japanese, IDS_NO_PDF_APPLICATION);
  const struct {
    int button;
    std::string target;
    int result;
    std::vector<std::string> messages;
  } kCases[] = {
      {IDC_INSTALL, InstallerPath(), platform::kShellOpenStarted, {}},
      {IDC_INSTALL, InstallerPath(), platform::kShellOpenFileNotFound, {notFound}},
      {IDC_INSTALL, InstallerPath(), platform::kShellOpenNoAssociation, {}},
      {IDC_OPERATING_INSTRUCTIONS, OperatingInstructionsPath(), platform::kShellOpenFileNotFound, {notFound}},
      {IDC_OPERATING_INSTRUCTIONS,
       OperatingInstructionsPath(),
       platform::kShellOpenNoAssociation,
       {noApplication}},
      {IDC_IMPORTANT_INFORMATION,
       ImportantInformationPath(),
       platform::kShellOpenNoAssociation,
       {noApplication}},
      {IDC_IMPORTANT_INFORMATION, ImportantInformationPath(), platform::kShellOpenAccessDenied, {}},
  };
  for (const auto& entry : kCases) {
    SCOPED_TRACE(entry.target + " " + std::to_string(entry.result));
    m_results = {{entry.target, entry.result}};
    m_opened.clear();
    m_messages.clear();
    Click(entry.button);
    EXPECT_EQ(m_opened, std::vector<std::string>{entry.target});
    EXPECT_EQ(m_messages, entry.messages);
    EXPECT_TRUE(IsWindow(m_dialog));  // the dialog stays open
  }
  EXPECT_EQ(InstallerPath(), "WTQ62\\setup.exe");
}

// F1 opens nothing; Exit, the close box and Esc close the dialog.
TEST_F(AutorunWindow, ExitAndTheCloseBoxCloseTheDialog) {
  Open(AutorunLanguage::Neutral);
  const int windows = testsupport::VisibleWindowsOf(GetCurrentProcessId());
  HELPINFO help{sizeof(help), HELPINFO_WINDOW, IDOK, GetDlgItem(m_dialog, IDOK), 0, {}};
  SendMessageW(m_dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  testsupport::PumpMessages(100);
  EXPECT_EQ(testsupport::VisibleWindowsOf(GetCurrentProcessId()), windows);
  EXPECT_TRUE(IsWindow(m_dialog));
  EXPECT_TRUE(m_opened.empty());
  Click(IDOK);
  EXPECT_FALSE(IsWindow(m_dialog));
  Open(AutorunLanguage::Neutral);
  SendMessageW(m_dialog, WM_CLOSE, 0, 0);  // the close box, and Esc: IDCANCEL
  testsupport::PumpMessages(20);
  EXPECT_FALSE(IsWindow(m_dialog));
  EXPECT_TRUE(m_opened.empty());
}

// autorun.exe itself, started from the shell as the disc starts it: its
// dialog appears, and Exit ends the program.
TEST(AutorunProgram, ShowsItsDialogAndEndsOnExit) {
  std::string path = std::string("Z:") + AUTORUN_PROGRAM;
  for (char& c : path)
    if (c == '/') c = '\\';
  testsupport::ChildProcess program(path, {});
  HWND dialog = testsupport::WaitForDialogOf(program.Id(), 20000);
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(GetDlgItem(dialog, IDC_INSTALL), nullptr);
  testsupport::PressDialogButton(dialog, IDOK);
  EXPECT_EQ(program.WaitForExit(10000), 0);
}

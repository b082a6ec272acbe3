// The recovery dialog's Win32 window under Wine with a display: template 102
// of each language library, the view operations the dialog logic uses, the
// user's actions through the controls, the about box, and pictures.
#include "recovery/ui/win32/RecoverDlgWin32.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/WideText.h"
#include "tests/support/win32/ProgramWindows.h"
#include "tests/support/win32/WindowPicture.h"

namespace {

// Wine maps drive Z: to the root of the Unix file system, so an absolute path only needs the
// prefix and backslashes: /opt/tool with tav4enu.dll becomes Z:\opt\tool\tav4enu.dll.
std::string ToolLibrary(const std::string& name) {
  std::string path = std::string("Z:") + RB_TOOL_DIR + "/" + name;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The buffer starts zeroed, so a window without text gives an empty string. Text beyond 511
// characters is cut, since the last place is for the terminator.
std::string TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return platform::win32::Narrow(text);
}

std::string ColumnHeading(HWND list, int column) {
  wchar_t text[128] = {};
  LVCOLUMNW info{};
  info.mask = LVCF_TEXT;
  info.pszText = text;
  info.cchTextMax = 128;
  ListView_GetColumn(list, column, &info);
  return platform::win32::Narrow(text);
}

// Clicks at a point of a control's client area.
void ClickAt(HWND control, int x, int y) {
  // The messages are sent, not posted, so the control has handled both before the pump runs. The
  // pump then deals with whatever they left in the queue.
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  testsupport::PumpMessages(20);
}

// The about box, found and closed from a timer while it runs modally.
std::string g_aboutCaption;
std::string g_aboutPicture;
// A timer procedure gets no pointer to the test, so caption and picture path pass through globals.
// An empty path means no picture is saved.
void CALLBACK CloseAboutBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = GetForegroundWindow();
  for (HWND window = GetTopWindow(nullptr); window != nullptr; window = GetWindow(window, GW_HWNDNEXT)) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    // #32770 is the window class of standard dialogs, which the recovery dialog may share, so
    // control 1271 is what identifies the about box. If no window matches, the foreground window
    // is used.
    if (IsWindowVisible(window) && std::wstring(className) == L"#32770" &&
        GetDlgItem(window, 1271) != nullptr)
      box = window;
  }
  // Windows timers repeat until killed, so this one is stopped before anything else can let it
  // fire again. The caption and picture are taken before OK is sent, because the box is gone
  // afterwards.
  KillTimer(nullptr, timer);
  g_aboutCaption = TextOf(box);
  if (!g_aboutPicture.empty()) testsupport::SaveWindowPicture(box, g_aboutPicture);
  SendMessageW(box, WM_COMMAND, IDOK, 0);
}

// Runs every test once per language library. The dialog's callbacks append short words to m_calls,
// so a test can compare what was reported, and in which order, with a list.
class RecoverDlgWin32Test : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    m_library = platform::LoadLibraryFromPath(ToolLibrary(GetParam()));
    ASSERT_TRUE(m_library);
    platform::SetResourceLibrary(m_library.get());
    // The rows are in the model before the window exists, so creating the dialog has to show what
    // is already there. Only row 1 is checked.
    m_days.InsertRow(0, "2026/12/16");
    m_days.SetCellText(0, 1, "100%");
    m_days.SetCellText(0, 2, Text(61));
    m_days.InsertRow(1, "2026/12/17");
    m_days.SetCellText(1, 1, "45%");
    m_days.SetCellText(1, 2, Text(60));
    m_days.InsertRow(2, "2026/12/18");
    m_days.SetCellText(2, 1, "0%");
    m_days.SetCellText(2, 2, Text(59));
    m_days.SetRowStateImage(1, CCheckListModel::kImageChecked);
    RecoverDlgWin32Events events;
    events.onInitDialog = [this] { m_calls.push_back("init"); };
    events.onStart = [this] { m_calls.push_back("start"); };
    events.onBrowse = [this] { m_calls.push_back("browse"); };
    events.onCameraChanged = [this] { m_calls.push_back("camera"); };
    events.onTimer = [this](int id) { m_calls.push_back("timer " + std::to_string(id)); };
    events.onClose = [this] {
      m_calls.push_back("close");
      return m_mayClose;
    };
    // The dialog is given the library and the day model, both declared before it as members and so
    // destroyed after it. TearDown also removes the dialog before it clears the resource library.
    m_dialog = std::make_unique<CRecoverDlgWin32>(*m_library, m_days, events);
    ASSERT_TRUE(m_dialog->CreateModeless());
    ShowWindow(m_dialog->Handle(), SW_SHOW);
    testsupport::PumpMessages(200);
  }

  void TearDown() override {
    m_dialog.reset();
    platform::SetResourceLibrary(nullptr);
  }

  // Expected texts are read from the loaded library itself, so the same checks hold for both
  // languages.
  std::string Text(uint32_t id) const {
    std::u16string text;
    m_library->FindString(id, text);
    return platform::Utf16ToUtf8(text);
  }
  std::string DialogText(uint32_t control) const {
    std::u16string text;
    m_library->FindDialogText(102, control, text);
    return platform::Utf16ToUtf8(text);
  }
  // Three letters from position 4 of the library name tell the languages apart: tav4enu.dll gives
  // "enu", so "recover" becomes recover_win32_enu.png.
  std::string Picture(const std::string& what) const {
    return std::string(RB_TEST_OUTPUT_DIR) + "/" + what + "_win32_" + std::string(GetParam()).substr(4, 3) +
           ".png";
  }

  platform::LanguageLibraryHandle m_library;
  CCheckListModel m_days;
  std::unique_ptr<CRecoverDlgWin32> m_dialog;
  std::vector<std::string> m_calls;
  bool m_mayClose = false;
};

}  // namespace

// The template's texts, the list's headings, rows and check boxes, the
// camera list; a picture with the progress bars drawn.
TEST_P(RecoverDlgWin32Test, ShowsTheTemplateOfTheLanguageLibrary) {
  HWND dialog = m_dialog->Handle();
  EXPECT_EQ(m_calls, std::vector<std::string>{"init"});
  EXPECT_EQ(TextOf(dialog), DialogText(0));
  // The start button's text is string 64 and not the template's, because the dialog logic changes
  // this button's text; the other two keep theirs from the template.
  EXPECT_EQ(TextOf(m_dialog->Control(kIdStart)), Text(64));
  EXPECT_EQ(TextOf(m_dialog->Control(kIdDeleteUnregistered)), DialogText(kIdDeleteUnregistered));
  EXPECT_EQ(TextOf(m_dialog->Control(kIdBrowse)), DialogText(kIdBrowse));
  HWND list = m_dialog->Control(kIdDayList);
  for (int column = 0; column < 3; ++column) EXPECT_EQ(ColumnHeading(list, column), Text(52 + column));
  ASSERT_EQ(ListView_GetItemCount(list), 3);
  // State images count from 1: image 1 is the empty box and image 2 the checked one. The macro
  // shifts the number into bits 12 to 15, giving 0x1000 and 0x2000.
  EXPECT_EQ(ListView_GetItemState(list, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  EXPECT_EQ(ListView_GetItemState(list, 1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
  EXPECT_NE(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0), 0);

  m_dialog->AddCameraEntry(Text(728), 0);
  m_dialog->AddCameraEntry("1", 1);
  // An entry's position and its value differ here: this one is at position 2 with value 12.
  // Selection goes by position and reading back gives the value, as the end of the test checks.
  m_dialog->AddCameraEntry("12", 12);
  m_dialog->SelectCameraEntry(0);
  m_dialog->ShowFolder("D:\\Rec\\Main");
  m_dialog->SetControlChecked(kIdAutoExit, true);
  EXPECT_EQ(TextOf(m_dialog->Control(kIdFolderText)), "D:\\Rec\\Main");
  EXPECT_EQ(m_dialog->SelectedCameraValue(), 0);
  testsupport::PumpMessages(100);
  EXPECT_TRUE(testsupport::SaveWindowPicture(dialog, Picture("recover")));

  // Row 1's progress cell, "45%": the bar is filled in the highlight colour
  // up to 45 % of its width, the rest in the button face colour.
  RECT cell{LVIR_BOUNDS, 1, 0, 0};
  // The message takes its request from the rectangle it will fill: left holds the kind of bounds
  // and top the column, here 1. The row is the message's first parameter. The answer is in the
  // list's client coordinates, so the next call converts it to screen coordinates.
  SendMessageW(list, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&cell));
  MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&cell), 2);
  RECT window{};
  GetWindowRect(dialog, &window);
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(testsupport::CaptureWindow(dialog, width, height, pixels));
  auto colourAt = [&](int screenX, int screenY) {
    // The capture starts at the window's top left corner, so that is subtracted first. With the
    // window at (100, 50) and 400 pixels wide, screen point (110, 52) is pixel 2 * 400 + 10 = 810.
    const uint32_t bgr = pixels[static_cast<size_t>(screenY - window.top) * width + (screenX - window.left)];
    // The captured pixel has red in bits 16 to 23, while a Windows colour value has it in the
    // lowest byte. The pixel 0x0078D7 thus becomes 0xD77800, which can be compared with
    // GetSysColor.
    return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
  };
  const int middle = (cell.top + cell.bottom) / 2;
  const int barWidth = cell.right - cell.left;
  EXPECT_EQ(colourAt(cell.left + 6, middle), GetSysColor(COLOR_HIGHLIGHT));
  // The samples lie on both sides of the 45 % border. In a bar 200 pixels wide the fill ends at
  // 90, and the points are at 70 and 120.
  EXPECT_EQ(colourAt(cell.left + barWidth * 35 / 100, cell.top + 3), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(colourAt(cell.left + barWidth * 60 / 100, cell.top + 3), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(colourAt(cell.right - 6, middle), GetSysColor(COLOR_BTNFACE));

  m_dialog->SelectCameraEntry(2);
  EXPECT_EQ(m_dialog->SelectedCameraValue(), 12);
  EXPECT_TRUE(m_dialog->IsControlChecked(kIdAutoExit));
  EXPECT_FALSE(m_dialog->IsControlChecked(kIdDeleteUnregistered));
}

// The user's actions reach the logic: buttons, the camera list, the rows'
// and the header's check boxes, the space key.
TEST_P(RecoverDlgWin32Test, ControlsReportWhatTheUserDoes) {
  m_calls.clear();
  SendMessageW(m_dialog->Control(kIdStart), BM_CLICK, 0, 0);
  SendMessageW(m_dialog->Control(kIdBrowse), BM_CLICK, 0, 0);
  HWND combo = m_dialog->Control(kIdCamera);
  // Selecting an entry from code does not make a combo box notify its parent, so the notification
  // a user's choice would cause is sent by hand.
  SendMessageW(m_dialog->Handle(), WM_COMMAND, MAKEWPARAM(kIdCamera, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(m_calls, (std::vector<std::string>{"start", "browse", "camera"}));

  HWND list = m_dialog->Control(kIdDayList);
  RECT row{};
  ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS);
  ClickAt(list, row.left + 8, (row.top + row.bottom) / 2);  // the state image
  EXPECT_TRUE(m_days.IsRowChecked(0));
  EXPECT_EQ(ListView_GetItemState(list, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));

  // The space key acts on the focused row, so row 2 gets the focus before the key is sent to the
  // list.
  ListView_SetItemState(list, 2, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  SetFocus(list);
  SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
  testsupport::PumpMessages(20);
  EXPECT_TRUE(m_days.IsRowChecked(2));

  HWND header = ListView_GetHeader(list);
  RECT column{};
  Header_GetItemRect(header, 0, &column);
  // All three rows are checked by now: row 1 from SetUp, row 0 by the click and row 2 by the space
  // key. The header click must change that state.
  const int before = m_days.HeaderImage();
  ClickAt(header, (column.left + column.right) / 2, (column.top + column.bottom) / 2);
  EXPECT_NE(m_days.HeaderImage(), before);
  HDITEMW item{};
  item.mask = HDI_IMAGE;
  Header_GetItem(header, 0, &item);
  EXPECT_EQ(item.iImage, m_days.HeaderImage());  // the header shows the model's image
}

// Enter never closes; Esc asks the logic; F1 opens nothing; timers fire
// once; the posted start command arrives; the unattended mode locks every
// control and the close box.
TEST_P(RecoverDlgWin32Test, KeysTimersAndTheUnattendedMode) {
  HWND dialog = m_dialog->Handle();
  m_calls.clear();
  SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(m_calls, std::vector<std::string>{"close"});
  const int windows = testsupport::VisibleWindowsOf(GetCurrentProcessId());
  HELPINFO help{sizeof(help), HELPINFO_WINDOW, kIdStart, m_dialog->Control(kIdStart), 0, {}};
  SendMessageW(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  testsupport::PumpMessages(100);
  EXPECT_EQ(testsupport::VisibleWindowsOf(GetCurrentProcessId()), windows);
  EXPECT_EQ(m_calls, std::vector<std::string>{"close"});

  m_calls.clear();
  m_dialog->StartTimer(kTimerProgress, 10);
  m_dialog->StartTimer(kTimerAutoExit, 10);
  m_dialog->StopTimer(kTimerAutoExit);
  m_dialog->PostStartCommand();
  testsupport::PumpMessages(150);
  EXPECT_EQ(m_calls, (std::vector<std::string>{"start", "timer 100"}));

  m_dialog->LockDownForAutoMode();
  for (int id : {kIdDayList, kIdStart, kIdBrowse, kIdCamera, kIdAutoExit, kIdDeleteUnregistered})
    EXPECT_FALSE(IsWindowEnabled(m_dialog->Control(id))) << id;
  EXPECT_EQ(GetMenuState(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
  m_mayClose = true;
  SendMessageW(dialog, WM_CLOSE, 0, 0);  // the close box does nothing now
  EXPECT_TRUE(IsWindow(dialog));

  m_dialog->EndMessageLoop(10);
  testsupport::PumpMessages(100);
  EXPECT_FALSE(IsWindow(dialog));
}

// The system menu's about command shows template 269 modally.
TEST_P(RecoverDlgWin32Test, SystemMenuShowsTheAboutBox) {
  g_aboutCaption.clear();
  g_aboutPicture = Picture("about");
  // The next call returns only once the about box is closed, so the timer must be set first. It
  // has no window, and the box's own message loop calls its procedure after 300 ms.
  SetTimer(nullptr, 0, 300, CloseAboutBox);
  SendMessageW(m_dialog->Handle(), WM_SYSCOMMAND, 0x0010, 0);
  std::u16string caption;
  m_library->FindDialogText(269, 0, caption);
  EXPECT_EQ(g_aboutCaption, platform::Utf16ToUtf8(caption));

  m_mayClose = true;
  HWND dialog = m_dialog->Handle();
  // Without the lock of the unattended mode, the same message closes the window as soon as the
  // callback agrees.
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  testsupport::PumpMessages(20);
  EXPECT_FALSE(IsWindow(dialog));
}

// The names are both file names for ToolLibrary and the source of the picture names, so a further
// library needs its language letters at the same position.
INSTANTIATE_TEST_SUITE_P(Languages, RecoverDlgWin32Test, ::testing::Values("tav4enu.dll", "tav4jpn.dll"));

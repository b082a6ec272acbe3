#include "recovery/ui/win32/RecoverDlgWin32.h"

#include <shlobj.h>

#include "platform/MessageBox.h"
#include "platform/win32/WideText.h"

namespace {

constexpr int kRecoverTemplateId = 102;
constexpr int kAboutTemplateId = 269;
constexpr int kIconId = 130;
// The system menu's "about" command: its low four bits are the system's.
constexpr UINT kAboutCommand = 0x0010;
// The timer that ends the dialog after EndMessageLoop's delay.
constexpr UINT_PTR kTimerEndLoop = 0x7F00;

std::wstring Wide(const std::string& text) { return platform::win32::Widen(text); }

std::string TemplateText(const platform::LanguageLibrary& library, uint32_t dialog, uint32_t control) {
  std::u16string text;
  library.FindDialogText(dialog, control, text);
  return platform::Utf16ToUtf8(text);
}

HINSTANCE ResourceModule(const platform::LanguageLibrary& library) {
  return static_cast<HINSTANCE>(library.NativeHandle());
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG || message == WM_HELP) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM start) {
  // The start folder can only be selected once the browse window is initialised. TRUE says that
  // start points to a path string rather than an item id list.
  if (message == BFFM_INITIALIZED && start != 0) SendMessageW(window, BFFM_SETSELECTIONW, TRUE, start);
  return 0;
}

BOOL CALLBACK DisableChild(HWND child, LPARAM) {
  EnableWindow(child, FALSE);
  // TRUE keeps the enumeration going to the next child.
  return TRUE;
}

}  // namespace

CRecoverDlgWin32::CRecoverDlgWin32(const platform::LanguageLibrary& library, CCheckListModel& days,
                                   RecoverDlgWin32Events events)
    : m_library(library), m_days(days), m_events(std::move(events)) {
  HINSTANCE module = ResourceModule(library);
  m_hIcon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  m_hSmallIcon =
      static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
}

CRecoverDlgWin32::~CRecoverDlgWin32() {
  // Destroying the window sends WM_DESTROY and WM_NCDESTROY back into Handle, so it happens while
  // the members and callbacks are still alive.
  if (m_hWnd != nullptr && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
  if (m_hIcon != nullptr) DestroyIcon(m_hIcon);
  if (m_hSmallIcon != nullptr) DestroyIcon(m_hSmallIcon);
}

int CRecoverDlgWin32::RunModal() {
  // Set before the window is made, because Close may already be needed by a callback during
  // WM_INITDIALOG.
  m_bModal = true;
  // The result is 0 after a normal end through Close and -1 when the dialog could not be made.
  const INT_PTR result = DialogBoxParamW(ResourceModule(m_library), MAKEINTRESOURCEW(kRecoverTemplateId),
                                         nullptr, DialogProc, reinterpret_cast<LPARAM>(this));
  m_hWnd = nullptr;
  return static_cast<int>(result);
}

bool CRecoverDlgWin32::CreateModeless() {
  m_bModal = false;
  return CreateDialogParamW(ResourceModule(m_library), MAKEINTRESOURCEW(kRecoverTemplateId), nullptr,
                            DialogProc, reinterpret_cast<LPARAM>(this)) != nullptr;
}

INT_PTR CALLBACK CRecoverDlgWin32::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CRecoverDlgWin32*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    self->m_hWnd = dialog;
  }
  // Messages such as WM_SETFONT come before WM_INITDIALOG, when the slot is still 0; they get the
  // default handling.
  auto* self = reinterpret_cast<CRecoverDlgWin32*>(GetWindowLongPtrW(dialog, DWLP_USER));
  return self != nullptr ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR CRecoverDlgWin32::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(); return TRUE;
    case WM_COMMAND: return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (!m_listDays.OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result)) return FALSE;
      SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_TIMER: OnTimer(wParam); return TRUE;
    case WM_HELP:
      // F1 here and in the boxes the dialog owns: no help file ships, so
      // there is nothing to open; the request ends here, never as the help
      // viewer's "file not found" box (which an unattended run would leave
      // open).
      return TRUE;
    case WM_CLOSE:
      // In the unattended mode the close command is gone: the close box and
      // Alt+F4 do nothing (the dialog's own end still closes it).
      if (!m_bCloseRemoved) return FALSE;
      return TRUE;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) != kAboutCommand) return FALSE;
      OnSysCommand(wParam, lParam);
      return TRUE;
    case WM_PAINT: return PaintMinimised() ? TRUE : FALSE;
    case WM_QUERYDRAGICON: return reinterpret_cast<INT_PTR>(m_hIcon);
    case WM_DESTROY:
      for (UINT_PTR id : {UINT_PTR{kTimerProgress}, UINT_PTR{kTimerAutoExit}, kTimerEndLoop})
        KillTimer(m_hWnd, id);
      if (m_events.onDestroy) m_events.onDestroy();
      return FALSE;
    case WM_NCDESTROY:
      SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
      m_hWnd = nullptr;
      return FALSE;
    default: return FALSE;
  }
}

void CRecoverDlgWin32::OnInitDialog() {
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));
  // The about box is reached from the system menu, under the about box's caption.
  if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
    // Control 0 asks for the caption of the template itself. Without a text neither the separator
    // nor the command is added.
    const std::wstring about = Wide(TemplateText(m_library, kAboutTemplateId, 0));
    if (!about.empty()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(menu, MF_STRING, kAboutCommand, about.c_str());
    }
  }
  // The list is attached first, so that rows filled in by onInitDialog show up at once.
  m_listDays.Attach(Control(kIdDayList), m_days, &m_library);
  if (m_events.onInitDialog) m_events.onInitDialog();
}

bool CRecoverDlgWin32::OnCommand(int id, int code) {
  switch (id) {
    case IDOK: return true;  // Enter never closes the dialog
    case IDCANCEL:           // Esc and the close box
      // Without a callback the dialog simply closes; with one, false keeps it open.
      if (!m_events.onClose || m_events.onClose()) Close();
      return true;
    case kIdStart:
      if (code == BN_CLICKED && m_events.onStart) m_events.onStart();
      return true;
    case kIdBrowse:
      if (code == BN_CLICKED && m_events.onBrowse) m_events.onBrowse();
      return true;
    case kIdCamera:
      if (code == CBN_SELCHANGE && m_events.onCameraChanged) m_events.onCameraChanged();
      return true;
    default: return false;
  }
}

void CRecoverDlgWin32::OnTimer(UINT_PTR id) {
  // A Windows timer repeats until it is killed. Stopping it before the callback lets the callback
  // start the same timer again.
  KillTimer(m_hWnd, id);  // every timer of the dialog fires once
  if (id == kTimerEndLoop) {
    Close();
  } else if (m_events.onTimer) {
    m_events.onTimer(static_cast<int>(id));
  }
}

void CRecoverDlgWin32::OnSysCommand(WPARAM, LPARAM) {
  DialogBoxParamW(ResourceModule(m_library), MAKEINTRESOURCEW(kAboutTemplateId), m_hWnd, AboutProc, 0);
}

bool CRecoverDlgWin32::PaintMinimised() {
  // FALSE for a window that is not minimised leaves the painting to the default handling.
  if (!IsIconic(m_hWnd)) return false;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(m_hWnd, &client);
  // Centres the icon, rounding up: a client width of 37 and an icon of 32 give (37 - 32 + 1) / 2 =
  // 3.
  DrawIcon(dc, (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2,
           (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2, m_hIcon);
  EndPaint(m_hWnd, &paint);
  return true;
}

void CRecoverDlgWin32::Close() {
  // EndDialog only marks the dialog as ended, and the window goes after the handler returns.
  // DestroyWindow runs the whole teardown before it returns, so m_hWnd is null afterwards.
  if (m_bModal) {
    EndDialog(m_hWnd, 0);
  } else {
    DestroyWindow(m_hWnd);
  }
}

void CRecoverDlgWin32::AddCameraEntry(const std::string& text, int value) {
  HWND combo = Control(kIdCamera);
  const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
  // The value goes to the index the combo box returned, since a sorted box may insert the text
  // anywhere. A negative index means that nothing was added.
  if (index >= 0) SendMessageW(combo, CB_SETITEMDATA, index, value);
}

void CRecoverDlgWin32::SelectCameraEntry(int index) {
  SendMessageW(Control(kIdCamera), CB_SETCURSEL, index, 0);
}

int CRecoverDlgWin32::SelectedCameraValue() const {
  HWND combo = Control(kIdCamera);
  const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // With nothing selected the index is -1 and the result 0, the same as for an entry whose value
  // is 0.
  return index < 0 ? 0 : static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, index, 0));
}

void CRecoverDlgWin32::ShowFolder(const std::string& folder) {
  SetWindowTextW(Control(kIdFolderText), Wide(folder).c_str());
}

void CRecoverDlgWin32::SetStartCaption(const std::string& caption) {
  SetWindowTextW(Control(kIdStart), Wide(caption).c_str());
}

void CRecoverDlgWin32::EnableControl(int id, bool enable) {
  EnableWindow(Control(id), enable ? TRUE : FALSE);
}

void CRecoverDlgWin32::LockDownForAutoMode() {
  // The flag stops WM_CLOSE, and deleting SC_CLOSE disables the close box. Every child is disabled
  // at this moment, but EnableControl can switch single ones on again later.
  m_bCloseRemoved = true;
  EnumChildWindows(m_hWnd, DisableChild, 0);
  if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND);
}

bool CRecoverDlgWin32::IsControlChecked(int id) const {
  return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
}

void CRecoverDlgWin32::SetControlChecked(int id, bool checked) {
  CheckDlgButton(m_hWnd, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CRecoverDlgWin32::StartTimer(int id, int milliseconds) {
  // Starting an id that is already running replaces that timer, so the wait begins anew.
  SetTimer(m_hWnd, static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds), nullptr);
}

void CRecoverDlgWin32::StopTimer(int id) { KillTimer(m_hWnd, static_cast<UINT_PTR>(id)); }

void CRecoverDlgWin32::PostStartCommand() {
  // Posted rather than called, so the start runs after the current handler has returned and takes
  // the same path as a real click.
  PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(kIdStart, BN_CLICKED),
               reinterpret_cast<LPARAM>(Control(kIdStart)));
}

void CRecoverDlgWin32::EndMessageLoop(int delayMs) {
  // A delay of 0 or less becomes 1 ms, so the end still comes through the message loop and not
  // inside the caller.
  SetTimer(m_hWnd, kTimerEndLoop, static_cast<UINT>(delayMs > 0 ? delayMs : 1), nullptr);
}

void CRecoverDlgWin32::FocusDayList() { SetFocus(Control(kIdDayList)); }

void CRecoverDlgWin32::EnsureRowVisible(int row) { ListView_EnsureVisible(Control(kIdDayList), row, FALSE); }

void CRecoverDlgWin32::ShowMessage(const std::string& text) {
  MessageBoxW(m_hWnd, Wide(text).c_str(), Wide(platform::GetApplicationTitle()).c_str(),
              MB_OK | platform::kMessageBoxIconWarning);
}

bool CRecoverDlgWin32::BrowseFolder(std::string& path) {
  const std::wstring title = Wide(platform::Utf16ToUtf8(platform::LoadResourceString(55)));
  const std::wstring start = Wide(path);
  BROWSEINFOW browse{};
  browse.hwndOwner = m_hWnd;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = BrowseCallback;
  // The callback gets a bare pointer, so start must live until the browse call returns.
  browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
  if (chosen == nullptr) return false;
  std::wstring folder(MAX_PATH, L'\0');
  // Fails for a chosen item without a file system path; path then keeps its old value, as it does
  // on cancel. The buffer needs room for MAX_PATH characters.
  const bool named = SHGetPathFromIDListW(chosen, folder.data()) != FALSE;
  CoTaskMemFree(chosen);
  if (!named) return false;
  // Cuts the buffer at the terminator: C:\Data keeps 7 of its 260 characters.
  folder.resize(wcslen(folder.c_str()));
  path = platform::win32::Narrow(folder);
  return true;
}

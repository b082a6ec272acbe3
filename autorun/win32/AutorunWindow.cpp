#include "autorun/win32/AutorunWindow.h"

#include <cstdint>
#include <memory>

#include "platform/MessageBox.h"
#include "platform/win32/WideText.h"

#include <shellapi.h>  // after windows.h, which it needs

namespace autorun {
namespace {

constexpr uint16_t kButtonClass = 0x0080;
constexpr uint16_t kStaticClass = 0x0082;

// Collects the template's words, double words and zero-terminated UTF-16 strings in the order they
// are written. A missing or extra word would shift everything after it.
class TemplateWriter {
 public:
  void Word(uint32_t value) { m_words.push_back(static_cast<uint16_t>(value)); }
  // Low word first, as little-endian memory holds it: 0x12345678 becomes 0x5678, 0x1234.
  void Dword(uint32_t value) {
    Word(value & 0xFFFF);
    Word(value >> 16);
  }
  void Text(const std::string& utf8) {
    for (wchar_t unit : platform::win32::Widen(utf8)) Word(static_cast<uint16_t>(unit));
    Word(0);
  }
  // Items must start on a four-byte boundary; an odd number of words means the position is two
  // bytes past one.
  void AlignToDword() {
    if (m_words.size() % 2 != 0) Word(0);
  }
  std::vector<uint16_t> Take() { return std::move(m_words); }

 private:
  std::vector<uint16_t> m_words;
};

void WriteItem(TemplateWriter& writer, const DialogItemTemplate& item, uint32_t style, uint16_t itemClass,
               bool resourceTitle) {
  writer.AlignToDword();
  writer.Dword(0);  // help id
  writer.Dword(0);  // extended style
  writer.Dword(WS_CHILD | WS_VISIBLE | style);
  for (int value : {item.x, item.y, item.cx, item.cy}) writer.Word(static_cast<uint16_t>(value));
  writer.Dword(static_cast<uint32_t>(item.nId));
  // 0xFFFF announces that a predefined class number follows instead of a class name.
  writer.Word(0xFFFF);
  writer.Word(itemClass);
  if (resourceTitle) {
    // The same marker in the title makes the next word a resource id, here the bitmap's.
    writer.Word(0xFFFF);
    writer.Word(IDB_TOP_PICTURE);
  } else {
    writer.Text(item.text);
  }
  writer.Word(0);  // no creation data
}

// The shell's "open" verb with the dialog as owner window, no parameters,
// the current folder and a normal window; the shell's result.
int OpenWithShell(HWND owner, const std::string& path) {
  HINSTANCE result =
      ShellExecuteW(owner, L"open", platform::win32::Widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return static_cast<int>(reinterpret_cast<intptr_t>(result));
}

// A message box owned by the dialog, with the application's title.
void ShowOwnedMessage(HWND owner, const std::string& text) {
  MessageBoxW(owner, platform::win32::Widen(text).c_str(),
              platform::win32::Widen(platform::GetApplicationTitle()).c_str(), MB_OK | MB_ICONWARNING);
}

// What one open dialog needs; owned by the window from WM_INITDIALOG on.
// Without an open or message function of the caller's, the dialog uses the
// shell and the system's message box, owned by itself.
struct DialogState {
  // The fallback functions capture this and read window at call time, after InitDialog has set it.
  // The state must therefore stay at one address and not be copied or moved.
  DialogState(AutorunLanguage language, ShellOpenFunction open, MessageFunction showMessage, bool modal)
      : actions(
            language,
            open ? std::move(open) : [this](const std::string& path) { return OpenWithShell(window, path); },
            showMessage ? std::move(showMessage)
                        : [this](const std::string& text) { ShowOwnedMessage(window, text); }),
        modal(modal) {}
  CautorunActions actions;
  bool modal;
  HWND window = nullptr;
  HICON largeIcon = nullptr;
  HICON smallIcon = nullptr;
};

// Null before WM_INITDIALOG has stored the state and again after WM_NCDESTROY has cleared it.
DialogState* StateOf(HWND dialog) {
  return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

HICON LoadIconOfSize(HINSTANCE instance, int metric) {
  const int size = GetSystemMetrics(metric);
  // Loaded without LR_SHARED, so the icon belongs to the dialog and is destroyed in WM_NCDESTROY.
  return static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

void InitDialog(HWND dialog, DialogState* state) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  state->window = dialog;
  SetWindowTextW(dialog, platform::win32::Widen(kAutorunTitle).c_str());
  SetDlgItemTextW(dialog, IDC_INSTALL, platform::win32::Widen(kInstallButtonText).c_str());
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
  state->largeIcon = LoadIconOfSize(instance, SM_CXICON);
  state->smallIcon = LoadIconOfSize(instance, SM_CXSMICON);
  SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state->largeIcon));
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state->smallIcon));
}

void Close(HWND dialog, DialogState* state) {
  if (state->modal) {
    // A modal dialog must end through EndDialog, which lets DialogBoxIndirectParamW return.
    EndDialog(dialog, IDOK);
  } else {
    // This sends WM_NCDESTROY before it returns, and that deletes state, so state must not be used
    // afterwards.
    DestroyWindow(dialog);
  }
}

// Minimised, the dialog shows its icon centred in the client area.
void PaintMinimised(HWND dialog, DialogState* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  SendMessageW(dialog, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(dialog, &client);
  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  // Rounds up when centring: a client width of 37 and a 32-pixel icon give (37 - 32 + 1) / 2 = 3.
  DrawIcon(dc, (client.right - iconWidth + 1) / 2, (client.bottom - iconHeight + 1) / 2, state->largeIcon);
  EndPaint(dialog, &paint);
}

INT_PTR CALLBACK AutorunDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState* state = StateOf(dialog);
  switch (message) {
    case WM_INITDIALOG: InitDialog(dialog, reinterpret_cast<DialogState*>(lParam)); return TRUE;
    case WM_COMMAND:
      if (state == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_INSTALL: state->actions.OnInstall(); return TRUE;
        case IDC_OPERATING_INSTRUCTIONS: state->actions.OnOperatingInstructions(); return TRUE;
        case IDC_IMPORTANT_INFORMATION: state->actions.OnImportantInformation(); return TRUE;
        case IDOK:
        case IDCANCEL: Close(dialog, state); return TRUE;
        default: return FALSE;
      }
    case WM_PAINT:
      if (state == nullptr || !IsIconic(dialog)) return FALSE;
      PaintMinimised(dialog, state);
      return TRUE;
    case WM_QUERYDRAGICON: return state != nullptr ? reinterpret_cast<INT_PTR>(state->largeIcon) : 0;
    case WM_HELP: return TRUE;  // F1: the disc carries no help file, so nothing opens

    case WM_NCDESTROY:
      if (state != nullptr) {
        DestroyIcon(state->largeIcon);
        DestroyIcon(state->smallIcon);
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        // A modeless dialog owns its state; a modal one leaves it to RunAutorunDialog.
        if (!state->modal) delete state;
      }
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

std::vector<uint16_t> BuildAutorunDialogTemplate(const AutorunDialogTemplate& dialogTemplate) {
  TemplateWriter writer;
  writer.Word(1);  // DLGTEMPLATEEX
  writer.Word(0xFFFF);
  writer.Dword(0);  // help id
  writer.Dword(0);  // extended style
  // Without WS_VISIBLE here, a modeless dialog stays hidden until its creator shows it;
  // DialogBoxIndirectParamW shows a modal one itself.
  writer.Dword(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  // The picture and four buttons make 5; the count must match the items written below.
  writer.Word(1 + std::size(dialogTemplate.buttons));
  for (int value : {0, 0, dialogTemplate.cx, dialogTemplate.cy}) writer.Word(static_cast<uint16_t>(value));
  writer.Word(0);  // no menu
  writer.Word(0);  // the dialog class
  writer.Word(0);  // the title is set at run time
  writer.Word(static_cast<uint32_t>(dialogTemplate.nFontPointSize));
  writer.Word(FW_NORMAL);
  writer.Word(DEFAULT_CHARSET << 8);  // not italic; character set
  writer.Text(dialogTemplate.fontFamily);
  WriteItem(writer, dialogTemplate.picture, SS_BITMAP | SS_REALSIZECONTROL, kStaticClass, true);
  for (const DialogItemTemplate& button : dialogTemplate.buttons) {
    WriteItem(writer, button, WS_TABSTOP | BS_PUSHBUTTON, kButtonClass, false);
  }
  return writer.Take();
}

void RunAutorunDialog(HINSTANCE instance, AutorunLanguage language, ShellOpenFunction open,
                      MessageFunction showMessage) {
  const std::vector<uint16_t> words = BuildAutorunDialogTemplate(GetAutorunDialogTemplate(language));
  DialogState state(language, std::move(open), std::move(showMessage), true);
  // Returns only once the dialog has ended, so the local words and state outlast their use.
  DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), nullptr,
                          AutorunDialogProc, reinterpret_cast<LPARAM>(&state));
}

HWND CreateAutorunWindow(HINSTANCE instance, AutorunLanguage language, ShellOpenFunction open,
                         MessageFunction showMessage) {
  const std::vector<uint16_t> words = BuildAutorunDialogTemplate(GetAutorunDialogTemplate(language));
  auto state = std::make_unique<DialogState>(language, std::move(open), std::move(showMessage), false);
  HWND dialog = CreateDialogIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), nullptr,
                                           AutorunDialogProc, reinterpret_cast<LPARAM>(state.get()));
  if (dialog != nullptr) (void)state.release();  // the window frees it
  return dialog;
}

}  // namespace autorun

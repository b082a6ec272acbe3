/*
 * Finds, reads and answers the windows of another process by enumerating windows with callbacks.
 * Each enumeration passes a pointer to a local object as its LPARAM; the callback reads the
 * criteria there and leaves its result there, which works because the enumeration ends before the
 * function returns. A dialog is looked for again and again until it shows or the time is up.
 */
#include "tests/support/win32/ProgramWindows.h"

#include <utility>

#include "platform/win32/WideText.h"

namespace testsupport {
namespace {

struct DialogSearch {
  DWORD processId = 0;
  const std::wstring* title = nullptr;
  HWND found = nullptr;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<DialogSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // A longer class name is cut to 15 characters, which still cannot equal the six of "#32770", the
  // system's class for dialogs.
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (owner != search->processId || !IsWindowVisible(window) || std::wstring(className) != L"#32770")
    return TRUE;
  wchar_t caption[256] = {};
  GetWindowTextW(window, caption, 256);
  // An empty title accepts any caption.
  if (!search->title->empty() && *search->title != caption) return TRUE;
  search->found = window;
  // FALSE ends the enumeration, so the first match is kept.
  return FALSE;
}

// The text of the dialog's static control with the longest text: a message
// box's message (its icon is a static control without text).
BOOL CALLBACK LongestStaticText(HWND child, LPARAM parameter) {
  auto* longest = reinterpret_cast<std::wstring*>(parameter);
  wchar_t className[16] = {};
  GetClassNameW(child, className, 16);
  if (_wcsicmp(className, L"Static") != 0) return TRUE;
  wchar_t text[1024] = {};
  GetWindowTextW(child, text, 1024);
  if (wcslen(text) > longest->size()) *longest = text;
  return TRUE;
}

BOOL CALLBACK CountVisible(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<std::pair<DWORD, int>*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->first && IsWindowVisible(window)) ++search->second;
  return TRUE;
}

}  // namespace

int VisibleWindowsOf(DWORD processId) {
  std::pair<DWORD, int> search{processId, 0};
  EnumWindows(CountVisible, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

HWND WaitForDialogOf(DWORD processId, DWORD timeoutMs, const std::wstring& title) {
  DialogSearch search{processId, &title, nullptr};
  // The look comes before the time check: a timeout of 0 still looks once, and 100 looks three
  // times, at 0, 50 and 100 ms.
  for (DWORD waited = 0;; waited += 50) {
    EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr || waited >= timeoutMs) return search.found;
    Sleep(50);
  }
}

std::string WindowText(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return platform::win32::Narrow(text);
}

std::string MessageBoxText(HWND box) {
  std::wstring longest;
  EnumChildWindows(box, LongestStaticText, reinterpret_cast<LPARAM>(&longest));
  return platform::win32::Narrow(longest);
}

void PressDialogButton(HWND dialog, int buttonId) {
  // Posted: the dialog belongs to another process, whose answer is not waited for.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, buttonId)));
}

}  // namespace testsupport

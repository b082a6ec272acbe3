#pragma once
// The windows of a program that a test started as a process of its own: its
// dialogs and message boxes found, read and answered as a user would.
#include <windows.h>

#include <string>

namespace testsupport {

// A shown top-level dialog (a message box is one) of process `processId`,
// waited for up to `timeoutMs`; with `title`, only one with that caption.
// Null when none appeared.
HWND WaitForDialogOf(DWORD processId, DWORD timeoutMs, const std::wstring& title = {});

// How many shown top-level windows process `processId` has.
int VisibleWindowsOf(DWORD processId);

// The window's own text (a dialog's caption) as UTF-8.
std::string WindowText(HWND window);

// The message text of a message box: its static text control.
std::string MessageBoxText(HWND box);

// Presses the dialog's button `buttonId` (IDOK, ...) as a click would.
void PressDialogButton(HWND dialog, int buttonId);

}  // namespace testsupport

#pragma once
// A picture of a shown Win32 window as the display has it, saved as a PNG
// file; the window tests look at them as the Qt tests do.
#include <windows.h>

#include <string>

namespace testsupport {

// False when the window could not be drawn or the file not written.
bool SaveWindowPicture(HWND window, const std::string& path);

// Dispatches the thread's pending messages for about `milliseconds`, so a
// window shown in a test gets painted.
void PumpMessages(int milliseconds);

}  // namespace testsupport

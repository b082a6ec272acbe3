#pragma once
// A picture of a shown Win32 window as the display has it, saved as a PNG
// file; the window tests look at them as the Qt tests do.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The window's pixels as the display has them (0x00RRGGBB, rows from the
// top, the window's width); false when it could not be read.
bool CaptureWindow(HWND window, int& width, int& height, std::vector<uint32_t>& pixels);

// False when the window could not be drawn or the file not written.
bool SaveWindowPicture(HWND window, const std::string& path);

// Dispatches the thread's pending messages for about `milliseconds`, so a
// window shown in a test gets painted.
void PumpMessages(int milliseconds);

}  // namespace testsupport

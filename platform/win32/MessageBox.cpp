// The system's modal message box: an OK button, no owner window, the icon
// the caller asks for; it waits until the user closes it.
#include <windows.h>

#include "platform/MessageBox.h"
#include "platform/SystemMessageBox.h"
#include "platform/win32/WideText.h"

namespace platform {

int ShowSystemMessageBox(const std::string& text, const std::string& caption, unsigned icon) {
  const std::wstring wideText = win32::Widen(text);
  const std::wstring wideCaption = win32::Widen(caption);
  const int pressed = MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), MB_OK | icon);
  // A box that could not be shown (no desktop: 0, or -1 when its dialog could
  // not be made) is reported as closed with OK, as the printed one is: the
  // caller has nothing else to do with it.
  return pressed <= 0 ? kMessageBoxOk : pressed;
}

}  // namespace platform

// The launcher on Windows: the program's folder becomes the current folder,
// then the native dialog runs modally; its result is not used.
#include "autorun/win32/AutorunWindow.h"  // first: it orders the launcher's headers and windows.h

#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // The targets are relative to the disc's folder; without it they are not
  // found, which the buttons then report.
  autorun::ChangeToProgramFolder();
  autorun::RunAutorunDialog(instance, autorun::PickAutorunLanguage(), {}, {});
  return 0;
}

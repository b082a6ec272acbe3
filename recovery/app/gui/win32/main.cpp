// Rebuild4 on Windows: the recovery tool of the recorder's index databases,
// with native windows. The arguments come from the wide command line.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/win32/WideText.h"
#include "recovery/app/gui/RecoverApp.h"

namespace {

// The program's arguments as UTF-8, without the program's name.
std::vector<std::string> Arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i) arguments.push_back(platform::win32::Narrow(wide[i]));
  if (wide != nullptr) LocalFree(wide);
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Every class of the common controls; COM for the shell's folder browser.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  const HRESULT com = OleInitialize(nullptr);
  {
    CRecoverApp app(Arguments());
    app.InitInstance();
  }
  if (SUCCEEDED(com)) OleUninitialize();
  return 0;
}

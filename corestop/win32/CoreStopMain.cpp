// CoreStop4 on Windows: a windowless program (no console either) that tells
// the user, then closes the running recorder core. Takes no arguments; the
// exit code is 0, or 1 when the language library or the common controls
// failed. Its lines go to the standard output when one is given to it.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "corestop/CoreStop.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  corestop::CoreStopEnvironment environment;
  // The class library of a Win32 program: the common controls its message
  // box draws with.
  environment.initClassLibrary = [] {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  };
  environment.writeLine = [](const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    (void)std::fflush(stdout);  // standard output is the only place that could say it failed
  };
  return corestop::RunCoreStop(environment);
}

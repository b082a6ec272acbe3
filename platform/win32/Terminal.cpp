// The terminal on Windows: the console of standard output, and Ctrl+C and
// Ctrl+Break through a console control handler (which Windows calls on a
// thread of its own).
#include "platform/Terminal.h"

#include "platform/win32/WideText.h"

#include <shellapi.h>  // after windows.h, which it needs

namespace platform {
namespace {

std::atomic<bool>* g_requested = nullptr;
// When the first request arrived (GetTickCount64, milliseconds).
std::atomic<unsigned long long> g_firstRequestMs{0};

// A second request within this time counts as the first one again.
constexpr unsigned long long kSameRequestMs = 1000;

// TRUE: handled here; FALSE: the next handler, at last the system's, which
// ends the process.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  const unsigned long long now = GetTickCount64();
  if (!g_requested->exchange(true)) {
    g_firstRequestMs = now;
    return TRUE;
  }
  return now - g_firstRequestMs.load() < kSameRequestMs ? TRUE : FALSE;
}

}  // namespace

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i) arguments.push_back(win32::Narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void CatchStopRequests(std::atomic<bool>& requested) {
  g_requested = &requested;
  // A program started with Ctrl+C ignored (CREATE_NEW_PROCESS_GROUP) gets it
  // back: the user's Ctrl+C must reach the handler.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

}  // namespace platform

/*
 * Starts a program that can outlive its caller, with no arguments, no inherited handles and not
 * the caller's console; the result tells only whether it started.
 */
#include "platform/Process.h"

#include "platform/win32/WideText.h"

namespace platform {

bool StartDetachedProgram(const std::string& path) {
  if (path.empty()) return false;
  const std::wstring program = win32::Widen(path);
  // The program's own name, quoted, is its whole command line.
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS, nullptr, nullptr, &startup, &started))
    return false;
  // Closing the handles does not end the program; nothing here waits for it.
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

}  // namespace platform

/*
 * Starts a Windows program with CreateProcessW and keeps its process handle, on which the wait,
 * the running check and the forced end all work. A failed start leaves the handle invalid; the
 * calls then answer -1 or false at once, or do nothing. The destructor ends a process that is
 * still running.
 */
#include "tests/support/win32/ChildProcess.h"

#include "platform/PathSeparator.h"
#include "platform/ProgramPath.h"

namespace testsupport {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           bool inheritHandles) {
  const std::wstring path = platform::win32::Widen(program);
  std::wstring commandLine = L"\"" + path + L"\"";
  for (const std::string& argument : arguments)
    commandLine += L" \"" + platform::win32::Widen(argument) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
  if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE, 0,
                      nullptr, nullptr, &startup, &started))
    return;
  CloseHandle(started.hThread);
  m_process = platform::win32::UniqueHandle(started.hProcess);
  m_id = started.dwProcessId;
}

ChildProcess::~ChildProcess() {
  if (Running()) Kill();
}

long ChildProcess::WaitForExit(DWORD timeoutMs) {
  if (!m_process.valid() || WaitForSingleObject(m_process.get(), timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  return GetExitCodeProcess(m_process.get(), &code) ? static_cast<long>(code) : -1;
}

bool ChildProcess::Running() const {
  return m_process.valid() && WaitForSingleObject(m_process.get(), 0) == WAIT_TIMEOUT;
}

void ChildProcess::Kill() {
  if (!m_process.valid()) return;
  TerminateProcess(m_process.get(), 99);
  // TerminateProcess only asks for the end; the wait, of at most five seconds, lets the process be
  // gone before the caller goes on.
  WaitForSingleObject(m_process.get(), 5000);
}

std::string BuiltProgram(const std::string& relativePath) {
  std::string path = platform::JoinPath(platform::GetModuleFolder(), relativePath);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace testsupport

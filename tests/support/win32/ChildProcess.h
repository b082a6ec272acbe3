#pragma once
// A program the Windows tests start as another process: started with a
// command line, waited for with a limit, and ended when the test leaves it
// running.
#include <string>
#include <vector>

#include "platform/win32/WideText.h"

namespace testsupport {

class ChildProcess {
 public:
  // Starts `program` with `arguments` (each quoted); `inheritHandles` as
  // CreateProcessW takes it.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               bool inheritHandles = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return m_process.valid(); }
  DWORD Id() const { return m_id; }
  // The exit code, or -1 when the process has not ended within `timeoutMs`.
  long WaitForExit(DWORD timeoutMs = 20000);
  bool Running() const;
  void Kill();

 private:
  platform::win32::UniqueHandle m_process;
  DWORD m_id = 0;
};

// A program of the build, by its path from the test program's folder
// (forward slashes allowed).
std::string BuiltProgram(const std::string& relativePath);

}  // namespace testsupport

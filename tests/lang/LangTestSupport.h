#pragma once
// Helpers of the language and recorder tests: temporary folders, files,
// environment variables and fake recorder processes.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace testsupport {

// Sets (or with nullopt unsets) an environment variable until destruction.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_previous;
};

void MakeFolder(const std::string& path);
void CopyFile(const std::string& from, const std::string& to);
// The text of every file in `folder`, in name order.
std::string ReadAllFiles(const std::string& folder);

// Polls `condition` every 20 ms until it holds or `timeoutMs` has passed.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// A fake recorder started with `arguments`; killed and reaped at the end if
// it still runs.
class FakeRecorder {
 public:
  // Starts the program, waits until its windows are open; `record` is the
  // file it writes what it receives to.
  FakeRecorder(const std::string& record, const std::vector<std::string>& arguments);
  ~FakeRecorder();
  FakeRecorder(const FakeRecorder&) = delete;
  FakeRecorder& operator=(const FakeRecorder&) = delete;
  bool Ready() const { return m_ready; }
  // Waits for the process to end; its exit status, or -1.
  int WaitForExit();

 private:
  pid_t m_pid = -1;
  bool m_ready = false;
};

}  // namespace testsupport

#pragma once
// The recorder's side of the Windows program tests: the fake recorder as a
// process of its own, and the recorder's registry values set for one test.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/win32/ChildProcess.h"

namespace testsupport {

// Waits up to `limitMs` for `condition`, looking every 50 ms.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD limitMs = 20000) {
  for (DWORD waited = 0; waited < limitMs; waited += 50) {
    if (condition()) return true;
    Sleep(50);
  }
  return condition();
}

// The fake recorder (`program`: tavcore4.exe or tav4.exe) started with
// `options`; what it receives goes to NAME.txt in `folder`, and NAME.ready
// says its windows are open. It ends by itself after a minute.
class FakeRecorderProcess {
 public:
  FakeRecorderProcess(const std::string& program, const std::string& folder, const std::string& name,
                      std::vector<std::string> options = {});
  // True once its windows are open.
  bool Ready() const;
  std::string Record() const;
  ChildProcess& Process() { return *m_process; }

 private:
  std::string m_record;
  std::string m_ready;
  std::unique_ptr<ChildProcess> m_process;
};

// Values of the recorder's registry key ("SOFTWARE\Korvane\TAV4") set for one
// test; what was there before is put back when it goes, as the Wine prefix
// outlives the test.
class RecorderSetting {
 public:
  RecorderSetting() = default;
  ~RecorderSetting();
  RecorderSetting(const RecorderSetting&) = delete;
  RecorderSetting& operator=(const RecorderSetting&) = delete;

  void SetDword(const std::string& name, DWORD value);
  void SetText(const std::string& name, const std::string& value);

 private:
  void Set(const std::string& name, DWORD type, const void* data, DWORD size);

  struct Saved {
    std::wstring name;
    std::optional<std::pair<DWORD, std::vector<BYTE>>> old;  // type and bytes; none: there was no value
  };
  std::vector<Saved> m_saved;
};

}  // namespace testsupport

// A second process for the Windows tests.
//
//   win32_probe hold-lock NAME READY_EVENT RELEASE_EVENT
//       takes the named lock, sets READY_EVENT, and lets the lock go when
//       RELEASE_EVENT is set (exit 0; 3 when the lock could not be taken).
//   win32_probe            (no arguments, as a started program gets them)
//       writes "inherited" or "not inherited" to the file named by
//       RB_PROBE_RECORD, telling whether the handle value RB_PROBE_HANDLE
//       is an open, signalled handle in this process.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/NamedLock.h"
#include "platform/win32/WideText.h"

namespace {

constexpr DWORD kHoldLimitMs = 60000;

int HoldLock(const std::string& name, const std::string& readyEvent, const std::string& releaseEvent) {
  std::unique_ptr<platform::NamedLock> lock = platform::CreateNamedLock(name);
  if (!lock) return 3;
  platform::win32::UniqueHandle ready(
      OpenEventW(EVENT_MODIFY_STATE, FALSE, platform::win32::Widen(readyEvent).c_str()));
  platform::win32::UniqueHandle release(
      OpenEventW(SYNCHRONIZE, FALSE, platform::win32::Widen(releaseEvent).c_str()));
  if (!ready.valid() || !release.valid()) return 4;
  SetEvent(ready.get());
  WaitForSingleObject(release.get(), kHoldLimitMs);
  return 0;
}

int ReportHandle() {
  const char* value = std::getenv("RB_PROBE_HANDLE");
  const char* record = std::getenv("RB_PROBE_RECORD");
  if (value == nullptr || record == nullptr) return 5;
  HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(value, nullptr, 10)));
  DWORD flags = 0;
  // The parent's event is set, so an inherited copy is signalled.
  bool inherited = GetHandleInformation(handle, &flags) && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
  FILE* out = _wfopen(platform::win32::Widen(record).c_str(), L"w");
  if (out == nullptr) return 6;
  const bool written = std::fputs(inherited ? "inherited" : "not inherited", out) >= 0;
  if (std::fclose(out) != 0 || !written) return 7;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return ReportHandle();
  if (argc == 5 && std::string(argv[1]) == "hold-lock") return HoldLock(argv[2], argv[3], argv[4]);
  std::fprintf(stderr, "win32_probe: unknown arguments\n");
  return 2;
}

#include "platform/ProgramPath.h"

#include <vector>

#include "platform/ProgramPathOverride.h"
#include "platform/win32/WideText.h"

namespace platform {

std::string GetModuleFilePath() {
  std::string path;
  if (detail::ModuleFilePathOverride(path)) return path;
  // Long paths: grow the buffer until the whole name fits.
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    std::vector<wchar_t> buffer(size);
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (n == 0) return {};
    if (n < size) return win32::Narrow(std::wstring(buffer.data(), n));
  }
  return {};
}

}  // namespace platform

#include "platform/ShellOpen.h"

#include <cstdint>

#include "platform/win32/WideText.h"

#include <shellapi.h>  // after windows.h, which it needs

namespace platform {

// The shell's own result, which ShellOpen.h's values mirror.
int ShellOpen(const std::string& path) {
  HINSTANCE result =
      ShellExecuteW(nullptr, L"open", win32::Widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return static_cast<int>(reinterpret_cast<intptr_t>(result));
}

}  // namespace platform

#pragma once
// Whether a Windows test program runs under Wine, for the few checks of a
// Windows behaviour that Wine does not have (each says which in its skip).
#include <windows.h>

namespace testsupport {

inline bool RunsUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace testsupport

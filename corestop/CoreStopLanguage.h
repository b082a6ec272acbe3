#pragma once
// The shutdown helper's language: the recorder's "Language" setting and the
// library that holds the helper's texts in that language.
#include <string>

namespace corestop {

inline constexpr const char* kLanguageValueName = "Language";

// The language code: 0 when the recorder's key cannot be opened, 1 when the
// value cannot be read as a 32-bit number, else the value (signed).
int ReadLanguageSetting();

// The library's file name for a language code; "CoreStop4enu.dll" for a code
// without a library of its own.
std::string GetCoreStopDllName(int code);

}  // namespace corestop

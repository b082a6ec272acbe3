#pragma once
// The status texts of tavrecover: the English language library beside the
// program when it loads, else the built-in English texts.
#include "platform/LanguageLibrary.h"
#include "recovery/store/StatusTexts.h"

namespace tavrecover {

inline constexpr const char* kToolLanguageLibrary = "tav4enu.dll";

class ToolTexts {
 public:
  // Loads the library from the program's own folder and makes it the
  // resource library of the process.
  ToolTexts();
  ~ToolTexts();
  ToolTexts(const ToolTexts&) = delete;
  ToolTexts& operator=(const ToolTexts&) = delete;

  // The library's texts, or an empty source (built-in texts) without it.
  StatusTextSource Source() const;
  bool Loaded() const { return m_library != nullptr; }

 private:
  platform::LanguageLibraryHandle m_library;
};

}  // namespace tavrecover

/*
 * Ties the process-wide resource library to the lifetime of one ToolTexts object.
 */
#include "tools/tavrecover/TavRecoverTexts.h"

#include "platform/PathSeparator.h"
#include "platform/ProgramPath.h"
#include "recovery/app/LangResources.h"

namespace tavrecover {

ToolTexts::ToolTexts()
    : m_library(platform::LoadLibraryFromPath(
          platform::JoinPath(platform::GetModuleFolder(), kToolLanguageLibrary))) {
  if (m_library) platform::SetResourceLibrary(m_library.get());
}

ToolTexts::~ToolTexts() {
  // Must come first: m_library is released after this body, and the process would keep a dangling
  // pointer.
  if (m_library) platform::SetResourceLibrary(nullptr);
}

StatusTextSource ToolTexts::Source() const {
  if (!m_library) return {};
  return [](int id) { return LoadLangString(id); };
}

}  // namespace tavrecover

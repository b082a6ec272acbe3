#pragma once
// What one POSIX language library is made of. Each library is built from one
// table source (its texts, generated from the language's text file by
// lang/LanguageText.cmake) and the shared LanguageTable.cpp, which offers
// the table through the entry point of platform/LanguageLibraryAbi.h.
// Adding a language means adding one text file and one line in CMake.
#include <cstdint>
#include <span>

#include "platform/LanguageLibraryAbi.h"

struct LanguageTableSource {
  const char* languageTag;  // the three letters of the file name
  std::span<const TavLangString> strings;
  std::span<const TavLangDialogText> dialogTexts;
  bool withRecoveryImages;  // check-box bitmap 129 and icon 130
};

// Defined by the table source of the library.
extern const LanguageTableSource kLanguageTable;

namespace lang {
// Resource ids of the images the recovery tool uses.
inline constexpr uint32_t kCheckBoxBitmapId = 129;
inline constexpr uint32_t kAppIconId = 130;
// Dialog templates of the recovery tool and their controls with texts.
inline constexpr uint32_t kRecoverDialogId = 102;
inline constexpr uint32_t kAboutDialogId = 269;
inline constexpr uint32_t kCaption = 0;
inline constexpr uint32_t kStartButton = 1002;
inline constexpr uint32_t kDeleteUnregisteredCheck = 1006;
inline constexpr uint32_t kAutoExitCheck = 1007;
inline constexpr uint32_t kBrowseButton = 1248;
}  // namespace lang

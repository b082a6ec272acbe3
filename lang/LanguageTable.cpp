// The entry point of every language library.
#include "lang/LanguageTable.h"

#include <vector>

#include "lang/RecoveryImages.h"

// Both objects are built on the first call and stay for the life of the library, so the returned
// pointers need no release. The images must be declared first, because the resources take their
// address and count from them.
extern "C" __attribute__((visibility("default"))) const TavLangResources* tav_lang_resources(void) {
  static const std::vector<TavLangImage> images =
      kLanguageTable.withRecoveryImages ? lang::RecoveryImages() : std::vector<TavLangImage>();
  static const TavLangResources resources{
      TAV_LANG_MAGIC,
      TAV_LANG_INTERFACE_VERSION,
      kLanguageTable.languageTag,
      static_cast<uint32_t>(kLanguageTable.strings.size()),
      kLanguageTable.strings.data(),
      static_cast<uint32_t>(images.size()),
      images.data(),
      static_cast<uint32_t>(kLanguageTable.dialogTexts.size()),
      kLanguageTable.dialogTexts.data(),
  };
  return &resources;
}

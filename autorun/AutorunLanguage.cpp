/*
 * Chooses Japanese when the platform reports exactly "JPN" for the user's language, and Neutral
 * for every other result.
 */
#include "autorun/AutorunResources.h"
#include "platform/Locale.h"

namespace autorun {

AutorunLanguage PickAutorunLanguage() {
  return platform::GetUserLanguageAbbreviation() == "JPN" ? AutorunLanguage::Japanese
                                                          : AutorunLanguage::Neutral;
}

}  // namespace autorun

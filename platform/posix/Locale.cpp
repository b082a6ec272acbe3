/*
 * Takes the user's language from the first of LC_ALL, LC_MESSAGES and LANG that is set and not
 * empty, in POSIX order of precedence, or else from the "C" locale.
 */
#include "platform/Locale.h"

#include <cstdlib>

namespace platform {
namespace {

std::string ValueOf(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string GetUserLanguageAbbreviation() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = ValueOf(variable);
    if (!value.empty()) return LanguageAbbreviationOfLocale(value);
  }
  return LanguageAbbreviationOfLocale("C");
}

}  // namespace platform

#include "platform/Locale.h"

#include "platform/win32/WideText.h"

namespace platform {

// The system's own abbreviation of the user's default locale.
std::string GetUserLanguageAbbreviation() {
  wchar_t abbreviation[16] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SABBREVLANGNAME, abbreviation, 16) <= 0) return {};
  return win32::Narrow(abbreviation);
}

}  // namespace platform

#pragma once
// The user's language as the system's three-letter abbreviation ("ENU",
// "JPN", "DAN", ...), as Windows reports it for the user's default locale.
#include <string>

namespace platform {

// From the POSIX locale of LC_ALL, LC_MESSAGES, LANG (the first one set and
// not empty; "C"/"POSIX" count as US English). Empty when the language is unknown.
std::string GetUserLanguageAbbreviation();

// The abbreviation of one POSIX locale name such as "da_DK.UTF-8"; empty when unknown.
std::string LanguageAbbreviationOfLocale(const std::string& localeName);

}  // namespace platform

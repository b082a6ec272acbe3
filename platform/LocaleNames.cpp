// The table of language abbreviations: no system call.
#include "platform/Locale.h"

#include <string_view>

namespace platform {
namespace {

// Windows abbreviations by POSIX language and territory; an empty territory
// is the language's default.
struct LocaleAbbreviation {
  std::string_view language;
  std::string_view territory;
  std::string_view abbreviation;
};

// Rows of one language may stand in any order, since Lookup tries the exact territory before the
// default. Each language needs a row with an empty territory, or its unlisted territories come out
// as unknown.
constexpr LocaleAbbreviation kAbbreviations[] = {
    {"ja", "", "JPN"},   {"en", "US", "ENU"}, {"en", "GB", "ENG"}, {"en", "AU", "ENA"}, {"en", "CA", "ENC"},
    {"en", "NZ", "ENZ"}, {"en", "IE", "ENI"}, {"en", "ZA", "ENS"}, {"en", "", "ENU"},   {"da", "", "DAN"},
    {"de", "CH", "DES"}, {"de", "AT", "DEA"}, {"de", "LU", "DEL"}, {"de", "LI", "DEC"}, {"de", "", "DEU"},
    {"es", "MX", "ESM"}, {"es", "", "ESN"},   {"it", "CH", "ITS"}, {"it", "", "ITA"},   {"ko", "", "KOR"},
    {"zh", "TW", "CHT"}, {"zh", "HK", "ZHH"}, {"zh", "MO", "ZHM"}, {"zh", "SG", "ZHI"}, {"zh", "", "CHS"},
    {"fr", "BE", "FRB"}, {"fr", "CA", "FRC"}, {"fr", "CH", "FRS"}, {"fr", "LU", "FRL"}, {"fr", "", "FRA"},
    {"ru", "", "RUS"},   {"sv", "FI", "SVF"}, {"sv", "", "SVE"},   {"pt", "PT", "PTG"}, {"pt", "", "PTB"},
    {"nl", "BE", "NLB"}, {"nl", "", "NLD"},   {"nb", "", "NOR"},   {"no", "", "NOR"},   {"nn", "", "NON"},
    {"fi", "", "FIN"},   {"pl", "", "PLK"},   {"cs", "", "CSY"},   {"hu", "", "HUN"},   {"tr", "", "TRK"},
    {"el", "", "ELL"},   {"he", "", "HEB"},   {"ar", "", "ARA"},   {"th", "", "THA"},   {"uk", "", "UKR"},
    {"vi", "", "VIT"},   {"id", "", "IND"},   {"ms", "", "MSL"},   {"hi", "", "HIN"},   {"ro", "", "ROM"},
    {"sk", "", "SKY"},   {"sl", "", "SLV"},   {"hr", "", "HRV"},   {"bg", "", "BGR"},   {"et", "", "ETI"},
    {"lv", "", "LVI"},   {"lt", "", "LTH"},   {"ca", "", "CAT"},   {"is", "", "ISL"},   {"fa", "", "FAR"},
    {"eu", "", "EUQ"},
};

// The first pass wants both parts to match, the second takes the language's default row: "de" with
// "CH" gives DES, while "de" with "BE" has no row of its own and gives DEU. Letter case counts,
// and an unlisted language gives an empty view.
std::string_view Lookup(std::string_view language, std::string_view territory) {
  for (const auto& entry : kAbbreviations) {
    if (entry.language == language && entry.territory == territory) return entry.abbreviation;
  }
  for (const auto& entry : kAbbreviations) {
    if (entry.language == language && entry.territory.empty()) return entry.abbreviation;
  }
  return {};
}

}  // namespace

std::string LanguageAbbreviationOfLocale(const std::string& localeName) {
  // language[_territory][.codeset][@modifier]
  std::string_view name(localeName);
  // Without a codeset or modifier the search gives npos and the whole name stays. Cutting comes
  // before the next test so that "C.UTF-8" counts as "C".
  name = name.substr(0, name.find_first_of(".@"));
  if (name == "C" || name == "POSIX") return "ENU";
  size_t underscore = name.find('_');
  std::string_view language = name.substr(0, underscore);
  // The npos case is handled apart because npos + 1 wraps to 0, which would make the whole name
  // the territory.
  std::string_view territory =
      underscore == std::string_view::npos ? std::string_view() : name.substr(underscore + 1);
  // Copies the table's text into a string of its own; an empty locale name matches no row and ends
  // here as an empty string.
  return std::string(Lookup(language, territory));
}

}  // namespace platform

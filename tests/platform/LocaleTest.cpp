/*
 * Checks how a POSIX locale name becomes a three-letter language abbreviation, and which
 * environment variable supplies the name. The environment belongs to the whole process, so the
 * fixture saves the three variables before each test and restores them afterwards.
 */
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using platform::GetUserLanguageAbbreviation;
using platform::LanguageAbbreviationOfLocale;

// The encoding after "." and the modifier after "@" do not change the result, but the country can:
// "de_DE" gives DEU and "de_AT" gives DEA. A bare language such as "ja" is enough, and an unknown
// one gives an empty string.
TEST(Locale, AbbreviationOfPosixLocaleNames) {
  const struct {
    const char* locale;
    const char* abbreviation;
  } kCases[] = {
      {"da_DK.UTF-8", "DAN"}, {"ja_JP.UTF-8", "JPN"},   {"en_US.UTF-8", "ENU"}, {"en_GB", "ENG"},
      {"de_DE@euro", "DEU"},  {"de_AT", "DEA"},         {"es_ES.UTF-8", "ESN"}, {"it_IT", "ITA"},
      {"ko_KR.UTF-8", "KOR"}, {"zh_CN.GB18030", "CHS"}, {"zh_TW.Big5", "CHT"},  {"fr_FR", "FRA"},
      {"fr_CA", "FRC"},       {"ru_RU.KOI8-R", "RUS"},  {"sv_SE", "SVE"},       {"pt_BR.UTF-8", "PTB"},
      {"pt_PT", "PTG"},       {"nl_NL", "NLD"},         {"ja", "JPN"},          {"C", "ENU"},
      {"C.UTF-8", "ENU"},     {"POSIX", "ENU"},         {"xx_YY.UTF-8", ""},    {"", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(LanguageAbbreviationOfLocale(c.locale), c.abbreviation) << c.locale;
}

namespace {
class LocaleEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // The value is copied because a later setenv may invalidate the pointer from getenv. nullopt
      // keeps "not set" apart from "set but empty".
      m_saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    // The saved values are in the order of kNames, and the count of 3 must match that array.
    for (size_t i = 0; i < 3; ++i) Set(kNames[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
  }
  static void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> m_saved;
};
}  // namespace

TEST_F(LocaleEnvironment, FirstSetVariableWins) {
  Set("LC_ALL", "da_DK.UTF-8");
  Set("LC_MESSAGES", "ja_JP.UTF-8");
  Set("LANG", "de_DE.UTF-8");
  EXPECT_EQ(GetUserLanguageAbbreviation(), "DAN");
  Set("LC_ALL", "");  // an empty value counts as not set
  EXPECT_EQ(GetUserLanguageAbbreviation(), "JPN");
  Set("LC_MESSAGES", nullptr);
  EXPECT_EQ(GetUserLanguageAbbreviation(), "DEU");
  Set("LANG", nullptr);
  EXPECT_EQ(GetUserLanguageAbbreviation(), "ENU");
}

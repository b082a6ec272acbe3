/*
 * Checks the launcher's logic without opening a window: the conversion of dialog units to pixels,
 * the reaction of each button to the shell's result, the target paths and the choice of language.
 * The button tests hand CautorunActions two callbacks, one standing in for the shell and one for
 * the message box, and compare what was recorded with a table. The language test works through the
 * process environment, so it sets or clears every variable it depends on before each call.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "autorun/AutorunActions.h"
#include "autorun/AutorunResources.h"
#include "autorun/DialogUnits.h"
#include "platform/ShellOpen.h"

using namespace autorun;

TEST(DialogUnits, ConvertLikeTheDialogManager) {
  // 52 letters 310 pixels wide: (310/26 + 1)/2 = 6.
  DialogBaseUnits units = BaseUnitsFromFont(310, 15);
  // In whole numbers 310/26 gives 11, and (11 + 1)/2 gives 6. The height passes through unchanged.
  EXPECT_EQ(units.cx, 6);
  EXPECT_EQ(units.cy, 15);
  EXPECT_EQ(BaseUnitsFromFont(338, 12).cx, 7);  // 13 -> 7: rounds up at the half

  // Horizontal values count quarters of cx and vertical ones eighths of cy, each rounded to the
  // nearest pixel.
  PixelRect rect = MapDialogRect(6, 147, 252, 27, units);
  EXPECT_EQ(rect.x, 9);                                // 6*6/4
  EXPECT_EQ(rect.y, 276);                              // 147*15/8 = 275.6
  EXPECT_EQ(rect.width, 378);                          // 252*6/4
  EXPECT_EQ(rect.height, 51);                          // 27*15/8 = 50.6
  EXPECT_EQ(MapDialogRect(1, 1, 0, 0, {6, 12}).x, 2);  // 1.5 rounds away from zero
}

namespace {

struct ButtonCase {
  const char* name = nullptr;
  // A pointer to member, so one loop can drive all three buttons.
  void (CautorunActions::*handler)() = nullptr;
  std::string (*target)() = nullptr;
  int shellResult = 0;
  std::optional<int> expectedString;  // string id shown, or none
};

}  // namespace

TEST(CautorunActions, ShowTheStringTheShellResultCallsFor) {
  // A missing file is reported by all three buttons, a missing association by the two manuals
  // alone. Other failures, such as 5 or 0, stay silent just like success.
  const ButtonCase cases[] = {
      {"install found", &CautorunActions::OnInstall, InstallerPath, platform::kShellOpenStarted, {}},
      {"install missing", &CautorunActions::OnInstall, InstallerPath, 2, IDS_FILE_NOT_FOUND},
      {"install unassociated", &CautorunActions::OnInstall, InstallerPath, 31, {}},
      {"install other failure", &CautorunActions::OnInstall, InstallerPath, 5, {}},
      {"OI missing", &CautorunActions::OnOperatingInstructions, OperatingInstructionsPath, 2,
       IDS_FILE_NOT_FOUND},
      {"OI unassociated", &CautorunActions::OnOperatingInstructions, OperatingInstructionsPath, 31,
       IDS_NO_PDF_APPLICATION},
      {"OI other failure", &CautorunActions::OnOperatingInstructions, OperatingInstructionsPath, 0, {}},
      {"GS missing", &CautorunActions::OnImportantInformation, ImportantInformationPath, 2,
       IDS_FILE_NOT_FOUND},
      {"GS unassociated", &CautorunActions::OnImportantInformation, ImportantInformationPath, 31,
       IDS_NO_PDF_APPLICATION},
      {"GS opened", &CautorunActions::OnImportantInformation, ImportantInformationPath, 42, {}},
  };
  for (AutorunLanguage language : {AutorunLanguage::Neutral, AutorunLanguage::Japanese}) {
    for (const ButtonCase& c : cases) {
      std::vector<std::string> opened;
      std::vector<std::string> shown;
      CautorunActions actions(
          language,
          [&](const std::string& path) {
            // Records the path and answers with the case's result, so nothing is really started.
            opened.push_back(path);
            return c.shellResult;
          },
          [&](const std::string& text) { shown.push_back(text); });
      (actions.*c.handler)();
      SCOPED_TRACE(c.name);
      // Comparing the whole list also proves that the handler opened its target exactly once.
      EXPECT_EQ(opened, std::vector<std::string>{c.target()});
      if (c.expectedString) {
        // Has to stop the test here on a mismatch, since shown[0] does not exist in an empty list.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], LoadAutorunString(language, *c.expectedString));
        // Without this, a string missing from the table could match itself as empty text.
        EXPECT_FALSE(shown[0].empty());
      } else {
        EXPECT_TRUE(shown.empty());
      }
    }
  }
}

TEST(CautorunActions, TargetsLieBelowTheDiscFolder) {
  // Relative paths with no leading slash, so they resolve against the current folder.
  EXPECT_EQ(InstallerPath(), "WTQ62/setup.exe");
  EXPECT_EQ(OperatingInstructionsPath(), "WTQ62/hlp/manual/jp/HTML/LM-WTQ62_OI.htm");
  EXPECT_EQ(ImportantInformationPath(), "WTQ62/hlp/manual/jp/HTML/LM-WTQ62_GS.htm");
}

TEST(PickAutorunLanguage, FollowsTheUserMessageLocale) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    AutorunLanguage expected;
  };
  // A null entry means the variable is unset. LC_ALL outranks LC_MESSAGES, which outranks LANG:
  // "ja_JP.eucJP" in LC_MESSAGES beats "en_US.UTF-8" in LANG.
  const Case cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", AutorunLanguage::Japanese},
      {nullptr, nullptr, "ja", AutorunLanguage::Japanese},
      {nullptr, "ja_JP.eucJP", "en_US.UTF-8", AutorunLanguage::Japanese},
      {"C", nullptr, "ja_JP.UTF-8", AutorunLanguage::Neutral},  // LC_ALL wins
      {nullptr, nullptr, "en_GB.UTF-8", AutorunLanguage::Neutral},
      {nullptr, nullptr, "da_DK.UTF-8", AutorunLanguage::Neutral},
      {nullptr, nullptr, nullptr, AutorunLanguage::Neutral},
  };
  auto set = [](const char* name, const char* value) {
    // setenv() needs a real string, so null is turned into removal of the variable.
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  };
  for (const Case& c : cases) {
    set("LC_ALL", c.lcAll);
    set("LC_MESSAGES", c.lcMessages);
    set("LANG", c.lang);
    // Streaming a null char pointer is not allowed, hence the substitute text.
    EXPECT_EQ(PickAutorunLanguage(), c.expected) << (c.lang ? c.lang : "(none)");
  }
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

/*
 * Checks which display mode follows from two flags, display present and auto mode, and which
 * argument counts as the auto mode switch.
 */
#include "recovery/app/gui/DisplayChoice.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayChoice, OnlyAutoModeRunsWithoutADisplay) {
  EXPECT_EQ(ChooseDisplay(true, false), DisplayChoice::Screen);
  EXPECT_EQ(ChooseDisplay(true, true), DisplayChoice::Screen);
  EXPECT_EQ(ChooseDisplay(false, true), DisplayChoice::Offscreen);
  EXPECT_EQ(ChooseDisplay(false, false), DisplayChoice::NoDisplay);
}

TEST(DisplayChoice, AutoModeFlagAsTheParserReadsIt) {
  // The switch is a case-sensitive prefix after / or -: /automodeX passes, /autom is too short and
  // /AutoMode differs.
  struct Case {
    const char* arg;
    bool autoMode;
  } cases[] = {{"/automode", true},  {"-automode", true},   {"/automodeX", true}, {"automode", false},
               {"/AutoMode", false}, {"/d20240105", false}, {"/autom", false},    {"-", false}};
  for (const Case& c : cases) {
    const char* argv[] = {"Rebuild4", "token", c.arg};
    EXPECT_EQ(ArgumentsRequestAutoMode(3, argv), c.autoMode) << c.arg;
  }
}

}  // namespace

#include "recovery/store/StatusTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusTextsTest, ExpandsOnlyTheFirstMatchingConversion) {
  EXPECT_EQ(FormatStatusText("Camera %d", 3), "Camera 3");
  EXPECT_EQ(FormatStatusText("Camera %05d", 3), "Camera 00003");
  EXPECT_EQ(FormatStatusText("100%% camera %ld", 7), "100% camera 7");
  EXPECT_EQ(FormatStatusText("Failed (%s)", std::string("no folder")), "Failed (no folder)");
  EXPECT_EQ(FormatStatusText("%s then %s", std::string("a")), "a then %s");
  EXPECT_EQ(FormatStatusText("no argument", 5), "no argument");
}

TEST(StatusTextsTest, HostileLibraryTextCannotReachPrintf) {
  // %n, %p and a second argument would be undefined or dangerous as a format.
  EXPECT_EQ(FormatStatusText("%n%p %d %s", 4), "%n%p 4 %s");
  // An absurd width is cut to three digits instead of a megabyte of blanks.
  EXPECT_EQ(FormatStatusText("%999999d", 1).size(), 999u);
  // A number where the text expects a string, and the other way round.
  EXPECT_EQ(FormatStatusText("Camera %s", 12), "Camera 12");
  EXPECT_EQ(FormatStatusText("Reason %d", std::string("x")), "Reason x");
  EXPECT_EQ(FormatStatusText("trailing %", 1), "trailing %");
}

TEST(StatusTextsTest, BuiltInTextsCoverEveryIdOfARun) {
  for (int id : {59, 60, 61, 63, 66, 67, 68, 70, 72, 73, 74})
    EXPECT_FALSE(BuiltInStatusText(id).empty()) << id;
  EXPECT_EQ(BuiltInStatusText(1), "");
}

}  // namespace

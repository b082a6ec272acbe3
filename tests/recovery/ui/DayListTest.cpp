/*
 * Checks how day folder names become day numbers such as 20240105, and how these turn into date
 * text and back.
 */
#include "recovery/ui/DayList.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "recovery/store/StorePaths.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(DayList, DaysAreSortedAndNonDigitNamesSkipped) {
  const std::vector<std::string> names = {"tav_20240301", "tav_2024010X", "tav_20231231",
                                          "tav_20240105", "tav_abcdefgh", "x"};
  EXPECT_EQ(DaysFromFolderNames(names), (std::vector<int>{20231231, 20240105, 20240301}));
  EXPECT_TRUE(DaysFromFolderNames({}).empty());
}

// The dialog and tavrecover both take their days from this listing.
TEST(DayList, DaysOfASaveFolderComeAscendingFromDayFoldersOnly) {
  testsupport::TempFolder save;
  for (const char* name : {"tav_20240301", "TAV_20240105", "tav_2024010X", "tav_202401051", "xtav_20240107"})
    std::filesystem::create_directories(save / name);
  // The old content {1} must vanish, both on success and when the folder is missing, where the
  // list ends empty with -1. The prefix matches in either letter case, but nine digits or text
  // before it rule a name out.
  std::vector<int> days = {1};
  EXPECT_EQ(ListDays(save.path(), days), 0);
  EXPECT_EQ(days, (std::vector<int>{20240105, 20240301}));
  EXPECT_EQ(ListDays(save / "missing", days), -1);
  EXPECT_TRUE(days.empty());
}

TEST(DayList, DateTextRoundTrips) {
  EXPECT_EQ(FormatDayDate(20240105), "2024/ 1/ 5");
  EXPECT_EQ(FormatDayDate(20241231), "2024/12/31");
  for (int day : {20240105, 20241231, 19991001}) EXPECT_EQ(DayFromDateText(FormatDayDate(day)), day);
  // Missing parts count as 0, so a bare year gives 2024 * 10000 = 20240000.
  EXPECT_EQ(DayFromDateText("2024"), 20240000);
  EXPECT_EQ(DayFromDateText(""), 0);
}

TEST(DayList, ProgressText) {
  EXPECT_EQ(FormatProgressText(50), "50 %");
  EXPECT_EQ(FormatProgressText(0), "0 %");
}

}  // namespace

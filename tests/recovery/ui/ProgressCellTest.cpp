/*
 * Checks how a cell text such as "50 %" becomes a progress bar: its ending decides whether there
 * is a bar, its leading number gives the percentage, and the layout turns that into boxes and a
 * split point.
 */
#include "recovery/ui/ProgressCell.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressCell, OnlyTextsEndingInPercentAreBars) {
  EXPECT_TRUE(IsProgressCellText("50 %"));
  EXPECT_TRUE(IsProgressCellText("Disk 90%"));
  EXPECT_FALSE(IsProgressCellText("50 % "));
  EXPECT_FALSE(IsProgressCellText(""));
}

TEST(ProgressCell, LeadingNumber) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"50 %", 50},
               {"  7%", 7},
               {"-3 %", -3},
               {"Disk 90%", 0},
               {"100 %", 100},
               {"%", 0},
               {"99999999999999 %", 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

TEST(ProgressCell, SplitPointRoundsToNearest) {
  // The split is left + width * percent / 100, rounded half away from zero: 4.5 gives 5 and -1.5
  // gives -2. Percentages beyond 100 are not cut, and a result too large for int stops at
  // 2147483647.
  struct Case {
    int left, width, percent, split;
  } cases[] = {
      {10, 100, 50, 60},  {0, 9, 50, 5},      {0, 9, 49, 4},    {0, 200, 0, 0},
      {0, 200, 100, 200}, {0, 200, 150, 300}, {0, 10, -15, -2}, {0, 2000000000, 2000000000, 2147483647}};
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressSplitPoint(c.left, c.width, c.percent), c.split)
        << c.left << " " << c.width << " " << c.percent;
  }
}

TEST(ProgressCell, HalfCellLayout) {
  const ProgressCellLayout layout = LayoutProgressCell({100, 20, 300, 40}, "50 %");
  // The outline is inset by 2 and 1, the bar by one more on each side: 297 - 103 = 194 wide, half
  // of it 97.
  EXPECT_EQ(layout.outline, (CellBox{102, 21, 298, 39}));
  EXPECT_EQ(layout.bar, (CellBox{103, 22, 297, 38}));
  EXPECT_EQ(layout.split, 103 + 97);
  EXPECT_EQ(LayoutProgressCell({0, 0, 50, 16}, "status 80%").split, 3);  // no leading digits
}

TEST(ProgressCell, FirstColumnSpansTheRowOnlyWithOneColumn) {
  const CellBox item{0, 10, 567, 26};
  const CellBox sub{100, 10, 300, 26};
  EXPECT_EQ(CellRectForColumn(0, 1, item, sub, 100), item);
  EXPECT_EQ(CellRectForColumn(0, 3, item, sub, 100), (CellBox{0, 10, 100, 26}));
  EXPECT_EQ(CellRectForColumn(1, 3, item, sub, 100), sub);
}

}  // namespace

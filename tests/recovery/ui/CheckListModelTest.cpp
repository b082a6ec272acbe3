/*
 * Drives the check-box list model directly, with no window. Rows hold a state image, and once the
 * header is ready, later changes to the rows set its image: checked when all rows are, unchecked
 * otherwise. User toggles, header clicks and direct image changes therefore end in the same two
 * observations, HeaderImage and the checked rows. A lock flag with a list of row numbers freezes
 * the check marks but not the texts.
 */
#include "recovery/ui/CheckListModel.h"

#include <gtest/gtest.h>

namespace {

constexpr int kOff = CCheckListModel::kImageUnchecked;
constexpr int kOn = CCheckListModel::kImageChecked;

// Three rows, header ready, rows 0 and 2 checked.
class CheckListModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) list.InsertRow(i, "row");
    list.InitHeaderCheckBox();
    list.SetRowStateImage(0, kOn);
    list.SetRowStateImage(2, kOn);
  }
  std::vector<int> Checked() const {
    std::vector<int> rows;
    list.GetCheckedRows(rows);
    return rows;
  }
  CCheckListModel list;
};

TEST_F(CheckListModelTest, HeaderClickOnFirstColumnTogglesAllRows) {
  EXPECT_EQ(list.HeaderImage(), kOff);
  // From the mixed state {0, 2} a click gives the rows the new header state instead of inverting
  // them, so row 1 joins while 0 and 2 stay.
  list.OnHeaderItemClick(0);
  EXPECT_EQ(list.HeaderImage(), kOn);
  EXPECT_EQ(Checked(), (std::vector<int>{0, 1, 2}));
  list.OnHeaderItemClick(0);
  EXPECT_EQ(list.HeaderImage(), kOff);
  EXPECT_TRUE(Checked().empty());
}

TEST_F(CheckListModelTest, HeaderClickOnOtherColumnDoesNothing) {
  list.OnHeaderItemClick(1);
  EXPECT_EQ(list.HeaderImage(), kOff);
  EXPECT_EQ(Checked(), (std::vector<int>{0, 2}));
}

TEST_F(CheckListModelTest, HeaderFollowsRowsCheckedByHand) {
  list.ToggleRowByUser(1);
  EXPECT_EQ(list.HeaderImage(), kOn);
  list.ToggleRowByUser(2);
  EXPECT_EQ(list.HeaderImage(), kOff);
  EXPECT_EQ(Checked(), (std::vector<int>{0, 1}));
}

TEST_F(CheckListModelTest, LockedRowsReturnToTheirStateAtTheStart) {
  // While locked, toggling row 1 on, row 0 off and two header clicks leave no lasting change.
  // After unlocking, the stored row list no longer counts, and toggling row 1 completes the set.
  list.m_arLockedRows = {0, 2};
  list.m_bLocked = true;
  list.ToggleRowByUser(1);
  list.ToggleRowByUser(0);
  list.OnHeaderItemClick(0);
  list.OnHeaderItemClick(0);
  list.SetCellText(1, 2, "text changes pass");
  EXPECT_EQ(Checked(), (std::vector<int>{0, 2}));
  EXPECT_EQ(list.HeaderImage(), kOff);
  EXPECT_EQ(list.CellText(1, 2), "text changes pass");

  list.m_bLocked = false;
  list.ToggleRowByUser(1);
  EXPECT_EQ(Checked(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list.HeaderImage(), kOn);
}

TEST_F(CheckListModelTest, AnyImageButOneCountsAsChecked) {
  // Checked means different from kImageUnchecked, not equal to kImageChecked, so image 3 on row 1
  // completes the set.
  list.SetRowStateImage(1, 3);
  EXPECT_EQ(Checked(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list.HeaderImage(), kOn);
}

TEST_F(CheckListModelTest, CheckAllRowsAndNewRows) {
  EXPECT_EQ(list.CheckAllRows(), 0);
  EXPECT_EQ(Checked(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list.HeaderImage(), kOn);
  list.InsertRow(99, "new");  // out of range: appended, unchecked
  EXPECT_EQ(list.RowCount(), 4);
  EXPECT_EQ(list.CellText(3, 0), "new");
  EXPECT_FALSE(list.IsRowChecked(3));
  EXPECT_EQ(list.HeaderImage(), kOff);
  list.DeleteAllRows();
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_TRUE(Checked().empty());
}

TEST(CheckListModelStandalone, HeaderImageIsShownOnlyOnceReady) {
  CCheckListModel list;
  list.InsertRow(0, "a");
  // This row is checked before the header is ready, and the header still starts at kOff; it does
  // not look back at earlier marks.
  list.SetRowStateImage(0, kOn);
  EXPECT_EQ(list.HeaderImage(), 0);
  EXPECT_TRUE(list.InitHeaderCheckBox());
  EXPECT_EQ(list.HeaderImage(), kOff);
  EXPECT_TRUE(list.InitHeaderCheckBox());
  EXPECT_TRUE(list.IsHeaderReady());
}

TEST(CheckListModelStandalone, OutOfRangeAccessIsHarmless) {
  CCheckListModel list;
  list.SetCellText(5, 1, "x");
  list.SetRowStateImage(-1, kOn);
  list.ToggleRowByUser(3);
  EXPECT_EQ(list.CellText(5, 1), "");
  EXPECT_EQ(list.CellText(0, 7), "");
  EXPECT_FALSE(list.IsRowChecked(0));
}

}  // namespace

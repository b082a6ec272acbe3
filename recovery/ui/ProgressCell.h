#pragma once
// Geometry of a list cell whose text ends in "%": it is drawn as a bar with
// an outline, a filled part up to the split point and the text centred on it.
#include <string>

struct CellBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  bool operator==(const CellBox&) const = default;
};

struct ProgressCellLayout {
  CellBox outline;  // the cell shrunk by 2 px left/right and 1 px top/bottom
  CellBox bar;      // the outline shrunk by 1 px on every side
  int split = 0;    // x where the filled part ends
};

// True when the cell text is drawn as a bar (its last character is "%").
bool IsProgressCellText(const std::string& text);

// The decimal number at the start of the text (blanks and a sign allowed), 0 when none.
int LeadingNumber(const std::string& text);

// left + percent * width / 100, rounded to nearest (halves away from zero), in 64 bits.
int ProgressSplitPoint(int left, int width, int percent);

ProgressCellLayout LayoutProgressCell(const CellBox& cell, const std::string& text);

// The rectangle of cell `column`: sub-item bounds for columns from 1 on; for
// column 0 the whole item with a single column, else the item cut off at the
// left edge of sub-item 1.
CellBox CellRectForColumn(int column, int columnCount, const CellBox& itemBounds,
                          const CellBox& subItemBounds, int subItem1Left);

/*
 * Works out, without any drawing, where a progress cell's outline, bar and split point lie.
 * LayoutProgressCell reads the percentage from the cell text with LeadingNumber and passes it to
 * ProgressSplitPoint.
 */
#include "recovery/ui/ProgressCell.h"

#include <cstdint>
#include <limits>

bool IsProgressCellText(const std::string& text) { return !text.empty() && text.back() == '%'; }

int LeadingNumber(const std::string& text) {
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  int64_t value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    value = value * 10 + (text[pos] - '0');
    // Stopping at the int limit also keeps the next multiplication by 10 within 64 bits.
    if (value > std::numeric_limits<int>::max()) {
      value = std::numeric_limits<int>::max();  // absurd texts saturate
      break;
    }
  }
  return static_cast<int>(negative ? -value : value);
}

int ProgressSplitPoint(int left, int width, int percent) {
  const int64_t product = static_cast<int64_t>(percent) * width;
  // Division truncates toward zero, so half the divisor is added with the product's sign: 33
  // percent of 50 is 1650, plus 50 is 1700, giving 17, and -33 percent gives -17.
  const int64_t half = product < 0 ? -50 : 50;
  const int64_t offset = (product + half) / 100;
  int64_t split = left + offset;
  if (split > std::numeric_limits<int>::max()) split = std::numeric_limits<int>::max();
  if (split < std::numeric_limits<int>::min()) split = std::numeric_limits<int>::min();
  return static_cast<int>(split);
}

ProgressCellLayout LayoutProgressCell(const CellBox& cell, const std::string& text) {
  ProgressCellLayout layout;
  layout.outline = {cell.left + 2, cell.top + 1, cell.right - 2, cell.bottom - 1};
  layout.bar = {layout.outline.left + 1, layout.outline.top + 1, layout.outline.right - 1,
                layout.outline.bottom - 1};
  // A cell from 0 to 100 has its bar from 3 to 97; "50 %" of those 94 pixels is 47, so the split
  // is at 50. Percentages outside 0 to 100 put it outside the bar.
  layout.split = ProgressSplitPoint(layout.bar.left, layout.bar.Width(), LeadingNumber(text));
  return layout;
}

CellBox CellRectForColumn(int column, int columnCount, const CellBox& itemBounds,
                          const CellBox& subItemBounds, int subItem1Left) {
  if (column >= 1) return subItemBounds;
  CellBox box = itemBounds;
  if (columnCount > 1) box.right = subItem1Left;
  return box;
}

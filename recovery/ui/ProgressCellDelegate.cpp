/*
 * Paints cells whose text ends in a percent sign as progress bars and leaves the others to the
 * standard delegate. For a bar, paint() takes the cell rectangle from CellRect, has
 * LayoutProgressCell compute the parts, and draws background, outline, the two parts of the bar
 * and the text in that order, each over the one before.
 */
#include "recovery/ui/ProgressCellDelegate.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include "recovery/ui/ProgressCell.h"

namespace {

CellBox ToBox(const QRect& rect) {
  // The edges are computed from width and height because QRect::right() and bottom() lie one pixel
  // inside the exclusive edges used by CellBox.
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// Box edges are exclusive on the right and bottom, as the layout computes them.
QRect ToRect(const CellBox& box) {
  return QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

}  // namespace

ProgressCellDelegate::ProgressCellDelegate(QTableView& view, const ListColours& colours)
    : QStyledItemDelegate(&view), m_view(view), m_colours(colours) {}

QRect ProgressCellDelegate::CellRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int columns = index.model()->columnCount();
  const QHeaderView* header = m_view.horizontalHeader();
  int rowRight = option.rect.left();
  for (int c = 0; c < columns; ++c) {
    // The largest right edge is taken, so the row's extent does not depend on the order in which
    // the sections are shown.
    rowRight = std::max(rowRight, header->sectionViewportPosition(c) + header->sectionSize(c));
  }
  const CellBox item{header->sectionViewportPosition(0), option.rect.top(), rowRight,
                     option.rect.top() + option.rect.height()};
  // Column 0 is cut off where section 1 begins; with a single column it reaches the end of the
  // row.
  const int subItem1Left = columns > 1 ? header->sectionViewportPosition(1) : item.right;
  return ToRect(CellRectForColumn(index.column(), columns, item, ToBox(option.rect), subItem1Left));
}

void ProgressCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  const std::string cellText = text.toStdString();
  if (!IsProgressCellText(cellText)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QRect cell = CellRect(option, index);
  const ProgressCellLayout layout = LayoutProgressCell(ToBox(cell), cellText);
  // A selected row gets the highlight background only while the view has the focus.
  const bool selected = (option.state & QStyle::State_Selected) && m_view.hasFocus();

  painter->save();
  painter->fillRect(cell, selected ? m_colours.highlight : m_colours.window);
  painter->setPen(m_colours.windowText);
  painter->setBrush(m_colours.window);
  // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle's size, so the
  // size is reduced to keep them inside the outline.
  painter->drawRect(ToRect(layout.outline).adjusted(0, 0, -1, -1));

  const QRect bar = ToRect(layout.bar);
  // The text may hold a number below 0 or above 100; clamping keeps both parts within the bar and
  // their widths from going negative.
  const int split = std::clamp(layout.split, bar.left(), bar.left() + bar.width());
  const QRect filled(bar.left(), bar.top(), split - bar.left(), bar.height());
  const QRect rest(split, bar.top(), bar.left() + bar.width() - split, bar.height());
  painter->fillRect(filled, m_colours.hotLight);
  painter->fillRect(rest, m_colours.btnFace);

  painter->setFont(option.font);
  const int flags = Qt::AlignCenter | Qt::TextSingleLine;
  // The same text is drawn twice at the same place, each time clipped to one part, so a character
  // lying across the split changes colour exactly there.
  painter->setClipRect(filled);
  painter->setPen(m_colours.window);
  painter->drawText(bar, flags, text);
  painter->setClipRect(rest);
  painter->setPen(m_colours.windowText);
  painter->drawText(bar, flags, text);
  painter->setClipping(false);
  // Gives the painter back with the pen, brush, font and clipping it had at save(), since the view
  // goes on to use it for other cells.
  painter->restore();
}

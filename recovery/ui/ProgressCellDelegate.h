#pragma once
// Draws list cells whose text ends in "%" as progress bars.
#include <QColor>
#include <QStyledItemDelegate>

class QTableView;

// The system colours the bars are drawn with, read once.
struct ListColours {
  QColor windowText;
  QColor window;
  QColor highlightText;
  QColor highlight;
  QColor hotLight;
  QColor btnFace;
};

class ProgressCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  ProgressCellDelegate(QTableView& view, const ListColours& colours);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QRect CellRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

  QTableView& m_view;
  const ListColours& m_colours;
};

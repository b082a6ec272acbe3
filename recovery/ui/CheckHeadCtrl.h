#pragma once
// The header of the day list: column 0 shows the check-box image that
// checks or clears every row when clicked.
#include <QHeaderView>
#include <QPixmap>
#include <vector>

class CCheckListModel;

class CCheckHeadCtrl : public QHeaderView {
  Q_OBJECT
 public:
  CCheckHeadCtrl(CCheckListModel& list, QWidget* parent);

  // Images by index (index 0 unused); an empty list draws the style's check box.
  void SetImageList(std::vector<QPixmap> images);
  void OnHeaderItemClick(int section);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  // The section's background and heading; a right-aligned heading keeps a
  // margin from the next section's border.
  void PaintHeading(QPainter* painter, const QRect& rect, int logicalIndex) const;
  CCheckListModel& m_list;
  std::vector<QPixmap> m_imageList;
};

#include "recovery/ui/CheckHeadCtrl.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

#include "recovery/ui/CheckListModel.h"

namespace {
constexpr int kImageMargin = 4;
// Between a right-aligned heading and the next section: the style puts the
// text flush against the border, where "Date" ran into "Progress".
constexpr int kRightHeadingMargin = 6;
}  // namespace

CCheckHeadCtrl::CCheckHeadCtrl(CCheckListModel& list, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_list(list) {
  setSectionsClickable(true);
  setHighlightSections(false);
  connect(this, &QHeaderView::sectionClicked, this, &CCheckHeadCtrl::OnHeaderItemClick);
}

void CCheckHeadCtrl::SetImageList(std::vector<QPixmap> images) {
  m_imageList = std::move(images);
  viewport()->update();
}

void CCheckHeadCtrl::OnHeaderItemClick(int section) {
  m_list.OnHeaderItemClick(section);
  viewport()->update();
}

void CCheckHeadCtrl::PaintHeading(QPainter* painter, const QRect& rect, int logicalIndex) const {
  QStyleOptionHeader option;
  initStyleOption(&option);
  initStyleOptionForIndex(&option, logicalIndex);
  if (!(option.textAlignment & Qt::AlignRight)) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  painter->save();
  option.rect = rect;
  style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
  option.rect = rect.adjusted(0, 0, -kRightHeadingMargin, 0);
  style()->drawControl(QStyle::CE_HeaderLabel, &option, painter, this);
  painter->restore();
}

void CCheckHeadCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  PaintHeading(painter, rect, logicalIndex);
  if (logicalIndex != 0 || !m_list.IsHeaderReady()) return;
  const int image = m_list.HeaderImage();
  painter->save();
  painter->setClipRect(rect);  // the base leaves its own clip behind
  if (image >= 0 && image < static_cast<int>(m_imageList.size())) {
    const QPixmap& pixmap = m_imageList[static_cast<size_t>(image)];
    painter->drawPixmap(rect.left() + kImageMargin, rect.top() + (rect.height() - pixmap.height()) / 2,
                        pixmap);
  } else {
    QStyleOptionButton box;
    const int size = std::min(16, rect.height() - 2);
    box.rect = QRect(rect.left() + kImageMargin, rect.top() + (rect.height() - size) / 2, size, size);
    box.state = QStyle::State_Enabled |
                (image == CCheckListModel::kImageChecked ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
  }
  painter->restore();
}

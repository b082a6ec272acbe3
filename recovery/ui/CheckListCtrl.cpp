/*
 * Joins the check-box rules in m_list to a Qt table view. An item model shows the rows, a header
 * control draws the check box of column 0, and a delegate paints the cells. Space and clicks end
 * in m_list, whose notices come back through the item model as repaints. m_list has to outlive the
 * item model, which holds a reference to it and registers there as observer.
 */
#include "recovery/ui/CheckListCtrl.h"

#include <QKeyEvent>
#include <QPalette>

#include "recovery/ui/CheckHeadCtrl.h"
#include "recovery/ui/LangImages.h"

namespace {

constexpr int kCheckImageWidth = 16;

ListColours SystemColours(const QPalette& palette) {
  ListColours colours;
  colours.windowText = palette.color(QPalette::Active, QPalette::Text);
  colours.window = palette.color(QPalette::Active, QPalette::Base);
  colours.highlightText = palette.color(QPalette::Active, QPalette::HighlightedText);
  colours.highlight = palette.color(QPalette::Active, QPalette::Highlight);
  colours.hotLight = palette.color(QPalette::Active, QPalette::Highlight);  // no hot-track colour here
  colours.btnFace = palette.color(QPalette::Active, QPalette::Button);
  return colours;
}

}  // namespace

CCheckListCtrl::CCheckListCtrl(QWidget* parent)
    : QTableView(parent),
      m_list(3),
      m_colours(SystemColours(palette())),
      m_itemModel(new CheckListItemModel(m_list, this)),
      m_headerCtrl(new CCheckHeadCtrl(m_list, this)) {
  // The model is set before the header is configured and before any widths, since sections exist
  // only for the columns the model reports.
  setModel(m_itemModel);
  setHorizontalHeader(m_headerCtrl);
  setItemDelegate(new ProgressCellDelegate(*this, m_colours));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setShowGrid(true);
  setWordWrap(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  m_headerCtrl->setStretchLastSection(true);
  m_headerCtrl->setSectionResizeMode(QHeaderView::Interactive);
}

// Deleting the item model here also lets its destructor clear the observer pointer while m_list
// still exists.
CCheckListCtrl::~CCheckListCtrl() {
  // The item model reads m_list, which goes before the Qt children do.
  setModel(nullptr);
  delete m_itemModel;
}

void CCheckListCtrl::SetColumns(std::vector<ListColumn> columns) {
  // The model reset comes first because it creates the header sections; a width set for a section
  // that does not exist yet would be lost.
  m_itemModel->SetColumns(columns);
  for (size_t c = 0; c < columns.size(); ++c) setColumnWidth(static_cast<int>(c), columns[c].width);
}

bool CCheckListCtrl::InitHeaderCheckBox() {
  if (m_list.IsHeaderReady()) return true;
  // The images are handed over before m_list sets the unchecked header image, so the first repaint
  // already has them.
  m_headerCtrl->SetImageList(LoadImageStrip(kCheckBoxBitmapId, kCheckImageWidth));
  return m_list.InitHeaderCheckBox();
}

void CCheckListCtrl::EnsureRowVisible(int row) {
  scrollTo(m_itemModel->index(row, 0), QAbstractItemView::EnsureVisible);
}

void CCheckListCtrl::keyPressEvent(QKeyEvent* event) {
  // Space toggles the current row's check box, as in the platform's list.
  if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
    m_list.ToggleRowByUser(currentIndex().row());
    // The event stops here because the base class handles space too, and on a checkable cell it
    // would toggle the box a second time.
    return;
  }
  QTableView::keyPressEvent(event);
}

#pragma once
// The day list: a report-style list with a check box in every row, the
// header check box of column 0, progress bars in "%" cells, and the lock
// that holds the check boxes during a run (rules in CCheckListModel).
#include <QTableView>
#include <vector>

#include "recovery/ui/CheckListItemModel.h"
#include "recovery/ui/CheckListModel.h"
#include "recovery/ui/ProgressCellDelegate.h"

class CCheckHeadCtrl;

// Bitmap of the language library with the header's check-box images.
inline constexpr unsigned kCheckBoxBitmapId = 129;

class CCheckListCtrl : public QTableView {
  Q_OBJECT
 public:
  explicit CCheckListCtrl(QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CCheckListCtrl)
  ~CCheckListCtrl() override;

  CCheckListModel& Model() { return m_list; }
  const CCheckListModel& Model() const { return m_list; }
  void SetColumns(std::vector<ListColumn> columns);

  bool InitHeaderCheckBox();
  int CheckAllRows() { return m_list.CheckAllRows(); }
  int GetCheckedRows(std::vector<int>& rows) const { return m_list.GetCheckedRows(rows); }
  void EnsureRowVisible(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CCheckListModel m_list;
  ListColours m_colours;  // read from the system once, when the control is built
  CheckListItemModel* m_itemModel;
  CCheckHeadCtrl* m_headerCtrl;
};

#pragma once
// The rules of the day list's check boxes, without any widget: one state
// image per row (1 unchecked, 2 checked), the check-box image of the header
// of column 0, and the lock that holds the rows while a recovery runs. The
// widgets of CheckListCtrl show this model and feed user actions back to it.
#include <string>
#include <vector>

class CCheckListModel {
 public:
  static constexpr int kImageUnchecked = 1;
  static constexpr int kImageChecked = 2;

  // Told about every change so that a view can repaint what changed.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void OnRowsReset() = 0;
    virtual void OnRowChanged(int row) = 0;
    virtual void OnHeaderChanged() = 0;
  };

  explicit CCheckListModel(int columnCount = 3);

  void SetObserver(Observer* observer) { m_observer = observer; }
  int ColumnCount() const { return m_nColumnCount; }

  int RowCount() const { return static_cast<int>(m_rows.size()); }
  // Inserts a row (check box clear) before `row` (at the end when out of range); returns its index.
  int InsertRow(int row, const std::string& firstCell);
  void DeleteAllRows();
  const std::string& CellText(int row, int column) const;
  void SetCellText(int row, int column, const std::string& text);

  int RowStateImage(int row) const;
  // Every test counts a row as checked unless its state image is 1.
  bool IsRowChecked(int row) const { return RowStateImage(row) != kImageUnchecked; }
  // Changes a row's state image as the control does for a program or a click.
  void SetRowStateImage(int row, int image);
  // The user clicked the row's check box (or pressed space on it).
  void ToggleRowByUser(int row);

  // Header check box.
  bool InitHeaderCheckBox();
  bool IsHeaderReady() const { return m_bHeaderReady; }
  int HeaderImage() const { return m_nHeaderImage; }
  void SetHeaderImage(int image);
  void OnHeaderItemClick(int column);

  int CheckAllRows();
  int GetCheckedRows(std::vector<int>& rows) const;

  // Set by the dialog for the length of a run.
  std::vector<int> m_arLockedRows;
  bool m_bLocked = false;

 private:
  struct Row {
    std::vector<std::string> cells;
    int stateImage = kImageUnchecked;
  };

  bool IsValidRow(int row) const { return row >= 0 && row < RowCount(); }
  void StoreStateImage(int row, int image);
  void OnItemChanged(bool stateChanged);
  void RestoreLockedRows();

  int m_nColumnCount;
  std::vector<Row> m_rows;
  bool m_bHeaderReady = false;
  int m_nHeaderImage = 0;  // 0: no image shown yet
  Observer* m_observer = nullptr;
};

/*
 * Keeps check boxes, header image and lock consistent. Changes to a row's box go through
 * SetRowStateImage, which stores the image and then calls OnItemChanged; that first undoes changes
 * the lock forbids and then recomputes the header from the rows that remain. StoreStateImage is
 * the lower step that only stores and notifies, so restoring locked rows does not start the cycle
 * again.
 */
#include "recovery/ui/CheckListModel.h"

#include <algorithm>

namespace {
// CellText returns a reference, so an invalid row or column needs a string that outlives the call.
const std::string kEmptyText;
}

CCheckListModel::CCheckListModel(int columnCount) : m_nColumnCount(std::max(1, columnCount)) {}

int CCheckListModel::InsertRow(int row, const std::string& firstCell) {
  if (!IsValidRow(row)) row = RowCount();
  Row fresh;
  fresh.cells.assign(static_cast<size_t>(m_nColumnCount), std::string());
  fresh.cells[0] = firstCell;
  m_rows.insert(m_rows.begin() + row, std::move(fresh));
  // The reset goes out before OnItemChanged, so a view knows the new row before it hears of row or
  // header changes.
  if (m_observer) m_observer->OnRowsReset();
  OnItemChanged(true);  // a new unchecked row: the header follows
  return row;
}

// The header image stays as it was. OnItemChanged is not called; with no rows it would find none
// unchecked and show the header as checked.
void CCheckListModel::DeleteAllRows() {
  m_rows.clear();
  if (m_observer) m_observer->OnRowsReset();
}

const std::string& CCheckListModel::CellText(int row, int column) const {
  if (!IsValidRow(row) || column < 0 || column >= m_nColumnCount) return kEmptyText;
  return m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
}

void CCheckListModel::SetCellText(int row, int column, const std::string& text) {
  if (!IsValidRow(row) || column < 0 || column >= m_nColumnCount) return;
  m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)] = text;
  if (m_observer) m_observer->OnRowChanged(row);
  OnItemChanged(false);
}

int CCheckListModel::RowStateImage(int row) const {
  return IsValidRow(row) ? m_rows[static_cast<size_t>(row)].stateImage : kImageUnchecked;
}

// The row must be valid, since it is not checked here. An unchanged image sends no notice, so a
// restore repaints only rows that differ.
void CCheckListModel::StoreStateImage(int row, int image) {
  Row& target = m_rows[static_cast<size_t>(row)];
  if (target.stateImage == image) return;
  target.stateImage = image;
  if (m_observer) m_observer->OnRowChanged(row);
}

void CCheckListModel::SetRowStateImage(int row, int image) {
  if (!IsValidRow(row) || RowStateImage(row) == image) return;
  StoreStateImage(row, image);
  OnItemChanged(true);
}

void CCheckListModel::ToggleRowByUser(int row) {
  if (!IsValidRow(row)) return;
  SetRowStateImage(row, IsRowChecked(row) ? kImageUnchecked : kImageChecked);
}

bool CCheckListModel::InitHeaderCheckBox() {
  if (m_bHeaderReady) return true;
  SetHeaderImage(kImageUnchecked);
  m_bHeaderReady = true;
  return true;
}

void CCheckListModel::SetHeaderImage(int image) {
  if (m_nHeaderImage == image) return;
  m_nHeaderImage = image;
  if (m_observer) m_observer->OnHeaderChanged();
}

void CCheckListModel::OnHeaderItemClick(int column) {
  if (column != 0) return;
  // The target is fixed before the loop because OnItemChanged rewrites the header image on the
  // way. With three clear rows and the header ready, a click sets the header to 2, checking row 0
  // puts it back to 1, and only row 2 brings it to 2 again.
  const int image = m_nHeaderImage == kImageUnchecked ? kImageChecked : kImageUnchecked;
  SetHeaderImage(image);
  // Row by row, as the control reports each change; while locked every
  // change is undone at once and the header follows the restored rows.
  for (int row = 0; row < RowCount(); ++row) SetRowStateImage(row, image);
}

int CCheckListModel::CheckAllRows() {
  SetHeaderImage(kImageChecked);
  for (int row = 0; row < RowCount(); ++row) SetRowStateImage(row, kImageChecked);
  return 0;
}

int CCheckListModel::GetCheckedRows(std::vector<int>& rows) const {
  rows.clear();
  for (int row = 0; row < RowCount(); ++row) {
    if (IsRowChecked(row)) rows.push_back(row);
  }
  return 0;
}

void CCheckListModel::RestoreLockedRows() {
  for (int row = 0; row < RowCount(); ++row) {
    const bool locked = std::find(m_arLockedRows.begin(), m_arLockedRows.end(), row) != m_arLockedRows.end();
    StoreStateImage(row, locked ? kImageChecked : kImageUnchecked);
  }
}

void CCheckListModel::OnItemChanged(bool stateChanged) {
  if (m_bLocked) {
    std::vector<int> checked;
    // This also runs after text changes. With rows 0 and 2 locked, checking row 1 gives three
    // checked rows against two, so all rows are put back. The comparison relies on m_arLockedRows
    // naming each checked row once.
    GetCheckedRows(checked);
    // Every user action changes one box, so comparing the counts suffices.
    if (checked.size() != m_arLockedRows.size()) RestoreLockedRows();
  }
  // Done after the restore, so the header reflects the rows that were kept. One unchecked row is
  // enough to clear it.
  if (m_bHeaderReady && stateChanged) {
    bool anyUnchecked = false;
    for (const Row& row : m_rows) anyUnchecked = anyUnchecked || row.stateImage == kImageUnchecked;
    SetHeaderImage(anyUnchecked ? kImageUnchecked : kImageChecked);
  }
}

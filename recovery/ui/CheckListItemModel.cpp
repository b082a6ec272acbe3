/*
 * Translates between CCheckListModel and Qt's table interface. Views pull texts and check states
 * through data(), and a changed check box comes in through setData(), which passes it to the list
 * as a user toggle. The list reports the outcome through the observer methods, which turn it into
 * Qt signals. Headings, alignments and the column count come from m_columns, the cell texts and
 * check states from the list.
 */
#include "recovery/ui/CheckListItemModel.h"

CheckListItemModel::CheckListItemModel(CCheckListModel& list, QObject* parent)
    : QAbstractTableModel(parent), m_list(list) {
  m_list.SetObserver(this);
}

// The list keeps a plain pointer to its observer, so it is cleared here; the list must therefore
// still be alive.
CheckListItemModel::~CheckListItemModel() { m_list.SetObserver(nullptr); }

void CheckListItemModel::SetColumns(std::vector<ListColumn> columns) {
  beginResetModel();
  m_columns = std::move(columns);
  endResetModel();
}

int CheckListItemModel::rowCount(const QModelIndex& parent) const {
  // Rows of a table have no children, so a valid parent has none to report.
  return parent.isValid() ? 0 : m_list.RowCount();
}

int CheckListItemModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CheckListItemModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(m_list.CellText(index.row(), index.column()));
    case Qt::CheckStateRole:
      if (index.column() != 0) return {};
      return m_list.IsRowChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      if (index.column() >= static_cast<int>(m_columns.size())) return {};
      return QVariant::fromValue(m_columns[static_cast<size_t>(index.column())].alignment | Qt::AlignVCenter);
    default: return {};
  }
}

bool CheckListItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
  // Whatever is not Qt::Unchecked counts as checked, a partial state included.
  const bool wanted = value.toInt() != Qt::Unchecked;
  // The list offers a toggle, not a set, so it is called only when the wanted state differs;
  // otherwise a repeated request would flip the box back. Under the lock the list may restore the
  // row at once, and views then read the restored state through data().
  if (wanted != m_list.IsRowChecked(index.row())) m_list.ToggleRowByUser(index.row());
  return true;
}

Qt::ItemFlags CheckListItemModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == 0) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant CheckListItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_columns.size())) {
    return {};
  }
  if (role == Qt::DisplayRole) return m_columns[static_cast<size_t>(section)].heading;
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(m_columns[static_cast<size_t>(section)].alignment | Qt::AlignVCenter);
  }
  return {};
}

void CheckListItemModel::OnRowsReset() {
  // A full reset makes attached views drop their selection and current cell, so this is kept for
  // inserted and cleared rows, while single changes go through OnRowChanged.
  beginResetModel();
  endResetModel();
}

void CheckListItemModel::OnRowChanged(int row) {
  // The whole row is reported because the list does not say which cell changed.
  emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

void CheckListItemModel::OnHeaderChanged() {
  if (!m_columns.empty()) emit headerDataChanged(Qt::Horizontal, 0, 0);
}

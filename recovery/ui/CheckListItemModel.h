#pragma once
// Shows a CCheckListModel to Qt views: cell texts, the check box of each
// row in column 0 and the column headings; a click on a check box goes back
// to the model, which applies the lock and header rules.
#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "recovery/ui/CheckListModel.h"

struct ListColumn {
  QString heading;
  int width = 100;
  Qt::Alignment alignment = Qt::AlignLeft;
};

class CheckListItemModel : public QAbstractTableModel, public CCheckListModel::Observer {
  Q_OBJECT
 public:
  CheckListItemModel(CCheckListModel& list, QObject* parent);
  Q_DISABLE_COPY_MOVE(CheckListItemModel)
  ~CheckListItemModel() override;

  void SetColumns(std::vector<ListColumn> columns);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void OnRowsReset() override;
  void OnRowChanged(int row) override;
  void OnHeaderChanged() override;

 private:
  CCheckListModel& m_list;
  std::vector<ListColumn> m_columns;
};

#pragma once
// A Qt item model over a list model: one row per item, one column per list
// column (column 0 the item's text, then its sub-items). It keeps its own row
// table of item pointers, so that it stays consistent while the list model
// changes item by item, and a bulk fill costs one reset. Virtual rows have no
// table: a row is read from the list model (which makes its item) when the
// view paints it.
#include <QAbstractTableModel>
#include <QSize>
#include <vector>

#include "controls/ListModel.h"
#include "ui/Icons.h"
#include "ui/Twips.h"

namespace kov::ui {

class ListItemModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ListItemModel(const controls::ListModel& list, QObject* parent = nullptr);

  // The row table follows the list model through these calls.
  void resetFromList();
  void itemAdded(const controls::ListItem& item);
  void itemAboutToBeRemoved(const controls::ListItem& item);
  void itemRemoved(std::size_t index);
  void itemChanged(const controls::ListItem& item);
  // Empties the table for good (the list model is going away).
  void detachFromList();

  // Large icons (icon view) or small ones.
  void setLargeIcons(bool large);
  // One size for every item's cell (an invalid size: each item its own).
  void setCellSize(QSize size);

  const controls::ListItem* itemAt(int row) const;
  int rowOf(const controls::ListItem& item) const;
  QModelIndex indexOf(const controls::ListItem& item, int column = 0) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const controls::ListModel& list_;
  std::vector<const controls::ListItem*> rows_;
  bool virtual_ = false;
  // Between itemAboutToBeRemoved and itemRemoved of a virtual row.
  bool removing_ = false;
  int columns_ = 1;
  bool largeIcons_ = false;
  QSize cellSize_;
  bool detached_ = false;
  mutable IconCache icons_;
};

}  // namespace kov::ui

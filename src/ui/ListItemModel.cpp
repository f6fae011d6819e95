/*
 * Presents a list model to Qt views as a flat table: each row is an item and each column a list
 * column, with text, icon, size hint, dimming and alignment served through data(). Outside virtual
 * mode, rows_ holds item pointers in view order. itemAdded, itemAboutToBeRemoved and itemChanged
 * patch it so that each change maps to one begin/end pair, and resetFromList rebuilds it in a
 * single reset. In virtual mode rows_ stays empty and rows are read from the list model by index.
 * Once detachFromList has run, detached_ keeps the model empty and resetFromList does nothing.
 */
#include "ui/ListItemModel.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <limits>

namespace kov::ui {

ListItemModel::ListItemModel(const controls::ListModel& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
  // Builds the first row table so the model is consistent before any view attaches.
  resetFromList();
}

void ListItemModel::detachFromList() {
  // Clearing inside a reset makes views drop every index. Afterwards rowCount answers 0, and data
  // and headerData stop reading list_.
  beginResetModel();
  rows_.clear();
  virtual_ = false;
  detached_ = true;
  endResetModel();
}

void ListItemModel::resetFromList() {
  if (detached_) return;
  beginResetModel();
  rows_.clear();
  // The list model decides the mode, and only a reset changes it.
  virtual_ = list_.virtualRows();
  // A pending virtual removal is dropped, since the reset announces the row count anew.
  removing_ = false;
  if (virtual_) {
    // Releases the memory of an earlier ordinary table; virtual rows are never stored.
    rows_.shrink_to_fit();
  } else {
    rows_.reserve(list_.count());
    for (std::size_t i = 0; i < list_.count(); ++i) rows_.push_back(&list_.item(i));
  }
  // At least one column, so the ranges built from columns_ - 1 stay valid even for a list with no
  // columns.
  columns_ = std::max(1, list_.columnCount());
  endResetModel();
}

void ListItemModel::itemAdded(const controls::ListItem& item) {
  // Adding to virtual rows makes them ordinary items first (a reset).
  if (virtual_) return;
  // The item's own index places it, clamped to the table size, so an index past the end appends:
  // index 7 in a 5-row table inserts at row 5.
  const int row = static_cast<int>(std::min(item.index(), rows_.size()));
  beginInsertRows(QModelIndex(), row, row);
  rows_.insert(rows_.begin() + row, &item);
  endInsertRows();
}

void ListItemModel::itemAboutToBeRemoved(const controls::ListItem& item) {
  const int row = rowOf(item);
  if (row < 0) return;
  // The begin call comes before the table changes because views query the old rows during it.
  beginRemoveRows(QModelIndex(), row, row);
  if (virtual_) {
    // The list model counts the row until it is gone.
    removing_ = true;
    return;
  }
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

void ListItemModel::itemRemoved(std::size_t) {
  // Only closes a virtual removal opened by itemAboutToBeRemoved; ordinary removals have already
  // ended, so for them this call does nothing.
  if (!virtual_ || !removing_) return;
  removing_ = false;
  endRemoveRows();
}

void ListItemModel::itemChanged(const controls::ListItem& item) {
  const int row = rowOf(item);
  if (row < 0) return;
  // The whole row, across all columns, with no role filter.
  emit dataChanged(index(row, 0), index(row, columns_ - 1));
}

void ListItemModel::setLargeIcons(bool large) {
  if (large == largeIcons_) return;
  largeIcons_ = large;
  // Only column 0 carries icons, so only that column is refreshed, and only for the decoration
  // role.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void ListItemModel::setCellSize(QSize size) {
  if (size == cellSize_) return;
  cellSize_ = size;
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::SizeHintRole});
}

const controls::ListItem* ListItemModel::itemAt(int row) const {
  // Virtual rows go straight to the list model by index, bounded by rowCount, so rows beyond the
  // int cap cannot be reached.
  if (virtual_) return row >= 0 && row < rowCount() ? &list_.item(static_cast<std::size_t>(row)) : nullptr;
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
  return rows_[static_cast<std::size_t>(row)];
}

int ListItemModel::rowOf(const controls::ListItem& item) const {
  // The list model numbers its items; the table agrees except while an item is
  // on its way in or out.
  const std::size_t guess = item.index();
  if (virtual_) return guess < static_cast<std::size_t>(rowCount()) ? static_cast<int>(guess) : -1;
  // Fast path: the item's index usually matches its slot, so the linear search below runs only
  // while the table and the list model disagree.
  if (guess < rows_.size() && rows_[guess] == &item) return static_cast<int>(guess);
  auto it = std::find(rows_.begin(), rows_.end(), &item);
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

QModelIndex ListItemModel::indexOf(const controls::ListItem& item, int column) const {
  const int row = rowOf(item);
  return row < 0 ? QModelIndex() : index(row, column);
}

int ListItemModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || detached_) return 0;
  // A view counts rows in int.
  if (virtual_) return static_cast<int>(std::min<std::size_t>(list_.count(), std::numeric_limits<int>::max()));
  return static_cast<int>(rows_.size());
}

int ListItemModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant ListItemModel::data(const QModelIndex& index, int role) const {
  const controls::ListItem* item = itemAt(index.row());
  if (item == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return QString::fromStdString(item->columnText(index.column()));
    case Qt::DecorationRole: {
      if (index.column() != 0) return {};
      // Falls back to the other size when the preferred one has no icon, so a small-icon view
      // whose item has only a large icon still shows it.
      const std::string& preferred = largeIcons_ ? item->icon() : item->smallIcon();
      const std::string& other = largeIcons_ ? item->smallIcon() : item->icon();
      QIcon icon = icons_.icon(preferred);
      if (icon.isNull()) icon = icons_.icon(other);
      if (icon.isNull()) return {};
      return icon;
    }
    case Qt::SizeHintRole:
      if (index.column() == 0 && cellSize_.isValid()) return cellSize_;
      return {};
    case Qt::ForegroundRole:
      // A ghosted item (cut pending) is drawn dimmed.
      if (item->ghosted()) return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
      return {};
    case Qt::TextAlignmentRole: {
      if (detached_) return {};
      const auto& columns = list_.columns();
      // Column 0, and columns the list does not define, get no alignment value and keep the view's
      // default.
      if (index.column() <= 0 || static_cast<std::size_t>(index.column()) >= columns.size()) return {};
      switch (columns[static_cast<std::size_t>(index.column())].alignment) {
        case controls::ColumnAlignment::Right: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        case controls::ColumnAlignment::Center: return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
        default: return {};
      }
    }
    default: return {};
  }
}

QVariant ListItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  if (detached_) return QString();
  const auto& columns = list_.columns();
  if (section < 0 || static_cast<std::size_t>(section) >= columns.size()) return QString();
  return QString::fromStdString(columns[static_cast<std::size_t>(section)].caption);
}

Qt::ItemFlags ListItemModel::flags(const QModelIndex& index) const {
  // An invalid index is the area outside any row; it still accepts drops.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
  // Only column 0 is editable; sub-item columns are read-only.
  if (index.column() == 0) flags |= Qt::ItemIsEditable;
  return flags;
}

}  // namespace kov::ui

#include "controls/ListModel.h"

#include <algorithm>
#include <charconv>

#include "controls/TextNoCase.h"

namespace kov::controls {

namespace {
const std::string kEmpty;
}  // namespace

// ---- ListItem ----

long ListItem::numericTag() const {
  long value = 0;
  const char* begin = tag_.data();
  const char* end = begin + tag_.size();
  while (begin != end && *begin == ' ') ++begin;
  std::from_chars(begin, end, value);
  return value;
}

const std::string& ListItem::columnText(int column) const {
  if (column == 0) return text_;
  if (column < 0 || static_cast<std::size_t>(column) > subItems_.size()) return kEmpty;
  return subItems_[static_cast<std::size_t>(column) - 1];
}

bool ListItem::setKey(std::string key) {
  if (key == key_) return true;
  if (!key.empty() && model_.byKey_.count(key) != 0) return false;
  if (!key_.empty()) model_.byKey_.erase(key_);
  key_ = std::move(key);
  if (!key_.empty()) model_.byKey_.emplace(key_, this);
  return true;
}

void ListItem::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  model_.itemChanged(*this);
  model_.sortTextChanged(*this, 0);
}

void ListItem::setIcon(std::string icon) {
  if (icon == icon_) return;
  icon_ = std::move(icon);
  model_.itemChanged(*this);
}

void ListItem::setSmallIcon(std::string icon) {
  if (icon == smallIcon_) return;
  smallIcon_ = std::move(icon);
  model_.itemChanged(*this);
}

void ListItem::setSelected(bool selected) {
  if (selected == selected_) return;
  model_.itemSelectionChanging(*this, selected);
  selected_ = selected;
  model_.selectionChanged();
}

void ListItem::setGhosted(bool ghosted) {
  if (ghosted == ghosted_) return;
  ghosted_ = ghosted;
  model_.itemChanged(*this);
}

void ListItem::setSubItem(int column, std::string text) {
  if (column == 0) {
    setText(std::move(text));
    return;
  }
  if (column < 0) return;
  const auto slot = static_cast<std::size_t>(column);
  if (subItems_.size() < slot) subItems_.resize(slot);
  if (subItems_[slot - 1] == text) return;
  subItems_[slot - 1] = std::move(text);
  model_.itemChanged(*this);
  model_.sortTextChanged(*this, column);
}

// ---- ListModel ----

ListModel::ListModel(std::string name, int index) : Control(std::move(name), index) {}

ListModel::~ListModel() = default;

void ListModel::setObserver(ListObserver* observer) {
  listObserver_ = observer;
  Control::setObserver(observer);
}

void ListModel::beginUpdate() { ++updateDepth_; }

void ListModel::endUpdate() {
  if (updateDepth_ == 0) return;
  // Sort while the update still holds, so that the view hears one reset.
  if (updateDepth_ == 1 && sortDuringUpdate_) {
    sortDuringUpdate_ = false;
    if (sorted_) sortItems();
  }
  if (--updateDepth_ > 0) return;
  if (changedDuringUpdate_) {
    changedDuringUpdate_ = false;
    if (listObserver_ != nullptr) listObserver_->listReset();
  }
}

int ListModel::addColumn(std::string caption, double width, ColumnAlignment alignment) {
  columns_.push_back(ListColumn{std::move(caption), width, alignment});
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->columnsChanged();
  return columnCount() - 1;
}

void ListModel::clearColumns() {
  if (columns_.empty()) return;
  columns_.clear();
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->columnsChanged();
}

void ListModel::setColumnWidth(int column, double width) {
  if (column < 0 || column >= columnCount()) return;
  columns_[static_cast<std::size_t>(column)].width = width;
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->columnsChanged();
}

void ListModel::setColumns(std::vector<ListColumn> columns) {
  if (columns == columns_) return;
  columns_ = std::move(columns);
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->columnsChanged();
}

void ListModel::columnWidthFromView(int column, double width, bool byUser) {
  if (column < 0 || column >= columnCount() || width < 0) return;
  columns_[static_cast<std::size_t>(column)].width = width;
  if (onColumnResize) onColumnResize(column, width, byUser);
}

void ListModel::userResizeColumn(int column, double width) { columnWidthFromView(column, width, true); }

void ListModel::columnSizedToContent(int column, double width) { columnWidthFromView(column, width, false); }

ListItem* ListModel::add(std::string key, std::string text, std::string smallIcon, std::string icon) {
  if (!key.empty() && byKey_.count(key) != 0) return nullptr;
  auto owned = std::unique_ptr<ListItem>(new ListItem(*this, nextSerial_++));
  ListItem* item = owned.get();
  item->key_ = std::move(key);
  item->text_ = std::move(text);
  item->smallIcon_ = std::move(smallIcon);
  item->icon_ = std::move(icon);

  std::size_t position = items_.size();
  if (sorted_ && !updating())
    position = sortedPosition(*item);
  else if (sorted_)
    sortDuringUpdate_ = true;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), std::move(owned));
  renumber(position);
  if (!item->key_.empty()) byKey_.emplace(item->key_, item);

  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->itemAdded(*item);
  return item;
}

bool ListModel::remove(std::string_view key) {
  ListItem* item = find(key);
  if (item == nullptr) return false;
  remove(*item);
  return true;
}

void ListModel::remove(ListItem& item) {
  if (editing_ == &item) cancelLabelEdit();
  const bool wasSelected = item.selected_;
  if (focused_ == &item) focused_ = nullptr;
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->itemAboutToBeRemoved(item);
  if (!item.key_.empty()) byKey_.erase(item.key_);
  const std::size_t position = item.index_;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  renumber(position);
  if (wasSelected) selectionChanged();
}

void ListModel::clear() {
  ++listings_;
  // A new listing ends what a double click left open.
  gesture_ = Gesture::None;
  if (editing_ != nullptr) cancelLabelEdit();
  focused_ = nullptr;
  byKey_.clear();
  items_.clear();
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->listReset();
}

ListItem* ListModel::find(std::string_view key) const {
  if (key.empty()) return nullptr;
  auto it = byKey_.find(key);
  return it == byKey_.end() ? nullptr : it->second;
}

void ListModel::setViewStyle(ListViewStyle style) {
  if (style == style_) return;
  style_ = style;
  if (listObserver_ != nullptr) listObserver_->viewStyleChanged(style);
}

void ListModel::setSorted(bool sorted) {
  if (sorted == sorted_) return;
  sorted_ = sorted;
  if (sorted_) sort();
}

void ListModel::setSortKey(int column) {
  if (column == sortKey_) return;
  sortKey_ = column;
  if (sorted_) sort();
}

void ListModel::setSortOrder(SortOrder order) {
  if (order == sortOrder_) return;
  sortOrder_ = order;
  if (sorted_) sort();
}

void ListModel::sort() {
  if (updating())
    sortDuringUpdate_ = true;
  else
    sortItems();
}

bool ListModel::before(const ListItem& a, const ListItem& b) const {
  const int c = compareNoCase(a.columnText(sortKey_), b.columnText(sortKey_));
  return sortOrder_ == SortOrder::Ascending ? c < 0 : c > 0;
}

std::size_t ListModel::sortedPosition(const ListItem& item) const {
  auto it = std::upper_bound(items_.begin(), items_.end(), item,
                             [this](const ListItem& a, const std::unique_ptr<ListItem>& b) { return before(a, *b); });
  return static_cast<std::size_t>(it - items_.begin());
}

void ListModel::renumber(std::size_t from) {
  for (std::size_t i = from; i < items_.size(); ++i) items_[i]->index_ = i;
}

void ListModel::sortItems() {
  std::stable_sort(
      items_.begin(), items_.end(),
      [this](const std::unique_ptr<ListItem>& a, const std::unique_ptr<ListItem>& b) { return before(*a, *b); });
  renumber(0);
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->itemsReordered();
}

void ListModel::sortTextChanged(ListItem& item, int column) {
  if (!sorted_ || column != sortKey_) return;
  if (updating()) {
    sortDuringUpdate_ = true;
    return;
  }
  const std::size_t from = item.index_;
  auto owned = std::move(items_[from]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(from));
  const std::size_t to = sortedPosition(item);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(to), std::move(owned));
  renumber(std::min(from, to));
  if (from != to && listObserver_ != nullptr) listObserver_->itemsReordered();
}

ListItem* ListModel::firstSelected() const {
  for (const auto& item : items_) {
    if (item->selected_) return item.get();
  }
  return nullptr;
}

ListItem* ListModel::selectedItem() const {
  if (focused_ != nullptr && focused_->selected_) return focused_;
  return firstSelected();
}

std::vector<ListItem*> ListModel::selectedItems() const {
  std::vector<ListItem*> result;
  for (const auto& item : items_) {
    if (item->selected_) result.push_back(item.get());
  }
  return result;
}

std::size_t ListModel::selectedCount() const {
  return static_cast<std::size_t>(std::count_if(items_.begin(), items_.end(),
                                                [](const std::unique_ptr<ListItem>& item) { return item->selected_; }));
}

void ListModel::itemSelectionChanging(ListItem& item, bool selected) {
  if (!selected || multiSelect_) return;
  for (const auto& other : items_) {
    if (other.get() != &item) other->selected_ = false;
  }
}

void ListModel::setSelectedItem(ListItem* item) {
  focused_ = item;
  bool changed = false;
  for (const auto& other : items_) {
    const bool want = other.get() == item;
    if (other->selected_ != want) {
      other->selected_ = want;
      changed = true;
    }
  }
  if (changed) selectionChanged();
}

void ListModel::setSelection(const std::vector<ListItem*>& selected, ListItem* focused) {
  for (const auto& item : items_) item->selected_ = false;
  for (ListItem* item : selected) {
    if (item != nullptr) item->selected_ = true;
  }
  focused_ = focused;
  selectionChanged();
}

void ListModel::selectAll() {
  for (const auto& item : items_) item->selected_ = true;
  selectionChanged();
}

void ListModel::clearSelection() {
  for (const auto& item : items_) item->selected_ = false;
  selectionChanged();
}

void ListModel::ensureVisible(ListItem& item) {
  if (listObserver_ != nullptr && !updating()) listObserver_->ensureVisibleRequested(item);
}

bool ListModel::startLabelEdit() {
  if (selectedItem() == nullptr) return false;
  bool cancel = false;
  if (onBeforeLabelEdit) onBeforeLabelEdit(cancel);
  ListItem* item = selectedItem();
  if (cancel || item == nullptr) return false;
  editing_ = item;
  if (listObserver_ != nullptr) listObserver_->labelEditStarted(*item);
  return true;
}

void ListModel::cancelLabelEdit() {
  ListItem* item = editing_;
  if (item == nullptr) return;
  editing_ = nullptr;
  if (listObserver_ != nullptr) listObserver_->labelEditEnded(*item);
}

bool ListModel::userFinishLabelEdit(std::string newText) {
  ListItem* item = editing_;
  if (item == nullptr) return false;
  editing_ = nullptr;
  const std::uint64_t serial = item->serial_;
  bool cancel = false;
  if (onAfterLabelEdit) onAfterLabelEdit(*item, newText, cancel);
  // The handler may have refilled the list.
  const bool stillThere = alive(item, serial);
  if (stillThere && !cancel) item->setText(std::move(newText));
  if (stillThere && listObserver_ != nullptr) listObserver_->labelEditEnded(*item);
  return stillThere && !cancel;
}

bool ListModel::startOLEDrag() {
  DragData data;
  int allowed = kDropEffectCopy | kDropEffectMove;
  if (onOLEStartDrag) onOLEStartDrag(data, allowed);
  if (allowed == kDropEffectNone || data.empty()) return false;
  if (listObserver_ != nullptr) listObserver_->dragRequested(data, allowed);
  return true;
}

void ListModel::userClickItem(ListItem& item) {
  // The click that ends a double click whose listing was replaced lands on
  // whatever item of the new listing lies under the pointer.
  const bool endsRelistingDoubleClick = gesture_ == Gesture::Released;
  gesture_ = Gesture::None;
  if (endsRelistingDoubleClick) return;
  if (!item.selected_) setSelectedItem(&item);
  focused_ = &item;
  if (onItemClick) onItemClick(item);
}

void ListModel::userSetSelection(const std::vector<ListItem*>& selected, ListItem* focused) {
  if (gesture_ != Gesture::None) {
    // The view must not keep showing a selection the model refused.
    if (listObserver_ != nullptr && !updating()) listObserver_->selectionChanged();
    return;
  }
  setSelection(selected, focused);
}

void ListModel::userDoubleClick() {
  gesture_ = Gesture::None;
  const std::uint64_t listing = listings_;
  if (onDoubleClick) onDoubleClick();
  if (listings_ != listing) gesture_ = Gesture::Open;
}

void ListModel::userMouseDown(const MouseEvent& event) {
  gesture_ = Gesture::None;
  Control::userMouseDown(event);
}

void ListModel::userMouseUp(const MouseEvent& event) {
  if (gesture_ == Gesture::Open) gesture_ = Gesture::Released;
  Control::userMouseUp(event);
}

int ListModel::userKeyDown(int keyCode, int shift) {
  gesture_ = Gesture::None;
  return Control::userKeyDown(keyCode, shift);
}

void ListModel::userColumnClick(int column) {
  if (onColumnClick) onColumnClick(column);
}

int ListModel::userOLEDragOver(DragEvent& event) {
  if (onOLEDragOver) onOLEDragOver(event);
  return event.effect;
}

int ListModel::userOLEDragDrop(DragEvent& event) {
  if (onOLEDragDrop) onOLEDragDrop(event);
  return event.effect;
}

void ListModel::userOLECompleteDrag(int effect) {
  if (onOLECompleteDrag) onOLECompleteDrag(effect);
}

void ListModel::itemChanged(const ListItem& item) {
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->itemChanged(item);
}

void ListModel::selectionChanged() {
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->selectionChanged();
}

bool ListModel::alive(const ListItem* item, std::uint64_t serial) const {
  // A new item may live where a removed one was: compare serials too.
  return std::any_of(items_.begin(), items_.end(), [item, serial](const std::unique_ptr<ListItem>& p) {
    return p.get() == item && p->serial_ == serial;
  });
}

}  // namespace kov::controls

/*
 * Models a list view in one of two modes: ordinary items owned in items_, or virtual rows
 * described by a count and a fill callback. Virtual rows are materialised on demand into a cache
 * and evicted least recently used first, except rows the model must keep. In virtual mode the
 * selection is one bit per listing row, and removed rows sit in a sorted list. ListItem setters
 * report back to the model, which marks rows changed, re-sorts them and tells the ListObserver, or
 * defers everything to one reset inside beginUpdate/endUpdate. User entry points run the handlers
 * and use serials, a listing counter and a gesture state to cope with handlers that refill the
 * list.
 */
#include "controls/ListModel.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <utility>

#include "controls/TextNoCase.h"

namespace kov::controls {

namespace {
// Returned by reference for a column with no text, so it must outlive every call.
const std::string kEmpty;

// Holds a counter up for a scope.
struct Hold {
  // Used with keepAll_: while any Hold lives, evict() does nothing, so rows a caller or observer
  // still uses cannot be dropped. The destructor lowers the count on every exit, exceptions
  // included.
  explicit Hold(int& depth) : depth_(depth) { ++depth_; }
  ~Hold() { --depth_; }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  int& depth_;
};

// Bits per word of selectedBits_. One word covers 64 listing rows, so row 130 is bit 2 of word 2.
constexpr std::size_t kBits = 64;
}  // namespace

// ---- ListItem ----

long ListItem::numericTag() const {
  // Leading spaces are skipped, then from_chars reads an optional minus sign and digits: "  42abc"
  // gives 42. With no digits, or a value out of range, from_chars leaves value untouched, so the
  // tag reads as 0.
  long value = 0;
  const char* begin = tag_.data();
  const char* end = begin + tag_.size();
  while (begin != end && *begin == ' ') ++begin;
  std::from_chars(begin, end, value);
  return value;
}

const std::string& ListItem::columnText(int column) const {
  // Column 0 is the item's text, and column k from 1 is subItems_[k - 1]. A negative column, or
  // one past the sub-items, gets the shared empty string.
  if (column == 0) return text_;
  if (column < 0 || static_cast<std::size_t>(column) > subItems_.size()) return kEmpty;
  return subItems_[static_cast<std::size_t>(column) - 1];
}

bool ListItem::setKey(std::string key) {
  // Setting the same key succeeds without touching anything. A non-empty key already in byKey_ is
  // refused with false. The empty key is never indexed, so any number of items may have none.
  if (key == key_) return true;
  if (!key.empty() && model_.byKey_.count(key) != 0) return false;
  // The old key is unindexed before the new one is added, so byKey_ maps each key to at most one
  // item.
  if (!key_.empty()) model_.byKey_.erase(key_);
  key_ = std::move(key);
  if (!key_.empty()) model_.byKey_.emplace(key_, this);
  // A key change marks the row changed, which keeps a virtual row from eviction, but tells no
  // view.
  model_.itemTouched(*this);
  return true;
}

void ListItem::setTag(std::string tag) {
  tag_ = std::move(tag);
  // Like a key change, a new tag marks the row changed without notifying the observer.
  model_.itemTouched(*this);
}

void ListItem::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  // The view hears of the new text first; then the item may move, if the list is sorted on column
  // 0.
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
  // Ignored while this row's fill runs. makeRow sets selected_ from the selection bits after the
  // fill, so the fill cannot change the selection.
  if (selected == selected_ || model_.filling_ == this) return;
  // Called before selected_ changes, so that in single-select mode the other items are cleared
  // first and, for a virtual row, the listing bit follows.
  model_.itemSelectionChanging(*this, selected);
  selected_ = selected;
  model_.selectionChanged();
}

void ListItem::setGhosted(bool ghosted) {
  if (ghosted == ghosted_) return;
  ghosted_ = ghosted;
  // The ghost itself keeps a virtual row's item: clearing it lets the item go.
  model_.itemChanged(*this, false);
}

void ListItem::setSubItem(int column, std::string text) {
  if (column == 0) {
    setText(std::move(text));
    return;
  }
  if (column < 0) return;
  const auto slot = static_cast<std::size_t>(column);
  // Sub-item k lives at subItems_[k - 1]. Setting column 3 on an item with one sub-item grows the
  // list to three, leaving the middle one empty.
  if (subItems_.size() < slot) subItems_.resize(slot);
  if (subItems_[slot - 1] == text) return;
  subItems_[slot - 1] = std::move(text);
  model_.itemChanged(*this);
  // Moves the item only when column is the sort key of a sorted, non-virtual list.
  model_.sortTextChanged(*this, column);
}

// ---- ListModel ----

ListModel::ListModel(std::string name, int index) : Control(std::move(name), index) {}

ListModel::~ListModel() = default;

// Kept in both places: the list observer hears list events, and the base Control's pointer carries
// the common property changes.
void ListModel::setObserver(ListObserver* observer) {
  listObserver_ = observer;
  Control::setObserver(observer);
}

void ListModel::beginUpdate() { ++updateDepth_; }

void ListModel::endUpdate() {
  // An end without a begin is ignored.
  if (updateDepth_ == 0) return;
  // Sort while the update still holds, so that the view hears one reset.
  if (updateDepth_ == 1 && sortDuringUpdate_) {
    sortDuringUpdate_ = false;
    if (sorted_) sortItems();
  }
  if (--updateDepth_ > 0) return;
  // Everything deferred during the update reaches the view as one listReset, whatever kind of
  // change it was.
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
  // The new column's index, counted after the push: the first column added to an empty list gets
  // 0.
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
  // An identical column list tells no view.
  if (columns == columns_) return;
  columns_ = std::move(columns);
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->columnsChanged();
}

void ListModel::columnWidthFromView(int column, double width, bool byUser) {
  // The width the view reports is stored without telling the observer, and onColumnResize says
  // whether the user dragged it. A negative width or a column out of range is ignored.
  if (column < 0 || column >= columnCount() || width < 0) return;
  columns_[static_cast<std::size_t>(column)].width = width;
  if (onColumnResize) onColumnResize(column, width, byUser);
}

void ListModel::userResizeColumn(int column, double width) { columnWidthFromView(column, width, true); }

void ListModel::columnSizedToContent(int column, double width) { columnWidthFromView(column, width, false); }

ListItem* ListModel::add(std::string key, std::string text, std::string smallIcon, std::string icon) {
  // Adding turns a virtual listing into ordinary items first, even when the key is then refused.
  devirtualise();
  // A duplicate non-empty key adds nothing and returns nullptr.
  if (!key.empty() && byKey_.count(key) != 0) return nullptr;
  // Each item gets a new serial, so alive() can tell it apart from a later item at the same
  // address.
  auto owned = std::unique_ptr<ListItem>(new ListItem(*this, nextSerial_++));
  ListItem* item = owned.get();
  item->key_ = std::move(key);
  item->text_ = std::move(text);
  item->smallIcon_ = std::move(smallIcon);
  item->icon_ = std::move(icon);

  // Unsorted, or during an update, the item goes last. A sorted list outside an update inserts it
  // after every equal item; inside an update the sort waits for endUpdate.
  std::size_t position = items_.size();
  if (sorted_ && !updating())
    position = sortedPosition(*item);
  else if (sorted_)
    sortDuringUpdate_ = true;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), std::move(owned));
  // Indexes from the insertion point on have shifted by one.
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
  // The view may read rows while it hears of the removal: the item must stay.
  Hold hold(keepAll_);
  // A removed item cannot stay in label edit; cancelling tells the view the edit ended.
  if (editing_ == &item) cancelLabelEdit();
  const bool wasSelected = item.selected_;
  // Focus on the removed item is cleared, not moved to a neighbour.
  if (focused_ == &item) focused_ = nullptr;
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->itemAboutToBeRemoved(item);
  if (!item.key_.empty()) byKey_.erase(item.key_);
  const std::size_t position = item.index_;
  // A virtual row is removed by recording its listing row in removedSources_, kept sorted. Its
  // selection bit is cleared first, because removed rows are never selected.
  if (virtual_) {
    const std::size_t source = item.source_;
    setSourceSelected(source, false);
    removedSources_.insert(std::upper_bound(removedSources_.begin(), removedSources_.end(), source), source);
    --virtualCount_;
    // Materialised rows after it move up one index. Its own cache entry, and with it the ListItem,
    // is then destroyed.
    for (const auto& [other, row] : materialised_) {
      if (other > source) --row->index_;
    }
    materialised_.erase(source);
  } else {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
    renumber(position);
  }
  // The observer gets the old index. During an update it hears only the final reset.
  if (!updating() && listObserver_ != nullptr) listObserver_->itemRemoved(position);
  // A selection change is reported only when the removed item was selected.
  if (wasSelected) selectionChanged();
}

void ListModel::clear() {
  dropItems();
  reportReset();
}

void ListModel::setVirtualRows(VirtualRows rows) {
  // Drops any items and virtual rows, then takes over the listing's count and fill. All selection
  // bits start clear, one word per 64 rows rounded up, so 130 rows need 3 words.
  dropItems();
  virtual_ = true;
  virtualCount_ = rows.count;
  source_ = std::move(rows);
  selectedBits_.assign((virtualCount_ + kBits - 1) / kBits, 0);
  // The rows come in the listing's order: nothing added before is left to sort.
  sortDuringUpdate_ = false;
  reportReset();
}

void ListModel::dropItems() {
  // Each listing gets a new number, which userDoubleClick compares to see whether its handler
  // replaced the list.
  ++listings_;
  // A new listing ends what a double click left open.
  gesture_ = Gesture::None;
  // Label edit and focus are ended before the items they point at are destroyed.
  if (editing_ != nullptr) cancelLabelEdit();
  focused_ = nullptr;
  byKey_.clear();
  items_.clear();
  dropVirtualRows();
}

void ListModel::reportReset() {
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->listReset();
}

void ListModel::dropVirtualRows() {
  virtual_ = false;
  virtualCount_ = 0;
  source_ = VirtualRows{};
  removedSources_.clear();
  materialised_.clear();
  // Swapping with an empty vector frees the words' storage, which clear() need not do.
  std::vector<std::uint64_t>().swap(selectedBits_);
  // The eviction threshold goes back to the plain bound.
  evictAbove_ = kMaterialisedRows;
}

ListItem& ListModel::item(std::size_t index) const {
  // Ordinary items are indexed directly. A virtual index is mapped past removed rows to its
  // listing row and materialised, so the reference may be to a row the fill has just made.
  if (!virtual_) return *items_[index];
  return materialise(sourceOf(index));
}

ListItem* ListModel::find(std::string_view key) const {
  // The empty key never finds anything.
  if (key.empty()) return nullptr;
  auto it = byKey_.find(key);
  // byKey_ holds the ordinary items and any virtual rows given a key through setKey.
  if (it != byKey_.end()) return it->second;
  // Otherwise the listing's indexOfKey callback names the row. An answer out of range, or for a
  // removed row, finds nothing.
  if (!virtual_ || !source_.indexOfKey) return nullptr;
  const std::optional<std::size_t> source = source_.indexOfKey(key);
  if (!source || *source >= source_.count || sourceRemoved(*source)) return nullptr;
  ListItem& item = materialise(*source);
  // A caller may have given the row another key since.
  return item.key_ == key ? &item : nullptr;
}

void ListModel::forEachMaterialised(const std::function<void(ListItem&)>& visit) const {
  // Pointers are collected first and eviction is held, so a visit that materialises more rows
  // neither drops rows still to visit nor changes the map being walked. Virtual rows are visited
  // sorted by index.
  Hold hold(keepAll_);
  std::vector<ListItem*> rows;
  if (virtual_) {
    rows.reserve(materialised_.size());
    for (const auto& entry : materialised_) rows.push_back(entry.second.get());
    std::sort(rows.begin(), rows.end(), [](const ListItem* a, const ListItem* b) { return a->index_ < b->index_; });
  } else {
    rows.reserve(items_.size());
    for (const auto& item : items_) rows.push_back(item.get());
  }
  for (ListItem* row : rows) visit(*row);
}

// ---- virtual rows ----

std::size_t ListModel::sourceOf(std::size_t index) const {
  // With nothing removed, list index and listing row coincide.
  if (removedSources_.empty()) return index;
  // The smallest row of the listing with index + 1 rows kept up to it.
  std::size_t low = index;
  // The answer lies between index and index plus the number removed. Example with rows 1 and 3
  // removed, index 2: low 2, high 4. Middle 3 has two removed rows up to it, so it keeps 3 + 1 - 2
  // = 2 rows, fewer than 3. low becomes 4, and row 4 is the answer, the third kept row after 0 and
  // 2.
  std::size_t high = index + removedSources_.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const auto removed = static_cast<std::size_t>(
        std::upper_bound(removedSources_.begin(), removedSources_.end(), middle) - removedSources_.begin());
    if (middle + 1 - removed >= index + 1)
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

std::size_t ListModel::indexOfSource(std::size_t source) const {
  // Subtracts the removed rows before source: with rows 1 and 3 removed, row 4 is index 4 - 2 = 2,
  // the inverse of sourceOf.
  return source - static_cast<std::size_t>(std::lower_bound(removedSources_.begin(), removedSources_.end(), source) -
                                           removedSources_.begin());
}

bool ListModel::sourceRemoved(std::size_t source) const {
  // Binary search, which needs removedSources_ kept sorted.
  return std::binary_search(removedSources_.begin(), removedSources_.end(), source);
}

std::unique_ptr<ListItem> ListModel::makeRow(std::size_t source) const {
  // Rows are made from const lookups, so the serial counter is raised through this cast.
  auto& model = const_cast<ListModel&>(*this);
  auto row = std::unique_ptr<ListItem>(new ListItem(model, model.nextSerial_++));
  row->source_ = source;
  // index_ is the row's list position, counting past removed rows. lastUse_ takes the next clock
  // tick, so the new row is the most recently used.
  row->index_ = indexOfSource(source);
  row->lastUse_ = ++useClock_;
  {
    // What the fill sets is the row's content, not a change by a caller.
    const ListItem* outer = std::exchange(filling_, row.get());
    // Restore puts back the outer fill's row on every exit, a throwing fill included. A fill that
    // materialises another row therefore leaves filling_ as it found it.
    struct Restore {
      const ListItem*& filling;
      const ListItem* outer;
      ~Restore() { filling = outer; }
    } restore{filling_, outer};
    // Without a fill callback the row stays empty.
    if (source_.fill) source_.fill(source, *row);
  }
  // Selection comes from the bits, after the fill, which could not change it.
  row->selected_ = sourceSelected(source);
  return row;
}

ListItem& ListModel::materialise(std::size_t source) const {
  if (auto found = materialised_.find(source); found != materialised_.end()) {
    // A cached row only gets a new use stamp.
    found->second->lastUse_ = ++useClock_;
    return *found->second;
  }
  std::unique_ptr<ListItem> row = makeRow(source);
  ListItem& item = *row;
  materialised_.emplace(source, std::move(row));
  // The new row is passed as the one to keep, since nothing else marks it as in use yet.
  evict(item);
  return item;
}

bool ListModel::keeps(const ListItem& item) const {
  // Rows holding state the listing cannot recreate, or that the model points at: selected,
  // ghosted, changed by a caller, focused, being edited, or being filled. Eviction skips each of
  // these.
  return item.selected_ || item.ghosted_ || item.changed_ || &item == focused_ || &item == editing_ ||
         &item == filling_;
}

void ListModel::evict(const ListItem& keep) const {
  // Nothing happens while a Hold is active or while the cache is within evictAbove_.
  if (keepAll_ > 0 || materialised_.size() <= evictAbove_) return;
  std::vector<std::pair<std::uint64_t, std::size_t>> unused;  // last use, row
  for (const auto& [source, row] : materialised_) {
    if (row.get() != &keep && !keeps(*row)) unused.emplace_back(row->lastUse_, source);
  }
  // Down to three quarters of the bound; the rows used last stay.
  const std::size_t kept = materialised_.size() - unused.size();
  const std::size_t target = kMaterialisedRows * 3 / 4;
  // With a bound N, the cache is cut to 3N/4 rows by dropping the unused rows with the oldest
  // lastUse_. If kept rows alone exceed 3N/4, every unused row goes.
  const std::size_t drop = std::min(unused.size(), materialised_.size() > target ? materialised_.size() - target : 0);
  // nth_element puts the drop rows with the smallest use stamps in front, without a full sort.
  std::nth_element(unused.begin(), unused.begin() + static_cast<std::ptrdiff_t>(drop), unused.end());
  for (std::size_t i = 0; i < drop; ++i) {
    auto found = materialised_.find(unused[i].second);
    const ListItem& row = *found->second;
    // A key set on the row through setKey is unindexed, but only if byKey_ still points at this
    // very row.
    if (!row.key_.empty()) {
      if (auto key = byKey_.find(row.key_); key != byKey_.end() && key->second == &row) byKey_.erase(key);
    }
    materialised_.erase(found);
  }
  // Many kept rows (a large selection) would make every new row look them all
  // over: the next look waits as long as there are kept rows.
  evictAbove_ = std::max(kMaterialisedRows, materialised_.size() + std::max(kMaterialisedRows / 4, kept));
}

void ListModel::devirtualise() {
  // Materialises every kept listing row, in order, as an ordinary item. Rows already cached are
  // moved over, so existing pointers to them stay valid.
  if (!virtual_) return;
  Hold hold(keepAll_);
  std::vector<std::unique_ptr<ListItem>> rows;
  rows.reserve(virtualCount_);
  auto removed = removedSources_.begin();
  // removedSources_ is sorted, so one iterator walking beside the listing skips each removed row.
  for (std::size_t source = 0; source < source_.count; ++source) {
    if (removed != removedSources_.end() && *removed == source) {
      ++removed;
      continue;
    }
    auto found = materialised_.find(source);
    if (found != materialised_.end())
      rows.push_back(std::move(found->second));
    else
      rows.push_back(makeRow(source));
  }
  materialised_.clear();
  items_ = std::move(rows);
  renumber(0);
  virtual_ = false;
  virtualCount_ = 0;
  source_ = VirtualRows{};
  removedSources_.clear();
  std::vector<std::uint64_t>().swap(selectedBits_);
  // The view hears one reset, or it becomes part of the update's final reset.
  reportReset();
}

bool ListModel::sourceSelected(std::size_t source) const {
  const std::size_t word = source / kBits;
  // Rows past the words read as unselected.
  return word < selectedBits_.size() && ((selectedBits_[word] >> (source % kBits)) & 1U) != 0;
}

void ListModel::setSourceSelected(std::size_t source, bool selected) {
  const std::size_t word = source / kBits;
  // Rows past the words are ignored.
  if (word >= selectedBits_.size()) return;
  const std::uint64_t bit = std::uint64_t{1} << (source % kBits);
  if (selected)
    selectedBits_[word] |= bit;
  else
    selectedBits_[word] &= ~bit;
}

void ListModel::selectSources(std::size_t first, std::size_t last) {
  // Sets bits first through last inclusive, a word at a time. An inverted range, or one past the
  // listing's end, is ignored.
  if (first > last || last >= source_.count) return;
  for (std::size_t word = first / kBits; word <= last / kBits; ++word) {
    const std::size_t from = word == first / kBits ? first % kBits : 0;
    const std::size_t to = word == last / kBits ? last % kBits : kBits - 1;
    // Example in one word with first 3 and last 5: high is bits 0 to 5, the second mask clears
    // bits 0 to 2, leaving bits 3 to 5. A to of 63 needs the all-ones case, because shifting by 64
    // is undefined.
    const std::uint64_t high = to == kBits - 1 ? ~std::uint64_t{0} : (std::uint64_t{1} << (to + 1)) - 1;
    selectedBits_[word] |= high & ~((std::uint64_t{1} << from) - 1);
  }
  // Removed rows are never selected.
  for (auto it = std::lower_bound(removedSources_.begin(), removedSources_.end(), first);
       it != removedSources_.end() && *it <= last; ++it)
    setSourceSelected(*it, false);
}

void ListModel::clearSelectionBits() {
  std::fill(selectedBits_.begin(), selectedBits_.end(), 0);
  // Materialised rows' own flags are cleared too, so flags and bits stay in step.
  for (const auto& entry : materialised_) entry.second->selected_ = false;
}

std::size_t ListModel::nextSelectedSource(std::size_t from) const {
  std::size_t word = from / kBits;
  if (word >= selectedBits_.size()) return source_.count;
  // Bits below from are masked off, and the first set bit left, found with countr_zero, is the
  // answer. None to the end gives source_.count, and min caps a bit past the listing's end.
  std::uint64_t bits = selectedBits_[word] & (~std::uint64_t{0} << (from % kBits));
  while (bits == 0) {
    if (++word == selectedBits_.size()) return source_.count;
    bits = selectedBits_[word];
  }
  return std::min(source_.count, word * kBits + static_cast<std::size_t>(std::countr_zero(bits)));
}

std::size_t ListModel::nextUnselectedSource(std::size_t from) const {
  std::size_t word = from / kBits;
  if (word >= selectedBits_.size()) return source_.count;
  // The same walk over inverted bits. Unused bits past the last row turn set once inverted, and
  // min then returns source_.count.
  std::uint64_t bits = ~selectedBits_[word] & (~std::uint64_t{0} << (from % kBits));
  while (bits == 0) {
    if (++word == selectedBits_.size()) return source_.count;
    bits = ~selectedBits_[word];
  }
  return std::min(source_.count, word * kBits + static_cast<std::size_t>(std::countr_zero(bits)));
}

void ListModel::setViewStyle(ListViewStyle style) {
  if (style == style_) return;
  style_ = style;
  // Reported to the observer at once, even inside an update.
  if (listObserver_ != nullptr) listObserver_->viewStyleChanged(style);
}

void ListModel::setSorted(bool sorted) {
  if (sorted == sorted_) return;
  sorted_ = sorted;
  // Turning sorting on sorts now; turning it off leaves the order as it is.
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
  // Inside an update the sort waits for endUpdate, so many changes cost one sort.
  if (updating())
    sortDuringUpdate_ = true;
  else
    sortItems();
}

bool ListModel::before(const ListItem& a, const ListItem& b) const {
  // Compares the sort-key column without case. Descending swaps the outcome, so equal texts stay
  // equal in both orders.
  const int c = compareNoCase(a.columnText(sortKey_), b.columnText(sortKey_));
  return sortOrder_ == SortOrder::Ascending ? c < 0 : c > 0;
}

std::size_t ListModel::sortedPosition(const ListItem& item) const {
  // upper_bound places an item after every item equal to it, matching the order stable_sort keeps.
  auto it = std::upper_bound(items_.begin(), items_.end(), item,
                             [this](const ListItem& a, const std::unique_ptr<ListItem>& b) { return before(a, *b); });
  return static_cast<std::size_t>(it - items_.begin());
}

void ListModel::renumber(std::size_t from) {
  // index_ is each item's position. Every insert, erase or move renumbers from the first position
  // it shifted.
  for (std::size_t i = from; i < items_.size(); ++i) items_[i]->index_ = i;
}

void ListModel::sortItems() {
  // Sorting turns a virtual listing into ordinary items.
  devirtualise();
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
  // Virtual rows keep the listing's order.
  if (!sorted_ || column != sortKey_ || virtual_) return;
  if (updating()) {
    sortDuringUpdate_ = true;
    return;
  }
  // The item is taken out, its sorted place is found among the rest, and it is put back. Only
  // positions from the lower of the two are renumbered: moving from 5 to 2 renumbers from 2. No
  // reorder is reported when the item lands where it was.
  const std::size_t from = item.index_;
  auto owned = std::move(items_[from]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(from));
  const std::size_t to = sortedPosition(item);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(to), std::move(owned));
  renumber(std::min(from, to));
  if (from != to && listObserver_ != nullptr) listObserver_->itemsReordered();
}

ListItem* ListModel::firstSelected() const {
  if (virtual_) {
    // The first set bit is the first selected row, and only that row is materialised.
    const std::size_t source = nextSelectedSource(0);
    return source < source_.count ? &materialise(source) : nullptr;
  }
  for (const auto& item : items_) {
    if (item->selected_) return item.get();
  }
  return nullptr;
}

ListItem* ListModel::selectedItem() const {
  // A selected focused item wins, so in a multi-selection the item with focus is the one returned.
  if (focused_ != nullptr && focused_->selected_) return focused_;
  return firstSelected();
}

std::vector<ListItem*> ListModel::selectedItems() const {
  std::vector<ListItem*> result;
  if (virtual_) {
    // Selected rows are kept, so that every pointer stays good.
    for (std::size_t source = nextSelectedSource(0); source < source_.count; source = nextSelectedSource(source + 1))
      result.push_back(&materialise(source));
    return result;
  }
  for (const auto& item : items_) {
    if (item->selected_) result.push_back(item.get());
  }
  return result;
}

std::size_t ListModel::selectedCount() const {
  if (virtual_) {
    std::size_t count = 0;
    // Counts the set bits; removed rows never have one.
    for (const std::uint64_t word : selectedBits_) count += static_cast<std::size_t>(std::popcount(word));
    return count;
  }
  return static_cast<std::size_t>(std::count_if(items_.begin(), items_.end(),
                                                [](const std::unique_ptr<ListItem>& item) { return item->selected_; }));
}

std::vector<IndexRange> ListModel::selectedRanges() const {
  std::vector<IndexRange> ranges;
  // append merges a range that starts right after the last one. Example with row 4 removed and
  // rows 2, 3 and 5 selected: the runs give indexes 2 to 3, then 4, merged into one range 2 to 4.
  auto append = [&ranges](std::size_t first, std::size_t last) {
    if (!ranges.empty() && ranges.back().last + 1 == first)
      ranges.back().last = last;
    else
      ranges.push_back(IndexRange{first, last});
  };
  if (virtual_) {
    // Removed rows are never selected, so a run of selected rows of the
    // listing is a run of list rows too.
    for (std::size_t first = nextSelectedSource(0); first < source_.count;) {
      const std::size_t end = nextUnselectedSource(first);
      const std::size_t index = indexOfSource(first);
      append(index, index + (end - first) - 1);
      // Jumps to the next selected row after the run, or ends at source_.count.
      first = end < source_.count ? nextSelectedSource(end) : end;
    }
    return ranges;
  }
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Ordinary items make one-item ranges, which append joins into runs.
    if (items_[i]->selected_) append(i, i);
  }
  return ranges;
}

void ListModel::itemSelectionChanging(ListItem& item, bool selected) {
  // In single-select mode, selecting an item first clears the rest. In virtual mode that clears
  // every bit and materialised flag, this item's included, and the caller then sets this item's
  // flag.
  if (selected && !multiSelect_) {
    if (virtual_) {
      clearSelectionBits();
    } else {
      for (const auto& other : items_) {
        if (other.get() != &item) other->selected_ = false;
      }
    }
  }
  if (virtual_) setSourceSelected(item.source_, selected);
}

void ListModel::setSelectedItem(ListItem* item) {
  // Focus moves to the item, or to none for nullptr.
  focused_ = item;
  if (virtual_) {
    const std::size_t before = selectedCount();
    // changed is false only when nothing changes: nullptr with no selection, or the item already
    // the single selected row.
    const bool changed = item == nullptr ? before != 0 : !(item->selected_ && before == 1);
    clearSelectionBits();
    if (item != nullptr) {
      item->selected_ = true;
      setSourceSelected(item->source_, true);
    }
    if (changed) selectionChanged();
    return;
  }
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
  if (virtual_) clearSelectionBits();
  // items_ is empty in virtual mode, where clearSelectionBits has already cleared the materialised
  // flags.
  for (const auto& item : items_) item->selected_ = false;
  for (ListItem* item : selected) {
    if (item == nullptr) continue;
    item->selected_ = true;
    if (virtual_) setSourceSelected(item->source_, true);
  }
  focused_ = focused;
  // The change is reported even when the selection stayed the same.
  selectionChanged();
}

void ListModel::setSelection(const std::vector<IndexRange>& selected, std::optional<std::size_t> focused) {
  // Ranges are list indexes. An inverted range, or one starting past the end, is skipped, and a
  // range's end is clipped to the last row.
  const std::size_t rows = count();
  if (virtual_) {
    clearSelectionBits();
    for (const IndexRange& range : selected) {
      if (range.first > range.last || range.first >= rows) continue;
      // Ranges are mapped to listing rows; selectSources then clears any removed rows inside them.
      selectSources(sourceOf(range.first), sourceOf(std::min(range.last, rows - 1)));
    }
    // Materialised rows take their flag from the bits.
    for (const auto& entry : materialised_) entry.second->selected_ = sourceSelected(entry.first);
  } else {
    for (const auto& item : items_) item->selected_ = false;
    for (const IndexRange& range : selected) {
      for (std::size_t i = range.first; i <= range.last && i < rows; ++i) items_[i]->selected_ = true;
    }
  }
  // An out-of-range focus index leaves no focus; a valid one materialises that row.
  focused_ = focused && *focused < rows ? &item(*focused) : nullptr;
  selectionChanged();
}

void ListModel::selectAll() {
  if (virtual_) {
    // An empty listing has no bits to set.
    if (source_.count > 0) selectSources(0, source_.count - 1);
    for (const auto& entry : materialised_) entry.second->selected_ = true;
  }
  for (const auto& item : items_) item->selected_ = true;
  selectionChanged();
}

void ListModel::clearSelection() {
  if (virtual_) clearSelectionBits();
  for (const auto& item : items_) item->selected_ = false;
  selectionChanged();
}

void ListModel::ensureVisible(ListItem& item) {
  // Requests made during an update are dropped, not deferred.
  if (listObserver_ != nullptr && !updating()) listObserver_->ensureVisibleRequested(item);
}

bool ListModel::startLabelEdit() {
  // Needs a selected item. The handler may refuse, and the selection is read again after it,
  // because the handler may have changed it.
  if (selectedItem() == nullptr) return false;
  bool cancel = false;
  if (onBeforeLabelEdit) onBeforeLabelEdit(cancel);
  ListItem* item = selectedItem();
  if (cancel || item == nullptr) return false;
  // editing_ keeps the item from eviction until the edit ends.
  editing_ = item;
  if (listObserver_ != nullptr) listObserver_->labelEditStarted(*item);
  return true;
}

void ListModel::cancelLabelEdit() {
  ListItem* item = editing_;
  if (item == nullptr) return;
  // No longer edited, the item must still last while the view hears of it.
  Hold hold(keepAll_);
  editing_ = nullptr;
  if (listObserver_ != nullptr) listObserver_->labelEditEnded(*item);
}

bool ListModel::userFinishLabelEdit(std::string newText) {
  ListItem* item = editing_;
  if (item == nullptr) return false;
  Hold hold(keepAll_);
  // editing_ is cleared before the handler. A handler that refills the list then finds no edit to
  // cancel, and the view hears of the end only below.
  editing_ = nullptr;
  // The serial, together with the pointer, lets alive() tell this item from a new one at the same
  // address.
  const std::uint64_t serial = item->serial_;
  bool cancel = false;
  if (onAfterLabelEdit) onAfterLabelEdit(*item, newText, cancel);
  // The handler may have refilled the list.
  const bool stillThere = alive(item, serial);
  // A refused edit, or one whose item is gone, stores nothing.
  if (stillThere && !cancel) item->setText(std::move(newText));
  if (stillThere && listObserver_ != nullptr) listObserver_->labelEditEnded(*item);
  return stillThere && !cancel;
}

bool ListModel::startOLEDrag() {
  DragData data;
  // Copy and move are offered by default; the handler fills the data and may narrow or clear the
  // allowed effects. With no effect or no data, no drag starts. The data lives only for this call,
  // so the observer has to use it before returning.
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
  // An unselected item becomes the sole selection, while a click on a selected one keeps a
  // multi-selection. Focus moves either way.
  if (!item.selected_) setSelectedItem(&item);
  focused_ = &item;
  if (onItemClick) onItemClick(item);
}

bool ListModel::selectionRefused() {
  // Outside a pending double-click gesture, user selections go through.
  if (gesture_ == Gesture::None) return false;
  // The view must not keep showing a selection the model refused.
  if (listObserver_ != nullptr && !updating()) listObserver_->selectionChanged();
  return true;
}

void ListModel::userSetSelection(const std::vector<ListItem*>& selected, ListItem* focused) {
  if (!selectionRefused()) setSelection(selected, focused);
}

void ListModel::userSetSelection(const std::vector<IndexRange>& selected, std::optional<std::size_t> focused) {
  if (!selectionRefused()) setSelection(selected, focused);
}

void ListModel::userDoubleClick() {
  gesture_ = Gesture::None;
  const std::uint64_t listing = listings_;
  if (onDoubleClick) onDoubleClick();
  // If the handler replaced the listing, dropItems changed listings_, and the gesture stays open.
  // Example: the handler calls clear(); the release then marks the gesture Released, and the next
  // userClickItem is ignored.
  if (listings_ != listing) gesture_ = Gesture::Open;
}

void ListModel::userMouseDown(const MouseEvent& event) {
  // A new press ends any pending gesture, as does a key in userKeyDown.
  gesture_ = Gesture::None;
  Control::userMouseDown(event);
}

void ListModel::userMouseUp(const MouseEvent& event) {
  // Open becomes Released on the button's release, so the next click is the one userClickItem
  // ignores.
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
  // Returns the effect the handler chose, or the value the view put in the event when there is no
  // handler.
  return event.effect;
}

int ListModel::userOLEDragDrop(DragEvent& event) {
  if (onOLEDragDrop) onOLEDragDrop(event);
  return event.effect;
}

void ListModel::userOLECompleteDrag(int effect) {
  if (onOLECompleteDrag) onOLECompleteDrag(effect);
}

void ListModel::itemTouched(ListItem& item) {
  // Marks the row changed without telling the view; the row's own fill does not count.
  if (filling_ != &item) item.changed_ = true;
}

void ListModel::itemChanged(ListItem& item, bool touched) {
  // Changes made by the row's own fill are its content: no flag and no notice.
  if (filling_ == &item) return;
  // With touched false, as for ghosting, the row is redrawn without being marked changed.
  if (touched) item.changed_ = true;
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->itemChanged(item);
}

void ListModel::selectionChanged() {
  // Inside an update only one reset follows, at the end.
  if (updating())
    changedDuringUpdate_ = true;
  else if (listObserver_ != nullptr)
    listObserver_->selectionChanged();
}

bool ListModel::alive(const ListItem* item, std::uint64_t serial) const {
  // A new item may live where a removed one was: compare serials too.
  if (virtual_)
    return std::any_of(materialised_.begin(), materialised_.end(), [item, serial](const auto& entry) {
      return entry.second.get() == item && entry.second->serial_ == serial;
    });
  return std::any_of(items_.begin(), items_.end(), [item, serial](const std::unique_ptr<ListItem>& p) {
    return p.get() == item && p->serial_ == serial;
  });
}

}  // namespace kov::controls

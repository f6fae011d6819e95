#pragma once
// The list control's model: columns, keyed items with text, icons, a text or
// numeric tag, selection, ghosting and sub-items, the view style, sorting by
// a column, in-place label editing and OLE drag. Filling many items is cheap
// between beginUpdate and endUpdate, which tell the view once. A listing too
// long to hold as items is set as virtual rows, made into items as they are
// first needed and kept in a bounded cache.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controls/Control.h"
#include "controls/DragData.h"

namespace kov::controls {

// Icon, small icon, list, report (details).
enum class ListViewStyle { Icon = 0, SmallIcon = 1, List = 2, Report = 3 };
enum class ColumnAlignment { Left, Right, Center };
enum class SortOrder { Ascending, Descending };

// Column widths in twips; two values are not widths.
inline constexpr double kDefaultColumnWidth = -1;  // the view's default width
inline constexpr double kAutoColumnWidth = 0;      // the view sizes the column to its content

struct ListColumn {
  std::string caption;
  double width = kDefaultColumnWidth;
  ColumnAlignment alignment = ColumnAlignment::Left;
  bool operator==(const ListColumn&) const = default;
};

class ListModel;
class ListItem;

// A listing too long to hold as items: `count` rows whose content comes from `fill` when a view or a
// caller first needs a row. indexOfKey maps a key back to its row (nullopt: no such row). Both number
// the rows of the listing as given: removing a row later does not renumber them.
struct VirtualRows {
  std::size_t count = 0;
  std::function<void(std::size_t index, ListItem& item)> fill;  // sets key (setKey), text, icons, tag, sub-items
  std::function<std::optional<std::size_t>(std::string_view key)> indexOfKey;
};

// Rows first to last of the list, both included.
struct IndexRange {
  std::size_t first = 0;
  std::size_t last = 0;
  bool operator==(const IndexRange&) const = default;
};

class ListItem {
 public:
  ListItem(const ListItem&) = delete;
  ListItem& operator=(const ListItem&) = delete;

  const std::string& key() const { return key_; }
  const std::string& text() const { return text_; }
  const std::string& icon() const { return icon_; }
  const std::string& smallIcon() const { return smallIcon_; }
  // The tag as text; a numeric tag reads as its decimal text.
  const std::string& tag() const { return tag_; }
  // The tag read as a number; 0 when it is empty or not a number.
  long numericTag() const;
  bool selected() const { return selected_; }
  bool ghosted() const { return ghosted_; }
  // Position in the list, from 0.
  std::size_t index() const { return index_; }
  // Text shown in a column: column 0 is the item's text, columns 1 and up
  // its sub-items ("" when not set).
  const std::string& columnText(int column) const;
  const std::string& subItem(int column) const { return columnText(column); }
  int subItemCount() const { return static_cast<int>(subItems_.size()); }

  // A key that another item holds is refused (false).
  bool setKey(std::string key);
  void setText(std::string text);
  void setIcon(std::string icon);
  void setSmallIcon(std::string icon);
  void setTag(std::string tag);
  void setNumericTag(long tag) { setTag(std::to_string(tag)); }
  // In a list without multi-selection, selecting deselects the others. A
  // virtual row's fill cannot select: the list keeps the selection.
  void setSelected(bool selected);
  void setGhosted(bool ghosted);
  // Column 1 and up; column 0 sets the text.
  void setSubItem(int column, std::string text);

 private:
  friend class ListModel;
  ListItem(ListModel& model, std::uint64_t serial) : model_(model), serial_(serial) {}

  ListModel& model_;
  std::uint64_t serial_;
  std::size_t index_ = 0;
  std::string key_;
  std::string text_;
  std::string icon_;
  std::string smallIcon_;
  std::string tag_;
  bool selected_ = false;
  bool ghosted_ = false;
  std::vector<std::string> subItems_;  // columns 1..n
  // Virtual rows: the row in the listing's own numbering, when the row was
  // last used, and whether a caller changed it (then it is kept).
  std::size_t source_ = 0;
  std::uint64_t lastUse_ = 0;
  bool changed_ = false;
};

// What a list view mirrors. Every method has an empty default. Between
// beginUpdate and endUpdate nothing is reported item by item: the view gets
// one listReset at the end and must not read items before it.
class ListObserver : public ControlObserver {
 public:
  virtual void listReset() {}
  virtual void columnsChanged() {}
  virtual void itemAdded(const ListItem& /*item*/) {}  // at item.index()
  virtual void itemAboutToBeRemoved(const ListItem& /*item*/) {}
  // The item that was at index is gone (after itemAboutToBeRemoved).
  virtual void itemRemoved(std::size_t /*index*/) {}
  virtual void itemChanged(const ListItem& /*item*/) {}
  virtual void itemsReordered() {}
  virtual void selectionChanged() {}
  virtual void viewStyleChanged(ListViewStyle /*style*/) {}
  virtual void ensureVisibleRequested(const ListItem& /*item*/) {}
  virtual void labelEditStarted(const ListItem& /*item*/) {}
  virtual void labelEditEnded(const ListItem& /*item*/) {}
  // The form started an OLE drag: the view runs it and reports the effect
  // with userOLECompleteDrag.
  virtual void dragRequested(const DragData& /*data*/, int /*allowedEffects*/) {}
};

class ListModel : public Control {
 public:
  explicit ListModel(std::string name, int index = -1);
  ~ListModel() override;

  void setObserver(ListObserver* observer);

  // Bulk changes: nested pairs allowed; the view is told once at the end.
  void beginUpdate();
  void endUpdate();
  bool updating() const { return updateDepth_ > 0; }

  // Columns; column 0 shows the items' text.
  int addColumn(std::string caption, double width = -1, ColumnAlignment alignment = ColumnAlignment::Left);
  void clearColumns();
  const std::vector<ListColumn>& columns() const { return columns_; }
  int columnCount() const { return static_cast<int>(columns_.size()); }
  void setColumnWidth(int column, double width);
  // Replaces every column at once: the view hears one columnsChanged, however
  // many columns there are.
  void setColumns(std::vector<ListColumn> columns);

  // Appends an item (or places it by the sort order while sorting is on).
  // Fails with nullptr when another item holds the key; an empty key is
  // allowed and never found. Adding to virtual rows first makes every row an
  // item.
  ListItem* add(std::string key, std::string text, std::string smallIcon = {}, std::string icon = {});
  bool remove(std::string_view key);
  void remove(ListItem& item);
  // Removes all items (the columns stay); the list holds ordinary items again.
  void clear();

  // Replaces every item by the virtual rows (the columns stay); the view
  // hears one listReset. The rows keep the listing's order, sorting or not.
  void setVirtualRows(VirtualRows rows);
  // Whether the items are virtual now.
  bool virtualRows() const { return virtual_; }
  // Virtual rows made into items and kept at most (besides the rows that are
  // selected, focused, ghosted, being edited or changed by a caller, which
  // always stay). A pointer to another row is good until that many other
  // rows have been used.
  static constexpr std::size_t kMaterialisedRows = 20000;
  // Virtual rows that are items now.
  std::size_t materialisedCount() const { return materialised_.size(); }

  ListItem* find(std::string_view key) const;
  std::size_t count() const { return virtual_ ? virtualCount_ : items_.size(); }
  bool empty() const { return count() == 0; }
  // A virtual row becomes an item here when first used.
  ListItem& item(std::size_t index) const;
  // The ordinary items; empty while the items are virtual (see forEachMaterialised).
  std::span<const std::unique_ptr<ListItem>> items() const { return items_; }
  // Every item that exists now, in list order: all ordinary items, or the
  // virtual rows made into items (only those can be ghosted or changed).
  // visit may change the items but must not add or remove any.
  void forEachMaterialised(const std::function<void(ListItem&)>& visit) const;

  ListViewStyle viewStyle() const { return style_; }
  void setViewStyle(ListViewStyle style);

  // While sorting is on the items stay in order of the sort column's text,
  // without case; equal texts keep their order.
  bool sorted() const { return sorted_; }
  int sortKey() const { return sortKey_; }
  SortOrder sortOrder() const { return sortOrder_; }
  void setSorted(bool sorted);
  void setSortKey(int column);
  void setSortOrder(SortOrder order);
  void sort();

  bool multiSelect() const { return multiSelect_; }
  void setMultiSelect(bool multiSelect) { multiSelect_ = multiSelect; }
  // The focused item if it is selected, else the first selected item.
  ListItem* selectedItem() const;
  ListItem* firstSelected() const;
  // Selected items in list order (virtual rows become items).
  std::vector<ListItem*> selectedItems() const;
  std::size_t selectedCount() const;
  // The selection as runs of rows, in list order, without making items.
  std::vector<IndexRange> selectedRanges() const;
  // Makes the item the focused and the only selected one; nullptr clears the
  // focus and the selection.
  void setSelectedItem(ListItem* item);
  // Replaces the whole selection and the focused item; a view reports the
  // user's selection with userSetSelection.
  void setSelection(const std::vector<ListItem*>& selected, ListItem* focused);
  // The same by rows (out-of-range rows are ignored), without making items
  // of the selected rows; only the focused row becomes one.
  void setSelection(const std::vector<IndexRange>& selected, std::optional<std::size_t> focused);
  void selectAll();
  void clearSelection();
  ListItem* focusedItem() const { return focused_; }

  void ensureVisible(ListItem& item);

  // In-place editing of the selected item's text; see TreeModel.
  bool startLabelEdit();
  ListItem* editingItem() const { return editing_; }
  void cancelLabelEdit();

  // Starts an OLE drag: raises onOLEStartDrag and, when the form offered data
  // and effects, asks the view to run the drag. Returns whether it started.
  bool startOLEDrag();

  // Events the owning form sets.
  std::function<void(ListItem&)> onItemClick;
  std::function<void()> onDoubleClick;
  std::function<void(int column)> onColumnClick;
  std::function<void(bool& cancel)> onBeforeLabelEdit;
  // The handler may change newText: the item takes it unless cancelled.
  std::function<void(ListItem& item, std::string& newText, bool& cancel)> onAfterLabelEdit;
  // A column got a width: by the user (byUser) or by the view sizing a
  // column of kAutoColumnWidth to its content.
  std::function<void(int column, double width, bool byUser)> onColumnResize;
  std::function<void(DragData& data, int& allowedEffects)> onOLEStartDrag;
  std::function<void(DragEvent&)> onOLEDragOver;
  std::function<void(DragEvent&)> onOLEDragDrop;
  std::function<void(int effect)> onOLECompleteDrag;

  // What the view calls when the user acts.
  // An unselected item becomes the only selected one; the item gets the focus.
  // Ignored when it ends a double click that replaced the listing (below).
  void userClickItem(ListItem& item);
  // The selection the user made in the view (keys, mouse). Refused while a
  // double click that replaced the listing is still under way: the view is
  // then told the model's selection again (selectionChanged).
  void userSetSelection(const std::vector<ListItem*>& selected, ListItem* focused);
  void userSetSelection(const std::vector<IndexRange>& selected, std::optional<std::size_t> focused);
  // A double click. When its handler replaced the listing, what the same
  // gesture still brings (the view's selection under the pointer, the item
  // click after the release) belongs to the old listing and cannot select
  // in the new one; the next press or key starts afresh.
  void userDoubleClick();
  bool doubleClickGestureOpen() const { return gesture_ != Gesture::None; }
  void userMouseDown(const MouseEvent& event) override;
  void userMouseUp(const MouseEvent& event) override;
  int userKeyDown(int keyCode, int shift) override;
  void userColumnClick(int column);
  // The user dragged a column's edge: the column keeps the width (twips) and
  // onColumnResize is raised; the view already shows it, so it is not told.
  void userResizeColumn(int column, double width);
  // The view sized a column of kAutoColumnWidth to its content: the column
  // keeps that width, so that the view does not size it again.
  void columnSizedToContent(int column, double width);
  bool userFinishLabelEdit(std::string newText);
  int userOLEDragOver(DragEvent& event);
  int userOLEDragDrop(DragEvent& event);
  void userOLECompleteDrag(int effect);

 private:
  friend class ListItem;
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };

  bool before(const ListItem& a, const ListItem& b) const;
  std::size_t sortedPosition(const ListItem& item) const;
  void renumber(std::size_t from);
  void sortItems();
  // A text that the sort reads changed.
  void sortTextChanged(ListItem& item, int column);
  void itemSelectionChanging(ListItem& item, bool selected);
  // touched: a caller changed the item, so that a virtual row made into it stays.
  void itemChanged(ListItem& item, bool touched = true);
  void itemTouched(ListItem& item);
  bool selectionRefused();

  // Virtual rows.
  std::size_t sourceOf(std::size_t index) const;
  std::size_t indexOfSource(std::size_t source) const;
  bool sourceRemoved(std::size_t source) const;
  std::unique_ptr<ListItem> makeRow(std::size_t source) const;
  ListItem& materialise(std::size_t source) const;
  bool keeps(const ListItem& item) const;
  // Drops the rows used longest ago (never keep) when the cache is full.
  void evict(const ListItem& keep) const;
  // Every virtual row becomes an ordinary item (before adding or sorting).
  void devirtualise();
  void dropVirtualRows();
  // Every item and virtual row gone, the focus and an open edit or gesture too.
  void dropItems();
  // The view hears of a new listing now, or at the end of the update.
  void reportReset();
  bool sourceSelected(std::size_t source) const;
  void setSourceSelected(std::size_t source, bool selected);
  // Rows first to last of the listing, both included.
  void selectSources(std::size_t first, std::size_t last);
  void clearSelectionBits();
  // The first selected (unselected) row of the listing from a row on; the count when none.
  std::size_t nextSelectedSource(std::size_t from) const;
  std::size_t nextUnselectedSource(std::size_t from) const;
  void selectionChanged();
  bool alive(const ListItem* item, std::uint64_t serial) const;

  // After a double click that replaced the listing: Open until the mouse
  // is released, then Released until the item click that follows.
  enum class Gesture { None, Open, Released };

  void columnWidthFromView(int column, double width, bool byUser);

  ListObserver* listObserver_ = nullptr;
  std::vector<ListColumn> columns_;
  std::vector<std::unique_ptr<ListItem>> items_;
  mutable std::unordered_map<std::string, ListItem*, KeyHash, std::equal_to<>> byKey_;
  ListViewStyle style_ = ListViewStyle::Icon;
  bool sorted_ = false;
  int sortKey_ = 0;
  SortOrder sortOrder_ = SortOrder::Ascending;
  bool multiSelect_ = false;
  ListItem* focused_ = nullptr;
  ListItem* editing_ = nullptr;
  mutable std::uint64_t nextSerial_ = 1;
  int updateDepth_ = 0;
  bool changedDuringUpdate_ = false;
  bool sortDuringUpdate_ = false;
  // Counts clear(): whether a handler replaced the listing.
  std::uint64_t listings_ = 0;
  Gesture gesture_ = Gesture::None;

  bool virtual_ = false;
  VirtualRows source_;
  std::size_t virtualCount_ = 0;
  // Rows of the listing removed since, in order.
  std::vector<std::size_t> removedSources_;
  // By row of the listing. mutable: reading a row makes its item.
  mutable std::unordered_map<std::size_t, std::unique_ptr<ListItem>> materialised_;
  mutable std::uint64_t useClock_ = 0;
  mutable const ListItem* filling_ = nullptr;
  // While items are visited nothing is dropped from the cache.
  mutable int keepAll_ = 0;
  mutable std::size_t evictAbove_ = kMaterialisedRows;
  // The selection of virtual rows, one bit per row of the listing.
  std::vector<std::uint64_t> selectedBits_;
};

}  // namespace kov::controls

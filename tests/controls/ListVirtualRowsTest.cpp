/*
 * Tests ListModel's virtual-rows mode. A VirtualRows gives a row count, a fill callback that
 * writes one row into a ListItem on first use, and a key-to-index lookup. Listing counts fills per
 * row and passes a shared token into each fill callback, so use_count shows whether the list still
 * holds the callback. Rows the caller changed are kept past the kMaterialisedRows cache bound,
 * selections are stored as index ranges, and removal shifts later rows. Adding, sorting and
 * clearing turn the list back into ordinary items, and EventLog records every notification in
 * order.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/ListModel.h"

namespace kov::controls {
namespace {

// What a view hears, in order.
class EventLog : public ListObserver {
 public:
  std::vector<std::string> events;
  void listReset() override { events.push_back("reset"); }
  void itemAdded(const ListItem& item) override { events.push_back("added " + item.key()); }
  void itemAboutToBeRemoved(const ListItem& item) override {
    events.push_back("removing " + item.key() + "@" + std::to_string(item.index()));
  }
  // Reports the index the removed row had, after "removing" was sent for it.
  void itemRemoved(std::size_t index) override { events.push_back("removed @" + std::to_string(index)); }
  void itemChanged(const ListItem& item) override { events.push_back("changed " + item.key()); }
  void itemsReordered() override { events.push_back("reordered"); }
  void selectionChanged() override { events.push_back("selection"); }
};

// A listing of objects "OBJ|n" named "Name n", counting how often each row is filled.
struct Listing {
  // Number of times each row index was filled.
  std::map<std::size_t, int> fills;
  // use_count is 1 while only Listing holds the token and 2 while the list also holds a fill
  // copied from rows().
  std::shared_ptr<int> alive = std::make_shared<int>(0);

  int filled(std::size_t index) const {
    auto it = fills.find(index);
    return it == fills.end() ? 0 : it->second;
  }
  int totalFills() const {
    int n = 0;
    for (const auto& entry : fills) n += entry.second;
    return n;
  }
  VirtualRows rows(std::size_t count) {
    VirtualRows rows;
    rows.count = count;
    // The token copy taken into the closure keeps alive's use_count raised as long as the list
    // keeps this fill.
    rows.fill = [this, token = alive](std::size_t index, ListItem& item) {
      ++fills[index];
      item.setKey("OBJ|" + std::to_string(index));
      item.setText("Name " + std::to_string(index));
      item.setSmallIcon("PART");
      item.setSubItem(1, "value " + std::to_string(index));
      // Row i gets key "OBJ|i", text "Name i", sub-item 1 "value i" and numeric tag i.
      item.setNumericTag(static_cast<long>(index));
    };
    // Accepts "OBJ|" followed only by decimal digits of an index below count. With count 1000,
    // "OBJ|42" gives 42, while "OBJ|1000" (out of range), "OBJ|x" (from_chars error) and "" (wrong
    // prefix) give nullopt.
    rows.indexOfKey = [count](std::string_view key) -> std::optional<std::size_t> {
      if (key.substr(0, 4) != "OBJ|") return std::nullopt;
      std::size_t index = 0;
      const char* end = key.data() + key.size();
      auto [ptr, ec] = std::from_chars(key.data() + 4, end, index);
      if (ec != std::errc() || ptr != end || index >= count) return std::nullopt;
      return index;
    };
    return rows;
  }
};

std::string Keys(const std::vector<ListItem*>& items) {
  std::string keys;
  for (const ListItem* item : items) keys += (keys.empty() ? "" : " ") + item->key();
  return keys;
}

class ListVirtualRowsTest : public testing::Test {
 protected:
  ListVirtualRowsTest() {
    list_.addColumn("Name");
    list_.addColumn("Value");
    list_.setObserver(&log_);
  }

  // The setup reset is dropped from the log.
  void SetRows(std::size_t count) {
    list_.setVirtualRows(listing_.rows(count));
    log_.events.clear();
  }

  // Uses enough other rows that every row the cache may drop is dropped.
  void UseManyRows(std::size_t from) {
    // Reads three times as many other rows as the cache may hold, so any unchanged row outside
    // this span is evicted.
    for (std::size_t i = 0; i < 3 * ListModel::kMaterialisedRows; ++i) (void)list_.item(from + i).text();
  }

  ListModel list_{"lvwLibList"};
  EventLog log_;
  Listing listing_;
};

// Replacing ordinary items with virtual rows sends one reset. count() comes from the listing,
// columns stay, and items() and find on old keys come back empty. Nothing is filled until item(i)
// asks. A second item(999999) returns the same object without refilling, and filling is not
// reported.
TEST_F(ListVirtualRowsTest, AMillionRowsCountWithoutFillingAndFillOnFirstUse) {
  list_.add("old", "an ordinary item");
  log_.events.clear();
  list_.setVirtualRows(listing_.rows(1'000'000));
  EXPECT_TRUE(list_.virtualRows());
  EXPECT_EQ(log_.events, std::vector<std::string>{"reset"});
  log_.events.clear();
  EXPECT_EQ(list_.count(), 1'000'000U);
  EXPECT_FALSE(list_.empty());
  EXPECT_EQ(list_.columnCount(), 2);
  EXPECT_TRUE(list_.items().empty());
  EXPECT_EQ(list_.find("old"), nullptr);
  EXPECT_EQ(listing_.totalFills(), 0);
  EXPECT_EQ(list_.materialisedCount(), 0U);

  ListItem& last = list_.item(999'999);
  EXPECT_EQ(last.key(), "OBJ|999999");
  EXPECT_EQ(last.text(), "Name 999999");
  EXPECT_EQ(last.columnText(1), "value 999999");
  EXPECT_EQ(last.numericTag(), 999'999);
  EXPECT_EQ(last.index(), 999'999U);
  EXPECT_EQ(&list_.item(999'999), &last);
  EXPECT_EQ(listing_.totalFills(), 1);
  EXPECT_EQ(listing_.filled(999'999), 1);
  // Filling a row is not a change the view hears of.
  EXPECT_TRUE(log_.events.empty());
}

// find maps a key through indexOfKey and fills only that row, so looking up "OBJ|42" costs one
// fill.
TEST_F(ListVirtualRowsTest, FindGoesThroughTheKeyOfTheListing) {
  SetRows(1000);
  ListItem* item = list_.find("OBJ|42");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->index(), 42U);
  EXPECT_EQ(item, &list_.item(42));
  EXPECT_EQ(listing_.totalFills(), 1);
  EXPECT_EQ(list_.find("OBJ|1000"), nullptr);
  EXPECT_EQ(list_.find("OBJ|x"), nullptr);
  EXPECT_EQ(list_.find(""), nullptr);

  // A row given another key is found by that key only.
  ASSERT_TRUE(list_.item(7).setKey("RENAMED"));
  EXPECT_EQ(list_.find("RENAMED"), &list_.item(7));
  EXPECT_EQ(list_.find("OBJ|7"), nullptr);
  // Keys stay unique against the rows made into items.
  EXPECT_FALSE(list_.item(8).setKey("OBJ|42"));
}

// What a caller did to a row must outlive the cache dropping rows.
TEST_F(ListVirtualRowsTest, RowsWithStateSurviveTheCacheBound) {
  SetRows(200'000);
  list_.setMultiSelect(true);
  ListItem* selected = &list_.item(5);
  selected->setSelected(true);
  ListItem* ghosted = &list_.item(6);
  ghosted->setGhosted(true);
  ListItem* renamed = &list_.item(7);
  renamed->setText("renamed");
  ListItem* tagged = &list_.item(8);
  tagged->setTag("tagged");
  ListItem* focused = &list_.item(9);
  // Ranges select rows 5 to 5, and row 9 takes the focus.
  list_.setSelection(std::vector<IndexRange>{{5, 5}}, 9);
  ASSERT_EQ(list_.focusedItem(), focused);
  ListItem* plain = &list_.item(10);
  (void)plain;

  UseManyRows(1000);
  // Rows with selection, ghost, changed text, tag or focus are kept as the same objects and never
  // refilled, while the unchanged row 10 is dropped and filled a second time.
  EXPECT_LE(list_.materialisedCount(), ListModel::kMaterialisedRows);
  // Each kept row is the same item, filled once.
  EXPECT_EQ(&list_.item(5), selected);
  EXPECT_TRUE(selected->selected());
  EXPECT_EQ(&list_.item(6), ghosted);
  EXPECT_TRUE(ghosted->ghosted());
  EXPECT_EQ(&list_.item(7), renamed);
  EXPECT_EQ(renamed->text(), "renamed");
  EXPECT_EQ(&list_.item(8), tagged);
  EXPECT_EQ(tagged->tag(), "tagged");
  EXPECT_EQ(list_.focusedItem(), focused);
  EXPECT_EQ(&list_.item(9), focused);
  for (std::size_t kept : {5, 6, 7, 8, 9}) EXPECT_EQ(listing_.filled(kept), 1) << kept;
  // A row nobody changed was dropped and is filled again.
  EXPECT_EQ(list_.item(10).text(), "Name 10");
  EXPECT_EQ(listing_.filled(10), 2);

  // Once its ghost is cleared the row may go; its content comes back from the listing.
  ghosted->setGhosted(false);
  UseManyRows(50'000);
  EXPECT_FALSE(list_.item(6).ghosted());
  EXPECT_EQ(listing_.filled(6), 2);
}

// The row under edit stays materialised while the edit is open, even after the selection is
// emptied. The committed text then keeps it alive as a changed row.
TEST_F(ListVirtualRowsTest, ARowBeingEditedStaysUntilTheEditEnds) {
  SetRows(100'000);
  list_.setSelectedItem(&list_.item(3));
  ASSERT_TRUE(list_.startLabelEdit());
  ListItem* editing = list_.editingItem();
  // The selection moves on while the edit is open (the view's keys).
  list_.setSelection(std::vector<IndexRange>{}, std::nullopt);
  UseManyRows(100);
  EXPECT_EQ(list_.editingItem(), editing);
  EXPECT_EQ(&list_.item(3), editing);
  EXPECT_TRUE(list_.userFinishLabelEdit("R3 new"));
  EXPECT_EQ(list_.item(3).text(), "R3 new");
  UseManyRows(100);
  EXPECT_EQ(list_.item(3).text(), "R3 new");
}

// selectAll stores a single range {0, 999999} without filling any row and sends one "selection".
// Rows made into items afterwards report selected until clearSelection.
TEST_F(ListVirtualRowsTest, SelectAllOfAMillionRowsMakesNoItems) {
  SetRows(1'000'000);
  list_.setMultiSelect(true);
  list_.selectAll();
  EXPECT_EQ(listing_.totalFills(), 0);
  EXPECT_EQ(list_.selectedCount(), 1'000'000U);
  EXPECT_EQ(list_.selectedRanges(), (std::vector<IndexRange>{{0, 999'999}}));
  EXPECT_EQ(log_.events, std::vector<std::string>{"selection"});
  // Rows made into items later come selected.
  EXPECT_TRUE(list_.item(123'456).selected());
  EXPECT_EQ(list_.firstSelected(), &list_.item(0));

  list_.clearSelection();
  EXPECT_EQ(list_.selectedCount(), 0U);
  EXPECT_FALSE(list_.item(123'456).selected());
  EXPECT_TRUE(list_.selectedRanges().empty());
  EXPECT_EQ(list_.firstSelected(), nullptr);
  EXPECT_EQ(list_.selectedItem(), nullptr);
}

struct RangeCase {
  const char* name;
  std::vector<IndexRange> set;
  std::vector<IndexRange> expected;
  const char* keys;
};

class ListVirtualRangeTest : public ListVirtualRowsTest, public testing::WithParamInterface<RangeCase> {};

// setSelection sorts the ranges, merges adjacent or overlapping ones and cuts them at the row
// count. With 200 rows, {198,500} becomes {198,199} and {300,400} disappears. The count is checked
// against the size of the expected ranges.
TEST_P(ListVirtualRangeTest, RangesSelectInListOrder) {
  SetRows(200);
  list_.setMultiSelect(true);
  list_.setSelection(GetParam().set, std::nullopt);
  EXPECT_EQ(list_.selectedRanges(), GetParam().expected);
  EXPECT_EQ(Keys(list_.selectedItems()), GetParam().keys);
  std::size_t count = 0;
  for (const IndexRange& range : GetParam().expected) count += range.last - range.first + 1;
  EXPECT_EQ(list_.selectedCount(), count);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, ListVirtualRangeTest,
    testing::Values(RangeCase{"none", {}, {}, ""},
                    RangeCase{"unordered", {{7, 7}, {2, 3}}, {{2, 3}, {7, 7}}, "OBJ|2 OBJ|3 OBJ|7"},
                    RangeCase{"adjacent runs join", {{2, 3}, {4, 5}}, {{2, 5}}, "OBJ|2 OBJ|3 OBJ|4 OBJ|5"},
                    RangeCase{"across a word of rows", {{62, 65}}, {{62, 65}}, "OBJ|62 OBJ|63 OBJ|64 OBJ|65"},
                    RangeCase{"past the end is cut", {{198, 500}, {300, 400}}, {{198, 199}}, "OBJ|198 OBJ|199"},
                    RangeCase{"overlapping", {{10, 12}, {11, 13}}, {{10, 13}}, "OBJ|10 OBJ|11 OBJ|12 OBJ|13"}),
    [](const testing::TestParamInfo<RangeCase>& info) {
      // Spaces become underscores because gtest accepts only letters, digits and underscores in
      // parameter names.
      std::string name = info.param.name;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

// Going back to single selection and selecting row 3 drops the range 100–900, including rows never
// made into items. setSelectedItem(nullptr) clears both the selection and the focus.
TEST_F(ListVirtualRowsTest, SingleSelectionDeselectsRowsThatAreNoItems) {
  SetRows(1000);
  list_.setMultiSelect(true);
  list_.setSelection(std::vector<IndexRange>{{100, 900}}, std::nullopt);
  list_.setMultiSelect(false);
  list_.item(3).setSelected(true);
  EXPECT_EQ(list_.selectedRanges(), (std::vector<IndexRange>{{3, 3}}));
  EXPECT_EQ(Keys(list_.selectedItems()), "OBJ|3");

  list_.setSelectedItem(&list_.item(5));
  EXPECT_EQ(list_.selectedItem(), &list_.item(5));
  EXPECT_EQ(list_.selectedCount(), 1U);
  list_.setSelectedItem(nullptr);
  EXPECT_EQ(list_.selectedCount(), 0U);
  EXPECT_EQ(list_.focusedItem(), nullptr);
}

TEST_F(ListVirtualRowsTest, RemovingARowMovesTheRowsAfterIt) {
  SetRows(10);
  list_.setMultiSelect(true);
  ListItem* five = &list_.item(5);
  list_.setSelection(std::vector<IndexRange>{{2, 4}}, std::nullopt);
  log_.events.clear();
  // Removing selected row 3 sends removing, removed and selection. Later rows move down one place,
  // so materialised row 5 becomes index 4, and the range {2,4} closes up to {2,3}.
  EXPECT_TRUE(list_.remove("OBJ|3"));
  EXPECT_EQ(log_.events, (std::vector<std::string>{"removing OBJ|3@3", "removed @3", "selection"}));
  EXPECT_EQ(list_.count(), 9U);
  EXPECT_EQ(list_.find("OBJ|3"), nullptr);
  EXPECT_EQ(list_.item(3).key(), "OBJ|4");
  // An item already made follows its row.
  EXPECT_EQ(five->index(), 4U);
  EXPECT_EQ(&list_.item(4), five);
  EXPECT_EQ(list_.item(8).key(), "OBJ|9");
  // The selection lost the row and closed up.
  EXPECT_EQ(list_.selectedRanges(), (std::vector<IndexRange>{{2, 3}}));
  EXPECT_EQ(Keys(list_.selectedItems()), "OBJ|2 OBJ|4");

  // Removing the first row and then the last (OBJ|9, now at 7) leaves 7 rows, and selectAll covers
  // {0,6}.
  list_.remove(list_.item(0));
  list_.remove(list_.item(7));  // OBJ|9, the last
  EXPECT_EQ(list_.count(), 7U);
  std::string keys;
  for (std::size_t i = 0; i < list_.count(); ++i) keys += list_.item(i).key() + " ";
  EXPECT_EQ(keys, "OBJ|1 OBJ|2 OBJ|4 OBJ|5 OBJ|6 OBJ|7 OBJ|8 ");
  list_.selectAll();
  EXPECT_EQ(list_.selectedRanges(), (std::vector<IndexRange>{{0, 6}}));
  EXPECT_EQ(list_.selectedCount(), 7U);
}

// clear leaves virtual mode and releases the fill, dropping use_count from 2 to 1. Ordinary adds
// and finds work again afterwards.
TEST_F(ListVirtualRowsTest, ClearGoesBackToOrdinaryItemsAndLetsTheListingGo) {
  SetRows(1000);
  (void)list_.item(1);
  ASSERT_EQ(listing_.alive.use_count(), 2);  // the listing and the list's fill
  list_.clear();
  EXPECT_FALSE(list_.virtualRows());
  EXPECT_EQ(list_.count(), 0U);
  EXPECT_EQ(list_.materialisedCount(), 0U);
  EXPECT_EQ(list_.find("OBJ|1"), nullptr);
  EXPECT_EQ(listing_.alive.use_count(), 1);
  ASSERT_NE(list_.add("a", "A"), nullptr);
  EXPECT_EQ(list_.items().size(), 1U);
  EXPECT_EQ(list_.find("a"), &list_.item(0));
}

// add in virtual mode turns each remaining row into an item, sending a reset followed by "added".
// OBJ|0 was removed earlier, so four rows plus "new" remain. The item made earlier for row 2 is
// kept as the same object with its selection.
TEST_F(ListVirtualRowsTest, AddingMakesEveryRowAnItemKeepingThoseMadeBefore) {
  SetRows(5);
  list_.setMultiSelect(true);
  ListItem* two = &list_.item(2);
  two->setSelected(true);
  list_.remove("OBJ|0");
  log_.events.clear();
  ListItem* added = list_.add("new", "New");
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(list_.virtualRows());
  EXPECT_EQ(log_.events, (std::vector<std::string>{"reset", "added new"}));
  ASSERT_EQ(list_.items().size(), 5U);
  EXPECT_EQ(list_.items()[1].get(), two);
  EXPECT_EQ(Keys(list_.selectedItems()), "OBJ|2");
  std::string keys;
  for (const auto& item : list_.items()) keys += item->key() + "@" + std::to_string(item->index()) + " ";
  EXPECT_EQ(keys, "OBJ|1@0 OBJ|2@1 OBJ|3@2 OBJ|4@3 new@4 ");
  EXPECT_EQ(list_.find("OBJ|4"), &list_.item(3));
}

// Sorting makes every row an item and compares text as strings. Descending, "Name 11" and "Name
// 10" fall between "Name 2" and "Name 1", so OBJ|9 comes first and OBJ|0 last.
TEST_F(ListVirtualRowsTest, SortingMakesEveryRowAnItem) {
  SetRows(12);
  list_.setSortKey(0);
  list_.setSortOrder(SortOrder::Descending);
  list_.setSorted(true);
  EXPECT_FALSE(list_.virtualRows());
  ASSERT_EQ(list_.count(), 12U);
  // "Name 9" > "Name 8" > ... > "Name 11" > "Name 10" > "Name 1" > "Name 0"
  EXPECT_EQ(list_.item(0).key(), "OBJ|9");
  EXPECT_EQ(list_.item(11).key(), "OBJ|0");
  EXPECT_EQ(log_.events.back(), "reordered");

  // A listing set while sorting is on keeps its own order.
  SetRows(12);
  EXPECT_TRUE(list_.virtualRows());
  EXPECT_EQ(list_.item(0).key(), "OBJ|0");
}

// Only materialised rows are visited, in index order (4, 70, 900) rather than the order they were
// made, and the walk fills nothing more. Over ordinary items every item is visited.
TEST_F(ListVirtualRowsTest, ForEachMaterialisedVisitsOnlyItemsInListOrder) {
  SetRows(100'000);
  list_.setMultiSelect(true);
  for (std::size_t i : {900, 4, 70}) list_.item(i).setGhosted(true);
  std::vector<std::size_t> visited;
  list_.forEachMaterialised([&visited](ListItem& item) {
    visited.push_back(item.index());
    item.setGhosted(false);
  });
  EXPECT_EQ(visited, (std::vector<std::size_t>{4, 70, 900}));
  EXPECT_FALSE(list_.item(70).ghosted());
  EXPECT_EQ(listing_.totalFills(), 3);

  // Ordinary items: every one of them.
  list_.clear();
  list_.add("a", "A");
  list_.add("b", "B");
  std::string keys;
  list_.forEachMaterialised([&keys](ListItem& item) { keys += item.key(); });
  EXPECT_EQ(keys, "ab");
}

// The clear, add and setVirtualRows inside one update reach the view as a single reset.
TEST_F(ListVirtualRowsTest, VirtualRowsSetInAnUpdateResetTheViewOnce) {
  list_.beginUpdate();
  list_.clear();
  list_.add("x", "X");
  list_.setVirtualRows(listing_.rows(50));
  list_.endUpdate();
  EXPECT_EQ(log_.events, std::vector<std::string>{"reset"});
  EXPECT_EQ(list_.count(), 50U);
}

// A fill that calls setSelected has no effect on the selection and sends no event.
TEST_F(ListVirtualRowsTest, AFillCannotSelectNorTellTheView) {
  VirtualRows rows;
  rows.count = 3;
  rows.fill = [](std::size_t index, ListItem& item) {
    item.setKey(std::to_string(index));
    item.setSelected(true);
  };
  list_.setVirtualRows(std::move(rows));
  log_.events.clear();
  EXPECT_FALSE(list_.item(1).selected());
  EXPECT_EQ(list_.selectedCount(), 0U);
  EXPECT_TRUE(log_.events.empty());
}

// After a double click whose handler sets new virtual rows, a range selection from the view is
// refused but still reported. The next mouse press ends the gesture, after which the same range is
// accepted with focus on row 1.
TEST_F(ListVirtualRowsTest, UserSelectionByRowsIsRefusedAfterARelistingDoubleClick) {
  SetRows(10);
  list_.setMultiSelect(true);
  list_.onDoubleClick = [this] { list_.setVirtualRows(listing_.rows(20)); };
  list_.userDoubleClick();
  log_.events.clear();
  list_.userSetSelection(std::vector<IndexRange>{{1, 2}}, 1);
  EXPECT_EQ(list_.selectedCount(), 0U);
  EXPECT_EQ(log_.events, std::vector<std::string>{"selection"});
  list_.userMouseDown(MouseEvent{});
  list_.userSetSelection(std::vector<IndexRange>{{1, 2}}, 1);
  EXPECT_EQ(Keys(list_.selectedItems()), "OBJ|1 OBJ|2");
  EXPECT_EQ(list_.focusedItem(), &list_.item(1));
}

}  // namespace
}  // namespace kov::controls

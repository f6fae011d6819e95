/*
 * Tests ListModel with ordinary items. ListRecorder counts observer notifications by name, and
 * AddItems fills the list and then zeroes those counts. Each test therefore checks only what its
 * own steps told the view. The tests cover keys and index upkeep on removal, clear, stable
 * case-blind sorting, single and multi selection, and batched updates that collapse into one
 * reset. They also cover label editing through cancellable handlers, drag start, double-click
 * gestures that replace the listing, and column width reports.
 */
#include "controls/ListModel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kov::controls {
namespace {

// Counts what a view would be told.
class ListRecorder : public ListObserver {
 public:
  // Notification counts keyed by the names used in the overrides below; "added" also records
  // key@index at the time of each add.
  std::map<std::string, int> counts;
  std::vector<std::string> added;
  int total() const {
    int n = 0;
    for (const auto& entry : counts) n += entry.second;
    return n;
  }
  // Uses find, so asking for an event that never happened returns 0 and does not insert a key into
  // counts.
  int operator[](const std::string& what) const {
    auto it = counts.find(what);
    return it == counts.end() ? 0 : it->second;
  }
  void listReset() override { ++counts["reset"]; }
  void columnsChanged() override { ++counts["columns"]; }
  void itemAdded(const ListItem& item) override {
    ++counts["added"];
    // The index is taken when itemAdded fires, so adds into a sorted list show their insertion
    // position, e.g. "a2@1".
    added.push_back(item.key() + "@" + std::to_string(item.index()));
  }
  void itemAboutToBeRemoved(const ListItem&) override { ++counts["removing"]; }
  void itemChanged(const ListItem&) override { ++counts["changed"]; }
  void itemsReordered() override { ++counts["reordered"]; }
  void selectionChanged() override { ++counts["selection"]; }
  void viewStyleChanged(ListViewStyle) override { ++counts["style"]; }
  void labelEditStarted(const ListItem&) override { ++counts["edit"]; }
  void labelEditEnded(const ListItem&) override { ++counts["edit end"]; }
  void dragRequested(const DragData&, int effects) override {
    ++counts["drag"];
    dragEffects = effects;
  }
  void controlChanged(const Control&, ControlChange change) override {
    // Only Visible changes are counted; other ControlChange values are ignored.
    if (change == ControlChange::Visible) ++counts["visible"];
  }
  int dragEffects = 0;
};

// Joins keys with single spaces and no trailing space; an empty list gives "".
std::string Keys(const ListModel& list) {
  std::string keys;
  for (const auto& item : list.items()) keys += (keys.empty() ? "" : " ") + item->key();
  return keys;
}

std::string Keys(const std::vector<ListItem*>& items) {
  std::string keys;
  for (const ListItem* item : items) keys += (keys.empty() ? "" : " ") + item->key();
  return keys;
}

class ListModelTest : public testing::Test {
 protected:
  ListModelTest() { list_.setObserver(&recorder_); }

  void AddItems(const std::vector<std::string>& keys) {
    // Each key must be new, because a duplicate makes add return nullptr. Counts are cleared
    // afterwards so the filling does not show up in later expectations.
    for (const auto& key : keys) ASSERT_NE(list_.add(key, "text " + key, "PART"), nullptr);
    recorder_.counts.clear();
    recorder_.added.clear();
  }

  ListModel list_{"lvwLibList"};
  ListRecorder recorder_;
};

TEST_F(ListModelTest, AddFindRemoveKeepPositionsAndKeys) {
  ListItem* a = list_.add("PART|3|1", "R1", "PART");
  ListItem* b = list_.add("PART|3|2", "R2", "PART");
  ListItem* c = list_.add("PART|3|3", "R3", "PART");
  ASSERT_TRUE(a && b && c);
  // A duplicate key is refused, while the two empty keys below are both accepted. The five
  // successful adds give five "added" counts.
  EXPECT_EQ(list_.add("PART|3|2", "again"), nullptr);
  EXPECT_NE(list_.add("", "no key 1"), nullptr);
  EXPECT_NE(list_.add("", "no key 2"), nullptr) << "items without a key are allowed";
  EXPECT_EQ(recorder_["added"], 5);
  EXPECT_EQ(recorder_.added[2], "PART|3|3@2");
  // A numeric tag also sets the string tag ("161"). A non-numeric string tag reads back as
  // numericTag 0.
  a->setNumericTag(161);
  b->setTag("PART");

  EXPECT_EQ(list_.find("PART|3|2"), b);
  EXPECT_EQ(list_.find(""), nullptr);
  // Item keys are case-sensitive, unlike name lookups in Bands.
  EXPECT_EQ(list_.find("part|3|2"), nullptr) << "keys are case-sensitive";
  EXPECT_EQ(a->numericTag(), 161);
  EXPECT_EQ(a->tag(), "161");
  EXPECT_EQ(b->numericTag(), 0);
  // The third argument of add is the small icon.
  EXPECT_EQ(b->smallIcon(), "PART");

  b->setSelected(true);
  recorder_.counts.clear();
  // Removing a selected item sends one "removing" and one "selection". c's index then drops from 2
  // to 1, and the freed key can be used again.
  EXPECT_TRUE(list_.remove("PART|3|2"));
  EXPECT_FALSE(list_.remove("PART|3|2"));
  EXPECT_EQ(recorder_["removing"], 1);
  EXPECT_EQ(recorder_["selection"], 1) << "a selected item went";
  EXPECT_EQ(list_.count(), 4u);
  EXPECT_EQ(c->index(), 1u);
  EXPECT_EQ(&list_.item(1), c);
  EXPECT_EQ(list_.selectedItem(), nullptr);
  EXPECT_NE(list_.add("PART|3|2", "reused"), nullptr);
}

// clear drops all items with a single reset and no per-item notifications, and it keeps the
// columns with their captions, widths and alignment.
TEST_F(ListModelTest, ClearKeepsColumnsAndResetsOnce) {
  list_.addColumn("Name");
  // Arguments are caption, width and alignment.
  list_.addColumn("Library", 2000, ColumnAlignment::Right);
  AddItems({"a", "b"});
  list_.clear();
  EXPECT_EQ(recorder_["reset"], 1);
  EXPECT_EQ(recorder_.total(), 1);
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(list_.find("a"), nullptr);
  ASSERT_EQ(list_.columnCount(), 2);
  EXPECT_EQ(list_.columns()[1].caption, "Library");
  EXPECT_EQ(list_.columns()[1].width, 2000);
  EXPECT_EQ(list_.columns()[1].alignment, ColumnAlignment::Right);
  list_.clearColumns();
  EXPECT_EQ(list_.columnCount(), 0);
}

// A sorting scenario: sort column (0 is the item text, n is sub-item n), order, and the expected
// key order.
struct SortCase {
  const char* name;
  int column;
  SortOrder order;
  const char* keys;
};

class ListSortTest : public ListModelTest, public testing::WithParamInterface<SortCase> {};

// Items: key, text, column 1, column 2 (k5 has no column 2).
void FillForSorting(ListModel& list) {
  // Row layout: key, text, then sub-items 1 and 2.
  const std::vector<std::vector<std::string>> rows{{"k1", "beta", "lib2", "x"},
                                                   {"k2", "Alpha", "LIB1", "x"},
                                                   {"k3", "BETA", "lib1", "y"},
                                                   {"k4", "alpha", "Lib2", "x"},
                                                   {"k5", "gamma", "lib1"}};
  for (const auto& row : rows) {
    ListItem* item = list.add(row[0], row[1]);
    // Row entry c goes to sub-item c - 1, so row[2] becomes sub-item 1 and row[3] becomes sub-item
    // 2.
    for (std::size_t c = 2; c < row.size(); ++c) item->setSubItem(static_cast<int>(c) - 1, row[c]);
  }
}

// Changing the sort key or order while sorting is off sends nothing. Turning sorting on sends one
// "reordered" and leaves each item's index matching its position.
TEST_P(ListSortTest, SortsByColumnTextWithoutCaseKeepingEqualsInOrder) {
  const SortCase& c = GetParam();
  FillForSorting(list_);
  recorder_.counts.clear();

  list_.setSortKey(c.column);
  list_.setSortOrder(c.order);
  EXPECT_EQ(recorder_.total(), 0) << "nothing moves while sorting is off";
  list_.setSorted(true);

  EXPECT_EQ(Keys(list_), c.keys);
  EXPECT_EQ(recorder_["reordered"], 1);
  for (std::size_t i = 0; i < list_.count(); ++i) EXPECT_EQ(list_.item(i).index(), i);
}

// Items that compare equal without case keep insertion order in both directions. Ascending text
// gives Alpha(k2) alpha(k4), beta(k1) BETA(k3), gamma(k5), while descending keeps k1 before k3 and
// k2 before k4. Sub-item 1 puts LIB1/lib1 (k2 k3 k5) before lib2/Lib2 (k1 k4). k5 has no sub-item
// 2, so it sorts as "" ahead of x and y. Column 7 is empty everywhere, so nothing moves.
INSTANTIATE_TEST_SUITE_P(
    Columns, ListSortTest,
    testing::Values(SortCase{"TextAscending", 0, SortOrder::Ascending, "k2 k4 k1 k3 k5"},
                    SortCase{"TextDescending", 0, SortOrder::Descending, "k5 k1 k3 k2 k4"},
                    SortCase{"FirstSubItemAscending", 1, SortOrder::Ascending, "k2 k3 k5 k1 k4"},
                    SortCase{"FirstSubItemDescending", 1, SortOrder::Descending, "k1 k4 k2 k3 k5"},
                    SortCase{"MissingSubItemSortsAsEmpty", 2, SortOrder::Ascending, "k5 k1 k2 k4 k3"},
                    SortCase{"ColumnBeyondAllSubItems", 7, SortOrder::Descending, "k1 k2 k3 k4 k5"}),
    [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// Each add goes to its sorted place. "a" lands at 0 before "b", and "a2" (ALPHA, equal to alpha)
// lands after it at 1. Changing the text re-sorts, so "aardvark" moves c to the front. Switching
// to descending keeps a before a2.
TEST_F(ListModelTest, SortedListPlacesNewAndRenamedItems) {
  list_.setSorted(true);
  list_.add("b", "Beta");
  list_.add("a", "alpha");
  list_.add("a2", "ALPHA");
  list_.add("c", "gamma");
  EXPECT_EQ(Keys(list_), "a a2 b c");
  EXPECT_EQ(recorder_.added, (std::vector<std::string>{"b@0", "a@0", "a2@1", "c@3"}));

  list_.find("c")->setText("aardvark");
  EXPECT_EQ(Keys(list_), "c a a2 b");
  list_.setSortOrder(SortOrder::Descending);
  EXPECT_EQ(Keys(list_), "b a a2 c");
  // A sub-item change does not move items sorted by text.
  list_.find("c")->setSubItem(1, "zzz");
  EXPECT_EQ(Keys(list_), "b a a2 c");
}

// In single selection, selecting a replaces c. In multi selection, selections add up and are
// listed in list order. Clicking an already selected item only moves the focus, while clicking an
// unselected item selects it alone. selectAll sends one "selection".
TEST_F(ListModelTest, SingleSelectionReplacesMultiSelectionAccumulates) {
  AddItems({"a", "b", "c", "d"});
  list_.find("c")->setSelected(true);
  list_.find("a")->setSelected(true);
  EXPECT_EQ(Keys(list_.selectedItems()), "a");

  list_.setMultiSelect(true);
  list_.find("d")->setSelected(true);
  list_.find("b")->setSelected(true);
  EXPECT_EQ(Keys(list_.selectedItems()), "a b d") << "in list order, not in order of selecting";
  EXPECT_EQ(list_.selectedCount(), 3u);
  EXPECT_EQ(list_.firstSelected()->key(), "a");
  EXPECT_EQ(list_.selectedItem()->key(), "a");

  list_.userClickItem(*list_.find("d"));
  EXPECT_EQ(list_.selectedItem()->key(), "d") << "the focused selected item";
  EXPECT_EQ(list_.selectedCount(), 3u) << "a click on a selected item keeps the selection";
  list_.userClickItem(*list_.find("c"));
  EXPECT_EQ(Keys(list_.selectedItems()), "c");

  recorder_.counts.clear();
  list_.selectAll();
  EXPECT_EQ(list_.selectedCount(), 4u);
  EXPECT_EQ(recorder_["selection"], 1);
  // setSelection takes the items to select and the item to focus; selectedItem follows the focus.
  list_.setSelection({list_.find("d"), list_.find("b")}, list_.find("d"));
  EXPECT_EQ(Keys(list_.selectedItems()), "b d");
  EXPECT_EQ(list_.selectedItem()->key(), "d");
  list_.clearSelection();
  EXPECT_EQ(list_.selectedItem(), nullptr);
}

TEST_F(ListModelTest, ItemClickReachesTheFormWithTheItemSelected) {
  AddItems({"a", "b"});
  std::string clicked;
  // The form's handler sees the item already selected and focused.
  list_.onItemClick = [&](ListItem& item) { clicked = item.key() + (item.selected() ? " selected" : ""); };
  list_.userClickItem(*list_.find("b"));
  EXPECT_EQ(clicked, "b selected");
  EXPECT_EQ(list_.focusedItem(), list_.find("b"));
}

// Setting the same ghosted state or view style twice sends one notification each; hiding the list
// is reported as a visible change.
TEST_F(ListModelTest, GhostedAndStyleChangesAreReportedOnlyWhenTheyChange) {
  AddItems({"a"});
  ListItem* a = list_.find("a");
  a->setGhosted(true);
  a->setGhosted(true);
  list_.setViewStyle(ListViewStyle::Report);
  list_.setViewStyle(ListViewStyle::Report);
  list_.setVisible(false);

  EXPECT_TRUE(a->ghosted());
  EXPECT_EQ(list_.viewStyle(), ListViewStyle::Report);
  EXPECT_EQ(recorder_["changed"], 1);
  EXPECT_EQ(recorder_["style"], 1);
  EXPECT_EQ(recorder_["visible"], 1);
  a->setGhosted(false);
  EXPECT_FALSE(a->ghosted());
}

// Updates nest, and only the outermost endUpdate tells the view, with a single reset that covers
// the clear, 100000 adds and the selection. Sorting happens once at that point. Texts
// "E100000".."E199999" descend, so item 0 ("PART|3|1", text E100000) ends last at index 99999.
TEST_F(ListModelTest, BulkAddTellsTheViewOnce) {
  list_.setSorted(true);
  list_.setSortOrder(SortOrder::Descending);
  recorder_.counts.clear();
  list_.beginUpdate();
  list_.clear();
  list_.beginUpdate();  // nested, as a lister inside a refresh
  for (int i = 0; i < 100000; ++i) {
    ListItem* item = list_.add("PART|3|" + std::to_string(i + 1), "E" + std::to_string(100000 + i), "PART");
    item->setNumericTag(129);
    item->setSubItem(1, "lib");
  }
  list_.endUpdate();
  EXPECT_EQ(recorder_.total(), 0) << "the inner end tells nothing";
  list_.find("PART|3|1")->setSelected(true);
  list_.endUpdate();

  EXPECT_EQ(recorder_["reset"], 1);
  EXPECT_EQ(recorder_.total(), 1);
  ASSERT_EQ(list_.count(), 100000u);
  EXPECT_EQ(list_.item(0).key(), "PART|3|100000") << "sorted once at the end";
  EXPECT_EQ(list_.find("PART|3|1")->index(), 99999u);
  EXPECT_EQ(list_.selectedItem()->key(), "PART|3|1");

  // An update without changes tells nothing.
  list_.beginUpdate();
  list_.endUpdate();
  EXPECT_EQ(recorder_.total(), 1);
}

// Without beginUpdate each add is reported on its own and no reset is sent.
TEST_F(ListModelTest, AddingOutsideAnUpdateTellsItemByItem) {
  list_.add("a", "a");
  list_.add("b", "b");
  EXPECT_EQ(recorder_["added"], 2);
  EXPECT_EQ(recorder_["reset"], 0);
}

// startLabelEdit works on the selected item and fails if onBeforeLabelEdit sets cancel. A refused
// start counts no "edit". onAfterLabelEdit sees the proposed text, and setting cancel there keeps
// the old text. Two successful starts give two "edit" and two "edit end".
TEST_F(ListModelTest, LabelEditRenamesUnlessCancelled) {
  AddItems({"PART|3|1", "PART|3|2"});
  list_.find("PART|3|2")->setSelected(true);
  bool refuse = true;
  list_.onBeforeLabelEdit = [&](bool& cancel) { cancel = refuse; };
  std::string proposed;
  list_.onAfterLabelEdit = [&](ListItem& item, const std::string& newText, bool& cancel) {
    proposed = item.key() + "=" + newText;
    cancel = newText.find('.') != std::string::npos;
  };

  EXPECT_FALSE(list_.startLabelEdit());
  refuse = false;
  ASSERT_TRUE(list_.startLabelEdit());
  EXPECT_FALSE(list_.userFinishLabelEdit("BAD.NAME"));
  EXPECT_EQ(list_.find("PART|3|2")->text(), "text PART|3|2");
  EXPECT_EQ(proposed, "PART|3|2=BAD.NAME");

  ASSERT_TRUE(list_.startLabelEdit());
  EXPECT_TRUE(list_.userFinishLabelEdit("GOOD"));
  EXPECT_EQ(list_.find("PART|3|2")->text(), "GOOD");
  EXPECT_EQ(list_.editingItem(), nullptr);
  EXPECT_EQ(recorder_["edit"], 2);
  EXPECT_EQ(recorder_["edit end"], 2);
}

// The handler replaces the item under edit. The finish then returns false and does not write
// "renamed" into the fresh item that has the same key.
TEST_F(ListModelTest, LabelEditSurvivesAHandlerThatRefillsTheList) {
  AddItems({"a"});
  list_.find("a")->setSelected(true);
  ASSERT_TRUE(list_.startLabelEdit());
  list_.onAfterLabelEdit = [&](ListItem&, const std::string&, bool&) {
    list_.clear();
    list_.add("a", "fresh");
  };
  EXPECT_FALSE(list_.userFinishLabelEdit("renamed"));
  EXPECT_EQ(list_.find("a")->text(), "fresh");
}

// Without an onOLEStartDrag handler that supplies data and effects, no drag starts. Once it does,
// the observer receives the effects, and completion hands the final effect back to the form.
TEST_F(ListModelTest, DragStartsOnlyWithDataAndEffects) {
  AddItems({"PART|3|1"});
  EXPECT_FALSE(list_.startOLEDrag()) << "the form offered no data";

  list_.onOLEStartDrag = [](DragData& data, int& effects) {
    data.setData(kTextFormat, "E1");
    effects = kDropEffectCopy;
  };
  EXPECT_TRUE(list_.startOLEDrag());
  EXPECT_EQ(recorder_["drag"], 1);
  EXPECT_EQ(recorder_.dragEffects, kDropEffectCopy);

  int completed = -1;
  list_.onOLECompleteDrag = [&](int effect) { completed = effect; };
  list_.userOLECompleteDrag(kDropEffectMove);
  EXPECT_EQ(completed, kDropEffectMove);
}

// The default sort order is ascending, so the first click flips it to descending. That gives the
// FirstSubItemDescending order, and the second click gives ascending.
TEST_F(ListModelTest, ColumnClickGivesTheColumnPosition) {
  list_.onColumnClick = [&](int column) {
    list_.setSortKey(column);
    list_.setSortOrder(list_.sortOrder() == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending);
    list_.setSorted(true);
  };
  FillForSorting(list_);
  list_.userColumnClick(1);
  EXPECT_EQ(Keys(list_), "k1 k4 k2 k3 k5");
  list_.userColumnClick(1);
  EXPECT_EQ(Keys(list_), "k2 k3 k5 k1 k4");
}

// ---- a double click that replaces the listing

// One user event: "down", "up", "dbl", "key", "click <key>", "select <key>"
// (the selection the view reports).
struct GestureCase {
  // Gives the test name, which PrintTo uses to label failures.
  const char* name;
  // When true, the double-click handler clears the list and adds three new items.
  bool doubleClickRelists;  // the double click's handler lists something else
  std::vector<std::string> events;
  const char* selected;  // keys selected at the end
  int itemClicks;        // item clicks the form received
};

void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

class ListGestureTest : public ListModelTest, public testing::WithParamInterface<GestureCase> {};

TEST_P(ListGestureTest, WhatFollowsARelistingDoubleClickCannotSelectInTheNewListing) {
  const GestureCase& c = GetParam();
  list_.setMultiSelect(true);
  AddItems({"PART|2|A.PART", "PART|2|B.PART"});
  int clicks = 0;
  list_.onItemClick = [&](ListItem&) { ++clicks; };
  // After a relisting double click, the item the pointer is on belongs to the new listing.
  list_.onDoubleClick = [&] {
    if (!c.doubleClickRelists) return;
    list_.clear();
    for (const char* key : {"PART|3|1", "PART|3|2", "PART|3|3"}) list_.add(key, key, "PART");
  };
  recorder_.counts.clear();
  for (const std::string& event : c.events) {
    SCOPED_TRACE(event);
    if (event == "down") {
      list_.userMouseDown({kLeftButton, 0, 10, 10});
    } else if (event == "up") {
      list_.userMouseUp({kLeftButton, 0, 10, 10});
    } else if (event == "dbl") {
      list_.userDoubleClick();
    } else if (event == "key") {
      list_.userKeyDown(40, 0);
    } else if (event.rfind("click ", 0) == 0) {
      ListItem* item = list_.find(event.substr(6));
      ASSERT_NE(item, nullptr);
      list_.userClickItem(*item);
    } else if (event.rfind("select ", 0) == 0) {
      ListItem* item = list_.find(event.substr(7));
      ASSERT_NE(item, nullptr);
      const int told = recorder_["selection"];
      // Even when the model refuses the view's selection, it sends "selection", which the
      // expectation below checks.
      list_.userSetSelection({item}, item);
      // A refused selection is told back, so that the view drops what it drew.
      EXPECT_GT(recorder_["selection"], told);
    }
  }
  EXPECT_EQ(Keys(list_.selectedItems()), c.selected);
  EXPECT_EQ(clicks, c.itemClicks);
  // Each sequence must finish with the double-click gesture closed.
  EXPECT_EQ(list_.doubleClickGestureOpen(), false);
}

// QtOrder: after the relisting double click, the view's selection of PART|3|2 is refused, as is
// the click that follows the release. The clear has also dropped B, so nothing is selected and
// only the first click reached the form. NoRelisting: both clicks count and A ends up selected.
// NextPress and NextKey: a new press or key ends the gesture, so the new listing's row is
// accepted. ClickWithoutRelease: with no release, the click is treated as a new one.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ListGestureTest,
    testing::Values(
        // The Qt order: press, click, release, double click (relists), the
        // view's selection under the pointer, release, the item click.
        GestureCase{"QtOrder",
                    true,
                    {"down", "select PART|2|B.PART", "up", "click PART|2|B.PART", "dbl", "select PART|3|2", "up",
                     "click PART|3|2"},
                    "",
                    1},
        // Without relisting the gesture ends as usual.
        GestureCase{"NoRelisting",
                    false,
                    {"down", "up", "click PART|2|B.PART", "dbl", "select PART|2|A.PART", "up", "click PART|2|A.PART"},
                    "PART|2|A.PART",
                    2},
        // A new press after the double click starts afresh.
        GestureCase{"NextPress",
                    true,
                    {"click PART|2|B.PART", "dbl", "up", "down", "select PART|3|3", "up", "click PART|3|3"},
                    "PART|3|3",
                    2},
        // So does a key.
        GestureCase{"NextKey", true, {"click PART|2|A.PART", "dbl", "key", "select PART|3|1"}, "PART|3|1", 1},
        // A click with no release before it is not the end of the gesture (a
        // script clicks without pressing).
        GestureCase{"ClickWithoutRelease", true, {"click PART|2|A.PART", "dbl", "click PART|3|1"}, "PART|3|1", 2}),
    [](const testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

// Releasing the button after a relisting double click leaves the gesture open. A further
// clear-and-add counts as a new listing, which closes it, so the next selection is accepted.
TEST_F(ListModelTest, ANewListingEndsWhatTheDoubleClickLeftOpen) {
  AddItems({"a"});
  list_.onDoubleClick = [&] {
    list_.clear();
    list_.add("b", "b");
  };
  list_.userDoubleClick();
  list_.userMouseUp({kLeftButton, 0, 0, 0});
  EXPECT_TRUE(list_.doubleClickGestureOpen());
  list_.clear();
  list_.add("c", "c");
  list_.userSetSelection({list_.find("c")}, list_.find("c"));
  EXPECT_EQ(Keys(list_.selectedItems()), "c");
  EXPECT_FALSE(list_.doubleClickGestureOpen());
}

// ---- columns and their widths

TEST_F(ListModelTest, ColumnsSetAtOnceTellTheViewOnce) {
  // Column 0 has width 900 and the other 499 use kAutoColumnWidth.
  std::vector<ListColumn> columns;
  for (int i = 0; i < 500; ++i) columns.push_back(ListColumn{"C" + std::to_string(i), i == 0 ? 900 : kAutoColumnWidth});
  // One "columns" event for all 500 columns; setting identical columns again sends nothing, and
  // inside an update the change is folded into the reset, so the total becomes 2.
  list_.setColumns(columns);
  EXPECT_EQ(recorder_["columns"], 1);
  EXPECT_EQ(recorder_.total(), 1);
  ASSERT_EQ(list_.columnCount(), 500);
  EXPECT_EQ(list_.columns()[0].width, 900);
  EXPECT_EQ(list_.columns()[499].caption, "C499");
  // The same columns again (the next page) tell nothing.
  list_.setColumns(columns);
  EXPECT_EQ(recorder_.total(), 1);
  // Inside an update they are part of the one reset.
  list_.beginUpdate();
  list_.setColumns({ListColumn{"Name"}});
  list_.endUpdate();
  EXPECT_EQ(recorder_["reset"], 1);
  EXPECT_EQ(recorder_.total(), 2);
}

// Widths the view reports are stored. Content sizing reaches onColumnResize with byUser false and
// a user drag with byUser true. Out-of-range columns and negative widths are ignored, and the
// observer hears nothing.
TEST_F(ListModelTest, ViewReportedWidthsStayAndReachTheForm) {
  list_.setColumns({ListColumn{"Name", kAutoColumnWidth}, ListColumn{"Package", kAutoColumnWidth}});
  recorder_.counts.clear();
  std::vector<std::string> events;
  list_.onColumnResize = [&](int column, double width, bool byUser) {
    events.push_back(std::to_string(column) + "=" + std::to_string(static_cast<int>(width)) + (byUser ? " user" : ""));
  };
  list_.columnSizedToContent(0, 1200);
  list_.userResizeColumn(1, 2400);
  list_.userResizeColumn(2, 999);   // no such column
  list_.userResizeColumn(-1, 999);  // nor this
  list_.userResizeColumn(1, -5);    // not a width
  EXPECT_EQ(events, (std::vector<std::string>{"0=1200", "1=2400 user"}));
  EXPECT_EQ(list_.columns()[0].width, 1200);
  EXPECT_EQ(list_.columns()[1].width, 2400);
  EXPECT_EQ(recorder_.total(), 0) << "the view already shows the width it reported";
}

}  // namespace
}  // namespace kov::controls

// The tree and list binders mirror their models into Qt widgets and forward
// what the user does in the widgets back to the models.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "controls/ListModel.h"
#include "controls/TreeModel.h"
#include "ui/DragMime.h"
#include "ui/ListBinder.h"
#include "ui/TreeBinder.h"

namespace kov::ui {
namespace {

using controls::ListModel;
using controls::ListViewStyle;
using controls::TreeModel;
using controls::TreeRelation;

std::vector<std::string> topTexts(const QTreeWidget& widget) {
  std::vector<std::string> texts;
  for (int i = 0; i < widget.topLevelItemCount(); ++i) texts.push_back(widget.topLevelItem(i)->text(0).toStdString());
  return texts;
}

std::vector<std::string> childTexts(const QTreeWidgetItem* item) {
  std::vector<std::string> texts;
  for (int i = 0; item != nullptr && i < item->childCount(); ++i)
    texts.push_back(item->child(i)->text(0).toStdString());
  return texts;
}

class TreeBinderTest : public testing::Test {
 protected:
  void SetUp() override {
    tree_.add("", TreeRelation::Last, "PART|1", "Elements", "FOLDERPART", "FOLDERPARTOPEN");
    tree_.add("", TreeRelation::Last, "SYM|1", "Symbols", "FOLDERSYM", "FOLDERSYMOPEN");
    tree_.find("PART|1")->setSorted(true);
    tree_.add("PART|1", TreeRelation::Child, "PART|2|R.PART", "R.PART", "PART");
    tree_.add("PART|1", TreeRelation::Child, "PART|2|C.PART", "C.PART", "PART");
    binder_ = std::make_unique<TreeBinder>(tree_, widget_, TwipsScale{15, 15});
  }

  QTreeWidgetItem* item(const char* key) { return binder_->itemFor(*tree_.find(key)); }

  TreeModel tree_{"treLibTree"};
  QTreeWidget widget_;
  std::unique_ptr<TreeBinder> binder_;
};

TEST_F(TreeBinderTest, BindingShowsTheWholeTreeInModelOrder) {
  EXPECT_EQ(topTexts(widget_), (std::vector<std::string>{"Elements", "Symbols"}));
  // The sorted folder shows its children by text.
  EXPECT_EQ(childTexts(item("PART|1")), (std::vector<std::string>{"C.PART", "R.PART"}));
  EXPECT_FALSE(item("PART|1")->icon(0).isNull());
}

TEST_F(TreeBinderTest, AddRemoveRenameAndSelectFollowTheModel) {
  tree_.add("PART|1", TreeRelation::Child, "PART|2|A.PART", "A.PART", "PART");
  tree_.add("SYM|1", TreeRelation::Child, "SYM|2|X.SYMBOL", "X.SYMBOL", "SYM");
  EXPECT_EQ(childTexts(item("PART|1")), (std::vector<std::string>{"A.PART", "C.PART", "R.PART"}));
  EXPECT_EQ(childTexts(item("SYM|1")), (std::vector<std::string>{"X.SYMBOL"}));

  tree_.find("PART|2|A.PART")->setText("Z.PART");
  EXPECT_EQ(childTexts(item("PART|1")), (std::vector<std::string>{"C.PART", "R.PART", "Z.PART"}));

  tree_.select(tree_.find("PART|2|R.PART"));
  ASSERT_NE(widget_.currentItem(), nullptr);
  EXPECT_EQ(widget_.currentItem()->text(0), "R.PART");

  tree_.remove("PART|2|R.PART");
  EXPECT_EQ(childTexts(item("PART|1")), (std::vector<std::string>{"C.PART", "Z.PART"}));
  tree_.remove("SYM|1");
  EXPECT_EQ(topTexts(widget_), (std::vector<std::string>{"Elements"}));

  tree_.clear();
  EXPECT_EQ(widget_.topLevelItemCount(), 0);
}

TEST_F(TreeBinderTest, ExpandingInTheModelExpandsTheItemAndShowsTheOpenImage) {
  const qint64 closedIcon = item("PART|1")->icon(0).cacheKey();
  tree_.find("PART|1")->setExpanded(true);
  EXPECT_TRUE(item("PART|1")->isExpanded());
  tree_.select(tree_.find("PART|1"));
  EXPECT_NE(item("PART|1")->icon(0).cacheKey(), closedIcon);
}

TEST_F(TreeBinderTest, ClickAndKeyboardReachTheModel) {
  std::vector<std::string> clicked;
  tree_.onNodeClick = [&](controls::TreeNode& node) { clicked.push_back(node.key()); };
  widget_.resize(300, 200);
  widget_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));

  const QRect rect = widget_.visualItemRect(item("SYM|1"));
  QTest::mouseClick(widget_.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  ASSERT_EQ(clicked, (std::vector<std::string>{"SYM|1"}));
  EXPECT_EQ(tree_.selectedNode(), tree_.find("SYM|1"));

  // The item above is reached with the Up key: one click for it, none twice.
  widget_.setFocus();
  QTest::keyClick(&widget_, Qt::Key_Up);
  EXPECT_EQ(clicked, (std::vector<std::string>{"SYM|1", "PART|1"}));
}

// A drag from the list reaches the tree as the model's drag over and drop,
// in the private format of its kind. The enter is taken even where the node
// under it refuses: Qt sends no further moves to a widget that refused the
// enter, so a drag that crossed a library of another kind could never be
// dropped on the right one.
TEST_F(TreeBinderTest, DragsReachTheModelAndARefusedEnterStillGetsItsMoves) {
  constexpr int kFormat = 0xC0F2;
  widget_.resize(300, 200);
  widget_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
  std::vector<std::string> over, dropped;
  auto nodeUnder = [&](const controls::DragEvent& e) {
    const controls::TreeNode* node = tree_.hitTest(e.x, e.y);
    return node != nullptr ? node->key() : std::string();
  };
  tree_.onOLEDragOver = [&](controls::DragEvent& e) {
    const std::string key = nodeUnder(e);
    over.push_back(std::to_string(e.state) + ":" + key);
    // Only an element library takes the drop, and only of the element format.
    e.effect = key.rfind("PART|2|", 0) == 0 && e.data->hasFormat(kFormat) ? controls::kDropEffectCopy
                                                                          : controls::kDropEffectNone;
  };
  tree_.onOLEDragDrop = [&](controls::DragEvent& e) {
    dropped.push_back(nodeUnder(e) + " " + e.data->data(kFormat));
    e.effect = controls::kDropEffectCopy;
  };
  controls::DragData data;
  data.setData(kFormat, "PART|3|R1K");
  std::unique_ptr<QMimeData> mime(toMimeData(data));
  EXPECT_EQ(fromMimeData(*mime).data(kFormat), "PART|3|R1K");

  widget_.expandAll();
  const QPoint refused = widget_.visualItemRect(item("SYM|1")).center();
  const QPoint taken = widget_.visualItemRect(item("PART|2|R.PART")).center();
  QDragEnterEvent enter(refused, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget_.viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted()) << "a refused enter ends the drag for the whole tree";
  QDragMoveEvent moveRefused(refused, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget_.viewport(), &moveRefused);
  EXPECT_FALSE(moveRefused.isAccepted());
  QDragMoveEvent moveTaken(taken, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget_.viewport(), &moveTaken);
  EXPECT_TRUE(moveTaken.isAccepted());
  EXPECT_EQ(moveTaken.dropAction(), Qt::CopyAction);
  QDropEvent drop(taken, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget_.viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(over, (std::vector<std::string>{"0:SYM|1", "2:SYM|1", "2:PART|2|R.PART"}));
  EXPECT_EQ(dropped, (std::vector<std::string>{"PART|2|R.PART PART|3|R1K"}));

  // Plain text of no private format is refused everywhere, the drop too.
  QMimeData text;
  text.setText("R1K");
  QDragMoveEvent plain(taken, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget_.viewport(), &plain);
  EXPECT_FALSE(plain.isAccepted());
}

TEST_F(TreeBinderTest, ExpandingInTheWidgetTellsTheModel) {
  std::vector<std::string> expanded;
  tree_.onExpand = [&](controls::TreeNode& node) { expanded.push_back(node.key()); };
  item("PART|1")->setExpanded(true);
  EXPECT_EQ(expanded, (std::vector<std::string>{"PART|1"}));
  EXPECT_TRUE(tree_.find("PART|1")->expanded());
}

// A right click reaches the tree as the user's right button, down and up,
// with the point in twips, and the node click that follows the press (where
// the form prepares the tree's context menu).
TEST_F(TreeBinderTest, RightClickReachesTheModelAsRightButtonDownClickAndUp) {
  std::vector<std::string> events;
  tree_.onMouseDown = [&](const controls::MouseEvent& e) {
    events.push_back("down " + std::to_string(e.button) + " " + std::to_string(static_cast<int>(e.x)) + "," +
                     std::to_string(static_cast<int>(e.y)));
  };
  tree_.onNodeClick = [&](controls::TreeNode& node) { events.push_back("click " + node.key()); };
  tree_.onMouseUp = [&](const controls::MouseEvent& e) {
    events.push_back("up " + std::to_string(e.button) + " " + std::to_string(static_cast<int>(e.x)) + "," +
                     std::to_string(static_cast<int>(e.y)));
  };
  widget_.resize(300, 200);
  widget_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
  const QPoint at = widget_.visualItemRect(item("SYM|1")).center();
  const std::string twips = std::to_string(at.x() * 15) + "," + std::to_string(at.y() * 15);
  QTest::mousePress(widget_.viewport(), Qt::RightButton, Qt::NoModifier, at);
  QTest::mouseRelease(widget_.viewport(), Qt::RightButton, Qt::NoModifier, at);
  EXPECT_EQ(events, (std::vector<std::string>{"down 2 " + twips, "click SYM|1", "up 2 " + twips}));
  // The hit test of the same point finds the node.
  EXPECT_EQ(tree_.hitTest(at.x() * 15, at.y() * 15), tree_.find("SYM|1"));
}

class ListBinderTest : public testing::Test {
 protected:
  void SetUp() override { binder_ = std::make_unique<ListBinder>(list_, widget_, TwipsScale{15, 15}); }

  ListItemModel& table() { return binder_->itemModel(); }
  std::string cell(int row, int column) { return table().data(table().index(row, column)).toString().toStdString(); }
  std::vector<int> selectedRows() {
    std::vector<int> rows;
    for (const QModelIndex& index : widget_.listView().selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  ListModel list_{"lvwLibList"};
  ListViewWidget widget_;
  std::unique_ptr<ListBinder> binder_;
};

TEST_F(ListBinderTest, AddRemoveAndSelectFollowTheModel) {
  list_.setMultiSelect(true);
  list_.add("k1", "one", "PART");
  list_.add("k2", "two", "PART");
  list_.add("k3", "three", "PART");
  ASSERT_EQ(table().rowCount(), 3);
  EXPECT_EQ(cell(2, 0), "three");

  list_.find("k1")->setSelected(true);
  list_.find("k3")->setSelected(true);
  EXPECT_EQ(selectedRows(), (std::vector<int>{0, 2}));

  list_.remove("k1");
  ASSERT_EQ(table().rowCount(), 2);
  EXPECT_EQ(cell(0, 0), "two");
  EXPECT_EQ(selectedRows(), (std::vector<int>{1}));

  list_.find("k2")->setText("deux");
  EXPECT_EQ(cell(0, 0), "deux");
  list_.clear();
  EXPECT_EQ(table().rowCount(), 0);
}

TEST_F(ListBinderTest, ReportStyleShowsColumnsAndSubItems) {
  list_.addColumn("Name");
  list_.addColumn("Description");
  list_.addColumn("Package");
  controls::ListItem* item = list_.add("PART|3|1", "R100");
  item->setSubItem(1, "Resistor 100R");
  item->setSubItem(2, "R0603");
  list_.setViewStyle(ListViewStyle::Report);

  EXPECT_EQ(&widget_.currentView(), &widget_.reportView());
  ASSERT_EQ(table().columnCount(), 3);
  EXPECT_EQ(table().headerData(1, Qt::Horizontal).toString(), "Description");
  EXPECT_EQ(cell(0, 1), "Resistor 100R");
  EXPECT_EQ(cell(0, 2), "R0603");

  list_.setViewStyle(ListViewStyle::List);
  EXPECT_EQ(&widget_.currentView(), &widget_.listView());
  EXPECT_EQ(widget_.listView().flow(), QListView::TopToBottom);
}

// The small-icon and list styles give every item a cell as wide as the widest
// name, whichever row holds it and however the list was filled.
TEST_F(ListBinderTest, SmallIconAndListCellsFitTheWidestName) {
  const std::string longName = "C0402_100N_25V_X7R_WIDE_NAME";
  widget_.resize(600, 300);
  widget_.show();
  for (ListViewStyle style : {ListViewStyle::SmallIcon, ListViewStyle::List}) {
    SCOPED_TRACE(static_cast<int>(style));
    list_.clear();
    list_.setViewStyle(style);
    list_.beginUpdate();
    list_.add("k1", "R1");
    list_.add("k2", longName);
    list_.add("k3", "R3");
    list_.endUpdate();
    list_.add("k4", longName + "_LATER");  // one by one after the bulk fill
    list_.add("k5", "R5");
    QApplication::processEvents();
    QListView& view = widget_.listView();
    const QFontMetrics metrics(view.font());
    for (int row = 0; row < 5; ++row) {
      const QString text = table().data(table().index(row, 0)).toString();
      EXPECT_GE(view.visualRect(table().index(row, 0)).width(), metrics.horizontalAdvance(text) + 16) << row;
    }
  }
}

TEST_F(ListBinderTest, BulkFillOfTenThousandItemsShowsEveryRow) {
  list_.addColumn("Name");
  list_.addColumn("Index");
  list_.setViewStyle(ListViewStyle::Report);
  widget_.resize(400, 300);
  widget_.show();
  list_.beginUpdate();
  for (int i = 0; i < 10000; ++i) {
    controls::ListItem* item = list_.add("k" + std::to_string(i), "item " + std::to_string(i), "PART");
    item->setSubItem(1, std::to_string(i));
  }
  list_.endUpdate();
  ASSERT_EQ(table().rowCount(), 10000);
  EXPECT_EQ(cell(9999, 0), "item 9999");
  EXPECT_EQ(cell(9999, 1), "9999");

  // The last row can be scrolled into view.
  const QModelIndex last = table().index(9999, 0);
  widget_.reportView().scrollTo(last);
  QApplication::processEvents();
  EXPECT_TRUE(widget_.reportView().viewport()->rect().intersects(widget_.reportView().visualRect(last)));
  EXPECT_GT(widget_.reportView().verticalScrollBar()->maximum(), 0);
}

TEST_F(ListBinderTest, SelectionInTheWidgetReachesTheModel) {
  list_.setMultiSelect(true);
  for (int i = 0; i < 4; ++i) list_.add("k" + std::to_string(i), "item " + std::to_string(i));
  QItemSelectionModel* selection = widget_.listView().selectionModel();
  selection->select(QItemSelection(table().index(1, 0), table().index(2, 0)),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  selection->setCurrentIndex(table().index(2, 0), QItemSelectionModel::NoUpdate);
  ASSERT_EQ(list_.selectedCount(), 2u);
  EXPECT_EQ(list_.selectedItems()[0]->key(), "k1");
  EXPECT_EQ(list_.selectedItems()[1]->key(), "k2");
  EXPECT_EQ(list_.focusedItem(), list_.find("k2"));
}

// Walking the list with the keys clicks each item reached (the preview follows);
// a selection the program changes is no click.
TEST_F(ListBinderTest, ArrowKeysClickTheItemTheyMoveTo) {
  for (int i = 0; i < 3; ++i) list_.add("k" + std::to_string(i), "item " + std::to_string(i));
  std::vector<std::string> clicks;
  list_.onItemClick = [&](controls::ListItem& item) { clicks.push_back(item.key()); };
  widget_.resize(300, 200);
  widget_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
  list_.find("k0")->setSelected(true);
  widget_.listView().setFocus();
  // Small icons flow left to right.
  QTest::keyClick(&widget_.listView(), Qt::Key_Right);
  QTest::keyClick(&widget_.listView(), Qt::Key_Right);
  EXPECT_EQ(clicks, (std::vector<std::string>{"k1", "k2"}));
  EXPECT_EQ(list_.focusedItem(), list_.find("k2"));
  list_.find("k0")->setSelected(true);
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ListBinderTest, ColumnHeaderClickGivesTheColumnPosition) {
  list_.addColumn("Name");
  list_.addColumn("Description");
  list_.add("k", "x");
  list_.setViewStyle(ListViewStyle::Report);
  int clicked = -1;
  list_.onColumnClick = [&](int column) { clicked = column; };
  emit widget_.reportView().header()->sectionClicked(1);
  EXPECT_EQ(clicked, 2);
}

// A double click whose handler lists something else: the release and the
// moves that Qt delivers around it must not select (or click) the item of the
// new listing that now lies under the pointer.
TEST_F(ListBinderTest, DoubleClickThatReplacesTheListingSelectsNothingInTheNewOne) {
  widget_.resize(300, 200);
  widget_.show();
  for (ListViewStyle style : {ListViewStyle::List, ListViewStyle::Report}) {
    SCOPED_TRACE(static_cast<int>(style));
    list_.setViewStyle(style);
    list_.clear();
    for (const char* name : {"a", "b", "c"}) list_.add(std::string("old|") + name, name);
    std::vector<std::string> clicked;
    list_.onItemClick = [&](controls::ListItem& item) { clicked.push_back(item.key()); };
    list_.onDoubleClick = [&] {
      list_.beginUpdate();
      list_.clear();
      for (const char* name : {"x", "y", "z"}) list_.add(std::string("new|") + name, name);
      list_.endUpdate();
    };
    QApplication::processEvents();
    QAbstractItemView& view = widget_.currentView();
    const QPoint at = view.visualRect(table().index(1, 0)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseMove(view.viewport(), at + QPoint(0, 3));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at + QPoint(0, 3));
    QApplication::processEvents();
    ASSERT_EQ(list_.item(1).key(), "new|y");
    EXPECT_EQ(clicked, (std::vector<std::string>{"old|b"}));
    EXPECT_EQ(list_.selectedCount(), 0u);
    EXPECT_TRUE(selectedRows().empty());

    // The next click is the user's own again.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clicked, (std::vector<std::string>{"old|b", "new|y"}));
    EXPECT_EQ(selectedRows(), (std::vector<int>{1}));
  }
}

// The header shows the arrow of the model's sort: on the sorted column, up
// or down as the order is, and none while the list is not sorted.
TEST_F(ListBinderTest, SortArrowFollowsTheModelsSortKeyAndOrder) {
  list_.addColumn("Name");
  list_.addColumn("Package");
  list_.addColumn("Pins");
  for (int i = 0; i < 3; ++i) {
    controls::ListItem* item = list_.add("k" + std::to_string(i), "R" + std::to_string(i));
    item->setSubItem(1, std::string(1, static_cast<char>('c' - i)));
    item->setSubItem(2, std::to_string(i));
  }
  // As the explorer form does it: the key is the column's position minus 1.
  list_.onColumnClick = [&](int column) {
    list_.setSortKey(column - 1);
    list_.setSortOrder(list_.sortOrder() == controls::SortOrder::Ascending ? controls::SortOrder::Descending
                                                                           : controls::SortOrder::Ascending);
    list_.setSorted(true);
  };
  list_.setViewStyle(ListViewStyle::Report);
  widget_.resize(400, 200);
  widget_.show();
  QApplication::processEvents();
  QHeaderView& header = *widget_.reportView().header();
  EXPECT_FALSE(header.isSortIndicatorShown());

  struct Click {
    int section;
    Qt::SortOrder order;
    const char* firstRow;
  };
  const Click clicks[] = {
      {1, Qt::DescendingOrder, "R0"}, {1, Qt::AscendingOrder, "R2"}, {2, Qt::DescendingOrder, "R2"}};
  for (const Click& click : clicks) {
    const QPoint at(header.sectionViewportPosition(click.section) + header.sectionSize(click.section) / 2,
                    header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(header.isSortIndicatorShown());
    EXPECT_EQ(header.sortIndicatorSection(), click.section);
    EXPECT_EQ(header.sortIndicatorOrder(), click.order);
    EXPECT_EQ(cell(0, 0), click.firstRow);
  }
  list_.setSorted(false);
  list_.clear();
  EXPECT_FALSE(header.isSortIndicatorShown());
}

// Columns the model leaves to content are sized to it (at most half the list
// wide) once there are rows, and keep that width on later pages; a width the
// model holds is shown as it is.
TEST_F(ListBinderTest, AutoColumnsFitTheirContentUpToHalfTheList) {
  const std::string longName = "C0402_100N_25V_X7R";
  const std::string path = "/home/user/workspace/libraries/LIB/A_VERY_LONG_FOLDER_NAME/RESISTORS.PART";
  std::vector<std::pair<int, double>> sized;
  list_.onColumnResize = [&](int column, double width, bool byUser) {
    EXPECT_FALSE(byUser);
    sized.emplace_back(column, width);
  };
  list_.addColumn("Name", controls::kAutoColumnWidth);
  list_.addColumn("Library", controls::kAutoColumnWidth);
  list_.addColumn("Pins", 1500);
  list_.setViewStyle(ListViewStyle::Report);
  widget_.resize(600, 300);
  widget_.show();
  auto fill = [&](const std::string& name) {
    list_.beginUpdate();
    list_.clear();
    for (const std::string& text : {std::string("R1"), name}) {
      controls::ListItem* item = list_.add(text, text, "PART");
      item->setSubItem(1, path);
      item->setSubItem(2, "2");
    }
    list_.endUpdate();
  };
  fill(longName);
  QApplication::processEvents();
  QTreeView& view = widget_.reportView();
  QHeaderView& header = *view.header();
  for (int row = 0; row < 2; ++row)
    EXPECT_LE(view.sizeHintForIndex(table().index(row, 0)).width(), header.sectionSize(0));
  EXPECT_LT(header.sectionSize(0), 300);
  EXPECT_EQ(header.sectionSize(1), 300);  // the path is longer than half the list
  EXPECT_EQ(header.sectionSize(2), 100);
  ASSERT_EQ(sized.size(), 2u);
  EXPECT_EQ(sized[0], std::make_pair(0, header.sectionSize(0) * 15.0));
  EXPECT_EQ(sized[1], std::make_pair(1, 300 * 15.0));
  EXPECT_DOUBLE_EQ(list_.columns()[0].width, header.sectionSize(0) * 15.0);

  // The next page, with a longer name, keeps the widths.
  const int nameWidth = header.sectionSize(0);
  fill(longName + "_AND_LONGER_STILL");
  QApplication::processEvents();
  EXPECT_EQ(header.sectionSize(0), nameWidth);
  EXPECT_EQ(sized.size(), 2u);
}

// A column edge the user drags gives the model the new width (twips), as the
// user's; widths the binder sets itself are not reported as such.
TEST_F(ListBinderTest, ColumnWidthTheUserDragsGoesToTheModel) {
  list_.addColumn("Name", 1500);
  list_.addColumn("Package", 1500);
  list_.add("k", "R1")->setSubItem(1, "0603");
  list_.setViewStyle(ListViewStyle::Report);
  widget_.resize(400, 200);
  widget_.show();
  QApplication::processEvents();
  std::vector<std::pair<int, double>> byUser;
  list_.onColumnResize = [&](int column, double width, bool user) {
    if (user) byUser.emplace_back(column, width);
  };
  QHeaderView& header = *widget_.reportView().header();
  const QPoint edge(header.sectionViewportPosition(0) + header.sectionSize(0) - 1, header.height() / 2);
  QTest::mousePress(header.viewport(), Qt::LeftButton, {}, edge);
  QTest::mouseMove(header.viewport(), edge + QPoint(20, 0));
  QTest::mouseMove(header.viewport(), edge + QPoint(40, 0));
  QTest::mouseRelease(header.viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
  EXPECT_EQ(header.sectionSize(0), 140);
  ASSERT_FALSE(byUser.empty());
  EXPECT_EQ(byUser.back(), std::make_pair(0, 140 * 15.0));
  EXPECT_DOUBLE_EQ(list_.columns()[0].width, 140 * 15.0);

  byUser.clear();
  list_.setColumnWidth(1, 3000);
  EXPECT_EQ(header.sectionSize(1), 200);
  EXPECT_TRUE(byUser.empty());
}

// Report cells holding a full path lose its middle, so the file name stays in
// view; other cells are cut at their end as the view says.
TEST_F(ListBinderTest, PathCellsAreCutInTheMiddle) {
  list_.addColumn("Name");
  list_.addColumn("Library");
  list_.add("k", "R100")->setSubItem(1, "/ws/LIB/RESISTORS.PART");
  list_.setViewStyle(ListViewStyle::Report);
  auto* delegate = qobject_cast<ReportItemDelegate*>(widget_.reportView().itemDelegate());
  ASSERT_NE(delegate, nullptr);
  const std::pair<int, Qt::TextElideMode> cells[] = {{0, Qt::ElideRight}, {1, Qt::ElideMiddle}};
  for (const auto& [column, mode] : cells) {
    QStyleOptionViewItem option;
    option.textElideMode = widget_.reportView().textElideMode();
    delegate->initStyleOption(&option, table().index(0, column));
    EXPECT_EQ(option.textElideMode, mode) << column;
  }
}

// With the listing's widest name known, the small-icon and list cells keep
// one size from page to page.
TEST_F(ListBinderTest, SmallIconCellsKeepOneSizeForTheWholeListing) {
  const QString widest = "C0402_100N_25V_X7R_WIDEST_OF_ALL";
  binder_->setListingTextWidth([&](const QFont& font) { return QFontMetrics(font).horizontalAdvance(widest); });
  list_.setViewStyle(ListViewStyle::SmallIcon);
  widget_.resize(600, 300);
  widget_.show();
  std::vector<int> cellWidths;
  for (const std::vector<std::string>& page :
       {std::vector<std::string>{"R1", "R2"}, std::vector<std::string>{"R3", widest.toStdString()}}) {
    list_.beginUpdate();
    list_.clear();
    for (const std::string& name : page) list_.add(name, name);
    list_.endUpdate();
    QApplication::processEvents();
    cellWidths.push_back(widget_.listView().gridSize().width());
  }
  EXPECT_EQ(cellWidths[0], cellWidths[1]);
  EXPECT_GE(cellWidths[0], QFontMetrics(widget_.listView().font()).horizontalAdvance(widest) + 16);
}

// A right click on an item reaches the list as the right button, down and up,
// at the point of the list control (its header included), with the item
// selected by then; in every view style.
TEST_F(ListBinderTest, RightClickReachesTheModelAtThePointOfTheControl) {
  list_.setMultiSelect(true);
  list_.addColumn("Name");
  for (int i = 0; i < 3; ++i) list_.add("k" + std::to_string(i), "item " + std::to_string(i));
  widget_.resize(300, 200);
  widget_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
  for (ListViewStyle style : {ListViewStyle::SmallIcon, ListViewStyle::List, ListViewStyle::Report}) {
    SCOPED_TRACE(static_cast<int>(style));
    list_.setViewStyle(style);
    QApplication::processEvents();
    std::vector<std::string> events;
    const auto record = [&](const char* what, const controls::MouseEvent& e) {
      std::string selected;
      for (const controls::ListItem* item : list_.selectedItems()) selected += item->key();
      events.push_back(std::string(what) + " " + std::to_string(e.button) + " " +
                       std::to_string(static_cast<int>(e.x)) + "," + std::to_string(static_cast<int>(e.y)) + " " +
                       selected);
    };
    list_.onMouseDown = [&](const controls::MouseEvent& e) { record("down", e); };
    list_.onMouseUp = [&](const controls::MouseEvent& e) { record("up", e); };
    QAbstractItemView& view = widget_.currentView();
    const QPoint at = view.visualRect(table().index(1, 0)).center();
    const QPoint inControl = view.viewport()->mapTo(&widget_, at);
    const std::string twips = std::to_string(inControl.x() * 15) + "," + std::to_string(inControl.y() * 15);
    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, Qt::NoModifier, at);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].substr(0, events[0].rfind(' ')), "down 2 " + twips);
    EXPECT_EQ(events[1], "up 2 " + twips + " k1");
  }
}

}  // namespace
}  // namespace kov::ui

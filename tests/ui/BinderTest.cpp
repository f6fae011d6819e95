// The tree and list binders mirror their models into Qt widgets and forward
// what the user does in the widgets back to the models.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "controls/ListModel.h"
#include "controls/TreeModel.h"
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

TEST_F(TreeBinderTest, ExpandingInTheWidgetTellsTheModel) {
  std::vector<std::string> expanded;
  tree_.onExpand = [&](controls::TreeNode& node) { expanded.push_back(node.key()); };
  item("PART|1")->setExpanded(true);
  EXPECT_EQ(expanded, (std::vector<std::string>{"PART|1"}));
  EXPECT_TRUE(tree_.find("PART|1")->expanded());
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

}  // namespace
}  // namespace kov::ui

// The list view over a virtual listing of a million rows: the Qt model counts
// them without a table, reads a row only when the view paints it, and the
// selection and removals go between the views and the list by row.
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <memory>
#include <set>
#include <string>

#include "controls/ListModel.h"
#include "ui/ListBinder.h"
#include "ui/ListItemModel.h"

namespace kov::ui {
namespace {

using controls::IndexRange;
using controls::ListItem;
using controls::ListModel;
using controls::ListViewStyle;
using controls::VirtualRows;

constexpr std::size_t kMillion = 1'000'000;

// Rows "OBJ|n" named "Name n", remembering which were filled.
struct Listing {
  std::set<std::size_t> filled;
  int fills = 0;

  VirtualRows rows(std::size_t count) {
    VirtualRows rows;
    rows.count = count;
    rows.fill = [this](std::size_t index, ListItem& item) {
      filled.insert(index);
      ++fills;
      item.setKey("OBJ|" + std::to_string(index));
      item.setText("Name " + std::to_string(index));
      item.setSmallIcon("PART");
      item.setSubItem(1, "value " + std::to_string(index));
    };
    return rows;
  }
};

void settle() {
  // The list view lays out a long listing in batches, one per pass of the loop.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

TEST(ListVirtualItemModelTest, CountsAMillionRowsAndReadsOnlyTheRowAsked) {
  ListModel list("lvwLibList");
  list.addColumn("Name");
  list.addColumn("Value");
  Listing listing;
  list.setVirtualRows(listing.rows(kMillion));
  ListItemModel model(list);
  EXPECT_EQ(model.rowCount(), 1'000'000);
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(listing.fills, 0);

  EXPECT_EQ(model.data(model.index(999'999, 0)).toString(), "Name 999999");
  EXPECT_EQ(model.data(model.index(999'999, 1)).toString(), "value 999999");
  EXPECT_EQ(listing.filled, std::set<std::size_t>{999'999});
  const ListItem* last = model.itemAt(999'999);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(model.rowOf(*last), 999'999);
  EXPECT_EQ(model.itemAt(1'000'000), nullptr);
  EXPECT_FALSE(model.data(model.index(1'000'000, 0)).isValid());
}

// Qt's own checks of a model, through removals and a return to ordinary items.
TEST(ListVirtualItemModelTest, StaysAConsistentQtModelThroughRemovals) {
  ListModel list("lvwLibList");
  list.addColumn("Name");
  list.addColumn("Value");
  Listing listing;
  ListViewWidget widget;
  ListBinder binder(list, widget, TwipsScale{15, 15});
  QAbstractItemModelTester tester(&binder.itemModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
  list.setVirtualRows(listing.rows(40));
  ListItemModel& model = binder.itemModel();
  ASSERT_EQ(model.rowCount(), 40);

  int removedFirst = -1;
  int countAtRemoval = -1;
  QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved,
                   [&](const QModelIndex&, int first, int) { removedFirst = first; });
  QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                   [&](const QModelIndex&, int, int) { countAtRemoval = model.rowCount(); });
  list.remove(list.item(10));
  EXPECT_EQ(removedFirst, 10);
  EXPECT_EQ(countAtRemoval, 39);
  EXPECT_EQ(model.rowCount(), 39);
  EXPECT_EQ(model.data(model.index(10, 0)).toString(), "Name 11");
  EXPECT_EQ(model.data(model.index(38, 0)).toString(), "Name 39");

  // Adding makes the rows ordinary items: the table holds them again.
  ASSERT_NE(list.add("new", "New"), nullptr);
  EXPECT_FALSE(list.virtualRows());
  EXPECT_EQ(model.rowCount(), 40);
  EXPECT_EQ(model.data(model.index(39, 0)).toString(), "New");
  EXPECT_EQ(model.data(model.index(10, 0)).toString(), "Name 11");
}

struct StyleCase {
  const char* name;
  ListViewStyle style;
  // Rows the style reads besides those it paints: the list styles measure a
  // page's worth of names for their cells.
  std::size_t measured;
};

class ListVirtualViewTest : public testing::TestWithParam<StyleCase> {
 protected:
  void SetUp() override {
    list_.addColumn("Name");
    list_.addColumn("Value");
    list_.setMultiSelect(true);
    list_.setViewStyle(GetParam().style);
    binder_ = std::make_unique<ListBinder>(list_, widget_, TwipsScale{15, 15});
    widget_.resize(400, 300);
    list_.setVirtualRows(listing_.rows(kMillion));
    widget_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
    settle();
    (void)widget_.grab();
    settle();
  }

  // Rows a view of this size can show at once, with room for partly shown ones.
  std::size_t visibleRows() const {
    QAbstractItemView& view = widget_.currentView();
    const QModelIndex first = view.indexAt(QPoint(1, 1));
    const int rowHeight = std::max(1, view.visualRect(first.isValid() ? first : view.model()->index(0, 0)).height());
    const QSize cell = GetParam().style == ListViewStyle::Report ? QSize(view.viewport()->width(), rowHeight)
                                                                 : widget_.listView().gridSize();
    const int across = std::max(1, view.viewport()->width() / std::max(1, cell.width()) + 1);
    const int down = view.viewport()->height() / std::max(1, cell.height()) + 2;
    return static_cast<std::size_t>(across * down);
  }

  ListModel list_{"lvwLibList"};
  Listing listing_;
  ListViewWidget widget_;
  std::unique_ptr<ListBinder> binder_;
};

TEST_P(ListVirtualViewTest, ShowingAMillionRowsFillsOnlyThePaintedOnes) {
  QAbstractItemView& view = widget_.currentView();
  EXPECT_EQ(view.model()->rowCount(), 1'000'000);
  EXPECT_TRUE(view.isVisible());
  // The first row is shown, and read.
  EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(view.model()->index(0, 0))));
  EXPECT_EQ(listing_.filled.count(0), 1U);
  // Besides the measured page, only rows near the top (and the last row, which
  // Qt samples for the size of every row) were read.
  const std::size_t near = std::max(GetParam().measured, visibleRows());
  for (std::size_t index : listing_.filled)
    EXPECT_TRUE(index < near || index == kMillion - 1) << "row " << index << " read, near " << near;
  EXPECT_LE(list_.materialisedCount(), near + 1);
}

TEST_P(ListVirtualViewTest, TheLastRowIsShownOnRequestWithoutReadingTheRest) {
  ListItem& last = list_.item(kMillion - 1);
  list_.setSelectedItem(&last);
  list_.ensureVisible(last);
  settle();
  (void)widget_.grab();
  QAbstractItemView& view = widget_.currentView();
  const QModelIndex index = view.model()->index(static_cast<int>(kMillion - 1), 0);
  EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(index)));
  EXPECT_TRUE(view.selectionModel()->isSelected(index));
  EXPECT_EQ(view.selectionModel()->currentIndex(), index);
  EXPECT_LT(listing_.fills, static_cast<int>(GetParam().measured + 3 * visibleRows()));
}

TEST_P(ListVirtualViewTest, SelectAllGoesBothWaysByRuns) {
  // The user selects everything in the view.
  widget_.currentView().selectAll();
  EXPECT_EQ(list_.selectedCount(), kMillion);
  EXPECT_EQ(list_.selectedRanges(), (std::vector<IndexRange>{{0, kMillion - 1}}));
  // A form clears and sets a run; the view follows.
  list_.setSelection(std::vector<IndexRange>{{500'000, 500'009}}, 500'000);
  const QItemSelection shown = widget_.currentView().selectionModel()->selection();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown.first().top(), 500'000);
  EXPECT_EQ(shown.first().bottom(), 500'009);
  EXPECT_LT(listing_.fills, static_cast<int>(GetParam().measured + 3 * visibleRows()));
}

INSTANTIATE_TEST_SUITE_P(Styles, ListVirtualViewTest,
                         testing::Values(StyleCase{"Report", ListViewStyle::Report, 0},
                                         StyleCase{"List", ListViewStyle::List, 1000},
                                         StyleCase{"SmallIcon", ListViewStyle::SmallIcon, 1000},
                                         StyleCase{"Icon", ListViewStyle::Icon, 0}),
                         [](const testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kov::ui

// The explorer window on a workspace with a library of 100,010 elements: the
// list view holds exactly the rows of the page shown, the paging bar's
// buttons and page box work as the user uses them, the tree shows the open
// folder on the selected library, and the report view shows the columns.
// Also: the columns fit their content and keep the user's widths, the
// small-icon cells keep one size over a listing, library files open by
// double click and by Enter, and at its smallest the window still shows
// every pane and the whole page caption.
#include <gtest/gtest.h>
#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/LibraryKinds.h"
#include "catalogue/PaneLayout.h"
#include "explorer/ExplorerComponent.h"
#include "kernel/LibraryFile.h"
#include "kernel/RealKernel.h"
#include "testsupport/SampleWorkspace.h"
#include "testsupport/TempFolder.h"
#include "ui/ExplorerWindow.h"
#include "ui/Icons.h"
#include "ui/ListBinder.h"
#include "ui/QtDesktop.h"
#include "ui/SimpleBinders.h"

namespace kov::ui {
namespace {

namespace fs = std::filesystem;

constexpr int kHugeCount = 100010;  // 2001 pages of 50, the last one of 10
constexpr const char* kHuge = "HUGE.PART";
// Two pages: short names on the first, one long name on the second.
constexpr int kMixedCount = 60;
constexpr const char* kMixed = "MIXED.PART";
constexpr const char* kMixedLongName = "M55_WITH_A_NAME_MUCH_LONGER_THAN_THE_OTHERS";

kernel::Element sampleElement(std::string name, int i) {
  kernel::Element e;
  e.name = std::move(name);
  e.description = kernel::elementDescription(
      "0603", {"Element " + std::to_string(i), "", "", "Acme", "R", "SMD", "0603", "", "", "RESISTOR"});
  e.symbols = {"RESISTOR"};
  e.package = "0603";
  return e;
}

bool writeLibrary(const fs::path& path, const std::vector<kernel::LibObject>& objects) {
  auto lib = kernel::LibraryFile::open(path.string(), kernel::LibType::Element, kernel::LibraryFile::Mode::Write);
  return lib && lib->saveMany(objects);
}

class ExplorerListViewTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = std::make_unique<test::TempFolder>();
    workspace_ = *root_ / "ws";
    std::string output;
    ASSERT_TRUE(test::WriteSampleWorkspace(workspace_, {}, &output)) << output;
    std::vector<kernel::LibObject> objects;
    objects.reserve(kHugeCount);
    for (int i = 1; i <= kHugeCount; ++i) objects.push_back(sampleElement("E" + std::to_string(1000000 + i), i));
    ASSERT_TRUE(writeLibrary(workspace_ / "LIB" / kHuge, objects));
    objects.clear();
    for (int i = 1; i <= kMixedCount; ++i) {
      const std::string name = i == 55 ? kMixedLongName : "M" + std::to_string(10 + i);
      objects.push_back(sampleElement(name, i));
    }
    ASSERT_TRUE(writeLibrary(workspace_ / "LIB" / kMixed, objects));
  }
  static void TearDownTestSuite() { root_.reset(); }

  void SetUp() override {
    kernel_.E_SetString("IniFile", (workspace_ / "suite.ini").string());
    kernel_.E_SetString("PRODUCT_NAME", "Tavro2K");
    for (const char* key : {"MAINWIDTH", "ChkPathExplr", "SSQ"}) kernel_.E_SetString(key, "0");
    ASSERT_GT(kernel_.loadDesignFile((workspace_ / "design.json").string()), 0);
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path user = *root_ / ("user_" + test);
    fs::remove_all(user);
    component_ = std::make_unique<explorer::ExplorerComponent>(kernel_, desktop_, user);
    component_->link.serverPath = KOV_SHARE_DIR;
    ASSERT_TRUE(component_->Load(0));
    window_ = dynamic_cast<ExplorerWindow*>(desktop_.viewFor(form()));
    ASSERT_NE(window_, nullptr);
    QApplication::processEvents();
  }
  void TearDown() override {
    component_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  explorer::frmLibexplr& form() { return component_->explorer(); }
  QAbstractItemModel& rows() { return *window_->list().listView().model(); }
  QString rowText(int row, int column = 0) { return rows().data(rows().index(row, column)).toString(); }
  std::string rowKey(int row) {
    const controls::ListItem* item = static_cast<ListItemModel&>(rows()).itemAt(row);
    return item != nullptr ? item->key() : std::string();
  }
  // The name of object k (from 1) of the element listing.
  QString objectName(int k) {
    return QString::fromStdString(form().catalogue()->lists.listing(catalogue::kElementKind).nameAt(k));
  }

  QTreeWidgetItem* treeItem(const QString& text) {
    const QList<QTreeWidgetItem*> found = window_->tree().findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.size() == 1 ? found.front() : nullptr;
  }

  // The row of the list item with that key, -1 when none.
  int rowOfKey(const std::string& key) {
    for (int row = 0; row < rows().rowCount(); ++row) {
      if (rowKey(row) == key) return row;
    }
    return -1;
  }
  std::vector<int> viewSelection() {
    std::vector<int> selected;
    for (const QModelIndex& index : window_->list().listView().selectionModel()->selectedRows()) {
      selected.push_back(index.row());
    }
    return selected;
  }

  // Every pane inside the window as it is: the form knows its real size, the
  // paging bar's controls sit side by side in the bar, the caption whole.
  void expectWholeWindow() {
    const QWidget& area = window_->paneArea();
    const TwipsScale& scale = window_->scale();
    EXPECT_GE(area.width() * scale.x, catalogue::kMinFormWidth);
    EXPECT_GE(area.height() * scale.y, catalogue::kMinFormHeight);
    EXPECT_DOUBLE_EQ(form().width(), area.width() * scale.x);
    EXPECT_DOUBLE_EQ(form().height(), area.height() * scale.y);

    const QRect list = window_->list().geometry();
    const QRect paging = window_->pagingBar().geometry();
    const QRect status = window_->statusBar().geometry();
    EXPECT_TRUE(window_->statusBar().isVisible());
    EXPECT_EQ(status.bottom(), area.height() - 1);
    EXPECT_GT(list.height(), 0);
    EXPECT_GT(paging.top(), list.bottom());
    EXPECT_LE(paging.bottom(), status.top());
    EXPECT_LE(paging.right(), area.width() - 1);

    QLineEdit& caption = window_->pageCaption();
    EXPECT_EQ(caption.text(), "Page : 1 of 2001");
    EXPECT_GE(caption.width(), caption.fontMetrics().horizontalAdvance(caption.text()) + 4);
    std::vector<QRect> placed;
    for (QWidget* control : std::initializer_list<QWidget*>{&window_->pagingButton(0), &window_->pagingButton(1),
                                                            &window_->pageNumber(), &caption, &window_->pagingButton(2),
                                                            &window_->pagingButton(3), &window_->pagingButton(4)}) {
      SCOPED_TRACE(control->objectName().toStdString());
      EXPECT_TRUE(QRect(QPoint(0, 0), paging.size()).contains(control->geometry()));
      for (const QRect& other : placed) EXPECT_FALSE(other.intersects(control->geometry()));
      placed.push_back(control->geometry());
    }
  }

  // The user clicks the tree item's text.
  void clickTreeItem(QTreeWidgetItem& item) {
    QTreeWidget& tree = window_->tree();
    tree.scrollToItem(&item);
    QApplication::processEvents();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(&item).center());
    QApplication::processEvents();
  }

  // Exactly the rows of page `page` of the huge library, objects first..last.
  void expectPage(int page, int first, int last) {
    ASSERT_EQ(rows().rowCount(), last - first + 1);
    for (int row = 0; row < rows().rowCount(); ++row) {
      EXPECT_EQ(rowKey(row), "PART|3|" + std::to_string(first + row));
      EXPECT_EQ(rowText(row), objectName(first + row));
    }
    EXPECT_EQ(window_->pageNumber().text(), QString::number(page));
    EXPECT_EQ(window_->pageCaption().text(), QStringLiteral("Page : %1 of 2001").arg(page));
  }

  static std::unique_ptr<test::TempFolder> root_;
  static fs::path workspace_;
  kernel::RealKernel kernel_;
  QtDesktop desktop_;
  std::unique_ptr<explorer::ExplorerComponent> component_;
  ExplorerWindow* window_ = nullptr;
};

std::unique_ptr<test::TempFolder> ExplorerListViewTest::root_;
fs::path ExplorerListViewTest::workspace_;

TEST_F(ExplorerListViewTest, ViewHoldsExactlyThePageRowsAndThePagingBarPages) {
  QTreeWidgetItem* huge = treeItem(kHuge);
  ASSERT_NE(huge, nullptr);
  clickTreeItem(*huge);
  ASSERT_EQ(form().catalogue()->lists.listing(catalogue::kElementKind).count(), kHugeCount);
  expectPage(1, 1, 50);
  EXPECT_FALSE(window_->pagingButton(0).isEnabled());
  EXPECT_FALSE(window_->pagingButton(1).isEnabled());
  EXPECT_TRUE(window_->pagingButton(2).isEnabled());
  EXPECT_TRUE(window_->pagingButton(3).isEnabled());

  QTest::mouseClick(&window_->pagingButton(2), Qt::LeftButton);
  expectPage(2, 51, 100);
  EXPECT_TRUE(window_->pagingButton(0).isEnabled());

  // The last page typed into the page box; Enter goes to the form's handler.
  QLineEdit& box = window_->pageNumber();
  box.setFocus();
  box.selectAll();
  QTest::keyClicks(&box, "2001");
  QTest::keyClick(&box, Qt::Key_Return);
  expectPage(2001, 100001, kHugeCount);
  EXPECT_FALSE(window_->pagingButton(2).isEnabled());
  EXPECT_FALSE(window_->pagingButton(3).isEnabled());
  EXPECT_EQ(box.selectedText(), QStringLiteral("2001"));

  // A page out of range is refused and the box shows the page again.
  box.selectAll();
  QTest::keyClicks(&box, "0");
  QTest::keyClick(&box, Qt::Key_Return);
  expectPage(2001, 100001, kHugeCount);
}

TEST_F(ExplorerListViewTest, TreeShowsTheOpenFolderOnTheSelectedLibraryAndReportShowsColumns) {
  QTreeWidgetItem* bulk = treeItem("BULK.PART");
  QTreeWidgetItem* huge = treeItem(kHuge);
  ASSERT_NE(bulk, nullptr);
  ASSERT_NE(huge, nullptr);
  const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  clickTreeItem(*bulk);
  EXPECT_EQ(image(bulk->icon(0)), image(iconForKey("FOLDERPARTOPEN")));
  EXPECT_EQ(image(huge->icon(0)), image(iconForKey("FOLDERPART")));
  clickTreeItem(*huge);
  EXPECT_EQ(image(bulk->icon(0)), image(iconForKey("FOLDERPART")));
  EXPECT_EQ(image(huge->icon(0)), image(iconForKey("FOLDERPARTOPEN")));

  EXPECT_EQ(&window_->list().currentView(), &window_->list().listView());
  form().SetListStyle(3);
  QApplication::processEvents();
  ASSERT_EQ(&window_->list().currentView(), &window_->list().reportView());
  const controls::ListModel& list = form().lvwLibList;
  ASSERT_GT(list.columnCount(), 2);
  QHeaderView& header = *window_->list().reportView().header();
  ASSERT_EQ(header.count(), list.columnCount());
  for (int column = 0; column < list.columnCount(); ++column) {
    EXPECT_EQ(rows().headerData(column, Qt::Horizontal).toString().toStdString(),
              list.columns()[static_cast<std::size_t>(column)].caption);
  }
  ASSERT_EQ(rows().rowCount(), 50);
  for (int row = 0; row < 50; ++row) {
    for (int column = 1; column < list.columnCount(); ++column) {
      EXPECT_EQ(rowText(row, column).toStdString(),
                form().catalogue()->lists.listing(catalogue::kElementKind).columnText(row + 1,
                                                     form().catalogue()->listers().visibleColumns()[column - 1]));
    }
  }
  EXPECT_EQ(rowText(0, 1).toStdString(), (workspace_ / "LIB" / kHuge).string());
}

// A library file in the kind's listing opens by double click and by Enter;
// the object listing that replaces the files has nothing selected, though
// the pointer stays where the library's row was.
TEST_F(ExplorerListViewTest, LibraryFileOpensByDoubleClickAndByEnterWithNothingSelectedThere) {
  const controls::TreeNode* folder = form().treLibTree.find(catalogue::kindFolderKey(catalogue::kElementKind));
  ASSERT_NE(folder, nullptr);
  for (const bool byEnter : {false, true}) {
    SCOPED_TRACE(byEnter ? "Enter" : "double click");
    QTreeWidgetItem* folderItem = treeItem(QString::fromStdString(folder->text()));
    ASSERT_NE(folderItem, nullptr);
    clickTreeItem(*folderItem);
    const std::string bulkKey = catalogue::libraryKey(catalogue::kElementKind, "BULK.PART");
    const int row = rowOfKey(bulkKey);
    ASSERT_GE(row, 0);
    QAbstractItemView& view = window_->list().currentView();
    view.scrollTo(rows().index(row, 0));
    QApplication::processEvents();
    const QPoint at = view.visualRect(rows().index(row, 0)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    if (byEnter) {
      QTest::keyClick(&view, Qt::Key_Return);
    } else {
      QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
      QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
    }
    QApplication::processEvents();
    ASSERT_NE(form().treLibTree.selectedNode(), nullptr);
    EXPECT_EQ(form().treLibTree.selectedNode()->key(), bulkKey);
    ASSERT_GT(rows().rowCount(), 0);
    EXPECT_EQ(catalogue::NodeKey::Parse(rowKey(0)).level, catalogue::kObjectLevel);
    EXPECT_EQ(form().lvwLibList.selectedCount(), 0u);
    EXPECT_TRUE(viewSelection().empty());
  }
}

// The report view's columns fit their content on the first listing (no
// column wider than half the list), the Library column keeps the file name
// of its path in view, and a width the user drags stays over pages and
// listings of the kind.
TEST_F(ExplorerListViewTest, ReportColumnsFitTheirContentAndKeepTheUsersWidth) {
  QTreeWidgetItem* huge = treeItem(kHuge);
  QTreeWidgetItem* bulk = treeItem("BULK.PART");
  ASSERT_NE(huge, nullptr);
  ASSERT_NE(bulk, nullptr);
  form().SetListStyle(3);
  clickTreeItem(*huge);
  QApplication::processEvents();
  QTreeView& report = window_->list().reportView();
  QHeaderView& header = *report.header();
  const int half = window_->list().width() / 2;
  ASSERT_EQ(header.count(), form().lvwLibList.columnCount());
  for (int column = 0; column < header.count(); ++column) {
    SCOPED_TRACE(column);
    EXPECT_LE(header.sectionSize(column), std::max(half, header.minimumSectionSize()));
    for (int row = 0; row < rows().rowCount(); ++row) {
      const int wanted = report.sizeHintForIndex(rows().index(row, column)).width();
      ASSERT_TRUE(wanted <= header.sectionSize(column) || header.sectionSize(column) == half) << row;
    }
  }
  auto* delegate = qobject_cast<ReportItemDelegate*>(report.itemDelegate());
  ASSERT_NE(delegate, nullptr);
  QStyleOptionViewItem library;
  delegate->initStyleOption(&library, rows().index(0, 1));
  EXPECT_EQ(library.textElideMode, Qt::ElideMiddle);

  // The user widens the name column by dragging its edge.
  const int dragged = header.sectionSize(0) + 30;
  const QPoint edge(header.sectionViewportPosition(0) + header.sectionSize(0) - 1, header.height() / 2);
  QTest::mousePress(header.viewport(), Qt::LeftButton, {}, edge);
  QTest::mouseMove(header.viewport(), edge + QPoint(15, 0));
  QTest::mouseMove(header.viewport(), edge + QPoint(30, 0));
  QTest::mouseRelease(header.viewport(), Qt::LeftButton, {}, edge + QPoint(30, 0));
  ASSERT_EQ(header.sectionSize(0), dragged);

  QTest::mouseClick(&window_->pagingButton(2), Qt::LeftButton);
  EXPECT_EQ(header.sectionSize(0), dragged);
  clickTreeItem(*bulk);
  clickTreeItem(*huge);
  QApplication::processEvents();
  EXPECT_EQ(header.sectionSize(0), dragged);
}

// In the small-icon style every page of a listing gets the same cells, wide
// enough for the longest name of the whole listing.
TEST_F(ExplorerListViewTest, SmallIconCellsKeepOneSizeOverEveryPageOfTheListing) {
  QTreeWidgetItem* mixed = treeItem(kMixed);
  ASSERT_NE(mixed, nullptr);
  form().SetListStyle(0);
  clickTreeItem(*mixed);
  QListView& view = window_->list().listView();
  const QSize first = view.gridSize();
  ASSERT_EQ(window_->pageCaption().text(), "Page : 1 of 2");
  QTest::mouseClick(&window_->pagingButton(2), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(window_->pageCaption().text(), "Page : 2 of 2");
  EXPECT_EQ(view.gridSize(), first);
  EXPECT_GE(first.width(), view.fontMetrics().horizontalAdvance(kMixedLongName) + 16);
}

// Shrunk far below its smallest size, the window keeps that size, the form
// hears the size the window really has, and every pane shows: the list, the
// paging bar with the whole page caption, and the status bar.
TEST_F(ExplorerListViewTest, AtItsSmallestTheWindowShowsEveryPaneAndTheWholePageCaption) {
  QTreeWidgetItem* huge = treeItem(kHuge);
  ASSERT_NE(huge, nullptr);
  clickTreeItem(*huge);
  // The splitter at its leftmost place.
  window_->dropSplitterAt(window_->tree().geometry().topLeft() + QPoint(1, 10));
  QApplication::processEvents();
  for (const QSize requested : {QSize(400, 100), QSize(100, 60)}) {
    SCOPED_TRACE(requested.width());
    window_->mainWindow().resize(requested);
    QApplication::processEvents();
    expectWholeWindow();
  }
}

}  // namespace
}  // namespace kov::ui

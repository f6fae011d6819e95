// The explorer window on a workspace with a library of 100,010 elements: the
// list view holds exactly the rows of the page shown, the paging bar's
// buttons and page box work as the user uses them, the tree shows the open
// folder on the selected library, and the report view shows the columns.
#include <gtest/gtest.h>
#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/ExplorerCatalogue.h"
#include "explorer/ExplorerComponent.h"
#include "kernel/LibraryFile.h"
#include "kernel/RealKernel.h"
#include "testsupport/SampleWorkspace.h"
#include "testsupport/TempFolder.h"
#include "ui/ExplorerWindow.h"
#include "ui/Icons.h"
#include "ui/ListBinder.h"
#include "ui/QtDesktop.h"

namespace kov::ui {
namespace {

namespace fs = std::filesystem;

constexpr int kHugeCount = 100010;  // 2001 pages of 50, the last one of 10
constexpr const char* kHuge = "HUGE.PART";

class ExplorerListViewTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = std::make_unique<test::TempFolder>();
    workspace_ = *root_ / "ws";
    std::string output;
    ASSERT_TRUE(test::WriteSampleWorkspace(workspace_, {}, &output)) << output;
    std::vector<kernel::LibObject> objects;
    objects.reserve(kHugeCount);
    for (int i = 1; i <= kHugeCount; ++i) {
      kernel::Element e;
      e.name = "E" + std::to_string(1000000 + i);
      e.description = kernel::elementDescription(
          "0603", {"Element " + std::to_string(i), "", "", "Acme", "R", "SMD", "0603", "", "", "RESISTOR"});
      e.symbols = {"RESISTOR"};
      e.package = "0603";
      objects.push_back(std::move(e));
    }
    auto lib = kernel::LibraryFile::open((workspace_ / "LIB" / kHuge).string(), kernel::LibType::Element,
                                         kernel::LibraryFile::Mode::Write);
    ASSERT_TRUE(lib && lib->saveMany(objects));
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
    return QString::fromStdString(form().catalogue()->lists.NameAt(catalogue::kElementKind, k));
  }

  QTreeWidgetItem* treeItem(const QString& text) {
    const QList<QTreeWidgetItem*> found = window_->tree().findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.size() == 1 ? found.front() : nullptr;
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
  ASSERT_EQ(form().catalogue()->lists.UpperBound(catalogue::kElementKind), kHugeCount);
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
                form().catalogue()->lists.ColumnText(catalogue::kElementKind, row + 1,
                                                     form().catalogue()->listers().visibleColumns()[column - 1]));
    }
  }
  EXPECT_EQ(rowText(0, 1).toStdString(), (workspace_ / "LIB" / kHuge).string());
}

}  // namespace
}  // namespace kov::ui

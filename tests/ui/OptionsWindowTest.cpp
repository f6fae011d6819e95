// The options dialog's window: tabs, check lists and the settings table
// follow the form, and the user's checks, edits, keys and popup choices go
// back to it.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>

#include "dialogs/frmOptions.h"
#include "kernel/RealKernel.h"
#include "testsupport/ExplorerParts.h"
#include "testsupport/TempFolder.h"
#include "ui/OptionsWindow.h"
#include "ui/QtDesktop.h"

namespace kov::ui {
namespace {

// The centre of an entry's check box, where the user clicks to toggle it.
QPoint checkBoxCentre(QListWidget& list, int row) {
  QStyleOptionViewItem option;
  option.initFrom(list.viewport());
  option.rect = list.visualItemRect(list.item(row));
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = list.item(row)->text();
  return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
}

// A desktop style that cuts tab captions and prefers no scroll arrows, as
// some desktops do; the application's style comes back afterwards.
class ElidingTabsStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_TabBar_ElideMode) return Qt::ElideRight;
    if (hint == SH_TabBar_PreferNoArrows) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

class ScopedAppStyle {
 public:
  explicit ScopedAppStyle(QStyle* style) : previous_(QApplication::style()->name()) { QApplication::setStyle(style); }
  ~ScopedAppStyle() { QApplication::setStyle(QStyleFactory::create(previous_)); }
  ScopedAppStyle(const ScopedAppStyle&) = delete;
  ScopedAppStyle& operator=(const ScopedAppStyle&) = delete;

 private:
  QString previous_;
};

class OptionsWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ctx_ = std::make_unique<test::ExplorerParts>(kernel_, desktop_, support::UserSettings(dir_ / "user"));
    ctx_->services.profile.setIniFile((dir_ / "suite.ini").string());
    for (host::OptionTable& table : options_.columns) table = {{"Library", 1}, {"Name", 0}, {"Pins", 1}};
    options_.general = {{"Display Mode", 0}, {"Items in Page", 50}};
  }
  void TearDown() override {
    // A form leaves the desktop before it goes, as ShowExplorerOptions unloads it.
    if (form_) desktop_.formUnloaded(*form_);
    form_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ctx_.reset();
  }

  // The dialog loaded with Mode 2, shown and active.
  OptionsWindow& open() {
    if (form_) desktop_.formUnloaded(*form_);
    form_ = std::make_unique<dialogs::frmOptions>(ctx_->services, ctx_->presentation, options_);
    form_->setMode(2);
    auto* view = dynamic_cast<OptionsWindow*>(desktop_.viewFor(*form_));
    EXPECT_NE(view, nullptr);
    form_->setVisible(true);
    QApplication::setActiveWindow(&view->window());
    QApplication::processEvents();
    return *view;
  }

  test::TempFolder dir_;
  kernel::RealKernel kernel_;
  QtDesktop desktop_;
  std::unique_ptr<test::ExplorerParts> ctx_;
  host::ExplorerOptions options_;
  std::unique_ptr<dialogs::frmOptions> form_;
};

TEST_F(OptionsWindowTest, TabsAndListsFollowTheFormBothWays) {
  OptionsWindow& view = open();
  ASSERT_EQ(view.tabs().count(), 5);
  EXPECT_EQ(view.tabs().tabText(4), "General");
  ASSERT_EQ(view.list(0).count(), 3);
  EXPECT_EQ(view.list(0).item(2)->text(), "Pins");
  EXPECT_EQ(view.list(0).item(1)->checkState(), Qt::Unchecked);

  view.list(0).item(1)->setCheckState(Qt::Checked);
  EXPECT_TRUE(form_->lstOptions[0].checked(1));
  form_->SelectTab(2);
  EXPECT_EQ(view.tabs().currentIndex(), 2);
  form_->UnSelectAll();
  EXPECT_EQ(view.list(2).item(0)->checkState(), Qt::Unchecked);
  view.tabs().setCurrentIndex(1);
  EXPECT_EQ(form_->tabOptions.selectedIndex(), 1);
  EXPECT_TRUE(form_->picOptions[1].visible());
}

TEST_F(OptionsWindowTest, ControlKeysAndThePopupActOnTheShownList) {
  OptionsWindow& view = open();
  view.tabs().setCurrentIndex(1);
  view.list(1).setFocus();
  QApplication::processEvents();
  QTest::keyClick(&view.list(1), Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(form_->lstOptions[1].checked(1));
  EXPECT_EQ(view.list(1).item(1)->checkState(), Qt::Checked);
  QTest::keyClick(&view.list(1), Qt::Key_U, Qt::ControlModifier);
  EXPECT_FALSE(form_->lstOptions[1].checked(0));
  EXPECT_TRUE(form_->lstOptions[0].checked(0));

  QString offered;
  QTimer::singleShot(100, [&offered] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) offered += action->text() + "|" + action->shortcut().toString() + ";";
    menu->setActiveAction(menu->actions().value(0));
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QTest::mouseClick(view.list(1).viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  QApplication::processEvents();
  EXPECT_EQ(offered, "Select &All|Ctrl+A;&UnSelect All|Ctrl+U;");
  EXPECT_TRUE(form_->lstOptions[1].checked(0) && form_->lstOptions[1].checked(1));
}

TEST_F(OptionsWindowTest, SettingsTableWithChoiceBoxAndNormalisedPageSize) {
  OptionsWindow& view = open();
  view.tabs().setCurrentIndex(4);
  QTableWidget& grid = view.grid();
  ASSERT_EQ(grid.rowCount(), 3);
  EXPECT_EQ(grid.item(0, 0)->text(), "Display Mode");
  EXPECT_FALSE(grid.item(1, 0)->flags() & Qt::ItemIsEditable);
  auto* combo = qobject_cast<QComboBox*>(grid.cellWidget(0, 1));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentText(), "Show Pages");
  combo->setCurrentIndex(1);
  emit combo->activated(1);
  EXPECT_EQ(form_->DisplayModeIndex(), 1);
  // Our own entry is a choice too.
  auto* branches = qobject_cast<QComboBox*>(grid.cellWidget(2, 1));
  ASSERT_NE(branches, nullptr);
  EXPECT_EQ(branches->currentText(), "No");
  branches->setCurrentIndex(1);
  emit branches->activated(1);
  EXPECT_EQ(form_->TvrOptions.cell(2, 1), "Yes");

  // Typed into the cell's editor and ended with Enter: the dialog stays open.
  grid.setFocus();
  grid.setCurrentCell(1, 1);
  EXPECT_EQ(form_->TvrOptions.currentRow(), 1);
  grid.editItem(grid.item(1, 1));
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, &grid);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "30000");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(form_->PageSizeText(), "50");
  EXPECT_EQ(grid.item(1, 1)->text(), "50");
  EXPECT_TRUE(form_->loaded());

  form_->SetPageSizeText("abc");
  EXPECT_EQ(grid.item(1, 1)->text(), "0");
  QTest::keyClick(&grid, Qt::Key_Escape);
  EXPECT_FALSE(form_->loaded());
}

TEST_F(OptionsWindowTest, ModalRunAcceptsThroughTheWindow) {
  QString title;
  int tab = -1;
  QTimer::singleShot(100, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto lists = window->findChildren<QListWidget*>();
      auto ok = window->findChildren<QPushButton*>("cmdOk");
      if (!window->isVisible() || lists.size() != 4 || ok.isEmpty()) continue;
      title = window->windowTitle();
      tab = window->findChild<QTabWidget*>()->currentIndex();
      lists[3]->item(0)->setCheckState(Qt::Unchecked);
      ok[0]->click();
    }
  });
  EXPECT_TRUE(dialogs::ShowExplorerOptions(ctx_->services, ctx_->presentation, options_, 3));
  EXPECT_EQ(title, "Library Explorer Options...");
  EXPECT_EQ(tab, 3);
  EXPECT_EQ(options_.columns[3], (host::OptionTable{{"Library", 0}, {"Name", 0}, {"Pins", -1}}));
}

// Every entry carries its check box, whatever its value when the dialog
// opens; a click on the box and Space on the current entry toggle it.
TEST_F(OptionsWindowTest, EveryEntryHasACheckBoxThatClickAndSpaceToggle) {
  OptionsWindow& view = open();
  QListWidget& list = view.list(0);
  list.setFocus();
  for (int row = 0; row < list.count(); ++row) {
    SCOPED_TRACE(row);
    const bool initially = options_.columns[0][static_cast<std::size_t>(row)].value != 0;
    EXPECT_TRUE(list.item(row)->data(Qt::CheckStateRole).isValid());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, checkBoxCentre(list, row));
    EXPECT_EQ(form_->lstOptions[0].checked(row), !initially);
    EXPECT_EQ(list.item(row)->checkState(), initially ? Qt::Unchecked : Qt::Checked);
    list.setCurrentRow(row);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(form_->lstOptions[0].checked(row), initially);
  }
}

// An entry the user cleared and accepted is stored as 0; at the next
// opening it still has its box and can be checked again.
TEST_F(OptionsWindowTest, ClearedAndAcceptedEntryCanBeCheckedAtTheNextOpening) {
  OptionsWindow& first = open();
  QTest::mouseClick(first.list(0).viewport(), Qt::LeftButton, {}, checkBoxCentre(first.list(0), 0));
  QTest::mouseClick(first.window().findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
  ASSERT_EQ(options_.columns[0][0].value, 0);

  OptionsWindow& second = open();
  QListWidget& list = second.list(0);
  EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, checkBoxCentre(list, 0));
  EXPECT_TRUE(form_->lstOptions[0].checked(0));
  EXPECT_EQ(list.item(0)->checkState(), Qt::Checked);
}

// Tab captions stay whole and in view in a narrow dialog, also under a style
// that would cut them: the dialog does not get narrower than its tab strip.
TEST_F(OptionsWindowTest, TabCaptionsStayWholeInANarrowDialog) {
  ScopedAppStyle style(new ElidingTabsStyle(QStyleFactory::create("Fusion")));
  OptionsWindow& view = open();
  view.window().resize(160, view.window().height());
  QApplication::processEvents();
  QTabBar& bar = *view.tabs().tabBar();
  ASSERT_EQ(bar.count(), 5);
  EXPECT_GT(view.window().width(), 160);
  for (int tab = 0; tab < bar.count(); ++tab) {
    SCOPED_TRACE(tab);
    EXPECT_GE(bar.tabRect(tab).width(), bar.fontMetrics().horizontalAdvance(bar.tabText(tab)));
    EXPECT_TRUE(bar.rect().contains(bar.tabRect(tab)));
  }
}

}  // namespace
}  // namespace kov::ui

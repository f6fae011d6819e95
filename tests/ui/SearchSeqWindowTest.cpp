// The search sequence dialog's window: tabs, check lists and buttons follow
// the form, clicks and keys go back to it, and only Accept and Cancel close it.
#include <gtest/gtest.h>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>

#include "dialogs/frmSearchSeq.h"
#include "host/Settings.h"
#include "kernel/RealKernel.h"
#include "testsupport/ExplorerParts.h"
#include "testsupport/TempFolder.h"
#include "ui/QtDesktop.h"
#include "ui/SearchSeqWindow.h"

namespace kov::ui {
namespace {

// Builds a style option as an item with a check box and text would have, then asks the list's
// style for the check indicator's rectangle. visualItemRect is in viewport coordinates, so the
// centre can be clicked on list.viewport().
QPoint checkBoxCentre(QListWidget& list, int row) {
  QStyleOptionViewItem option;
  option.initFrom(list.viewport());
  option.rect = list.visualItemRect(list.item(row));
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = list.item(row)->text();
  return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
}

// A point on an entry's text, away from its check box.
QPoint textPoint(QListWidget& list, int row) {
  // Gives the middle of the entry's rectangle, in viewport coordinates.
  const QRect rect = list.visualItemRect(list.item(row));
  return QPoint(rect.left() + rect.width() / 2, rect.center().y());
}

class SearchSeqWindowTest : public testing::Test {
 protected:
  // LIB holds three .PART files and one .SYMBOL file. DEVLIBS lists B then A, so list 0 should
  // read B, A (both checked) and then C (unchecked, present in the folder but not listed). The
  // directories are read before the library lists.
  void SetUp() override {
    ctx_ = std::make_unique<test::ExplorerParts>(kernel_, desktop_, support::UserSettings(dir_ / "user"));
    const std::filesystem::path lib = dir_ / "LIB";
    std::filesystem::create_directory(lib);
    for (const char* file : {"A.PART", "B.PART", "C.PART", "S.SYMBOL"}) test::TempFolder::writeFile(lib / file, "x");
    iniPath_ = (dir_ / "suite.ini").string();
    test::TempFolder::writeFile(iniPath_, "[Tavro2K]\nLibDir=" + lib.string() + "\n[DEVLIBS]\n1=B.PART\n2=A.PART\n");
    ctx_->services.profile.setIniFile(iniPath_);
    host::ReadDirectories(ctx_->services, ctx_->settings);
    host::ReadLibraryLists(ctx_->services, ctx_->settings);
    form_ = std::make_unique<dialogs::frmSearchSeq>(ctx_->services, ctx_->presentation, ctx_->link, ctx_->settings,
                                                    nullptr);
  }
  void TearDown() override {
    // The desktop is told of the unload before form_ is destroyed, so the view goes while its form
    // still exists.
    if (form_) desktop_.formUnloaded(*form_);
    form_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ctx_.reset();
  }

  // The dialog loaded, shown and active.
  SearchSeqWindow& open() {
    form_->Load();
    auto* view = dynamic_cast<SearchSeqWindow*>(desktop_.viewFor(*form_));
    EXPECT_NE(view, nullptr);
    form_->setVisible(true);
    QApplication::setActiveWindow(&view->window());
    QApplication::processEvents();
    return *view;
  }

  test::TempFolder dir_;
  std::string iniPath_;
  kernel::RealKernel kernel_;
  QtDesktop desktop_;
  std::unique_ptr<test::ExplorerParts> ctx_;
  std::unique_ptr<dialogs::frmSearchSeq> form_;
};

// Until an entry is clicked, no up or down button is enabled. Clicking row 0 enables only down,
// and clicking the last row enables only up. Moving the last row up turns B, A, C into B, C, A,
// which is why row 1 is now C.
TEST_F(SearchSeqWindowTest, TabsListsAndButtonsFollowTheForm) {
  SearchSeqWindow& view = open();
  ASSERT_EQ(view.tabs().count(), 4);
  EXPECT_EQ(view.tabs().tabText(0), "Element");
  EXPECT_EQ(view.tabs().tabText(3), "Padstack");
  QListWidget& list = view.list(0);
  ASSERT_EQ(list.count(), 3);
  const QStringList texts = {"B.PART", "A.PART", "C.PART"};
  const Qt::CheckState states[] = {Qt::Checked, Qt::Checked, Qt::Unchecked};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(list.item(row)->text(), texts[row]);
    // Unchecked entries carry their box too.
    EXPECT_TRUE(list.item(row)->data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(list.item(row)->checkState(), states[row]);
  }
  EXPECT_EQ(view.list(1).count(), 1);
  EXPECT_EQ(view.list(2).count(), 0);
  for (int kind = 0; kind < 4; ++kind) {
    EXPECT_FALSE(view.upButton(kind).isEnabled());
    EXPECT_FALSE(view.downButton(kind).isEnabled());
  }

  // A click on the entry that is current already counts as a click.
  ASSERT_EQ(list.currentRow(), 0);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, textPoint(list, 0));
  EXPECT_FALSE(view.upButton(0).isEnabled());
  EXPECT_TRUE(view.downButton(0).isEnabled());
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, textPoint(list, 2));
  EXPECT_EQ(form_->lstSearchSeq[0].listIndex(), 2);
  EXPECT_TRUE(view.upButton(0).isEnabled());
  EXPECT_FALSE(view.downButton(0).isEnabled());

  // Up moves text and check, the moved entry stays current.
  QTest::mouseClick(&view.upButton(0), Qt::LeftButton);
  EXPECT_EQ(list.item(1)->text(), "C.PART");
  EXPECT_EQ(list.item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(list.item(2)->text(), "A.PART");
  EXPECT_EQ(list.item(2)->checkState(), Qt::Checked);
  EXPECT_EQ(list.currentRow(), 1);
  EXPECT_TRUE(view.downButton(0).isEnabled());

  // The check box goes to the form.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, checkBoxCentre(list, 1));
  EXPECT_TRUE(form_->lstSearchSeq[0].checked(1));
  // The tab follows in both directions, from the window to the form and from the form to the
  // window.
  view.tabs().setCurrentIndex(1);
  EXPECT_EQ(form_->tabSearchSeq.selectedIndex(), 1);
  form_->SelectTab(0);
  EXPECT_EQ(view.tabs().currentIndex(), 0);
}

TEST_F(SearchSeqWindowTest, ControlKeysAndThePopupActOnTheShownList) {
  SearchSeqWindow& view = open();
  QListWidget& list = view.list(0);
  list.setFocus();
  QApplication::processEvents();
  // Ctrl+A checks every entry in the shown list, including C, and leaves list 1 as it was.
  QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(list.item(2)->checkState(), Qt::Checked);
  EXPECT_FALSE(form_->lstSearchSeq[1].checked(0));

  QString offered;
  // The timer is set before the right click, so it fires while the popup menu is open. It records
  // each action's text and shortcut, then picks the second action, "UnSelect All", with Return.
  QTimer::singleShot(100, [&offered] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) offered += action->text() + "|" + action->shortcut().toString() + ";";
    menu->setActiveAction(menu->actions().value(1));
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QTest::mouseClick(list.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  QApplication::processEvents();
  EXPECT_EQ(offered, "Select &All|Ctrl+A;&UnSelect All|Ctrl+U;");
  for (int row = 0; row < 3; ++row) EXPECT_EQ(list.item(row)->checkState(), Qt::Unchecked);
}

// A close request from the window is refused and the dialog stays loaded. Esc goes through Cancel,
// so it does nothing while Cancel is disabled. A click on an enabled Cancel unloads the form
// without accepting.
TEST_F(SearchSeqWindowTest, OnlyAcceptAndCancelCloseTheWindow) {
  SearchSeqWindow& view = open();
  EXPECT_FALSE(view.requestClose());
  EXPECT_TRUE(form_->loaded());
  EXPECT_TRUE(view.window().isVisible());
  // Esc is Cancel, refused with it while Cancel is disabled.
  form_->cmdCancel.setEnabled(false);
  EXPECT_FALSE(view.cancelButton().isEnabled());
  QTest::keyClick(&view.list(0), Qt::Key_Escape);
  EXPECT_TRUE(form_->loaded());
  form_->cmdCancel.setEnabled(true);
  QTest::mouseClick(&view.cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(form_->loaded());
  EXPECT_FALSE(form_->accepted());
}

TEST_F(SearchSeqWindowTest, ModalRunAcceptsThroughTheWindow) {
  QString title;
  int tab = -1;
  // ShowSearchSequence blocks until the dialog closes, so the timer does the user's part: it
  // checks C and clicks OK.
  QTimer::singleShot(100, [&] {
    auto* view = dynamic_cast<SearchSeqWindow*>(desktop_.viewFor(*form_));
    if (view == nullptr || !view->window().isVisible()) return;
    title = view->window().windowTitle();
    tab = view->tabs().currentIndex();
    view->list(0).item(2)->setCheckState(Qt::Checked);
    view->okButton().click();
  });
  EXPECT_TRUE(dialogs::ShowSearchSequence(*form_, 0));
  EXPECT_EQ(title, "Library Search Sequence");
  EXPECT_EQ(tab, 0);
  // B and A are stored as entries 1 and 2, and C, checked in the dialog, becomes entry 3.
  EXPECT_EQ(ctx_->services.profile.read("DEVLIBS", "3", ""), "C.PART");
  EXPECT_FALSE(form_->loaded());
}

}  // namespace
}  // namespace kov::ui

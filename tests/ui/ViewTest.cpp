// The menu and toolbar binder and the explorer window's view: bands become
// menus, toolbars and actions that follow their tools; the window places its
// panes, converts sizes to twips, hands the splitter's drop to the control
// under it, and lets the form see keys before its controls.
#include <gtest/gtest.h>
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "explorer/ExplorerComponent.h"
#include "explorer/frmLibexplr.h"
#include "kernel/RealKernel.h"
#include "testsupport/ScriptedDesktop.h"
#include "testsupport/TempFolder.h"
#include "ui/BandsBinder.h"
#include "ui/ExplorerWindow.h"
#include "ui/ListBinder.h"
#include "ui/SimpleBinders.h"

namespace kov::ui {
namespace {

class BandsBinderTest : public testing::Test {
 protected:
  void SetUp() override {
    controls::Band* menuBar = bands_.addBand("B_MainMenu", "", controls::BandType::MenuBar);
    controls::Band* file = bands_.addBand("SB_File", "File", controls::BandType::Popup);
    controls::Band* standard = bands_.addBand("B_Standard", "Standard", controls::BandType::Toolbar);
    controls::Tool* mnuFile = bands_.addTool("mnuFile", "&File");
    mnuFile->setSubBand("SB_File");
    menuBar->addTool(*mnuFile);
    cut_ = bands_.addTool("mnuCut", "Cu&t");
    delete_ = bands_.addTool("mnuDelete", "&Delete");
    file->addTool(*cut_);
    file->addSeparator();
    file->addTool(*delete_);
    standard->addTool(*cut_);
    bands_.onToolClick = [this](controls::Tool& tool) { clicked_.push_back(tool.name()); };
    bands_.onBandOpen = [this](controls::Band& band) {
      opened_.push_back(band.name());
      delete_->setEnabled(false);  // the enabling pass runs before the menu shows
    };
    binder_ = std::make_unique<BandsBinder>(bands_, window_, TwipsScale{15, 15});
  }

  controls::Bands bands_{"atvExplorer"};
  QMainWindow window_;
  std::unique_ptr<BandsBinder> binder_;
  controls::Tool* cut_ = nullptr;
  controls::Tool* delete_ = nullptr;
  std::vector<std::string> clicked_;
  std::vector<std::string> opened_;
};

TEST_F(BandsBinderTest, MenuBarToolbarAndSharedToolState) {
  const QList<QAction*> entries = window_.menuBar()->actions();
  ASSERT_EQ(entries.size(), 1);
  ASSERT_NE(entries[0]->menu(), nullptr);
  EXPECT_EQ(entries[0]->text(), "&File");
  ASSERT_EQ(binder_->toolBars().size(), 1u);
  EXPECT_EQ(binder_->toolBars()[0]->windowTitle(), "Standard");

  // mnuCut stands in the File menu and on the toolbar: one tool, one state.
  const std::vector<QAction*> cutActions = binder_->actionsFor(*cut_);
  ASSERT_EQ(cutActions.size(), 2u);
  cut_->setEnabled(false);
  cut_->setChecked(true);
  for (QAction* action : binder_->actionsFor(*cut_)) {
    EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(action->isChecked());
  }
  cut_->setEnabled(true);
  binder_->actionsFor(*cut_)[1]->trigger();
  EXPECT_EQ(clicked_, (std::vector<std::string>{"mnuCut"}));
}

TEST_F(BandsBinderTest, OpeningAMenuRunsTheEnablingPassFirst) {
  QMenu* menu = window_.menuBar()->actions()[0]->menu();
  emit menu->aboutToShow();
  EXPECT_EQ(opened_, (std::vector<std::string>{"SB_File"}));
  std::vector<QAction*> deleteActions;
  for (QAction* action : menu->actions()) {
    if (action->objectName() == "mnuDelete") deleteActions.push_back(action);
  }
  ASSERT_EQ(deleteActions.size(), 1u);
  EXPECT_FALSE(deleteActions[0]->isEnabled());
  EXPECT_EQ(menu->actions().size(), 3);  // cut, separator, delete
}

TEST_F(BandsBinderTest, BandsAddedLaterAppearOnceTheRebuildRuns) {
  controls::Band* second = bands_.addBand("B_Second", "Second", controls::BandType::Toolbar);
  second->addTool(*delete_);
  bands_.recalcLayout();
  ASSERT_EQ(binder_->toolBars().size(), 2u);
  EXPECT_EQ(binder_->toolBars()[1]->windowTitle(), "Second");
  // The first build's actions are gone with it.
  EXPECT_EQ(binder_->actionsFor(*delete_).size(), 2u);
}

// The explorer form of a component that is never loaded: only its controls,
// which the view mirrors. Handlers the component would set are the test's own.
class ExplorerWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    form_.onQueryUnload = [this](bool& cancel) {
      ++closeRequests_;
      cancel = refuseClose_;
    };
    form_.onKeyDown = [this](controls::KeyEvent& event) {
      formKeys_.push_back(event.keyCode);
      if (event.keyCode == 116) event.keyCode = 0;  // the form takes F5
    };
    form_.onKeyUp = nullptr;
    form_.onActivate = nullptr;
    form_.onResize = nullptr;
    form_.treLibTree.onNodeClick = nullptr;
    window_ = std::make_unique<ExplorerWindow>(form_, TwipsScale{15, 15});
    form_.move(0, 0, 7500, 4500);
    form_.setVisible(true);
    QApplication::processEvents();
  }
  void TearDown() override { window_.reset(); }

  test::TempFolder folder_;
  kernel::RealKernel kernel_;
  test::ScriptedDesktop desktop_;
  explorer::ExplorerComponent component_{kernel_, desktop_, folder_.path() / "user"};
  explorer::frmLibexplr& form_ = component_.explorer();
  std::unique_ptr<ExplorerWindow> window_;
  int closeRequests_ = 0;
  bool refuseClose_ = false;
  std::vector<int> formKeys_;
};

TEST_F(ExplorerWindowTest, FormSizeInTwipsIsTheClientAreaInPixels) {
  EXPECT_EQ(window_->paneArea().size(), QSize(500, 300));
  window_->mainWindow().resize(window_->mainWindow().width() + 60, window_->mainWindow().height() + 30);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(form_.width(), 560 * 15);
  EXPECT_DOUBLE_EQ(form_.height(), 330 * 15);
}

TEST_F(ExplorerWindowTest, PanesAreLaidOutTreeSplitterListPagingBarAndStatusBar) {
  auto rect = [](const QWidget& w) { return w.geometry(); };
  const QRect tree = rect(window_->tree());
  const QRect splitter = rect(window_->splitter());
  const QRect list = rect(window_->list());
  const QRect paging = rect(window_->pagingBar());
  const QRect status = rect(window_->statusBar());
  EXPECT_EQ(tree.left(), 0);
  EXPECT_EQ(splitter.left(), tree.right() + 1);
  EXPECT_EQ(list.left(), splitter.right() + 1);
  EXPECT_EQ(list.right(), window_->paneArea().width() - 1);
  EXPECT_GT(paging.top(), list.bottom());
  EXPECT_EQ(paging.left(), list.left());
  EXPECT_EQ(status.bottom(), window_->paneArea().height() - 1);
  EXPECT_LE(tree.bottom(), status.top());
  // The models hold the same places in twips.
  EXPECT_DOUBLE_EQ(form_.lvwLibList.left(), list.left() * 15.0);
  EXPECT_DOUBLE_EQ(form_.staMessage.top(), status.top() * 15.0);
  // The tree never gets narrower than 1300 twips.
  window_->dropSplitterAt(QPoint(10, 10));
  EXPECT_GE(window_->tree().width() * 15, 1300);
}

// The window keeps the form's smallest client area (3000 x 3000 twips)
// whoever asks for less, the user or the form itself, and the form hears the
// size the window really has; the panes fit inside it.
TEST_F(ExplorerWindowTest, WindowKeepsTheFormsSmallestSizeAndTheFormHearsTheRealOne) {
  const QSize smallest(200, 200);  // at 15 twips per pixel
  struct Request {
    bool byForm;
    QSize pixels;
  };
  const Request requests[] = {{false, QSize(400, 100)}, {false, QSize(60, 60)}, {true, QSize(100, 100)}};
  for (const Request& request : requests) {
    SCOPED_TRACE(request.pixels.width());
    if (request.byForm)
      form_.move(0, 0, request.pixels.width() * 15.0, request.pixels.height() * 15.0);
    else
      window_->mainWindow().resize(request.pixels);
    QApplication::processEvents();
    const QSize area = window_->paneArea().size();
    EXPECT_GE(area.width(), smallest.width());
    EXPECT_GE(area.height(), smallest.height());
    EXPECT_DOUBLE_EQ(form_.width(), area.width() * 15.0);
    EXPECT_DOUBLE_EQ(form_.height(), area.height() * 15.0);
    EXPECT_EQ(window_->statusBar().geometry().bottom(), area.height() - 1);
    EXPECT_LE(window_->pagingBar().geometry().bottom(), window_->statusBar().geometry().top());
    EXPECT_GT(window_->list().height(), 0);
  }
  EXPECT_EQ(window_->paneArea().size(), smallest);
}

TEST_F(ExplorerWindowTest, SplitterDropGoesToTheControlUnderIt) {
  std::string source;
  double dropX = -1;
  form_.treLibTree.onDragDrop = [&](controls::Control& from, double x, double) {
    source = from.name();
    dropX = x;
  };
  const QPoint insideTree = window_->tree().geometry().topLeft() + QPoint(40, 20);
  window_->dropSplitterAt(insideTree);
  EXPECT_EQ(source, "picSep");
  EXPECT_DOUBLE_EQ(dropX, 40 * 15.0);
}

TEST_F(ExplorerWindowTest, UserCloseAsksTheFormWhichMayRefuse) {
  refuseClose_ = true;
  window_->mainWindow().close();
  EXPECT_EQ(closeRequests_, 1);
  EXPECT_TRUE(form_.visible());
  EXPECT_TRUE(window_->mainWindow().isVisible());
  refuseClose_ = false;
  window_->mainWindow().close();
  EXPECT_EQ(closeRequests_, 2);
  EXPECT_FALSE(form_.visible());
  EXPECT_FALSE(window_->mainWindow().isVisible());
}

TEST_F(ExplorerWindowTest, FormSeesKeysBeforeItsControls) {
  std::vector<int> treeKeys;
  form_.treLibTree.onKeyDown = [&](controls::KeyEvent& event) { treeKeys.push_back(event.keyCode); };
  window_->mainWindow().activateWindow();
  window_->tree().setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), &window_->tree());
  QTest::keyClick(&window_->tree(), Qt::Key_F5);    // taken by the form
  QTest::keyClick(&window_->tree(), Qt::Key_Home);  // passed on
  EXPECT_EQ(formKeys_, (std::vector<int>{116, 36}));
  EXPECT_EQ(treeKeys, (std::vector<int>{36}));
}

// A label being edited keeps its keys: the form's Delete or Ctrl+A would act
// on the selected objects instead of the text.
TEST_F(ExplorerWindowTest, LabelEditorKeepsItsKeysFromTheForm) {
  form_.treLibTree.onBeforeLabelEdit = nullptr;
  form_.treLibTree.onAfterLabelEdit = nullptr;
  form_.treLibTree.clear();
  form_.treLibTree.add("", controls::TreeRelation::Last, "PART|1", "Elements", "FOLDERPART", "FOLDERPARTOPEN");
  form_.treLibTree.select(form_.treLibTree.find("PART|1"));
  window_->mainWindow().activateWindow();
  window_->tree().setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(form_.treLibTree.startLabelEdit());
  QApplication::processEvents();
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor, &window_->tree()) << "no editor opened";
  formKeys_.clear();
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_Delete);
  QTest::keyClick(editor, Qt::Key_F5);
  EXPECT_TRUE(formKeys_.empty()) << "the form heard " << formKeys_.size() << " keys of the editor";
}

TEST_F(ExplorerWindowTest, FormFollowsTheKeyboardFocus) {
  window_->mainWindow().activateWindow();
  window_->tree().setFocus();
  QApplication::processEvents();
  EXPECT_EQ(form_.focusedControl(), &form_.treLibTree);
  // The list's view is one of the widgets the list control is made of.
  window_->list().currentView().setFocus();
  QApplication::processEvents();
  EXPECT_EQ(form_.focusedControl(), &form_.lvwLibList);
}

TEST_F(ExplorerWindowTest, CaptionStateAndStatusFollowTheForm) {
  form_.setCaption("Library Explorer : ( /lib )");
  EXPECT_EQ(window_->mainWindow().windowTitle(), "Library Explorer : ( /lib )");
  form_.staMessage.setPanelText("MSG1", "3 Object(s) Selected");
  const QList<QLabel*> labels = window_->statusBar().findChildren<QLabel*>("MSG1");
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "3 Object(s) Selected");
  form_.setWindowState(controls::WindowState::Minimized);
  EXPECT_TRUE(window_->mainWindow().windowState() & Qt::WindowMinimized);
  form_.setTopmost(true);
  EXPECT_TRUE(window_->mainWindow().windowFlags() & Qt::WindowStaysOnTopHint);
}

}  // namespace
}  // namespace kov::ui

// In-place label editing in the tree and the list widgets: F2, a slow second
// click on the selected entry, Enter, Escape, a label the model refuses, an
// edit the model starts on a node it has just added, and the folder dialog of
// the Qt desktop.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/ListModel.h"
#include "controls/TreeModel.h"
#include "explorer/ExplorerComponent.h"
#include "kernel/RealKernel.h"
#include "testsupport/TempFolder.h"
#include "ui/FormView.h"
#include "ui/ListBinder.h"
#include "ui/QtDesktop.h"
#include "ui/TreeBinder.h"

namespace kov::ui {
namespace {

using controls::ListModel;
using controls::ListViewStyle;
using controls::TreeModel;
using controls::TreeRelation;

// The press, release, double click and release the platform sends for a
// double click; one press and release for a click.
void sendMouse(QWidget* viewport, QEvent::Type type, const QPoint& at) {
  // The press and the double click report the left button as held; only a release reports no
  // buttons held. The event's own button is the left one in every case.
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  // The global position is mapped from the same viewport-local point, so both coordinates name one
  // spot. sendEvent delivers at once, outside the queue, so the view has handled the event when
  // this returns.
  QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(viewport, &event);
}

// A plain click is a press and a release at the same point, with nothing in between.
void click(QWidget* viewport, const QPoint& at) {
  sendMouse(viewport, QEvent::MouseButtonPress, at);
  sendMouse(viewport, QEvent::MouseButtonRelease, at);
}

// The first press and release go through click, so the view sees an ordinary click before the
// double click. This is the same four-event order the platform sends.
void doubleClick(QWidget* viewport, const QPoint& at) {
  click(viewport, at);
  sendMouse(viewport, QEvent::MouseButtonDblClick, at);
  sendMouse(viewport, QEvent::MouseButtonRelease, at);
}

// Types a new label over the editor's text.
void typeLabel(QLineEdit* editor, const QString& text) {
  // Selecting all first makes the typed keys replace the whole old label. Otherwise they would be
  // inserted wherever the cursor happens to be.
  editor->selectAll();
  QTest::keyClicks(editor, text);
}

// What the model's AfterLabelEdit received.
struct Edit {
  // Key of the node or item whose label was edited, read inside the handler.
  std::string key;
  // The text as the handler received it, whether or not the handler then refuses it.
  std::string text;
  // Defaulted equality lets whole vectors of edits be compared in one EXPECT_EQ.
  bool operator==(const Edit&) const = default;
};

// The double-click time passes at the next turn of the event loop, so that a
// slow click needs no waiting; a double click sent at once still comes first.
class DoubleClickTime {
 public:
  // Saves the platform's interval before zeroing it, so the destructor can put it back.
  DoubleClickTime() : saved_(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
  }
  // Restoring in the destructor also covers a test that an ASSERT ends early, so later tests get
  // the saved interval.
  ~DoubleClickTime() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(saved_); }

 private:
  int saved_;
};

class TreeLabelEditTest : public testing::Test {
 protected:
  // Two roots ("Elements", "Symbols") and two children under the first. Only the first root is
  // expanded, so "Symbols" stays a closed branch for the added-node test.
  void SetUp() override {
    tree_.add("", TreeRelation::Last, "PART|1", "Elements", "FOLDERPART", "FOLDERPARTOPEN");
    tree_.add("", TreeRelation::Last, "SYM|1", "Symbols", "FOLDERSYM", "FOLDERSYMOPEN");
    tree_.add("PART|1", TreeRelation::Child, "PART|2|C.PART", "C.PART", "PART");
    tree_.add("PART|1", TreeRelation::Child, "PART|2|R.PART", "R.PART", "PART");
    // Expanding the first root gives the two parts visible rows that can be clicked and can carry
    // an editor.
    tree_.find("PART|1")->setExpanded(true);
    // Every call is recorded, and cancel takes refuse_ at the moment of the call. A test therefore
    // sets refuse_ before it ends an edit.
    tree_.onAfterLabelEdit = [this](controls::TreeNode& node, const std::string& text, bool& cancel) {
      edits_.push_back({node.key(), text});
      cancel = refuse_;
    };
    // The binder is made after the model holds its nodes and handler. The widget item for each
    // node is looked up through it.
    binder_ = std::make_unique<TreeBinder>(tree_, widget_, TwipsScale{15, 15});
    widget_.resize(300, 240);
    widget_.show();
    // The mouse tests and visualItemRect need an exposed, laid-out widget. If the window never
    // shows, the test stops here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
  }

  // The key must exist in the model, because find's result is dereferenced here.
  QTreeWidgetItem* item(const char* key) { return binder_->itemFor(*tree_.find(key)); }
  // The editor is looked for as the item widget of column 0. qobject_cast gives null when there is
  // none, so null means no editor is shown.
  QLineEdit* editor(const char* key) { return qobject_cast<QLineEdit*>(widget_.itemWidget(item(key), 0)); }
  // The centre is in viewport coordinates, which is what sendMouse expects.
  QPoint centre(const char* key) { return widget_.visualItemRect(item(key)).center(); }
  // Selection goes through the model rather than the widget, as a form would do it.
  void select(const char* key) { tree_.select(tree_.find(key)); }

  TreeModel tree_{"treLibTree"};
  QTreeWidget widget_;
  std::unique_ptr<TreeBinder> binder_;
  std::vector<Edit> edits_;
  // Read by the handler each time an edit ends; tests change it between cases.
  bool refuse_ = false;
};

TEST_F(TreeLabelEditTest, F2OpensTheEditorAndEnterGivesTheTextToTheModel) {
  select("PART|2|R.PART");
  QTest::keyClick(&widget_, Qt::Key_F2);
  // The key press alone makes the model's editing node the selected one, with no event-loop turn
  // needed.
  ASSERT_EQ(tree_.editingNode(), tree_.find("PART|2|R.PART"));
  QLineEdit* line = editor("PART|2|R.PART");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), "R.PART");
  typeLabel(line, "RES.PART");
  QTest::keyClick(line, Qt::Key_Return);
  // Lets any work queued by the commit run before the model and widget are checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(edits_, (std::vector<Edit>{{"PART|2|R.PART", "RES.PART"}}));
  EXPECT_EQ(tree_.editingNode(), nullptr);
  // The accepted text reaches both the model node and the widget item, and the editor is gone.
  EXPECT_EQ(tree_.find("PART|2|R.PART")->text(), "RES.PART");
  EXPECT_EQ(item("PART|2|R.PART")->text(0), "RES.PART");
  EXPECT_EQ(editor("PART|2|R.PART"), nullptr);
}

// Enter with the untouched text still goes through AfterLabelEdit, with the old label as the text.
TEST_F(TreeLabelEditTest, EnterWithTheLabelUnchangedStillEndsTheEditThroughTheModel) {
  select("PART|2|C.PART");
  QTest::keyClick(&widget_, Qt::Key_F2);
  QLineEdit* line = editor("PART|2|C.PART");
  ASSERT_NE(line, nullptr);
  QTest::keyClick(line, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(edits_, (std::vector<Edit>{{"PART|2|C.PART", "C.PART"}}));
  EXPECT_EQ(tree_.editingNode(), nullptr);
}

TEST_F(TreeLabelEditTest, EscapeAndARefusedLabelKeepTheOldText) {
  struct Case {
    const char* name;
    bool escape;
    bool refuse;
    std::vector<Edit> edits;
  };
  // Escape ends the edit without calling the handler, so no edit is expected. A refusal calls it
  // once with the typed "X#.PART", yet the label stays "R.PART".
  const Case cases[] = {{"escape", true, false, {}}, {"refused", false, true, {{"PART|2|R.PART", "X#.PART"}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the escape case's empty log is not mixed into the refused case.
    edits_.clear();
    refuse_ = c.refuse;
    select("PART|2|R.PART");
    // The model starts the edit here rather than F2. It returns true when an edit began on the
    // selected node.
    ASSERT_TRUE(tree_.startLabelEdit());
    QLineEdit* line = editor("PART|2|R.PART");
    ASSERT_NE(line, nullptr);
    typeLabel(line, "X#.PART");
    QTest::keyClick(line, c.escape ? Qt::Key_Escape : Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(edits_, c.edits);
    EXPECT_EQ(tree_.editingNode(), nullptr);
    EXPECT_EQ(tree_.find("PART|2|R.PART")->text(), "R.PART");
    EXPECT_EQ(item("PART|2|R.PART")->text(0), "R.PART");
    EXPECT_EQ(editor("PART|2|R.PART"), nullptr);
  }
}

TEST_F(TreeLabelEditTest, SlowSecondClickOnTheSelectedNodeStartsAnEditADoubleClickDoesNot) {
  // Holds the double-click interval at zero for this test only.
  const DoubleClickTime quick;
  // A click that selects starts nothing.
  click(widget_.viewport(), centre("PART|2|C.PART"));
  QCoreApplication::processEvents();
  ASSERT_EQ(tree_.selectedNode(), tree_.find("PART|2|C.PART"));
  EXPECT_EQ(tree_.editingNode(), nullptr);
  // A double click on the selected node starts nothing either.
  doubleClick(widget_.viewport(), centre("PART|2|C.PART"));
  QCoreApplication::processEvents();
  EXPECT_EQ(tree_.editingNode(), nullptr);
  EXPECT_EQ(editor("PART|2|C.PART"), nullptr);
  // A second click on its own does.
  click(widget_.viewport(), centre("PART|2|C.PART"));
  // Starting the edit is deferred to the event loop. That lets a double click arriving in the same
  // turn still win over it.
  EXPECT_EQ(tree_.editingNode(), nullptr);  // not before the double-click time passed
  QCoreApplication::processEvents();
  EXPECT_EQ(tree_.editingNode(), tree_.find("PART|2|C.PART"));
  EXPECT_NE(editor("PART|2|C.PART"), nullptr);
}

TEST_F(TreeLabelEditTest, NodeJustAddedInAClosedBranchShowsItsEditorAtOnce) {
  // As a new library comes: added, selected and put into editing in one go.
  controls::TreeNode* added = tree_.add("SYM|1", TreeRelation::Child, "SYM|2|NewSymbol1", "NewSymbol1", "SYM");
  // The parent has never been expanded, so the new node has no visible row yet.
  ASSERT_FALSE(item("SYM|1")->isExpanded());
  tree_.select(added);
  // Starting the edit on a hidden node expands its parent. The editor is then placed over the new
  // row, as the following checks show.
  ASSERT_TRUE(tree_.startLabelEdit());
  QLineEdit* line = editor("SYM|2|NewSymbol1");
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(item("SYM|1")->isExpanded());
  EXPECT_TRUE(line->isVisible());
  // The editor's rectangle must overlap the row's rectangle, not merely exist somewhere in the
  // widget.
  EXPECT_TRUE(widget_.visualItemRect(item("SYM|2|NewSymbol1")).intersects(line->geometry()));
  EXPECT_EQ(line->text(), "NewSymbol1");
  typeLabel(line, "Logic");
  QTest::keyClick(line, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(edits_, (std::vector<Edit>{{"SYM|2|NewSymbol1", "Logic"}}));
}

TEST_F(TreeLabelEditTest, EditTheModelEndsClosesTheEditor) {
  select("PART|2|R.PART");
  // Ended without a change, then with a text (as a script does it).
  ASSERT_TRUE(tree_.startLabelEdit());
  ASSERT_NE(editor("PART|2|R.PART"), nullptr);
  // Cancelling removes the editor without a handler call. At the end, edits_ holds only the
  // finished edit.
  tree_.cancelLabelEdit();
  EXPECT_EQ(editor("PART|2|R.PART"), nullptr);
  ASSERT_TRUE(tree_.startLabelEdit());
  // Finishing from the model returns true and removes the editor before the event loop runs again.
  EXPECT_TRUE(tree_.userFinishLabelEdit("RES.PART"));
  EXPECT_EQ(editor("PART|2|R.PART"), nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(edits_, (std::vector<Edit>{{"PART|2|R.PART", "RES.PART"}}));
  EXPECT_EQ(item("PART|2|R.PART")->text(0), "RES.PART");
}

TEST_F(TreeLabelEditTest, CurrentNodeMovingAwayCommitsTheTypedLabel) {
  select("PART|2|R.PART");
  ASSERT_TRUE(tree_.startLabelEdit());
  typeLabel(editor("PART|2|R.PART"), "RES.PART");
  // Moving the selection while the editor is open ends the edit. It commits the typed text instead
  // of dropping it.
  select("PART|2|C.PART");
  QCoreApplication::processEvents();
  EXPECT_EQ(edits_, (std::vector<Edit>{{"PART|2|R.PART", "RES.PART"}}));
  EXPECT_EQ(tree_.editingNode(), nullptr);
  EXPECT_EQ(editor("PART|2|R.PART"), nullptr);
}

// The list in each of its two views: the list view and the report.
class ListLabelEditTest : public testing::TestWithParam<ListViewStyle> {
 protected:
  void SetUp() override {
    // Several items may be selected, which the selection-keeping test needs.
    list_.setMultiSelect(true);
    // Keys are "PART|3|R1" to "PART|3|R3", with the bare name as the label.
    for (const char* name : {"R1", "R2", "R3"}) list_.add(std::string("PART|3|") + name, name, "PART");
    // The style is set before the binder is made, so the widget starts in that style.
    list_.setViewStyle(GetParam());
    // Same recording and refusal scheme as the tree fixture, per list item.
    list_.onAfterLabelEdit = [this](controls::ListItem& item, const std::string& text, bool& cancel) {
      edits_.push_back({item.key(), text});
      cancel = refuse_;
    };
    binder_ = std::make_unique<ListBinder>(list_, widget_, TwipsScale{15, 15});
    widget_.resize(400, 300);
    widget_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
  }

  // The view that shows the current style; every lookup below goes through it.
  QAbstractItemView& view() { return widget_.currentView(); }
  // Finds the Qt index of an item through the binder's item model.
  QModelIndex index(const char* key) { return binder_->itemModel().indexOf(*list_.find(key)); }
  // The list editor sits as the index widget of the item's cell; null means no editor is shown.
  QLineEdit* editor(const char* key) { return qobject_cast<QLineEdit*>(view().indexWidget(index(key))); }
  QPoint centre(const char* key) { return view().visualRect(index(key)).center(); }
  void select(const char* key) { list_.setSelectedItem(list_.find(key)); }

  ListModel list_{"lvwLibList"};
  ListViewWidget widget_;
  std::unique_ptr<ListBinder> binder_;
  std::vector<Edit> edits_;
  bool refuse_ = false;
};

TEST_P(ListLabelEditTest, F2OpensTheEditorAndEnterGivesTheTextToTheModel) {
  select("PART|3|R2");
  QTest::keyClick(&view(), Qt::Key_F2);
  ASSERT_EQ(list_.editingItem(), list_.find("PART|3|R2"));
  QLineEdit* line = editor("PART|3|R2");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), "R2");
  typeLabel(line, "R20");
  QTest::keyClick(line, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(edits_, (std::vector<Edit>{{"PART|3|R2", "R20"}}));
  EXPECT_EQ(list_.editingItem(), nullptr);
  EXPECT_EQ(list_.find("PART|3|R2")->text(), "R20");
  // The cell's display data shows the new label, not only the model item.
  EXPECT_EQ(index("PART|3|R2").data().toString(), "R20");
  EXPECT_EQ(editor("PART|3|R2"), nullptr);
}

TEST_P(ListLabelEditTest, EscapeAndARefusedLabelKeepTheOldText) {
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "escape" : "refused");
    edits_.clear();
    // In the escape case no handler runs, so refusing makes no difference. In the Enter case the
    // handler refuses.
    refuse_ = !escape;
    select("PART|3|R3");
    ASSERT_TRUE(list_.startLabelEdit());
    QLineEdit* line = editor("PART|3|R3");
    ASSERT_NE(line, nullptr);
    typeLabel(line, "R3#");
    QTest::keyClick(line, escape ? Qt::Key_Escape : Qt::Key_Return);
    QCoreApplication::processEvents();
    // Escape expects no calls; the refused Enter expects one call with "R3#".
    const std::vector<Edit> expected = escape ? std::vector<Edit>{} : std::vector<Edit>{{"PART|3|R3", "R3#"}};
    EXPECT_EQ(edits_, expected);
    EXPECT_EQ(list_.editingItem(), nullptr);
    EXPECT_EQ(list_.find("PART|3|R3")->text(), "R3");
    EXPECT_EQ(index("PART|3|R3").data().toString(), "R3");
    EXPECT_EQ(editor("PART|3|R3"), nullptr);
  }
}

TEST_P(ListLabelEditTest, SlowSecondClickOnTheSelectedItemStartsAnEditADoubleClickDoesNot) {
  const DoubleClickTime quick;
  click(view().viewport(), centre("PART|3|R1"));
  QCoreApplication::processEvents();
  ASSERT_EQ(list_.selectedItem(), list_.find("PART|3|R1"));
  EXPECT_EQ(list_.editingItem(), nullptr);
  doubleClick(view().viewport(), centre("PART|3|R1"));
  QCoreApplication::processEvents();
  EXPECT_EQ(list_.editingItem(), nullptr);
  EXPECT_EQ(editor("PART|3|R1"), nullptr);
  click(view().viewport(), centre("PART|3|R1"));
  EXPECT_EQ(list_.editingItem(), nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(list_.editingItem(), list_.find("PART|3|R1"));
  EXPECT_NE(editor("PART|3|R1"), nullptr);
}

TEST_P(ListLabelEditTest, EditKeepsTheSelectionOfSeveralItems) {
  // R1 and R2 are selected, and R2 is the item the edit starts on, as the editor check shows.
  list_.setSelection({list_.find("PART|3|R1"), list_.find("PART|3|R2")}, list_.find("PART|3|R2"));
  ASSERT_TRUE(list_.startLabelEdit());
  // Starting the edit keeps both items selected, in the model and in the view's selection model.
  EXPECT_EQ(list_.selectedCount(), 2u);
  EXPECT_EQ(view().selectionModel()->selectedRows().size(), 2);
  EXPECT_NE(editor("PART|3|R2"), nullptr);
  list_.cancelLabelEdit();
  EXPECT_EQ(editor("PART|3|R2"), nullptr);
}

TEST_P(ListLabelEditTest, ItemChangingDuringTheEditKeepsWhatTheUserTyped) {
  select("PART|3|R1");
  ASSERT_TRUE(list_.startLabelEdit());
  QLineEdit* line = editor("PART|3|R1");
  ASSERT_NE(line, nullptr);
  typeLabel(line, "R100");
  // A cut pending dims the item meanwhile.
  list_.find("PART|3|R1")->setGhosted(true);
  // The binder keeps the same editor object, so the typed "R100" survives and is what Enter
  // commits.
  ASSERT_EQ(editor("PART|3|R1"), line);
  EXPECT_EQ(line->text(), "R100");
  QTest::keyClick(line, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(edits_, (std::vector<Edit>{{"PART|3|R1", "R100"}}));
}

INSTANTIATE_TEST_SUITE_P(Styles, ListLabelEditTest, testing::Values(ListViewStyle::List, ListViewStyle::Report),
                         [](const testing::TestParamInfo<ListViewStyle>& info) {
                           // Gives the two instantiations readable names instead of numeric
                           // indices.
                           return info.param == ListViewStyle::List ? std::string("List") : std::string("Report");
                         });

// The folder dialog of Change Library Path: folders only, the prompt as its
// caption, the chosen folder's path or nothing when cancelled.
TEST(QtDesktopFolderTest, FolderDialogOffersFoldersOnlyAndAnswersThePathOrNothing) {
  const test::TempFolder root;
  const std::filesystem::path chosen = root.path() / "LIB2";
  // The folder must exist so the dialog can select it.
  std::filesystem::create_directories(chosen);
  QtDesktop desktop;
  // The first pass accepts, and the second cancels the same kind of dialog.
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    bool seen = false;
    // The timer is queued before browseForFolder and fires inside the dialog's own loop.
    // browseForFolder blocks until the dialog closes, and seen shows that the timer ran.
    QTimer::singleShot(0, [&] {
      QFileDialog* dialog = nullptr;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Takes the visible file dialog among the top-level windows.
        if (auto* found = qobject_cast<QFileDialog*>(widget); found != nullptr && found->isVisible()) dialog = found;
      }
      // A failed ASSERT here only leaves the lambda. seen then stays false, and the check after
      // the call reports it.
      ASSERT_NE(dialog, nullptr);
      seen = true;
      EXPECT_EQ(dialog->windowTitle(), "Select Location of Library files");
      EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
      EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
      if (accept) {
        // The dialog opens in the temporary root, and the full path of LIB2 is selected before
        // accepting.
        dialog->setDirectory(QString::fromStdString(root.path().string()));
        dialog->selectFile(QString::fromStdString(chosen.string()));
        // QFileDialog declares accept protected. Calling through QDialog's public accept still
        // dispatches to the file dialog's own accept.
        static_cast<QDialog*>(dialog)->accept();
      } else {
        dialog->reject();
      }
    });
    const std::string answer = desktop.browseForFolder("Select Location of Library files");
    EXPECT_TRUE(seen);
    // An accepted dialog answers the chosen path exactly; a cancelled one answers an empty string.
    EXPECT_EQ(answer, accept ? chosen.string() : std::string());
  }
}

// Over the explorer window, whichever window is active.
TEST(QtDesktopFolderTest, FolderDialogOpensOverTheExplorerWindow) {
  const test::TempFolder userFolder;
  kernel::RealKernel kernel;
  QtDesktop desktop;
  // A real kernel and this QtDesktop, so the desktop makes a real view when the form loads.
  auto component = std::make_unique<explorer::ExplorerComponent>(kernel, desktop, userFolder.path());
  desktop.formLoaded(component->explorer());
  FormView* view = desktop.viewFor(component->explorer());
  ASSERT_NE(view, nullptr);
  view->window().show();
  // A second window is made active. This shows the dialog's parent is the explorer window, not
  // whichever window has focus.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  QWidget* parent = nullptr;
  // Records the dialog's parent, then cancels so browseForFolder returns.
  QTimer::singleShot(0, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      parent = dialog->parentWidget();
      dialog->reject();
    }
  });
  EXPECT_EQ(desktop.browseForFolder("Select Location of Library files"), "");
  EXPECT_EQ(parent, &view->window());
  // The form is unloaded before the component is destroyed. Posted deferred deletions are then
  // delivered, so widgets scheduled with deleteLater go before the test ends.
  desktop.formUnloaded(component->explorer());
  component.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace kov::ui

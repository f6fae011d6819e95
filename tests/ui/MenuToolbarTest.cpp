// The explorer's menus and toolbar on Qt: the bands of the menu and toolbar
// control (built here by hand with the explorer's band and tool names) as the
// menu bar, the standard toolbar and popup menus that follow their tools, the
// band-open event before a menu shows, the standard keys, the toolbar lock,
// and in the explorer window one path per key and the always-on-top flag.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <map>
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

namespace kov::ui {
namespace {

using controls::Band;
using controls::BandType;
using controls::Tool;

// One popup band with its opener: the opener tool's name and caption, the band's name and caption,
// and the band's tools in order.
struct MenuSpec {
  const char* opener;
  const char* caption;
  const char* band;
  const char* bandCaption;
  std::vector<const char*> tools;
};

// The explorer's menus, in the menu bar's order, and the sub-bands.
const std::vector<MenuSpec> kMenus = {
    {"mnuFile",
     "&File",
     "SB_File",
     "File",
     {"mnuNew", "mnuChgLibPath", "mnuDelete", "mnuRename", "mnuProperties", "mnuExit"}},
    {"mnuEdit", "&Edit", "SB_Edit", "Edit", {"mnuCut", "mnuCopy", "mnuPaste", "mnuFind", "mnuSelectAll", "mnuLockTB"}},
    {"mnuView",
     "&View",
     "SB_View",
     "View",
     {"mnuToolbar", "ATB_Preview", "mnuSmallIcons", "mnuList", "mnuDetails", "mnuRefresh", "mnuSearchSeq", "mnuOptions",
      "mnuAlwaysOnTop"}},
    {"mnuHelp", "&?Help", "SB_Help", "Help", {"mnuHelpTopics"}},
};
// Bands opened from tools inside the menus, mnuNew in File and ATB_Preview in View. They never
// appear on the menu bar.
const std::vector<MenuSpec> kSubBands = {
    {"mnuNew", "&New", "SB_New", "", {"mnuPartLibrary", "mnuSymbolLibrary", "mnuPackageLibrary", "mnuPadstackLibrary"}},
    {"ATB_Preview", "Preview", "SB_Preview", "", {"ATB_Prevw", "ATB_Truesize", "ATB_Padframe"}},
};
// Captions for shared tools. An opener gets its caption from its MenuSpec, and a tool in neither
// place (mnuPackageLibrary, say) keeps an empty caption.
const std::map<std::string, std::string> kCaptions = {
    {"mnuChgLibPath", "Change Library Path"},
    {"mnuDelete", "&Delete"},
    {"mnuRename", "Rena&me"},
    {"mnuProperties", "P&roperties"},
    {"mnuExit", "E&xit"},
    {"mnuCut", "Cu&t"},
    {"mnuCopy", "&Copy"},
    {"mnuPaste", "&Paste"},
    {"mnuFind", "&Find"},
    {"mnuSelectAll", "Select &All"},
    {"mnuLockTB", "&Lock Toolbar"},
    {"mnuToolbar", "&Toolbar"},
    {"mnuSmallIcons", "S&mall Icons"},
    {"mnuList", "&List"},
    {"mnuDetails", "&Details"},
    {"mnuRefresh", "&Refresh"},
    {"mnuSearchSeq", "&Search Sequence"},
    {"mnuOptions", "&Options..."},
    {"mnuAlwaysOnTop", "Always On &Top"},
    {"mnuHelpTopics", "&Help Topics"},
    {"mnuPartLibrary", "&Element Library"},
};
// The standard toolbar's buttons, in order; the toolbar test checks both the order and the count.
const std::vector<const char*> kStandardTools = {"mnuCut", "mnuCopy", "mnuPaste", "mnuDelete", "mnuProperties"};

// The bands of atvExplorer as the explorer builds them at load: shared tools
// in the menus and on the toolbar, own copies in the list's context menu.
void buildExplorerBands(controls::Bands& bands) {
  // Finds the tool by name or adds it, so a name in several bands is one Tool. The Edit menu's Cut
  // and the toolbar's Cut are the same object.
  const auto shared = [&bands](const char* name) {
    if (Tool* tool = bands.tool(name)) return tool;
    auto caption = kCaptions.find(name);
    return bands.addTool(name, caption == kCaptions.end() ? "" : caption->second);
  };
  Band* bar = bands.addBand("B_MainMenu", "", BandType::MenuBar);
  Band* standard = bands.addBand("B_Standard", "Standard", BandType::Toolbar);
  // Menus come first, then sub-bands. When "mnuNew" is first added as a File tool, kCaptions gives
  // it an empty caption. The SB_New pass then finds that same tool, captions it "&New" and points
  // it at SB_New, which makes the File menu's first entry the New sub-menu.
  for (const std::vector<MenuSpec>* specs : {&kMenus, &kSubBands}) {
    for (const MenuSpec& menu : *specs) {
      Band* band = bands.addBand(menu.band, menu.bandCaption, BandType::Popup);
      for (const char* name : menu.tools) band->addTool(*shared(name));
      Tool* opener = shared(menu.opener);
      opener->setCaption(menu.caption);
      opener->setSubBand(menu.band);
      // Only openers of kMenus go on the bar, in kMenus order, so the bar has four entries.
      if (specs == &kMenus) bar->addTool(*opener);
    }
  }
  for (const char* name : kStandardTools) standard->addTool(*shared(name));
  // The context menu starts with its own tool, then holds copies of five shared tools. State set
  // on a shared tool does not reach these copies.
  Band* context = bands.addBand("SB_ExpProperty", "Explorer Properties", BandType::Popup);
  context->addOwnTool("mnuViewSymbol", "View Symbol");
  for (const char* name : {"mnuCut", "mnuCopy", "mnuPaste", "mnuDelete", "mnuRename"})
    context->addToolCopy(*bands.tool(name));
}

// Matches the band by the menu's object name and returns null when no bar entry opens it.
QMenu* barMenu(QMainWindow& window, const std::string& band) {
  for (QAction* entry : window.menuBar()->actions()) {
    if (entry->menu() != nullptr && entry->menu()->objectName().toStdString() == band) return entry->menu();
  }
  return nullptr;
}

// Matches by object name and returns the first matching action, or null.
QAction* entryOf(const QWidget& container, const std::string& tool) {
  for (QAction* action : container.actions()) {
    if (action->objectName().toStdString() == tool) return action;
  }
  return nullptr;
}

class ExplorerBandsTest : public testing::Test {
 protected:
  void SetUp() override {
    buildExplorerBands(bands_);
    // Clicks and band opens go into one log, so the tests can check their order.
    bands_.onToolClick = [this](Tool& tool) { log_.push_back("click " + tool.name()); };
    bands_.onBandOpen = [this](Band& band) {
      log_.push_back("open " + band.name());
      // The pass runs after the open is logged and before the menu shows, the way a form enables
      // its tools.
      if (enablingPass_) enablingPass_(band);
    };
    // The central widget can take focus, so keys sent to it go where a client area's keys go.
    window_.setCentralWidget(central_);
    central_->setFocusPolicy(Qt::StrongFocus);
    binder_ = std::make_unique<BandsBinder>(bands_, window_, TwipsScale{15, 15});
  }
  void TearDown() override { binder_.reset(); }

  // Shows the window with the focus in its client area, where keys go.
  void showActive() {
    window_.move(40, 30);
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    central_->setFocus();
  }

  controls::Bands bands_{"atvExplorer"};
  QMainWindow window_;
  // setCentralWidget gives the window ownership, so this raw pointer is deleted with window_.
  QWidget* central_ = new QWidget;
  std::unique_ptr<BandsBinder> binder_;
  std::vector<std::string> log_;
  std::function<void(Band&)> enablingPass_;
};

TEST_F(ExplorerBandsTest, MenuBarAndToolbarCarryCaptionsMnemonicsKeysAndIcons) {
  // The menu bar: one menu per opener, Alt and the marked letter open it.
  const QList<QAction*> entries = window_.menuBar()->actions();
  // One bar entry per opener in kMenus, each holding its band's menu.
  ASSERT_EQ(entries.size(), static_cast<qsizetype>(kMenus.size()));
  for (std::size_t i = 0; i < kMenus.size(); ++i) {
    SCOPED_TRACE(kMenus[i].band);
    QAction* entry = entries[static_cast<qsizetype>(i)];
    ASSERT_NE(entry->menu(), nullptr);
    EXPECT_EQ(entry->text().toStdString(), kMenus[i].caption);
    EXPECT_EQ(entry->menu()->objectName().toStdString(), kMenus[i].band);
  }
  // "&File" yields Alt+F, and "&?Help" yields Alt+? from the marked question mark.
  EXPECT_EQ(QKeySequence::mnemonic(entries[0]->text()), QKeySequence(Qt::ALT | Qt::Key_F));
  EXPECT_EQ(QKeySequence::mnemonic(entries[3]->text()), QKeySequence(Qt::ALT | Qt::Key_Question));

  // Menu entries: the caption with its mnemonic, the key after a tab.
  struct Entry {
    const char* band;
    const char* tool;
    const char* text;
  };
  // Tools with a standard key show it after a tab. mnuFind and mnuAlwaysOnTop have no key, so
  // their text is the bare caption.
  const Entry texts[] = {
      {"SB_Edit", "mnuCut", "Cu&t\tCtrl+X"},
      {"SB_Edit", "mnuCopy", "&Copy\tCtrl+C"},
      {"SB_Edit", "mnuPaste", "&Paste\tCtrl+V"},
      {"SB_Edit", "mnuSelectAll", "Select &All\tCtrl+A"},
      {"SB_Edit", "mnuFind", "&Find"},
      {"SB_File", "mnuDelete", "&Delete\tDel"},
      {"SB_File", "mnuRename", "Rena&me\tF2"},
      {"SB_View", "mnuRefresh", "&Refresh\tF5"},
      {"SB_Help", "mnuHelpTopics", "&Help Topics\tF1"},
      {"SB_View", "mnuAlwaysOnTop", "Always On &Top"},
  };
  for (const Entry& expected : texts) {
    SCOPED_TRACE(expected.tool);
    QMenu* menu = barMenu(window_, expected.band);
    ASSERT_NE(menu, nullptr);
    QAction* action = entryOf(*menu, expected.tool);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text().toStdString(), expected.text);
  }
  // A tool that opens a band is a sub-menu with the tool's caption.
  QMenu* file = barMenu(window_, "SB_File");
  // mnuNew is SB_File's first tool, so the File menu's first action is the New sub-menu.
  QAction* newEntry = file->actions().value(0);
  ASSERT_NE(newEntry->menu(), nullptr);
  EXPECT_EQ(newEntry->menu()->objectName(), "SB_New");
  EXPECT_EQ(newEntry->text(), "&New");

  // The standard toolbar: own icons, the plain caption with the key as tooltip.
  ASSERT_EQ(binder_->toolBars().size(), 1u);
  QToolBar* toolBar = binder_->toolBars()[0];
  EXPECT_EQ(toolBar->windowTitle(), "Standard");
  const QList<QAction*> buttons = toolBar->actions();
  ASSERT_EQ(buttons.size(), static_cast<qsizetype>(kStandardTools.size()));
  // A tooltip is the caption without its mnemonic, plus the key in brackets. Properties has no
  // key, so its tooltip is the bare caption.
  const char* const tips[] = {"Cut (Ctrl+X)", "Copy (Ctrl+C)", "Paste (Ctrl+V)", "Delete (Del)", "Properties"};
  for (std::size_t i = 0; i < kStandardTools.size(); ++i) {
    SCOPED_TRACE(kStandardTools[i]);
    QAction* button = buttons[static_cast<qsizetype>(i)];
    EXPECT_EQ(button->objectName().toStdString(), kStandardTools[i]);
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->toolTip().toStdString(), tips[i]);
  }
  // Different pictures for different commands.
  EXPECT_NE(buttons[0]->icon().pixmap(16).toImage(), buttons[1]->icon().pixmap(16).toImage());
}

TEST_F(ExplorerBandsTest, ToolStateReachesEveryActionOfTheToolButNotTheContextCopy) {
  Tool& cut = *bands_.tool("mnuCut");
  Tool& contextCut = *bands_.band("SB_ExpProperty")->tool("mnuCut");
  ASSERT_NE(&cut, &contextCut);
  struct Change {
    const char* what;
    std::function<void(Tool&, bool)> set;
    std::function<bool(const QAction&)> shown;
  };
  const Change changes[] = {
      {"enabled", [](Tool& t, bool on) { t.setEnabled(on); }, [](const QAction& a) { return a.isEnabled(); }},
      {"checked", [](Tool& t, bool on) { t.setChecked(on); }, [](const QAction& a) { return a.isChecked(); }},
      {"visible", [](Tool& t, bool on) { t.setVisible(on); }, [](const QAction& a) { return a.isVisible(); }},
  };
  QMenu* context = binder_->buildMenu(*bands_.band("SB_ExpProperty"), &window_);
  QAction* contextAction = entryOf(*context, "mnuCut");
  ASSERT_NE(contextAction, nullptr);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Each state is flipped away from the context action's starting value and then back. Both
    // shared actions must follow each change while the copy keeps its value.
    const bool initial = change.shown(*contextAction);
    for (bool on : {!initial, initial}) {
      change.set(cut, on);
      const std::vector<QAction*> actions = binder_->actionsFor(cut);
      ASSERT_EQ(actions.size(), 2u);  // the Edit menu's entry and the toolbar button
      for (QAction* action : actions) EXPECT_EQ(change.shown(*action), on);
      EXPECT_EQ(change.shown(*contextAction), initial);
    }
  }
  // The check mark shows as a checkable action only while it is set.
  cut.setChecked(true);
  // The first action of Cut is checkable only while the tool is checked.
  EXPECT_TRUE(binder_->actionsFor(cut)[0]->isCheckable());
  cut.setChecked(false);
  EXPECT_FALSE(binder_->actionsFor(cut)[0]->isCheckable());
  // The context menu is built on demand and deleted here by the test.
  delete context;
}

TEST_F(ExplorerBandsTest, MenuAboutToShowRunsTheBandOpenEventFirstAndShowsItsState) {
  // The form's enabling pass for the Edit and File menus.
  enablingPass_ = [this](Band& band) {
    if (band.name() == "SB_Edit") {
      bands_.tool("mnuCut")->setEnabled(false);
      bands_.tool("mnuLockTB")->setChecked(true);
    }
    if (band.name() == "SB_File") bands_.tool("mnuProperties")->setVisible(false);
  };
  showActive();
  struct Case {
    const char* band;
    const char* tool;
    bool enabled;
    bool checked;
    bool visible;
  };
  const Case cases[] = {
      {"SB_Edit", "mnuCut", false, false, true},
      {"SB_Edit", "mnuLockTB", true, true, true},
      {"SB_File", "mnuProperties", true, false, false},
      {"SB_View", "mnuRefresh", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    QMenu* menu = barMenu(window_, c.band);
    ASSERT_NE(menu, nullptr);
    log_.clear();
    // Popping up the menu raises the band-open event once, before its entries are read. The state
    // the pass set is then already on the actions.
    menu->popup(window_.mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(log_, (std::vector<std::string>{std::string("open ") + c.band}));
    QAction* action = entryOf(*menu, c.tool);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->isEnabled(), c.enabled && c.visible);  // Qt never enables a hidden action
    EXPECT_EQ(action->isChecked(), c.checked);
    EXPECT_EQ(action->isVisible(), c.visible);
    // Closed so the next case's popup starts from no open menu.
    menu->close();
  }
  // The toolbar button of a tool the pass switched shows it too.
  EXPECT_FALSE(entryOf(*binder_->toolBars()[0], "mnuCut")->isEnabled());

  // A sub-menu opens its own band.
  QMenu* file = barMenu(window_, "SB_File");
  file->popup(window_.mapToGlobal(QPoint(10, 10)));
  // Cleared after the File popup, so the log holds only the sub-menu's open.
  log_.clear();
  QMenu* newMenu = file->actions().value(0)->menu();
  ASSERT_NE(newMenu, nullptr);
  newMenu->popup(window_.mapToGlobal(QPoint(60, 10)));
  EXPECT_EQ(log_, (std::vector<std::string>{"open SB_New"}));
  ASSERT_NE(entryOf(*newMenu, "mnuPartLibrary"), nullptr);
  newMenu->close();
  file->close();
}

TEST_F(ExplorerBandsTest, PopupOpensAtTheFormPointAndAnEntryClicksItsTool) {
  showActive();
  // 1500 and 600 twips at 15 twips per pixel give the point (100, 40) in the central widget.
  const QPoint expected = binder_->popupPosition(1500, 600);
  EXPECT_EQ(expected, central_->mapToGlobal(QPoint(100, 40)));
  Band& context = *bands_.band("SB_ExpProperty");
  const Tool& contextCopy = *context.tool("mnuCopy");
  // The symbol-group menu, made just before the popup (the bands change
  // under the binder right before it shows the menu).
  Band* groups = bands_.addBand("SB_SymbolGroups", "", BandType::Popup);
  groups->addOwnTool("MNUVIEWSYMBOLGROUPS", "NAND2");
  context.tool("mnuViewSymbol")->setSubBand("SB_SymbolGroups");
  std::vector<std::string> shown;
  std::string groupEntry;
  QPoint at;
  // Runs inside the menu's own event loop: reads the menu, chooses Copy.
  QMetaObject::invokeMethod(
      &window_,
      [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        at = menu->pos();
        for (QAction* action : menu->actions()) shown.push_back(action->objectName().toStdString());
        if (QMenu* sub = menu->actions().value(0)->menu()) groupEntry = sub->actions().value(0)->text().toStdString();
        QAction* copy = entryOf(*menu, "mnuCopy");
        menu->close();
        if (copy != nullptr) copy->trigger();
      },
      Qt::QueuedConnection);
  bands_.showPopup(context, 1500, 600);
  EXPECT_EQ(at, expected);
  EXPECT_EQ(shown,
            (std::vector<std::string>{"mnuViewSymbol", "mnuCut", "mnuCopy", "mnuPaste", "mnuDelete", "mnuRename"}));
  EXPECT_EQ(groupEntry, "NAND2");
  // The open comes before the click. The click is logged by the name "mnuCopy" even though the
  // triggered tool is the context copy.
  EXPECT_EQ(log_, (std::vector<std::string>{"open SB_ExpProperty", "click mnuCopy"}));
  EXPECT_NE(&contextCopy, bands_.tool("mnuCopy"));

  // Where no one can answer a menu, nothing shows.
  log_.clear();
  // When beforePopup returns false, neither the band-open event nor a menu comes.
  binder_->beforePopup = [](const Band&) { return false; };
  bands_.showPopup(context, 0, 0);
  EXPECT_TRUE(log_.empty());
}

TEST_F(ExplorerBandsTest, StandardKeysClickTheirToolOnceAfterTheMenusEnablingPass) {
  showActive();
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* tool;
    const char* menu;
  };
  const Key keys[] = {
      {Qt::Key_X, Qt::ControlModifier, "mnuCut", "SB_Edit"},
      {Qt::Key_C, Qt::ControlModifier, "mnuCopy", "SB_Edit"},
      {Qt::Key_V, Qt::ControlModifier, "mnuPaste", "SB_Edit"},
      {Qt::Key_A, Qt::ControlModifier, "mnuSelectAll", "SB_Edit"},
      {Qt::Key_Delete, Qt::NoModifier, "mnuDelete", "SB_File"},
      {Qt::Key_F2, Qt::NoModifier, "mnuRename", "SB_File"},
      {Qt::Key_F5, Qt::NoModifier, "mnuRefresh", "SB_View"},
      {Qt::Key_F1, Qt::NoModifier, "mnuHelpTopics", "SB_Help"},
  };
  // What the tool is before the key, what the menu's pass makes of it.
  struct State {
    const char* what;
    bool enabled;
    bool visible;
    std::function<void(Tool&)> pass;
    bool clicked;
  };
  const State states[] = {
      {"enabled", true, true, nullptr, true},
      {"disabled", false, true, nullptr, false},
      {"hidden", true, false, nullptr, false},
      {"disabled by the pass", true, true, [](Tool& t) { t.setEnabled(false); }, false},
      {"enabled by the pass", false, true, [](Tool& t) { t.setEnabled(true); }, true},
  };
  for (const Key& key : keys) {
    for (const State& state : states) {
      SCOPED_TRACE(std::string(key.tool) + ", " + state.what);
      Tool& tool = *bands_.tool(key.tool);
      tool.setEnabled(state.enabled);
      tool.setVisible(state.visible);
      // The pass changes the tool only when the key's own menu opens. Its effect decides whether
      // the key clicks.
      enablingPass_ = [&](Band& band) {
        if (state.pass && band.name() == key.menu) state.pass(tool);
      };
      log_.clear();
      QTest::keyClick(central_, key.key, key.modifiers);
      // The key always runs its menu's open event first. The click follows only when the tool ends
      // up enabled and visible.
      std::vector<std::string> expected{std::string("open ") + key.menu};
      if (state.clicked) expected.push_back(std::string("click ") + key.tool);
      EXPECT_EQ(log_, expected);
    }
    // Restored so the next key starts from a visible, enabled tool.
    bands_.tool(key.tool)->setVisible(true);
    bands_.tool(key.tool)->setEnabled(true);
  }
  // Keys the tools do not own, and every key while the form takes none.
  log_.clear();
  QTest::keyClick(central_, Qt::Key_Delete, Qt::ShiftModifier);
  QTest::keyClick(central_, Qt::Key_F, Qt::ControlModifier);
  // With acceptsKeys false, even Ctrl+X logs nothing, not even a band open.
  binder_->acceptsKeys = [] { return false; };
  QTest::keyClick(central_, Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(log_.empty());
}

// A text box (the page number, a label being edited) keeps the editing keys;
// the others still reach the tools.
TEST_F(ExplorerBandsTest, TextBoxesKeepTheirEditingKeys) {
  showActive();
  // A child of the central widget, deleted with it.
  auto* box = new QLineEdit(central_);
  box->show();
  box->setFocus();
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    std::vector<std::string> log;
  };
  box->setText("abc");
  // Ctrl+A and Ctrl+C copy "abc", End then Ctrl+V gives "abcabc", and Ctrl+A then Ctrl+X empties
  // the box. Ctrl+V restores "abcabc", and Home then Del leaves "bcabc". F5 is no editing key, so
  // it reaches Refresh through the View menu.
  const Step steps[] = {
      {Qt::Key_A, Qt::ControlModifier, "abc", {}},  // selects the whole text
      {Qt::Key_C, Qt::ControlModifier, "abc", {}},
      {Qt::Key_End, Qt::NoModifier, "abc", {}},
      {Qt::Key_V, Qt::ControlModifier, "abcabc", {}},
      {Qt::Key_A, Qt::ControlModifier, "abcabc", {}},
      {Qt::Key_X, Qt::ControlModifier, "", {}},
      {Qt::Key_V, Qt::ControlModifier, "abcabc", {}},
      {Qt::Key_Home, Qt::NoModifier, "abcabc", {}},
      {Qt::Key_Delete, Qt::NoModifier, "bcabc", {}},
      {Qt::Key_F5, Qt::NoModifier, "bcabc", {"open SB_View", "click mnuRefresh"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    log_.clear();
    QTest::keyClick(box, step.key, step.modifiers);
    EXPECT_EQ(box->text().toStdString(), step.text);
    EXPECT_EQ(log_, step.log);
  }
}

TEST_F(ExplorerBandsTest, ToolbarFollowsItsBandAndTheLockFlagOfTheMenuBar) {
  Band& bar = *bands_.band("B_MainMenu");
  Band& standard = *bands_.band("B_Standard");
  QToolBar* toolBar = binder_->toolBars().at(0);
  struct Case {
    int barFlags;
    bool bandVisible;
    bool controlVisible;
    bool movable;
    bool shown;
  };
  // In these cases, flags with 0x100 set give an unmovable toolbar, while 0x001 alone leaves it
  // movable. Hiding the band or the whole control hides the toolbar. The last case returns
  // everything to its start.
  const Case cases[] = {
      {0, true, true, true, true},     {0x100, true, true, false, true},   {0x101, false, true, false, false},
      {0x001, true, true, true, true}, {0x100, true, false, false, false}, {0, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.barFlags);
    bar.setFlags(c.barFlags);
    standard.setVisible(c.bandVisible);
    bands_.setVisible(c.controlVisible);
    // Each switch changes the same toolbar object rather than replacing it.
    ASSERT_EQ(binder_->toolBars().at(0), toolBar);  // switched in place, not rebuilt
    EXPECT_EQ(toolBar->isMovable(), c.movable);
    EXPECT_EQ(!toolBar->isHidden(), c.shown);
    EXPECT_EQ(!window_.menuBar()->isHidden(), c.controlVisible);
  }
}

// The explorer form of a component that is never loaded, with the bands the
// load would build: the window's keys and its always-on-top flag.
class ExplorerWindowMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    // The bands are built on the form's own control, because the component is never loaded.
    buildExplorerBands(form_.atvExplorer);
    form_.atvExplorer.onToolClick = [this](Tool& tool) { clicks_.push_back(tool.name()); };
    // The other form events are cleared, so only the click and key records react.
    form_.atvExplorer.onBandOpen = nullptr;
    form_.onKeyDown = [this](controls::KeyEvent& event) {
      // The modifier keys themselves reach the form as they are pressed.
      if (event.keyCode < 16 || event.keyCode > 18) formKeys_.push_back(event.keyCode);
    };
    form_.onKeyUp = nullptr;
    form_.onActivate = nullptr;
    form_.onResize = nullptr;
    form_.treLibTree.onNodeClick = nullptr;
    window_ = std::make_unique<ExplorerWindow>(form_, TwipsScale{15, 15});
    form_.move(1500, 1500, 7500, 4500);
    form_.setVisible(true);
    window_->mainWindow().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_->mainWindow()));
    // Keys in the test are sent to the tree, which holds the focus.
    window_->tree().setFocus();
  }
  void TearDown() override { window_.reset(); }

  test::TempFolder folder_;
  kernel::RealKernel kernel_;
  test::ScriptedDesktop desktop_;
  // Declared after the folder, kernel and desktop it is built from, so they exist first and
  // outlive it.
  explorer::ExplorerComponent component_{kernel_, desktop_, folder_.path() / "user"};
  // A reference into the component, valid as long as component_ lives.
  explorer::frmLibexplr& form_ = component_.explorer();
  std::unique_ptr<ExplorerWindow> window_;
  std::vector<std::string> clicks_;
  std::vector<int> formKeys_;
};

TEST_F(ExplorerWindowMenuTest, AKeyGoesEitherToItsToolOrToTheFormNeverBoth) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::string> clicks;
    std::vector<int> formKeys;
  };
  const Case cases[] = {
      {Qt::Key_F5, Qt::NoModifier, {"mnuRefresh"}, {}},
      {Qt::Key_A, Qt::ControlModifier, {"mnuSelectAll"}, {}},
      {Qt::Key_Delete, Qt::NoModifier, {"mnuDelete"}, {}},
      {Qt::Key_Delete, Qt::ShiftModifier, {}, {46}},  // the form's own Shift+Del
      {Qt::Key_F, Qt::ControlModifier, {}, {70}},
      {Qt::Key_Home, Qt::NoModifier, {}, {36}},
  };
  // Each key lands in exactly one of the two records: a tool's key clicks it and never reaches
  // onKeyDown, and any other key reaches the form only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    clicks_.clear();
    formKeys_.clear();
    QTest::keyClick(&window_->tree(), c.key, c.modifiers);
    EXPECT_EQ(clicks_, c.clicks);
    EXPECT_EQ(formKeys_, c.formKeys);
  }
  // While the explorer is busy its keys do nothing.
  kernel_.E_SetString("KOVEXPLR", "KOVEXPLR,0,1");
  // Cleared so only the F5 sent after the string change is checked.
  clicks_.clear();
  QTest::keyClick(&window_->tree(), Qt::Key_F5);
  EXPECT_TRUE(clicks_.empty());
}

TEST_F(ExplorerWindowMenuTest, AlwaysOnTopIsTheWindowFlagAndKeepsTheWindowInPlace) {
  QMainWindow& main = window_->mainWindow();
  const QPoint placed = main.pos();
  // On, off, then on again checks that the flag can be set once more after being cleared.
  for (bool onTop : {true, false, true}) {
    SCOPED_TRACE(onTop);
    form_.setTopmost(onTop);
    // Changing a window's flags in Qt hides it. The checks show it is shown again at the same
    // position once events are processed.
    QApplication::processEvents();
    EXPECT_EQ(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.pos(), placed);
    EXPECT_TRUE(form_.visible());
    // The window's menus and toolbar stay as they were.
    EXPECT_EQ(main.menuBar()->actions().size(), 4);
  }
}

}  // namespace
}  // namespace kov::ui

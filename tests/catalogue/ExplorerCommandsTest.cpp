// Command routing: the bands and tools, the one dispatcher, the enabling pass
// before a menu opens, the list's and the tree's context menus, the
// symbol-group submenus, Update in Search and the symbol viewer.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CatalogueTestSupport.h"
#include "catalogue/ExplorerCommands.h"
#include "host/Help.h"
#include "host/Settings.h"
#include "partsdb/PartsDatabase.h"

namespace kov::test {
namespace {

// An element whose Symbol and Package fields are given.
kernel::Element elementWith(const std::string& name, const std::string& symbol, const std::string& package) {
  std::vector<std::string> fields = elementFields(name);
  fields[9] = symbol;
  kernel::Element e;
  e.name = name;
  e.description = kernel::elementDescription(package, fields);
  e.package = package;
  return e;
}

// Only the name matters to the lookups below, which find symbols by name; the other members stay
// fixed or empty.
kernel::Symbol symbolNamed(const std::string& name) { return kernel::Symbol{name, "d", {}, {}}; }

// Records each popup the bands ask for as "band x,y", with the coordinates cut to whole numbers,
// so a test can compare a whole popup against a string such as "SB_ExpProperty 100,200".
class PopupRecorder : public controls::BandsObserver {
 public:
  std::vector<std::string> popups;
  void popupRequested(const controls::Band& band, double x, double y) override {
    popups.push_back(band.name() + " " + std::to_string(static_cast<int>(x)) + "," +
                     std::to_string(static_cast<int>(y)));
  }
};

// Fixture with three part libraries, two symbol libraries in the search sequence, one package
// library and a design that holds one symbol of its own. Commands, database and hooks are built
// fresh for every test, so toggles and the profile start from the same state each time.
class CommandsTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // The list shows these parts in order, so E1 is "PART|3|1" and E8 is "PART|3|8". The cases
    // cover: a symbol in S1 (E1), no symbol (E2), no package (E3), two and three symbol groups
    // (E4, E5), a symbol only in S2 (E6), a symbol nowhere (E7) and a symbol only in the open
    // design (E8).
    writeLibrary(
        "A.PART", kernel::LibType::Element,
        {elementWith("E1", "RSYM", "0603"), elementWith("E2", "NONE", "0805"), elementWith("E3", "RSYM", ""),
         elementWith("E4", "G1,G2", "SO8"), elementWith("E5", "G1,G2,G3", "SO8"), elementWith("E6", "DEEP", "0603"),
         elementWith("E7", "NOWHERE", "0603"), elementWith("E8", "PSYM", "0603")});
    writeLibrary("B.PART", kernel::LibType::Element, {elementWith("F1", "RSYM", "0603")});
    writeLibrary("SYSTEM.PART", kernel::LibType::Element, {elementWith("S1", "RSYM", "0603")});
    writeLibrary("S1.SYMBOL", kernel::LibType::Symbol, {symbolNamed("RSYM"), symbolNamed("G1")});
    writeLibrary("S2.SYMBOL", kernel::LibType::Symbol, {symbolNamed("DEEP")});
    writeLibrary("P.PACKAGE", kernel::LibType::Symbol, {kernel::Package{"0603", "d", {}, {}}});
    // SYSTEM.PART is listed as a system library, S1 comes before S2 in the symbol sequence, and
    // the part sequence already holds B.PART, written in lower case. The Update in Search test
    // relies on that lower-case entry not being appended a second time.
    writeProfile("[T2K_DEVLIBS]\n1=SYSTEM.PART\n[SCHLIBS]\n1=S1.SYMBOL\n2=S2.SYMBOL\n[DEVLIBS]\n1=b.part\n");
    reloadProfile();
    // Reloads the profile first, then reads the library lists from it, so the commands below see
    // the sequences that were just written.
    host::ReadLibraryLists(ctx->services, ctx->settings);
    // A symbol of the open design.
    kernel::DesignData design = twoSheetDesign();
    // PSYM exists only in the design, so viewing E8 must resolve through the project library and
    // not through the search sequence.
    design.symbols.push_back(symbolNamed("PSYM"));
    // A design must be open for the project-library node and its symbol lookups to exist; a
    // non-positive result stops the setup.
    ASSERT_GT(real.openDesign(design), 0);
    catalogue->InitExplorer();

    // The tree is built before the commands, so the nodes that later clicks use already exist. The
    // events are wired before the bands are built, and the popup observer is attached last, so
    // only popups that tests raise are recorded.
    commands = std::make_unique<catalogue::ExplorerCommands>(ctx->services, ctx->settings, ctx->presentation, ctx->link,
                                                             controls.refs(), atv, *catalogue);
    commands->WireEvents();
    commands->BuildMenusAndToolbar();
    atv.setObserver(&popups);
    // These hooks route the catalogue's node-click reactions (the list-style tick, the tree
    // context menu) into the commands under test.
    catalogue->hooks.ShowListStyleInTools = [this](int style) { commands->bands().ShowListStyleInTools(style); };
    catalogue->hooks.OpenTreeContextMenu = [this](const std::string& key, int32_t x, int32_t y) {
      commands->OpenTreeContextMenu(key, x, y);
    };
    // The real parts database serves the Update in Search hook. With no database file present its
    // rows are skipped, but the search-sequence update still runs.
    partsDb = std::make_unique<partsdb::PartsDatabase>(ctx->services, ctx->presentation, ctx->link, ctx->settings);
    recordHooks();
    // Every message sent to another module is recorded as "module command", for example "KOVSCHED
    // KOVSCHED,SENDTO".
    ctx->link.NotifyClass = [this](std::string& module, std::string& command) {
      sent.push_back(module + " " + command);
    };
  }

  // Both objects were built from members of the context, so they are released before the base
  // teardown takes the context down.
  void TearDown() override {
    commands.reset();
    partsDb.reset();
    CatalogueTest::TearDown();
  }

  // Replaces every host hook with a recorder that appends one line to called. Three hooks also
  // shape the behaviour: DeleteLibraryFile returns deleteSucceeds, PasteAvailable returns
  // pasteOffered, and UpdateLibraryInSearch forwards to the real database after recording.
  void recordHooks() {
    catalogue::CommandHooks& h = commands->hooks;
    h.NewLibrary = [this](int kind) { called.push_back("NewLibrary " + std::to_string(kind)); };
    h.SelectLibraryLocation = [this] { called.push_back("SelectLibraryLocation"); };
    h.DeleteLibraryFile = [this](const std::string& key, const std::string& name) {
      called.push_back("DeleteLibraryFile " + key + " " + name);
      return deleteSucceeds;
    };
    h.DeleteSelectedObjects = [this] { called.push_back("DeleteSelectedObjects"); };
    h.CutToClipboard = [this] { called.push_back("CutToClipboard"); };
    h.CopyToClipboard = [this] { called.push_back("CopyToClipboard"); };
    h.PasteFromClipboard = [this] { called.push_back("PasteFromClipboard"); };
    h.PasteAvailable = [this] { return pasteOffered; };
    h.BuildDropRecords = [this] { called.push_back("BuildDropRecords"); };
    h.OLESetDropData = [this] { called.push_back("OLESetDropData"); };
    h.UpdateLibraryInSearch = [this](const std::string& f) {
      called.push_back("UpdateLibraryInSearch " + f);
      partsDb->UpdateLibraryInSearch(f);
    };
    h.ShowSearchSequence = [this] { called.push_back("ShowSearchSequence"); };
    h.ShowExplorerOptions = [this] { called.push_back("ShowExplorerOptions"); };
    h.ShowPrevw = [this] { called.push_back("ShowPrevw"); };
    h.HidePreview = [this] { called.push_back("HidePreview"); };
    h.SetPreviewTopmost = [this](bool on) { called.push_back(std::string("SetPreviewTopmost ") + (on ? "1" : "0")); };
    h.ToggleChanged = [this](const std::string& tool, bool on) {
      called.push_back("ToggleChanged " + tool + (on ? " 1" : " 0"));
    };
  }

  controls::TreeModel& tree() { return controls.treLibTree; }
  controls::ListModel& list() { return controls.lvwLibList; }
  catalogue::ExplorerBands& bands() { return commands->bands(); }
  // Dereferences the found node without a check, so the key must be in the tree.
  void click(const std::string& key) { tree().userClickNode(*tree().find(key)); }
  // Selects the items (the last one focused), as the user's clicks do.
  void select(const std::vector<std::string>& keys) {
    // A failed ASSERT here only ends this helper, which is standard gtest behaviour; the calling
    // test goes on and reports the missing key. An empty key list clears the selection and leaves
    // no focused item.
    std::vector<controls::ListItem*> items;
    for (const std::string& key : keys) {
      controls::ListItem* item = list().find(key);
      ASSERT_NE(item, nullptr) << key;
      items.push_back(item);
    }
    list().setSelection(items, items.empty() ? nullptr : items.back());
  }
  void focusList() { controls.form.setFocus(&list()); }
  void focusTree() { controls.form.setFocus(&tree()); }
  // Releases the right button at (100, 200) in list coordinates. Unless the list has been moved,
  // these are the numbers a popup reports.
  void rightUp() { list().userMouseUp(controls::MouseEvent{controls::kRightButton, 0, 100, 200}); }
  void openBand(const std::string& name) { atv.userOpenBand(*atv.band(name)); }
  // Null both when no viewer is open and when the viewer is not the recording kind.
  host::RecordingSymbolViewer* viewer() { return dynamic_cast<host::RecordingSymbolViewer*>(commands->symbolViewer()); }

  controls::Bands atv{"atvExplorer"};
  PopupRecorder popups;
  std::unique_ptr<catalogue::ExplorerCommands> commands;
  std::vector<std::string> called;
  std::vector<std::string> sent;
  // Default: paste is not offered and deletes succeed. Tests switch these before running a
  // command.
  bool pasteOffered = false;
  bool deleteSucceeds = true;
  // Update in Search runs on the real database operation (no Parts.abd here:
  // the rows are skipped, the sequence still follows).
  std::unique_ptr<partsdb::PartsDatabase> partsDb;
};

// --- bands and tools

TEST_F(CommandsTest, BandsHoldTheirToolsWithLocalisedCaptions) {
  // Each band is listed with its tools in order, so a tool that moves, goes missing or appears
  // twice fails the comparison.
  struct Case {
    const char* band;
    const char* tools;  // the band's tool names, joined by ","
  };
  const Case cases[] = {
      {"B_MainMenu", "mnuFile,mnuEdit,mnuView,mnuHelp"},
      {"B_Standard", "mnuCut,mnuCopy,mnuPaste,mnuDelete,mnuProperties"},
      {"SB_File", "mnuNew,mnuChgLibPath,mnuDelete,mnuRename,mnuProperties,mnuExit"},
      {"SB_New", "mnuPartLibrary,mnuSymbolLibrary,mnuPackageLibrary,mnuPadstackLibrary"},
      {"SB_Edit", "mnuCut,mnuCopy,mnuPaste,mnuFind,mnuSelectAll,mnuLockTB"},
      {"SB_View",
       "mnuToolbar,ATB_Preview,mnuSmallIcons,mnuList,mnuDetails,mnuRefresh,mnuSearchSeq,mnuOptions,mnuAlwaysOnTop"},
      {"SB_Preview", "ATB_Prevw,ATB_Truesize,ATB_Padframe,ATB_AlwaysOnTopPrivew"},
      {"SB_Help", "mnuHelpTopics"},
      {"SB_ExpProperty",
       "mnuViewSymbol,mnuViewPackage,mnuViewPadstack,ATB_EditPart,ATB_EditSymbol,ATB_EditPackage,ATB_EditPad,"
       "ATB_PartSendTo,mnuCut,mnuCopy,mnuPaste,mnuDelete,mnuRename,mnuSelectAll,ATB_UpdateSearch,mnuProperties"},
      {"SB_SendTo", "ATB_PartSendToSch,ATB_PartSendToLay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.band);
    const controls::Band* band = atv.band(c.band);
    ASSERT_NE(band, nullptr);
    std::string names;
    // Joins the tool names with commas, writing no comma before the first name.
    for (const controls::Tool* tool : band->tools()) names += (names.empty() ? "" : ",") + tool->name();
    EXPECT_EQ(names, c.tools);
  }
  // The tools that open a sub-band, mapped to the band each one opens.
  const std::map<std::string, std::string> subBands = {
      {"mnuFile", "SB_File"}, {"mnuEdit", "SB_Edit"},        {"mnuView", "SB_View"},         {"mnuHelp", "SB_Help"},
      {"mnuNew", "SB_New"},   {"ATB_Preview", "SB_Preview"}, {"ATB_PartSendTo", "SB_SendTo"}};
  for (const auto& [tool, sub] : subBands) EXPECT_EQ(bands().tool(tool)->subBand(), sub) << tool;
  EXPECT_EQ(atv.band("B_MainMenu")->type(), controls::BandType::MenuBar);
  EXPECT_EQ(atv.band("B_Standard")->type(), controls::BandType::Toolbar);

  // Every caption from the lookup with its English default; the context copies too.
  for (const catalogue::CaptionText& text : catalogue::kToolCaptions) {
    EXPECT_EQ(bands().tool(text.name)->caption(), text.caption) << text.name;
    if (const controls::Tool* copy = bands().contextTool(text.name)) {
      EXPECT_EQ(copy->caption(), text.caption);
    }
  }
  // The tooltip text is compared exactly as it is stored.
  EXPECT_EQ(bands().contextTool("ATB_UpdateSearch")->toolTip(), "Update thisLibrary in Seach");
  EXPECT_EQ(atv.band("SB_ExpProperty")->caption(), "Explorer Properties");
  EXPECT_EQ(atv.band("B_Standard")->caption(), "Standard");
  // The context menu holds copies of its own of the shared tools.
  EXPECT_NE(bands().contextTool("mnuCut"), bands().tool("mnuCut"));
  // SB_Edit holds the very same tool object as the main set, while the context menu holds a
  // separate copy, so changing one tool's state does not carry over to its copy.
  EXPECT_EQ(atv.band("SB_Edit")->tool("mnuCut"), bands().tool("mnuCut"));
  // Properties is hidden everywhere at load; the toolbar shows and is ticked.
  EXPECT_FALSE(bands().tool("mnuProperties")->visible());
  EXPECT_FALSE(bands().contextTool("mnuProperties")->visible());
  EXPECT_TRUE(bands().checked("mnuToolbar"));
}

TEST_F(CommandsTest, CaptionsAreLookedUpByTheExactIdentifier) {
  support::Messages& messages = ctx->services.profile.messages();
  // Each pair of entries differs only by a trailing space. The results show that Details and the
  // project-library name use the identifier with the space and Cut uses the one without, so the
  // lookup takes the identifier exactly as written, without trimming.
  messages.add("10333", "wrong");
  messages.add("10333 ", "Einzelheiten");
  messages.add("99852", "wrong");
  messages.add("99852 ", "Projektbibliothek");
  messages.add("10329", "Ausschneiden");
  messages.add("10339", "Eigenschaften");
  // Rebuilding after the messages are added is what brings the translated captions in.
  commands->BuildMenusAndToolbar();
  EXPECT_EQ(bands().tool("mnuDetails")->caption(), "Einzelheiten");
  EXPECT_EQ(bands().tool("mnuCut")->caption(), "Ausschneiden");
  EXPECT_EQ(bands().contextTool("mnuCut")->caption(), "Ausschneiden");
  EXPECT_EQ(atv.band("SB_ExpProperty")->caption(), "Eigenschaften");
  // A rebuild keeps one set of bands.
  EXPECT_EQ(atv.bands().size(), 10u);

  // The project library as the viewer's source.
  click("PART|2|A.PART");
  // PART|3|8 is E8, whose symbol lives only in the design, so the viewer's source is the project
  // library under its translated name.
  select({"PART|3|8"});
  commands->RunCommand("mnuViewSymbol");
  ASSERT_NE(viewer(), nullptr);
  EXPECT_EQ(viewer()->received.back(), "command KOVSMBVIEWER,LIB,Projektbibliothek");
}

// --- the dispatcher

TEST_F(CommandsTest, DispatcherRoutesEveryCommand) {
  click("PART|2|A.PART");
  select({"PART|3|1"});
  focusList();
  // Makes the main application appear to run, so that mnuFind has a target to send to.
  real.E_SetString("KOVWINXP", "Main,0,0,0,0");

  struct Case {
    const char* tool;
    // An empty help position means the command sets no help topic, and the expected topic stays at
    // -1.
    std::vector<int> help;  // menu, item, sub-item, sub-sub-item; empty: no help position
    std::vector<std::string> calls;
    std::vector<std::string> sentCommands;
  };
  // Each toggle appears once and the fixture is fresh, so every toggle goes from off to on and
  // reports 1. The send and edit commands build drop records before the data is set and the
  // message is sent.
  const std::vector<Case> cases = {
      {"mnuPartLibrary", {1, 1, 1, 0}, {"NewLibrary 0"}, {}},
      {"mnuSymbolLibrary", {1, 1, 2, 0}, {"NewLibrary 1"}, {}},
      {"mnuPackageLibrary", {1, 1, 3, 0}, {"NewLibrary 2"}, {}},
      {"mnuPadstackLibrary", {1, 1, 4, 0}, {"NewLibrary 3"}, {}},
      {"mnuChgLibPath", {1, 2, 0, 0}, {"SelectLibraryLocation"}, {}},
      {"mnuSearchSeq", {3, 5, 0, 0}, {"ShowSearchSequence"}, {}},
      {"mnuDelete", {1, 3, 0, 0}, {"DeleteSelectedObjects"}, {}},
      {"mnuProperties", {}, {}, {}},
      {"mnuCut", {2, 1, 0, 0}, {"CutToClipboard"}, {}},
      {"mnuCopy", {2, 2, 0, 0}, {"CopyToClipboard"}, {}},
      {"mnuPaste", {2, 3, 0, 0}, {"PasteFromClipboard"}, {}},
      {"mnuFind", {2, 4, 0, 0}, {}, {"KOVWINXP KOVWINXP,BRW,KOVEXPLR"}},
      {"ATB_PartSendToSch", {}, {"BuildDropRecords", "OLESetDropData"}, {"KOVSCHED KOVSCHED,SENDTO"}},
      {"ATB_PartSendToLay", {}, {"BuildDropRecords", "OLESetDropData"}, {"KOVLAYED KOVLAYED,SENDTO"}},
      {"mnuOptions", {3, 6, 0, 0}, {"ShowExplorerOptions"}, {}},
      {"mnuViewPackage", {}, {}, {}},
      {"ATB_EditPart", {}, {"BuildDropRecords", "OLESetDropData"}, {"KOVEXPLR PART"}},
      {"ATB_EditSymbol", {}, {"BuildDropRecords", "OLESetDropData"}, {"KOVEXPLR SYMBOL"}},
      {"MNUEDITSYMBOLGROUPS", {}, {"BuildDropRecords", "OLESetDropData"}, {"KOVEXPLR SYMBOL"}},
      {"ATB_EditPackage", {}, {"BuildDropRecords", "OLESetDropData"}, {"KOVEXPLR PACKAGE"}},
      {"ATB_EditPad", {}, {"BuildDropRecords", "OLESetDropData"}, {"KOVEXPLR PADSTACK"}},
      {"ATB_Prevw", {}, {"ToggleChanged ATB_Prevw 1", "ShowPrevw"}, {}},
      {"ATB_Truesize", {}, {"ToggleChanged ATB_Truesize 1", "ShowPrevw"}, {}},
      {"ATB_Padframe", {}, {"ToggleChanged ATB_Padframe 1", "ShowPrevw"}, {}},
      {"ATB_AlwaysOnTopPrivew", {}, {"ToggleChanged ATB_AlwaysOnTopPrivew 1", "SetPreviewTopmost 1"}, {}},
      {"mnuLockTB", {}, {"ToggleChanged mnuLockTB 1"}, {}},
      {"mnuExit", {}, {"HidePreview"}, {}},
      // Names are trimmed and compared without case; unknown names do nothing.
      {"  MnuCopy ", {2, 2, 0, 0}, {"CopyToClipboard"}, {}},
      {"mnuNothing", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // A refresh lists the library again: the selection is made anew.
    select({"PART|3|1"});
    called.clear();
    sent.clear();
    // The sentinel -1 shows whether a command set any help topic at all.
    ctx->presentation.helpTopic = -1;
    commands->RunCommand(c.tool);
    EXPECT_EQ(called, c.calls);
    EXPECT_EQ(sent, c.sentCommands);
    // Turns the four-part position into the topic number; for example, Cut's position 2,1,0,0 must
    // give the same number the command set.
    const int32_t topic = c.help.empty() ? -1 : host::helpTopicNumber(c.help[0], c.help[1], c.help[2], c.help[3]);
    EXPECT_EQ(ctx->presentation.helpTopic, topic);
  }
}

// Each toggle run twice must come back to its starting tick, whatever that starting tick is.
TEST_F(CommandsTest, ToggleAndStyleCommandsSetTheirMarks) {
  click("PART|2|A.PART");
  struct Case {
    const char* tool;
    const char* mark;
  };
  for (const Case& c :
       {Case{"mnuLockTB", "mnuLockTB"}, Case{"mnuToolbar", "mnuToolbar"}, Case{"mnuAlwaysOnTop", "mnuAlwaysOnTop"},
        Case{"ATB_Prevw", "ATB_Prevw"}, Case{"ATB_Truesize", "ATB_Truesize"}, Case{"ATB_Padframe", "ATB_Padframe"},
        Case{"ATB_AlwaysOnTopPrivew", "ATB_AlwaysOnTopPrivew"}}) {
    SCOPED_TRACE(c.tool);
    const bool before = bands().checked(c.mark);
    commands->RunCommand(c.tool);
    EXPECT_EQ(bands().checked(c.mark), !before);
    commands->RunCommand(c.tool);
    EXPECT_EQ(bands().checked(c.mark), before);
  }
  // What follows the marks.
  commands->RunCommand("mnuLockTB");
  EXPECT_EQ(atv.band("B_MainMenu")->flags() & catalogue::kBandLockedFlag, catalogue::kBandLockedFlag);
  commands->RunCommand("mnuLockTB");
  EXPECT_EQ(atv.band("B_MainMenu")->flags() & catalogue::kBandLockedFlag, 0);
  commands->RunCommand("mnuToolbar");
  EXPECT_FALSE(atv.band("B_Standard")->visible());
  commands->RunCommand("mnuToolbar");
  EXPECT_TRUE(atv.band("B_Standard")->visible());
  commands->RunCommand("mnuAlwaysOnTop");
  EXPECT_TRUE(controls.form.topmost());
  commands->RunCommand("mnuAlwaysOnTop");
  EXPECT_FALSE(controls.form.topmost());

  struct Style {
    const char* tool;
    controls::ListViewStyle style;
    const char* checked;
  };
  // After each style command the list takes that view style, and exactly one of the three style
  // tools stays ticked.
  for (const Style& s : {Style{"mnuList", controls::ListViewStyle::List, "mnuList"},
                         Style{"mnuDetails", controls::ListViewStyle::Report, "mnuDetails"},
                         Style{"mnuSmallIcons", controls::ListViewStyle::SmallIcon, "mnuSmallIcons"}}) {
    SCOPED_TRACE(s.tool);
    commands->RunCommand(s.tool);
    EXPECT_EQ(list().viewStyle(), s.style);
    for (const char* tool : {"mnuSmallIcons", "mnuList", "mnuDetails"})
      EXPECT_EQ(bands().checked(tool), std::string(tool) == s.checked) << tool;
  }
}

TEST_F(CommandsTest, ExitHidesTheWindowAndHelpTopicsShowTheContents) {
  controls.form.setVisible(true);
  // Exit hides the form and the preview, and calls no other hook.
  commands->RunCommand("mnuExit");
  EXPECT_FALSE(controls.form.visible());
  EXPECT_EQ(called, std::vector<std::string>{"HidePreview"});
  ctx->presentation.helpTopic = -1;
  // The count before the command lets the check see exactly one further display call.
  const int32_t shown = kernel.calls("H_DispTopic");
  commands->RunCommand("mnuHelpTopics");
  EXPECT_EQ(ctx->presentation.helpTopic, 0);
  EXPECT_EQ(kernel.calls("H_DispTopic"), shown + 1);  // forced, though help mode is off
}

// The third argument of PublishExplorerState marks the explorer as busy: Find sends nothing while
// it is set, and sends once the flag is cleared.
TEST_F(CommandsTest, FindAndListCommandsRespectBusyAndEmptyList) {
  real.E_SetString("KOVWINXP", "Main,0,0,0,0");
  host::PublishExplorerState(ctx->services, ctx->link, true, true);
  commands->RunCommand("mnuFind");
  EXPECT_TRUE(sent.empty());
  host::PublishExplorerState(ctx->services, ctx->link, true, false);
  commands->RunCommand("mnuFind");
  EXPECT_EQ(sent, std::vector<std::string>{"KOVWINXP KOVWINXP,BRW,KOVEXPLR"});
  // Without a main application nothing is sent.
  sent.clear();
  // Clears the main application's entry, so Find again finds no target.
  real.E_SetString("KOVWINXP", "");
  commands->RunCommand("mnuFind");
  EXPECT_TRUE(sent.empty());

  // An empty list: send, edit and view do nothing.
  click("PART|4|(PROJECT LIBRARY)");
  list().clear();
  for (const char* tool : {"ATB_PartSendToSch", "ATB_EditPart", "mnuViewSymbol"}) commands->RunCommand(tool);
  EXPECT_TRUE(called.empty());
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(commands->symbolViewer(), nullptr);

  // Two selected items: edit and view do nothing, send goes on.
  click("PART|2|A.PART");
  // Edit and view need exactly one selected item, while send-to accepts several items and still
  // sends.
  select({"PART|3|1", "PART|3|2"});
  commands->RunCommand("ATB_EditPart");
  commands->RunCommand("mnuViewSymbol");
  EXPECT_TRUE(called.empty());
  EXPECT_EQ(commands->symbolViewer(), nullptr);
  commands->RunCommand("ATB_PartSendToSch");
  EXPECT_EQ(sent, std::vector<std::string>{"KOVSCHED KOVSCHED,SENDTO"});
}

TEST_F(CommandsTest, SelectAllSelectsEveryItemAndFocusesTheList) {
  click("PART|2|A.PART");
  focusTree();
  commands->RunCommand("mnuSelectAll");
  EXPECT_EQ(list().selectedCount(), list().count());
  EXPECT_TRUE(controls.form.hasFocus(list()));
  // The status wording written by Select All is compared exactly as stored, and differs from the
  // one written on mouse-up.
  EXPECT_EQ(status(), " 8 Objects(s) Selected");
  EXPECT_TRUE(commands->multiSelection());
  // An empty list: nothing.
  list().clear();
  controls.staMessage.setPanelText("MSG1", "before");
  // Calling the handler directly on an empty list must leave the status panel untouched.
  commands->ATB_SelectAll(list());
  EXPECT_EQ(status(), "before");
}

TEST_F(CommandsTest, DeleteFromTheTreeSelectsASiblingAndFromTheListRunsLastToFirst) {
  click("PART|2|B.PART");
  focusTree();
  // With the tree focused, Delete acts on the selected tree node and not on list items.
  tree().select(tree().find("PART|2|B.PART"));
  // The file stays on disk (the delete is a stand-in): the refresh brings the
  // node back, but the sibling was selected first.
  commands->RunCommand("mnuDelete");
  // The hook receives the node key and the bare file name.
  EXPECT_EQ(called, std::vector<std::string>{"DeleteLibraryFile PART|2|B.PART B.PART"});
  ASSERT_NE(tree().selectedNode(), nullptr);
  EXPECT_EQ(tree().selectedNode()->key(), "PART|2|A.PART");

  // A failed delete keeps node and selection.
  deleteSucceeds = false;
  called.clear();
  tree().select(tree().find("PART|2|B.PART"));
  commands->RunCommand("mnuDelete");
  // When the delete hook returns false, the selection is not moved to a sibling.
  EXPECT_EQ(tree().selectedNode()->key(), "PART|2|B.PART");
  deleteSucceeds = true;

  // A kind folder node is no library: nothing.
  called.clear();
  // A kind folder such as "PART|1" is not a library file, so no delete hook is called.
  tree().select(tree().find("PART|1"));
  commands->RunCommand("mnuDelete");
  EXPECT_TRUE(called.empty());

  // Library files selected in the list go from the last to the first.
  click("PART|1");
  tree().select(tree().find("PART|1"));
  focusList();
  // A is selected before B, yet B is deleted first: list deletes run from the last selected item
  // to the first.
  select({"PART|2|A.PART", "PART|2|B.PART"});
  commands->RunCommand("mnuDelete");
  EXPECT_EQ(called, (std::vector<std::string>{"DeleteLibraryFile PART|2|B.PART B.PART",
                                              "DeleteLibraryFile PART|2|A.PART A.PART"}));
}

TEST_F(CommandsTest, RenameStartsLabelEditingOnTheFocusedControl) {
  click("PART|2|A.PART");
  tree().select(tree().find("PART|2|A.PART"));
  focusTree();
  // Label editing follows the focused control. With the tree focused it edits a library node, but
  // a kind folder cannot be renamed.
  commands->RunCommand("mnuRename");
  EXPECT_NE(tree().editingNode(), nullptr);
  tree().cancelLabelEdit();
  tree().select(tree().find("PART|1"));
  commands->RunCommand("mnuRename");
  EXPECT_EQ(tree().editingNode(), nullptr);
  focusList();
  select({"PART|3|2"});
  commands->RunCommand("mnuRename");
  EXPECT_NE(list().editingItem(), nullptr);
}

TEST_F(CommandsTest, UpdateInSearchRefreshesTheDatabaseAndAppendsOnce) {
  click("PART|1");
  tree().select(tree().find("PART|1"));
  focusList();
  struct Case {
    const char* item;
    const char* appended;  // DEVLIBS after the command
  };
  // B.PART is in the sequence already (written in another case).
  const Case cases[] = {
      {"PART|2|A.PART", "b.part,A.PART"}, {"PART|2|B.PART", "b.part,A.PART"}, {"PART|2|A.PART", "b.part,A.PART"}};
  // A.PART is new and is appended after b.part. B.PART matches b.part despite the different case,
  // so nothing is added. A.PART a second time is not added again. The sequence therefore ends at
  // "b.part,A.PART" in every case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    called.clear();
    select({c.item});
    commands->RunCommand("ATB_UpdateSearch");
    // Parses "PART|2|A.PART" into its parts; the rest after the kind and level is the file name
    // "A.PART" that the hook receives.
    const std::string file = catalogue::NodeKey::Parse(c.item).rest;
    EXPECT_EQ(called, (std::vector<std::string>{"UpdateLibraryInSearch " + file}));
    // Saved at once: the profile holds the sequence.
    std::string saved;
    // Reads the numbered entries 1, 2, … and stops at the first empty value, then joins the
    // entries with commas the way they were saved.
    for (int key = 1;; ++key) {
      const std::string value = ctx->services.profile.read("DEVLIBS", std::to_string(key), "");
      if (value.empty()) break;
      saved += (saved.empty() ? "" : ",") + value;
    }
    EXPECT_EQ(saved, c.appended);
  }
  // From the tree: the selected library node.
  called.clear();
  focusTree();
  tree().select(tree().find("PART|2|B.PART"));
  commands->RunCommand("ATB_UpdateSearch");
  EXPECT_EQ(called, std::vector<std::string>{"UpdateLibraryInSearch B.PART"});
  // Not a library: nothing.
  called.clear();
  // Only part-library files take Update in Search; a symbol-library node calls nothing.
  tree().select(tree().find("SYM|2|S1.SYMBOL"));
  commands->RunCommand("ATB_UpdateSearch");
  EXPECT_TRUE(called.empty());
}

// --- view symbol

TEST_F(CommandsTest, ViewSymbolLooksInTheProjectThenTheSequence) {
  click("PART|2|A.PART");
  struct Case {
    const char* item;
    const char* symbol;
    std::string source;
  };
  // The design's symbols are searched first, then S1, then S2. E4's first group, G1, is found in
  // S1, and DEEP is found only in S2, the second library of the sequence.
  const Case cases[] = {{"PART|3|8", "PSYM", "Project library"},
                        {"PART|3|1", "RSYM", libPath("S1.SYMBOL")},
                        {"PART|3|6", "DEEP", libPath("S2.SYMBOL")},
                        {"PART|3|4", "G1", libPath("S1.SYMBOL")}};
  // Viewing a symbol from the sequence must not add that symbol to the open design.
  const std::size_t designSymbols = real.design().symbols.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    select({c.item});
    commands->RunCommand("mnuViewSymbol");
    ASSERT_NE(viewer(), nullptr);
    // A new viewer each time: it holds this symbol only.
    EXPECT_EQ(viewer()->received,
              (std::vector<std::string>{std::string("symbol ") + c.symbol, "command KOVSMBVIEWER,LIB," + c.source}));
  }
  // Viewing leaves the open design as it was.
  EXPECT_EQ(real.design().symbols.size(), designSymbols);
  EXPECT_TRUE(desktop.messageBoxes.empty());

  // A symbol-group entry names its symbol by its caption.
  select({"PART|3|5"});
  // The second argument names the symbol directly, so DEEP is viewed although E5's own field names
  // G1 to G3.
  commands->RunCommand("MNUVIEWSYMBOLGROUPS", "DEEP");
  EXPECT_EQ(viewer()->received.front(), "symbol DEEP");
}

TEST_F(CommandsTest, ViewSymbolNotFoundShowsErrorByListedKind) {
  click("PART|2|A.PART");
  select({"PART|3|7"});
  // NOWHERE is in no library, so a message box appears and no viewer is created.
  commands->RunCommand("mnuViewSymbol");
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_EQ(desktop.messageBoxes[0].prompt, "Can't find Symbol in the search sequence: NOWHERE");
  EXPECT_EQ(commands->symbolViewer(), nullptr);

  // While symbols are listed: error 6. The symbol library lists its objects; a
  // name missing from the sequence's libraries (S3 is not in it) is not found.
  writeLibrary("S3.SYMBOL", kernel::LibType::Symbol, {symbolNamed("LOST")});
  catalogue->InitExplorer();
  click("SYM|2|S3.SYMBOL");
  select({"SYM|3|1"});
  commands->RunCommand("mnuViewSymbol");
  ASSERT_EQ(desktop.messageBoxes.size(), 2u);
  EXPECT_EQ(desktop.messageBoxes[1].prompt, "Can't find Symbol/Package: LOST");
}

TEST_F(CommandsTest, ViewerNotificationsAreRoutedOrReleaseIt) {
  click("PART|2|A.PART");
  select({"PART|3|1"});
  commands->RunCommand("mnuViewSymbol");
  host::SymbolViewer* shown = commands->symbolViewer();
  ASSERT_NE(shown, nullptr);
  // Marks the schematic module as running, so notifications for it can be forwarded.
  real.E_SetString("KOVSCHED", "Schematic,0,0,0,0");
  // Of the four notifications, only UP to the running module is forwarded, and it is prefixed with
  // the module name. SHELL and "all" produce no message, and KOVLAYED is not running.
  shown->onNotify("KOVSCHED", "UP");
  shown->onNotify("KOVSCHED", "SHELL,x");
  shown->onNotify("KOVSCHED", "all,x");
  shown->onNotify("KOVLAYED", "UP");  // not running: dropped
  EXPECT_EQ(sent, std::vector<std::string>{"KOVSCHED KOVSCHED,UP"});
  // SHUTDOWN from another module keeps the viewer.
  shown->onNotify("KOVSCHED", "SHUTDOWN");
  EXPECT_EQ(commands->symbolViewer(), shown);
  commands->RefreshSymbolViewer();
  EXPECT_EQ(viewer()->received.back(), "refresh");
  // From the viewer itself it is released (safely, from inside its own event).
  shown->onNotify("kovsmbviewer", " shutdown");
  EXPECT_EQ(commands->symbolViewer(), nullptr);
  // Refreshing with no viewer open must do nothing and must not fail.
  commands->RefreshSymbolViewer();
}

// --- the enabling pass

// A node click on the project or a system library switches off the tools
// that write into it; a click on any other library switches them on again. Outside the in-house mode the system test
// holds for every name that is no library file (the project, a kind folder); in-house nothing is a system library and
// the project's objects stay editable.
TEST_F(CommandsTest, NodeClickRestrictsToolsOnProjectAndSystemLibraries) {
  // These two hooks are wired only here, so in the other tests a node click does not switch the
  // writing tools.
  catalogue->hooks.RestrictLibraryTools = [this](bool system) { commands->RestrictLibraryTools(system); };
  catalogue->hooks.ReleaseLibraryTools = [this] { commands->ReleaseLibraryTools(); };
  pasteOffered = true;
  const char* const writers[] = {"mnuCut", "mnuPaste", "mnuDelete", "mnuRename"};
  struct Case {
    const char* node;
    bool inHouse, writersOn, editOn;
  };
  const Case cases[] = {{"PART|2|A.PART", false, true, true},
                        {"PART|2|SYSTEM.PART", false, false, false},
                        {"PART|4|(PROJECT LIBRARY)", false, false, false},
                        {"PART|1", false, false, false},
                        {"PART|2|SYSTEM.PART", true, true, true},
                        {"PART|4|(PROJECT LIBRARY)", true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + (c.inHouse ? " in-house" : ""));
    ctx->settings.inHouse = c.inHouse;
    // Each case starts from the other state, so that both switches are seen.
    for (const char* name : writers) bands().setEnabled(name, !c.writersOn);
    bands().setEnabled("ATB_EditPart", !c.editOn);
    bands().setEnabled("ATB_EditPad", !c.editOn);
    // Copy does not write, so no click turns it off.
    bands().setEnabled("mnuCopy", true);
    click(c.node);
    for (const char* name : writers) {
      EXPECT_EQ(bands().enabled(name), c.writersOn) << name;
      EXPECT_EQ(bands().contextTool(name)->enabled(), c.writersOn) << name;
    }
    EXPECT_EQ(bands().enabled("ATB_EditPart"), c.editOn);
    EXPECT_EQ(bands().enabled("ATB_EditPad"), c.editOn);
    EXPECT_TRUE(bands().enabled("mnuCopy"));
  }
}

// With the tree focused, Copy, Cut and Select All stay off and the part and padstack edit tools
// are hidden, whichever node is selected. Paste and Rename are on only for a library that is
// neither the system library nor the project library.
TEST_F(CommandsTest, EnablingPassWithTreeFocus) {
  pasteOffered = true;
  struct Case {
    const char* node;
    bool paste, del, rename;
  };
  const Case cases[] = {{"PART|2|A.PART", true, true, true},
                        {"PART|2|SYSTEM.PART", false, false, false},
                        {"PART|4|(PROJECT LIBRARY)", false, true, false},
                        {"PART|1", false, false, false}};
  focusTree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    tree().select(tree().find(c.node));
    // Each of the three property-bearing bands runs the same pass when it opens. Copy and Cut are
    // switched on first so that the pass must turn them off.
    for (const char* band : {"SB_File", "SB_Edit", "SB_ExpProperty"}) {
      SCOPED_TRACE(band);
      bands().setEnabled("mnuCopy", true);
      bands().setEnabled("mnuCut", true);
      openBand(band);
      EXPECT_FALSE(bands().enabled("mnuCopy"));
      EXPECT_FALSE(bands().enabled("mnuCut"));
      EXPECT_FALSE(bands().enabled("mnuSelectAll"));
      EXPECT_FALSE(bands().visible("ATB_EditPart"));
      EXPECT_FALSE(bands().visible("ATB_EditPad"));
      EXPECT_EQ(bands().enabled("mnuPaste"), c.paste);
      // The context-menu copy of Paste is updated together with the main tool.
      EXPECT_EQ(bands().contextTool("mnuPaste")->enabled(), c.paste);
      EXPECT_EQ(bands().enabled("mnuRename"), c.rename);
    }
  }
  // The project library node: Delete follows the tag, not the system test (it is none).
  tree().select(tree().find("PART|4|(PROJECT LIBRARY)"));
  openBand("SB_File");
  EXPECT_FALSE(bands().enabled("mnuDelete"));
  tree().select(tree().find("PART|2|A.PART"));
  openBand("SB_File");
  EXPECT_TRUE(bands().enabled("mnuDelete"));
  // Other bands open unchanged.
  bands().setEnabled("mnuCopy", true);
  // SB_View is not one of the bands that run the pass, so Copy keeps the state set here.
  openBand("SB_View");
  EXPECT_TRUE(bands().enabled("mnuCopy"));
}

TEST_F(CommandsTest, EnablingPassWithListFocus) {
  pasteOffered = true;
  struct Case {
    const char* node;
    std::vector<std::string> items;
    bool copy, cut, paste, del, rename, editPart, editPad;
  };
  // The flags run copy, cut, paste, del, rename, editPart, editPad. One part in an ordinary
  // library turns on everything but the padstack tool. Two parts turn off Rename. The system
  // library allows Copy only. A kind folder listing library files allows Paste, Delete and Rename
  // for one ordinary file, only Delete for two, and nothing for the system file.
  const std::vector<Case> cases = {
      {"PART|2|A.PART", {"PART|3|1"}, true, true, true, true, true, true, false},
      {"PART|2|A.PART", {"PART|3|1", "PART|3|2"}, true, true, true, true, false, true, false},
      {"PART|2|SYSTEM.PART", {"PART|3|1"}, true, false, false, false, false, true, false},
      {"PART|4|(PROJECT LIBRARY)", {}, false, false, false, false, false, false, false},
      {"SYM|4|(PROJECT LIBRARY)", {"SYM|3|1"}, true, false, false, false, false, false, false},
      {"PART|1", {"PART|2|A.PART"}, false, false, true, true, true, false, false},
      {"PART|1", {"PART|2|A.PART", "PART|2|B.PART"}, false, false, false, true, false, false, false},
      {"PART|1", {"PART|2|SYSTEM.PART"}, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " " + std::to_string(c.items.size()));
    click(c.node);
    tree().select(tree().find(c.node));
    focusList();
    select(c.items);
    // All five tools start off, so every true result must have been switched on by the pass
    // itself.
    for (const char* name : {"mnuCopy", "mnuCut", "mnuPaste", "mnuDelete", "mnuRename"})
      bands().setEnabled(name, false);
    openBand("SB_ExpProperty");
    // With nothing selected the pass stops after its first step, and Select All stays off.
    if (c.items.empty()) {
      // No selected item: only the first step ran.
      EXPECT_FALSE(bands().enabled("mnuSelectAll"));
      continue;
    }
    EXPECT_EQ(bands().enabled("mnuCopy"), c.copy);
    EXPECT_EQ(bands().enabled("mnuCut"), c.cut);
    EXPECT_EQ(bands().enabled("mnuPaste"), c.paste);
    EXPECT_EQ(bands().enabled("mnuDelete"), c.del);
    EXPECT_EQ(bands().enabled("mnuRename"), c.rename);
    EXPECT_EQ(bands().visible("ATB_EditPart"), c.editPart);
    EXPECT_EQ(bands().visible("ATB_EditPad"), c.editPad);
    // Edit Part is enabled only with fewer than two selected items, whatever the node.
    EXPECT_EQ(bands().enabled("ATB_EditPart"), c.items.size() < 2);
    EXPECT_TRUE(bands().enabled("mnuSelectAll"));
  }
}

// --- list mouse-up and the context menus

TEST_F(CommandsTest, ListMouseUpShowsCountAndContextMenuByKind) {
  // A non-zero window handle for the schematic enables Send to Schematic; the layout handle of 0
  // keeps Send to Layout off.
  real.E_SetString("MW_KOVSCHED", "4711");
  real.E_SetString("MW_KOVLAYED", "0");
  click("PART|2|A.PART");
  struct Case {
    const char* item;
    bool viewSymbol, editSymbol, viewPackage, sendSch, sendTo;
  };
  // E1 has a symbol and a package, so every tool is on. E2's symbol field is NONE, which turns off
  // the symbol tools and Send to Schematic. E3 has no package, which turns off the package tools.
  const Case cases[] = {{"PART|3|1", true, true, true, true, true},
                        {"PART|3|2", false, false, true, false, true},
                        {"PART|3|3", true, true, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    select({c.item});
    popups.popups.clear();
    rightUp();
    EXPECT_EQ(status(), " 1 Object(s) Selected");
    EXPECT_TRUE(bands().visible("mnuViewSymbol"));
    EXPECT_EQ(bands().enabled("mnuViewSymbol"), c.viewSymbol);
    EXPECT_EQ(bands().enabled("ATB_EditSymbol"), c.editSymbol);
    EXPECT_EQ(bands().enabled("mnuViewPackage"), c.viewPackage);
    EXPECT_EQ(bands().enabled("ATB_EditPackage"), c.viewPackage);
    EXPECT_EQ(bands().enabled("ATB_PartSendToSch"), c.sendSch);
    EXPECT_FALSE(bands().enabled("ATB_PartSendToLay"));  // MW_KOVLAYED is 0
    EXPECT_EQ(bands().visible("ATB_PartSendTo"), c.sendTo);
    EXPECT_FALSE(bands().enabled("ATB_UpdateSearch"));
    // The menu opens at the mouse-up point (100, 200).
    EXPECT_EQ(popups.popups, std::vector<std::string>{"SB_ExpProperty 100,200"});
  }
  // The left button: the count and enabling, no menu, send-to hidden.
  popups.popups.clear();
  select({"PART|3|1", "PART|3|2"});
  // The left button refreshes the count and the enabling but opens no menu. With two items
  // selected, View Symbol and Rename go off and the send-to tool is hidden.
  list().userMouseUp(controls::MouseEvent{controls::kLeftButton, 0, 1, 1});
  EXPECT_EQ(status(), " 2 Object(s) Selected");
  EXPECT_TRUE(commands->multiSelection());
  EXPECT_FALSE(bands().enabled("mnuViewSymbol"));
  EXPECT_FALSE(bands().enabled("mnuRename"));
  EXPECT_FALSE(bands().visible("ATB_PartSendTo"));
  EXPECT_TRUE(popups.popups.empty());

  // Library files: ".PART" items offer Update in Search; the layout handle enables send.
  real.E_SetString("MW_KOVLAYED", "99");
  click("PART|1");
  tree().select(tree().find("PART|1"));
  // A part-library file listed under a kind folder offers Update in Search instead of send-to. The
  // non-zero layout handle now enables Send to Layout.
  select({"PART|2|A.PART"});
  rightUp();
  EXPECT_TRUE(bands().enabled("ATB_UpdateSearch"));
  EXPECT_FALSE(bands().visible("ATB_PartSendTo"));
  EXPECT_TRUE(bands().enabled("ATB_PartSendToLay"));

  // Symbols, packages and padstacks.
  click("SYM|2|S1.SYMBOL");
  tree().select(tree().find("SYM|2|S1.SYMBOL"));
  // A symbol item shows only the symbol tools; the package and padstack tools are hidden.
  select({"SYM|3|1"});
  rightUp();
  EXPECT_TRUE(bands().visible("mnuViewSymbol"));
  EXPECT_TRUE(bands().enabled("mnuViewSymbol"));
  EXPECT_FALSE(bands().visible("mnuViewPackage"));
  EXPECT_FALSE(bands().visible("mnuViewPadstack"));
}

TEST_F(CommandsTest, PackageAndPadstackObjectsWithoutNameDisableTheirTools) {
  struct Case {
    const char* node;
    const char* text;
    const char* tool;
    bool enabled;
  };
  // The object's name is the item text. "NONE", "none" and a single space all disable the tool, so
  // the check ignores case and surrounding spaces.
  const Case cases[] = {{"PKG|2|P.PACKAGE", "0603", "mnuViewPackage", true},
                        {"PKG|2|P.PACKAGE", "NONE", "mnuViewPackage", false},
                        {"PKG|2|P.PACKAGE", " ", "ATB_EditPackage", false},
                        {"PAD|2|Q.PADSTACK", "via", "mnuViewPadstack", true},
                        {"PAD|2|Q.PADSTACK", "none", "mnuViewPadstack", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " " + c.text);
    // The listed kind comes from the selected tree node; the list is set up by hand.
    controls::TreeNode* node = tree().find(c.node);
    // Q.PADSTACK was never written, so its node is added to the tree by hand. The kind shown then
    // comes from the selected node's key.
    if (node == nullptr) node = tree().add("", controls::TreeRelation::Last, c.node, c.node);
    tree().select(node);
    list().clear();
    // The item key is built from the node's kind tag, "PKG" or "PAD", followed by "|3|1".
    list().add(catalogue::NodeKey::Parse(c.node).kindTag + "|3|1", c.text);
    select({catalogue::NodeKey::Parse(c.node).kindTag + "|3|1"});
    rightUp();
    EXPECT_TRUE(bands().visible(c.tool));
    EXPECT_EQ(bands().enabled(c.tool), c.enabled);
    EXPECT_FALSE(bands().visible("mnuViewSymbol"));
  }
}

TEST_F(CommandsTest, RightClickOnAnEmptyListOffersOnlyPasteSelectAllAndProperties) {
  // Moves the list to left 3000 and top 100. The right release at (100, 200) then puts the popup
  // at 3000+100, 100+200, which gives "3100,300".
  list().move(3000, 100, 4000, 2000);
  for (const bool paste : {false, true}) {
    SCOPED_TRACE(paste);
    pasteOffered = paste;
    click("PART|4|(PROJECT LIBRARY)");
    list().clear();
    popups.popups.clear();
    rightUp();
    // On an empty list no object tools are shown, and Copy, Cut, Rename and Delete stay off. Paste
    // follows the PasteAvailable hook in both passes.
    for (const char* name : {"mnuViewSymbol", "mnuViewPackage", "mnuViewPadstack", "ATB_EditPart", "ATB_EditSymbol",
                             "ATB_EditPackage", "ATB_EditPad", "ATB_PartSendTo"})
      EXPECT_FALSE(bands().visible(name)) << name;
    for (const char* name : {"mnuCopy", "mnuCut", "mnuRename", "mnuDelete"})
      EXPECT_FALSE(bands().enabled(name)) << name;
    EXPECT_TRUE(bands().enabled("mnuSelectAll"));
    EXPECT_TRUE(bands().enabled("mnuProperties"));
    EXPECT_EQ(bands().enabled("mnuPaste"), paste);
    EXPECT_EQ(status(), " 0 Object(s) Selected");
    // At the mouse position, which the list gives in its own coordinates.
    EXPECT_EQ(popups.popups, std::vector<std::string>{"SB_ExpProperty 3100,300"});
  }
}

TEST_F(CommandsTest, SymbolGroupSubmenusFollowTheSymbolField) {
  click("PART|2|A.PART");
  // Lists a band's tools as "name:caption", or returns nothing when the band does not exist.
  auto names = [this](const char* band) {
    std::vector<std::string> captions;
    if (const controls::Band* b = atv.band(band)) {
      for (const controls::Tool* tool : b->tools()) captions.push_back(tool->name() + ":" + tool->caption());
    }
    return captions;
  };
  // E4's field "G1,G2" builds one view entry and one edit entry per group, and hangs both bands
  // under the context copies of View Symbol and Edit Symbol.
  select({"PART|3|4"});
  rightUp();
  EXPECT_EQ(names("SB_SymbolGroups"), (std::vector<std::string>{"MNUVIEWSYMBOLGROUPS:G1", "MNUVIEWSYMBOLGROUPS:G2"}));
  EXPECT_EQ(names("SB_SymbolGroupsEdt"),
            (std::vector<std::string>{"MNUEDITSYMBOLGROUPS:G1", "MNUEDITSYMBOLGROUPS:G2"}));
  EXPECT_EQ(bands().contextTool("mnuViewSymbol")->subBand(), "SB_SymbolGroups");
  EXPECT_EQ(bands().contextTool("ATB_EditSymbol")->subBand(), "SB_SymbolGroupsEdt");

  // E5's three groups replace the two earlier entries rather than adding to them.
  select({"PART|3|5"});
  rightUp();
  EXPECT_EQ(names("SB_SymbolGroups").size(), 3u);
  EXPECT_EQ(names("SB_SymbolGroups").back(), "MNUVIEWSYMBOLGROUPS:G3");

  // A single symbol removes them.
  select({"PART|3|1"});
  rightUp();
  EXPECT_EQ(atv.band("SB_SymbolGroups"), nullptr);
  EXPECT_EQ(atv.band("SB_SymbolGroupsEdt"), nullptr);
  EXPECT_EQ(bands().contextTool("mnuViewSymbol")->subBand(), "");
  EXPECT_EQ(bands().contextTool("ATB_EditSymbol")->subBand(), "");

  // One name: bands built, not attached.
  bands().BuildSymbolGroups({"DEEP"});
  EXPECT_EQ(names("SB_SymbolGroups"), std::vector<std::string>{"MNUVIEWSYMBOLGROUPS:DEEP"});
  EXPECT_EQ(bands().contextTool("mnuViewSymbol")->subBand(), "");
  // A click on an entry views that symbol.
  select({"PART|3|4"});
  // With E4 selected, the entry's caption DEEP decides which symbol is viewed, not E4's own
  // groups.
  ASSERT_TRUE(atv.userClickTool(*atv.band("SB_SymbolGroups")->tools().front()));
  ASSERT_NE(viewer(), nullptr);
  EXPECT_EQ(viewer()->received.front(), "symbol DEEP");
}

TEST_F(CommandsTest, TreeContextMenuAfterARightPress) {
  pasteOffered = true;
  struct Case {
    const char* node;
    bool updateSearch;
  };
  const Case cases[] = {
      {"PART|2|A.PART", true}, {"PART|4|(PROJECT LIBRARY)", false}, {"SYM|2|S1.SYMBOL", false}, {"PART|1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    popups.popups.clear();
    // A right press followed by a node click opens the menu at the press position (30, 40). Among
    // the cases, only the ordinary part library enables Update in Search.
    tree().userMouseDown(controls::MouseEvent{controls::kRightButton, 0, 30, 40});
    click(c.node);
    EXPECT_EQ(popups.popups, std::vector<std::string>{"SB_ExpProperty 30,40"});
    EXPECT_EQ(bands().enabled("ATB_UpdateSearch"), c.updateSearch);
    for (const char* name :
         {"mnuViewSymbol", "ATB_EditSymbol", "mnuViewPackage", "ATB_EditPackage", "mnuViewPadstack", "ATB_PartSendTo"})
      EXPECT_FALSE(bands().visible(name)) << name;
    EXPECT_FALSE(bands().enabled("mnuCut"));
    EXPECT_FALSE(bands().enabled("mnuCopy"));
    EXPECT_TRUE(bands().enabled("mnuPaste"));
    EXPECT_TRUE(bands().enabled("mnuProperties"));
    EXPECT_TRUE(bands().enabled("mnuSelectAll"));
  }
  // Rename follows the system flag the previous click left.
  click("PART|2|SYSTEM.PART");
  tree().userMouseDown(controls::MouseEvent{controls::kRightButton, 0, 1, 1});
  click("PART|2|A.PART");
  EXPECT_FALSE(bands().enabled("mnuRename"));
  // While the explorer is busy the node is not listed, but the menu still
  // knows it was opened on the project library.
  host::PublishExplorerState(ctx->services, ctx->link, true, true);
  // Clears the flag by hand; the click must set it again even though the busy explorer does not
  // list the node.
  catalogue->view.projectLibrary = false;
  tree().userMouseDown(controls::MouseEvent{controls::kRightButton, 0, 1, 1});
  click("PART|4|(PROJECT LIBRARY)");
  EXPECT_TRUE(catalogue->view.projectLibrary);
  host::PublishExplorerState(ctx->services, ctx->link, true, false);
  // A left press opens nothing.
  popups.popups.clear();
  // After a left press, a node click opens no menu.
  tree().userMouseDown(controls::MouseEvent{controls::kLeftButton, 0, 1, 1});
  click("PART|2|B.PART");
  EXPECT_TRUE(popups.popups.empty());
}

TEST_F(CommandsTest, BusyExplorerIgnoresListMouseAndKeys) {
  click("PART|2|A.PART");
  select({"PART|3|1", "PART|3|2"});
  controls.staMessage.setPanelText("MSG1", "before");
  // While the explorer is busy, the list's mouse-up and key-up change neither the status nor the
  // popups.
  host::PublishExplorerState(ctx->services, ctx->link, true, true);
  rightUp();
  list().userKeyUp(controls::kKeyEnd, controls::kShiftMask);
  EXPECT_EQ(status(), "before");
  EXPECT_TRUE(popups.popups.empty());
  host::PublishExplorerState(ctx->services, ctx->link, true, false);

  struct Key {
    int code;
    int shift;
    bool counts;
  };
  // Only End with Shift alone refreshes the count. End without Shift, Escape, Home with the
  // modifier value 1, and End with Shift and Ctrl together all leave the status untouched.
  for (const Key& k : {Key{controls::kKeyEnd, controls::kShiftMask, true}, Key{controls::kKeyEnd, 0, false},
                       Key{controls::kKeyEscape, controls::kShiftMask, false}, Key{controls::kKeyHome, 1, false},
                       Key{controls::kKeyEnd, controls::kShiftMask | controls::kCtrlMask, false}}) {
    SCOPED_TRACE(std::to_string(k.code) + " " + std::to_string(k.shift));
    controls.staMessage.setPanelText("MSG1", "before");
    list().userKeyUp(k.code, k.shift);
    // The count uses the same wording as Select All, not the mouse-up wording.
    EXPECT_EQ(status(), k.counts ? " 2 Objects(s) Selected" : "before");
  }
}

}  // namespace
}  // namespace kov::test

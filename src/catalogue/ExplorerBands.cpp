/*
 * Builds the explorer's bands from a fixed layout and keeps each command's tool and its
 * context-menu copy in step. createBands walks kLayout and creates each tool the first time a band
 * names it, reusing that tool in later bands. It then fills the context band with copies of tools
 * that exist and tools of its own for the rest. BuildMenusAndToolbar creates the bands only when
 * B_MainMenu is absent, and sets captions through the message lookup on every call. The setters
 * switch a tool and its copy together, while the queries read only the tool; the symbol-group
 * bands are rebuilt at run time and hung below two context tools.
 */
#include "catalogue/ExplorerBands.h"

#include <vector>

#include "host/Services.h"

namespace kov::catalogue {

// Band captions by band name: the English default and the identifier passed to the message lookup.
const std::array<CaptionText, 7> kBandCaptions = {{{"B_Standard", "Standard", "991252"},
                                                   {"SB_File", "File", "25111"},
                                                   {"SB_Edit", "Edit", "99594"},
                                                   {"SB_View", "View", "12214"},
                                                   {"SB_Help", "Help", "99746"},
                                                   {"SB_ExpProperty", "Explorer Properties", "10339"},
                                                   {"SB_SendTo", "Send To", "502"}}};

// Tool captions; BuildMenusAndToolbar sets each one on the tool and on its context-menu copy when
// those exist.
const std::array<CaptionText, 45> kToolCaptions = {{
    {"mnuFile", "&File", "491"},
    {"mnuEdit", "&Edit", "9933"},
    {"mnuView", "&View", "9991"},
    {"mnuHelp", "&?Help", "99158"},
    {"mnuNew", "&New", "353"},
    {"mnuDelete", "&Delete", "9928"},
    {"mnuRename", "Rena&me", "10328"},
    {"mnuChgLibPath", "Change Library Path", "5067"},
    {"mnuProperties", "P&roperties", "506"},
    {"mnuExit", "E&xit", "99593"},
    {"mnuCut", "Cu&t", "10329"},
    {"mnuCopy", "&Copy", "185"},
    {"mnuPaste", "&Paste", "10330"},
    {"mnuFind", "&Find", "17259"},
    {"mnuSelectAll", "Select &All", "505"},
    {"mnuLockTB", "&Lock Toolbar", "991733"},
    {"ATB_UpdateSearch", "Update in &Search", "60166"},
    {"ATB_EditPart", "&Edit Element", "6073"},
    {"ATB_EditSymbol", "&Edit Symbol", "5087"},
    {"ATB_EditPackage", "&Edit Package", "5088"},
    {"ATB_EditPad", "&Edit Padstack", "12231"},
    {"ATB_PartSendTo", "Send To", "502"},
    {"mnuToolbar", "&Toolbar", "43199"},
    {"mnuSmallIcons", "S&mall Icons", "10331"},
    {"mnuList", "&List", "10332"},
    {"mnuDetails", "&Details", "10333 "},
    {"mnuRefresh", "&Refresh", "3711"},
    {"mnuSearchSeq", "&Search Sequence", "5073"},
    {"mnuOptions", "&Options...", "1816"},
    {"mnuAlwaysOnTop", "Always On &Top", "5074"},
    {"mnuHelpTopics", "&Help Topics", "10334"},
    {"mnuPartLibrary", "&Element Library", "60167"},
    {"mnuSymbolLibrary", "&Symbol Library", "10336"},
    {"mnuPackageLibrary", "Pac&kage Library", "10337"},
    {"mnuPadstackLibrary", "Pa&dstack Library", "10338"},
    {"mnuViewSymbol", "View Symbol", "2923"},
    {"mnuViewPackage", "View Package", "2921"},
    {"mnuViewPadstack", "View Padstack", "507"},
    {"ATB_Preview", "Preview", "3150"},
    {"ATB_Prevw", "Symbol/Package Preview", "5086"},
    {"ATB_Truesize", "TrueSize", "991341"},
    {"ATB_Padframe", "Padframes", "11196"},
    {"ATB_AlwaysOnTopPrivew", "Keep Preview On Top", "5097"},
    {"ATB_PartSendToSch", "Schematic", "991154"},
    {"ATB_PartSendToLay", "Layout", "4515"},
}};

namespace {

// One band of the fixed layout: its name, its type in the control and its tools in display order.
struct BandLayout {
  std::string_view name;
  controls::BandType type;
  // Tool names; "name>SB_x" opens the band SB_x.
  std::vector<std::string_view> tools;
};

// The bands outside the context menu, in the order the view builds them.
const BandLayout kLayout[] = {
    {"B_MainMenu",
     controls::BandType::MenuBar,
     {"mnuFile>SB_File", "mnuEdit>SB_Edit", "mnuView>SB_View", "mnuHelp>SB_Help"}},
    {"B_Standard", controls::BandType::Toolbar, {"mnuCut", "mnuCopy", "mnuPaste", "mnuDelete", "mnuProperties"}},
    {"SB_File",
     controls::BandType::Popup,
     {"mnuNew>SB_New", "mnuChgLibPath", "mnuDelete", "mnuRename", "mnuProperties", "mnuExit"}},
    {"SB_New",
     controls::BandType::Popup,
     {"mnuPartLibrary", "mnuSymbolLibrary", "mnuPackageLibrary", "mnuPadstackLibrary"}},
    {"SB_Edit", controls::BandType::Popup, {"mnuCut", "mnuCopy", "mnuPaste", "mnuFind", "mnuSelectAll", "mnuLockTB"}},
    {"SB_View",
     controls::BandType::Popup,
     {"mnuToolbar", "ATB_Preview>SB_Preview", "mnuSmallIcons", "mnuList", "mnuDetails", "mnuRefresh", "mnuSearchSeq",
      "mnuOptions", "mnuAlwaysOnTop"}},
    {"SB_Preview", controls::BandType::Popup, {"ATB_Prevw", "ATB_Truesize", "ATB_Padframe", "ATB_AlwaysOnTopPrivew"}},
    {"SB_Help", controls::BandType::Popup, {"mnuHelpTopics"}},
    {"SB_SendTo", controls::BandType::Popup, {"ATB_PartSendToSch", "ATB_PartSendToLay"}},
};

// The context menu: copies of the tools that stand elsewhere, its own tools otherwise.
constexpr std::string_view kContextTools[] = {"mnuViewSymbol",  "mnuViewPackage",  "mnuViewPadstack",  "ATB_EditPart",
                                              "ATB_EditSymbol", "ATB_EditPackage", "ATB_EditPad",      "ATB_PartSendTo",
                                              "mnuCut",         "mnuCopy",         "mnuPaste",         "mnuDelete",
                                              "mnuRename",      "mnuSelectAll",    "ATB_UpdateSearch", "mnuProperties"};

}  // namespace

bool ExplorerBands::built() const { return bands_.band("B_MainMenu") != nullptr; }

// Order matters. A tool is created by the first band that names it, so B_Standard's mnuCut and
// SB_Edit's mnuCut are one tool, and the context band comes last so it can copy them.
void ExplorerBands::createBands() {
  for (const BandLayout& layout : kLayout) {
    controls::Band* band = bands_.addBand(std::string(layout.name), {}, layout.type);
    for (std::string_view entry : layout.tools) {
      // For "mnuNew>SB_New" the arrow splits the tool name mnuNew from the sub-band SB_New.
      // Without an arrow, find gives npos and substr keeps the whole entry.
      const auto arrow = entry.find('>');
      const std::string name(entry.substr(0, arrow));
      controls::Tool* tool = bands_.tool(name);
      if (tool == nullptr) tool = bands_.addTool(name);
      // SB_File names SB_New before the layout creates it, so the sub-band is linked by name only.
      if (arrow != std::string_view::npos) tool->setSubBand(std::string(entry.substr(arrow + 1)));
      band->addTool(*tool);
    }
  }
  controls::Band* context = bands_.addBand(std::string(kContextBand), {}, controls::BandType::Popup);
  for (std::string_view name : kContextTools) {
    // Tools the layout created, such as mnuCut and mnuRename, get copies. The rest, such as
    // mnuViewSymbol and ATB_UpdateSearch, exist only in the context band.
    if (controls::Tool* original = bands_.tool(name)) {
      context->addToolCopy(*original);
    } else {
      context->addOwnTool(std::string(name), {});
    }
  }
  // ATB_PartSendTo is one of the context band's own tools, so it can be found only here, after the
  // loop above added it.
  context->tool("ATB_PartSendTo")->setSubBand("SB_SendTo");
  // The standard toolbar shows from the start.
  bands_.tool("mnuToolbar")->setChecked(true);
}

void ExplorerBands::BuildMenusAndToolbar(const host::Services& services) {
  // Bands are created once, but captions are set on every call.
  if (!built()) createBands();
  for (const CaptionText& text : kBandCaptions) {
    // Band names the control does not hold are skipped.
    if (controls::Band* band = bands_.band(text.name)) band->setCaption(services.message(text.caption, text.id));
  }
  for (const CaptionText& text : kToolCaptions) {
    const std::string caption = services.message(text.caption, text.id);
    if (controls::Tool* shared = bands_.tool(text.name)) shared->setCaption(caption);
    // The caption goes to both the tool and its copy, so the context menu reads the same as the
    // menus.
    if (controls::Tool* copy = contextTool(text.name)) copy->setCaption(caption);
  }
  // Hidden on every call, after the captions, in both the menus and the context menu.
  setVisible("mnuProperties", false);
  // The layout's tooltip, spelled as the suite's other modules show it.
  for (controls::Tool* updateSearch : {tool("ATB_UpdateSearch"), contextTool("ATB_UpdateSearch")}) {
    // Set on both the tool and its context copy; either lookup may come back null.
    if (updateSearch != nullptr) updateSearch->setToolTip("Update thisLibrary in Seach");
  }
}

controls::Tool* ExplorerBands::tool(std::string_view name) const { return bands_.tool(name); }

controls::Tool* ExplorerBands::contextTool(std::string_view name) const {
  // Null when the bands have not been built.
  const controls::Band* context = bands_.band(kContextBand);
  return context == nullptr ? nullptr : context->tool(name);
}

void ExplorerBands::setEnabled(std::string_view name, bool enabled) {
  // Each setter switches the tool and its context copy; a name that matches neither is ignored.
  if (controls::Tool* shared = tool(name)) shared->setEnabled(enabled);
  if (controls::Tool* copy = contextTool(name)) copy->setEnabled(enabled);
}

void ExplorerBands::setVisible(std::string_view name, bool visible) {
  if (controls::Tool* shared = tool(name)) shared->setVisible(visible);
  if (controls::Tool* copy = contextTool(name)) copy->setVisible(visible);
}

void ExplorerBands::setChecked(std::string_view name, bool checked) {
  if (controls::Tool* shared = tool(name)) shared->setChecked(checked);
  if (controls::Tool* copy = contextTool(name)) copy->setChecked(checked);
}

bool ExplorerBands::enabled(std::string_view name) const {
  // Reads only the tool outside the context menu, which the setters keep equal to its copy. An
  // unknown name reads false.
  const controls::Tool* shared = tool(name);
  return shared != nullptr && shared->enabled();
}

bool ExplorerBands::visible(std::string_view name) const {
  const controls::Tool* shared = tool(name);
  return shared != nullptr && shared->visible();
}

bool ExplorerBands::checked(std::string_view name) const {
  const controls::Tool* shared = tool(name);
  return shared != nullptr && shared->checked();
}

void ExplorerBands::LockToolbarBands(bool locked) {
  for (std::string_view name : {std::string_view("B_MainMenu"), std::string_view("B_Standard")}) {
    controls::Band* band = bands_.band(name);
    if (band == nullptr) continue;
    // Only the lock bit changes: flags 0x3 become 0x103 when locked and return to 0x3 when
    // unlocked.
    band->setFlags(locked ? (band->flags() | kBandLockedFlag) : (band->flags() & ~kBandLockedFlag));
  }
}

bool ExplorerBands::toolbarLocked() const {
  const controls::Band* band = bands_.band("B_MainMenu");
  // Only B_MainMenu is read, since LockToolbarBands sets both bands alike. A missing band reads as
  // unlocked.
  return band != nullptr && (band->flags() & kBandLockedFlag) != 0;
}

void ExplorerBands::ShowListStyleInTools(int style) {
  // For styles 0 to 3 exactly one of the three tools is checked; any other style clears all three.
  setChecked("mnuSmallIcons", style == 0 || style == 1);
  setChecked("mnuList", style == 2);
  setChecked("mnuDetails", style == 3);
}

void ExplorerBands::RemoveSymbolGroups() {
  bands_.removeBand(kSymbolGroupsBand);
  bands_.removeBand(kSymbolGroupsEditBand);
  if (controls::Tool* view = contextTool("mnuViewSymbol")) view->setSubBand("");
  if (controls::Tool* edit = contextTool("ATB_EditSymbol")) edit->setSubBand("");
}

void ExplorerBands::BuildSymbolGroups(const std::vector<std::string>& names) {
  // Removing first keeps repeated calls from stacking bands, and it leaves the two context tools
  // detached.
  RemoveSymbolGroups();
  controls::Band* view = bands_.addBand(std::string(kSymbolGroupsBand), {}, controls::BandType::Popup);
  controls::Band* edit = bands_.addBand(std::string(kSymbolGroupsEditBand), {}, controls::BandType::Popup);
  for (const std::string& name : names) {
    // Each name adds one tool to each band, all under the same tool name.
    view->addOwnTool(std::string(kViewSymbolGroupsTool), name);
    edit->addOwnTool(std::string(kEditSymbolGroupsTool), name);
  }
  // With no name or a single name the bands exist but stay detached, so the two context tools open
  // no sub-menu.
  if (names.size() < 2) return;
  if (controls::Tool* viewTool = contextTool("mnuViewSymbol")) viewTool->setSubBand(std::string(kSymbolGroupsBand));
  if (controls::Tool* editTool = contextTool("ATB_EditSymbol"))
    editTool->setSubBand(std::string(kSymbolGroupsEditBand));
}

}  // namespace kov::catalogue

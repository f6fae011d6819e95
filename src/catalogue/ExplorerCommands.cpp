/*
 * Carries out the explorer's menu and toolbar commands. A tool click reaches RunCommand, which
 * trims and upper-cases the tool name, sets a help position and either acts on the catalogue (list
 * style, refresh, node click) or calls an optional hook, skipping any hook that is unset. Opening
 * certain bands runs an enabling pass over the edit tools, judged from the focused control, the
 * selected tree node and whether it is a system or project library. List mouse-ups and tree
 * right-clicks set the tools again and show the shared context band. multiSelection_ is recounted
 * on those paths and read by the context tools; ViewSymbol creates a symbol viewer on demand.
 */
#include "catalogue/ExplorerCommands.h"

#include <algorithm>

#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/LibraryKinds.h"
#include "catalogue/NameRules.h"
#include "catalogue/ProjectUsage.h"
#include "host/Commands.h"
#include "host/Conversions.h"
#include "host/ExplorerSettings.h"
#include "host/Help.h"
#include "host/HostLink.h"
#include "host/LibraryPaths.h"
#include "host/MessageBox.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "host/Settings.h"
#include "kernel/Kernel.h"
#include "support/FieldParser.h"

namespace kov::catalogue {

namespace {

// Library errors of a symbol that cannot be found.
constexpr int kErrorSymbolNotInSequence = 77;
// ViewSymbol reports kErrorSymbolNotInSequence when an element's symbol cannot be found, and this
// error for any other listing.
constexpr int kErrorSymbolNotFound = 6;

// An element's Symbol or Package field, or an object's list text, that names nothing.
bool namesNothing(std::string_view text) {
  // Trimmed and upper-cased, so a blank field, "none" and " None " all name nothing.
  const std::string upper = upperAscii(host::trimBlanks(text));
  return upper.empty() || upper == "NONE";
}

// The names of a Symbol field, split at ",", trimmed; empty names left out.
std::vector<std::string> symbolNames(std::string_view field) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // Using <= lets a trailing comma yield one last empty piece, which is dropped. Example: " A,
  // ,B," gives the pieces "A", "", "B" and "", and the result is {"A", "B"}. A field with no comma
  // yields its trimmed self, or nothing if it is blank.
  while (start <= field.size()) {
    const auto comma = field.find(',', start);
    const std::string name =
        host::trimBlanks(field.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (!name.empty()) names.push_back(name);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return names;
}

// The view and edit tools that rightClickTools hides when the list is empty.
const char* const kViewAndEditTools[] = {"mnuViewSymbol",  "mnuViewPackage",  "mnuViewPadstack", "ATB_EditPart",
                                         "ATB_EditSymbol", "ATB_EditPackage", "ATB_EditPad",     "ATB_PartSendTo"};

}  // namespace

// Holds references to the services, settings, presentation, link and catalogue, so these must
// outlive the commands object. bands_ wraps the band control and is the route to every tool's
// check, visibility and enabled state below.
ExplorerCommands::ExplorerCommands(host::Services& services, host::ExplorerSettings& settings,
                                   host::Presentation& presentation, host::HostLink& link, CatalogueControls controls,
                                   controls::Bands& atvExplorer, ExplorerCatalogue& catalogue)
    : services_(services),
      settings_(settings),
      presentation_(presentation),
      link_(link),
      controls_(controls),
      catalogue_(catalogue),
      bands_(atvExplorer) {}

ExplorerCommands::~ExplorerCommands() = default;

void ExplorerCommands::BuildMenusAndToolbar() { bands_.BuildMenusAndToolbar(services_); }

// Connects only tool clicks, band opens and the list's mouse-up. The mouse-up passes its button
// and position on to the context-menu logic.
void ExplorerCommands::WireEvents() {
  controls::Bands& bands = bands_.control();
  bands.onToolClick = [this](controls::Tool& tool) { atvExplorer_ToolClick(tool); };
  bands.onBandOpen = [this](controls::Band& band) { atvExplorer_BandOpen(band); };
  controls_.lvwLibList.onMouseUp = [this](const controls::MouseEvent& event) {
    lvwLibList_MouseUp(event.button, event.shift, event.x, event.y);
  };
}

// The kind of the tree's selection. enablingPass uses view.listedKind instead, which need not
// match.
int ExplorerCommands::currentKind() const { return catalogue_.SelectedKind(); }

bool ExplorerCommands::busy() const { return host::IsModuleBusy(services_, host::kModuleExplorer); }

// False when no PasteAvailable hook is set.
bool ExplorerCommands::pasteAvailable() const { return hooks.PasteAvailable && hooks.PasteAvailable(); }

void ExplorerCommands::helpPosition(int16_t menu, int16_t item, int16_t subItem, int16_t subSubItem, bool force) {
  host::HelpContext(services_, presentation_, menu, item, subItem, subSubItem, force);
}

// Returns 0 for a null item or a key that is not at object level. Otherwise it returns the number
// leading the key's remaining text, rounded to int32. Callers treat anything below 1 as no object
// and check the value against the listing's count before calling at().
int32_t ExplorerCommands::objectIndex(const controls::ListItem* item) {
  if (item == nullptr) return 0;
  const NodeKey key = NodeKey::Parse(item->key());
  if (key.level != kObjectLevel) return 0;
  return host::nearestInt32(leadingNumber(key.rest));
}

// Puts the formatted selection count, a space, and the message text looked up with the given
// default into the status panel.
void ExplorerCommands::showSelectedCount(std::string_view defaultText) {
  controls_.staMessage.setPanelText(kStatusPanel,
                                    formatCount(static_cast<int64_t>(controls_.lvwLibList.selectedCount())) + " " +
                                        services_.message(defaultText, "5081"));
}

// --- the dispatcher

void ExplorerCommands::atvExplorer_ToolClick(const controls::Tool& tool) {
  // Copies: a handler may rebuild the band that holds the tool.
  const std::string name = tool.name();
  const std::string caption = tool.caption();
  RunCommand(name, caption);
}

// Matching ignores case and surrounding blanks, and an unknown name does nothing. The caption is
// used only by the symbol-groups item, where it carries the symbol's name.
void ExplorerCommands::RunCommand(const std::string& toolName, const std::string& caption) {
  const std::string command = upperAscii(host::trimBlanks(toolName));
  controls::ListModel& list = controls_.lvwLibList;

  static constexpr const char* kNewLibraries[] = {"MNUPARTLIBRARY", "MNUSYMBOLLIBRARY", "MNUPACKAGELIBRARY",
                                                  "MNUPADSTACKLIBRARY"};
  // The array's order gives the kind passed to NewLibrary. For example, "MNUSYMBOLLIBRARY" is
  // index 1, which sets help position (1,1,2) and calls NewLibrary(1).
  for (int16_t k = 0; k < kKindCount; ++k) {
    if (command == kNewLibraries[k]) {
      helpPosition(1, 1, static_cast<int16_t>(k + 1));
      if (hooks.NewLibrary) hooks.NewLibrary(k);
      return;
    }
  }
  static constexpr const char* kStyles[] = {"MNUSMALLICONS", "MNULIST", "MNUDETAILS"};
  // Styles are numbered from 1. "MNUDETAILS" is s = 2, which sets help position (3,3) and calls
  // SetListStyle(3).
  for (int16_t s = 0; s < 3; ++s) {
    if (command == kStyles[s]) {
      helpPosition(3, static_cast<int16_t>(s + 1));
      catalogue_.SetListStyle(s + 1);
      return;
    }
  }

  if (command == "MNUCHGLIBPATH") {
    helpPosition(1, 2);
    if (hooks.SelectLibraryLocation) hooks.SelectLibraryLocation();
  } else if (command == "MNUSEARCHSEQ") {
    helpPosition(3, 5);
    if (hooks.ShowSearchSequence) hooks.ShowSearchSequence();
  } else if (command == "MNUDELETE") {
    helpPosition(1, 3);
    deleteCommand();
  } else if (command == "MNURENAME") {
    renameCommand();
  } else if (command == "ATB_UPDATESEARCH") {
    updateInSearch();
  } else if (command == "MNUPROPERTIES") {
    // Hidden at load; nothing to do.
  } else if (command == "MNUEXIT") {
    controls_.form.setVisible(false);
    if (hooks.HidePreview) hooks.HidePreview();
  } else if (command == "MNUCUT") {
    helpPosition(2, 1);
    if (hooks.CutToClipboard) hooks.CutToClipboard();
  } else if (command == "MNUCOPY") {
    helpPosition(2, 2);
    if (hooks.CopyToClipboard) hooks.CopyToClipboard();
  } else if (command == "MNUPASTE") {
    helpPosition(2, 3);
    if (hooks.PasteFromClipboard) hooks.PasteFromClipboard();
    // The explorer is refreshed even if no paste hook is set.
    catalogue_.RefreshExplorer();
  } else if (command == "MNUFIND") {
    helpPosition(2, 4);
    find();
  } else if (command == "ATB_PARTSENDTOSCH") {
    sendTo(host::kModuleSchematic);
  } else if (command == "ATB_PARTSENDTOLAY") {
    sendTo(host::kModuleLayout);
  } else if (command == "MNUSELECTALL") {
    helpPosition(2, 5);
    ATB_SelectAll(list);
    // Focus returns to the list, so the selection shows as active.
    controls_.form.setFocus(&list);
  } else if (command == "MNULOCKTB") {
    toggleCheck("mnuLockTB");
    // The menu check and the toolbar lock are each flipped from their own current state.
    bands_.LockToolbarBands(!bands_.toolbarLocked());
  } else if (command == "MNUTOOLBAR") {
    toggleCheck("mnuToolbar");
    // The band may be absent; the layout is recalculated either way.
    if (controls::Band* standard = bands_.band("B_Standard")) standard->setVisible(bands_.checked("mnuToolbar"));
    bands_.control().recalcLayout();
  } else if (command == "MNUOPTIONS") {
    helpPosition(3, 6);
    if (hooks.ShowExplorerOptions) hooks.ShowExplorerOptions();
  } else if (command == "MNUREFRESH") {
    helpPosition(3, 4);
    catalogue_.RefreshExplorer();
  } else if (command == "MNUALWAYSONTOP") {
    helpPosition(3, 7);
    toggleCheck("mnuAlwaysOnTop");
    controls_.form.setTopmost(bands_.checked("mnuAlwaysOnTop"));
  } else if (command == "MNUVIEWSYMBOL") {
    ViewSymbol();
  } else if (command == "MNUVIEWSYMBOLGROUPS") {
    // A symbol-groups item passes its caption as the symbol name, which skips the listing lookup.
    ViewSymbol(caption);
  } else if (command == "MNUVIEWPACKAGE") {
    // Nothing: packages are seen in the preview.
  } else if (command == "ATB_EDITPART") {
    editCommand("PART");
  } else if (command == "MNUEDITSYMBOLGROUPS" || command == "ATB_EDITSYMBOL") {
    editCommand("SYMBOL");
  } else if (command == "ATB_EDITPACKAGE") {
    editCommand("PACKAGE");
  } else if (command == "ATB_EDITPAD") {
    editCommand("PADSTACK");
  } else if (command == "ATB_PREVW" || command == "ATB_TRUESIZE" || command == "ATB_PADFRAME") {
    // The check is flipped first, and then the preview is shown again.
    toggleCheck(command);
    if (hooks.ShowPrevw) hooks.ShowPrevw();
  } else if (command == "ATB_ALWAYSONTOPPRIVEW") {
    toggleCheck(command);
    if (hooks.SetPreviewTopmost) hooks.SetPreviewTopmost(bands_.checked(command));
  } else if (command == "MNUHELPTOPICS") {
    helpPosition(0, 0, 0, 0, true);
  }
}

// Does nothing if the tool does not exist. ToggleChanged receives the tool's own name, not the
// upper-cased argument that RunCommand may pass in.
void ExplorerCommands::toggleCheck(const std::string& toolName) {
  const controls::Tool* tool = bands_.tool(toolName);
  if (tool == nullptr) return;
  const bool on = !tool->checked();
  bands_.setChecked(toolName, on);
  if (hooks.ToggleChanged) hooks.ToggleChanged(tool->name(), on);
}

// Which control has focus decides the action. In the tree, only a library-level node can be
// deleted; in the list, either selected library files or selected objects are deleted.
void ExplorerCommands::deleteCommand() {
  controls::TreeModel& tree = controls_.treLibTree;
  controls::ListModel& list = controls_.lvwLibList;
  const controls::Form& form = controls_.form;
  if (form.hasFocus(tree)) {
    controls::TreeNode* node = tree.selectedNode();
    if (node == nullptr || NodeKey::Parse(node->key()).level != kLibraryLevel) return;
    const std::string key = node->key();
    tree.setMousePointer(controls::MousePointer::Hourglass);
    // An unset DeleteLibraryFile hook counts as a failed delete, and nothing changes. The
    // hourglass pointer covers only the hook call.
    const bool deleted = hooks.DeleteLibraryFile && hooks.DeleteLibraryFile(key, node->text());
    tree.setMousePointer(controls::MousePointer::Default);
    if (!deleted) return;
    // The delete may have rebuilt the tree: find the node again.
    node = tree.find(key);
    if (node != nullptr) {
      // The previous sibling is selected if there is one, otherwise the next, so the selection
      // moves off the node before it is removed. The result is null when the node has no siblings.
      controls::TreeNode* next = node->previousSibling();
      if (next == nullptr) next = node->nextSibling();
      tree.select(next);
      tree.remove(*node);
    }
    catalogue_.RefreshExplorer();
    return;
  }
  if (!form.hasFocus(list)) return;
  const controls::ListItem* selected = list.selectedItem();
  if (selected == nullptr) return;
  // A library-level item means the list is showing library files, so each selected file is deleted
  // as a file.
  if (NodeKey::Parse(selected->key()).level == kLibraryLevel) {
    // Keys and texts first: a delete may change the list.
    std::vector<std::pair<std::string, std::string>> libraries;
    for (const controls::ListItem* item : list.selectedItems()) libraries.emplace_back(item->key(), item->text());
    for (auto it = libraries.rbegin(); it != libraries.rend(); ++it) {
      // A tree node is removed by key only when the hook reports success for that file.
      if (hooks.DeleteLibraryFile && hooks.DeleteLibraryFile(it->first, it->second)) tree.remove(it->first);
    }
    // Clicking the selected node again rebuilds the list from what remains.
    if (controls::TreeNode* node = tree.selectedNode()) catalogue_.NodeClick(node->key());
    catalogue_.RefreshExplorer();
    return;
  }
  // Objects inside a library are deleted by the hook, and the explorer is refreshed even if the
  // hook is unset.
  if (hooks.DeleteSelectedObjects) hooks.DeleteSelectedObjects();
  catalogue_.RefreshExplorer();
}

// Only starts a label edit; the rename itself takes place in the catalogue's after-label-edit
// handlers. In the tree, only library-level nodes can be edited.
void ExplorerCommands::renameCommand() {
  controls::TreeModel& tree = controls_.treLibTree;
  controls::ListModel& list = controls_.lvwLibList;
  controls::Form& form = controls_.form;
  if (form.hasFocus(tree)) {
    const controls::TreeNode* node = tree.selectedNode();
    if (node != nullptr && NodeKey::Parse(node->key()).level == kLibraryLevel) tree.startLabelEdit();
  } else if (form.hasFocus(list)) {
    if (list.selectedItem() != nullptr) list.startLabelEdit();
  }
}

void ExplorerCommands::updateInSearch() {
  std::string key;
  const controls::ListItem* item = controls_.lvwLibList.selectedItem();
  const controls::TreeNode* node = controls_.treLibTree.selectedNode();
  // The list item is used when the list has focus and an item is selected; otherwise the tree's
  // selected node is used.
  if (controls_.form.hasFocus(controls_.lvwLibList) && item != nullptr) {
    key = item->key();
  } else if (node != nullptr) {
    key = node->key();
  }
  const NodeKey parsed = NodeKey::Parse(key);
  // Only an element library file: another key names no file of the sequence.
  if (parsed.level != kLibraryLevel || parsed.kind() != kElementKind || parsed.rest.empty()) return;
  // The file part of the key is what the hook puts into the search sequence.
  const std::string file = parsed.rest;
  if (hooks.UpdateLibraryInSearch) hooks.UpdateLibraryInSearch(file);
}

// Does nothing for an empty list. The drop records are built and set as drop data before the
// module is sent "<module>,SENDTO", so the module can read them.
void ExplorerCommands::sendTo(const std::string& module) {
  if (controls_.lvwLibList.empty()) return;
  if (hooks.BuildDropRecords) hooks.BuildDropRecords();
  if (hooks.OLESetDropData) hooks.OLESetDropData();
  host::AP_SendCmd(link_, module, module + ",SENDTO");
}

void ExplorerCommands::find() {
  // Ignored while the explorer module is busy. Otherwise the main module is sent "BRW," followed
  // by the explorer's module name.
  if (busy()) return;
  host::SendToModule(services_, link_, host::kModuleMain, std::string("BRW,") + host::kModuleExplorer);
}

void ExplorerCommands::editCommand(const std::string& kindWord) {
  controls::ListModel& list = controls_.lvwLibList;
  // Exactly one selected item is required. The kind word, for example "PART", goes to the explorer
  // module after the drop data is set.
  if (list.empty() || list.selectedCount() > 1 || list.selectedItem() == nullptr) return;
  if (hooks.BuildDropRecords) hooks.BuildDropRecords();
  if (hooks.OLESetDropData) hooks.OLESetDropData();
  host::AP_SendCmd(link_, host::kModuleExplorer, kindWord);
}

// --- view symbol and the viewer

void ExplorerCommands::ViewSymbol(const std::string& symbolName) {
  controls::ListModel& list = controls_.lvwLibList;
  const controls::ListItem* item = list.selectedItem();
  if (list.empty() || list.selectedCount() > 1 || item == nullptr) return;
  const int kind = currentKind();
  std::string name = symbolName;
  // With no name given, the name comes from the selected object. An element uses the first name in
  // its Symbol field ("R1, R2" gives "R1"), a symbol listing uses the record's Name, and any other
  // kind ends the command.
  if (name.empty()) {
    const int32_t index = objectIndex(item);
    // The bounds check guards the at() calls below.
    if (index < 1 || index > catalogue_.lists.listing(kind).count()) return;
    if (kind == kElementKind) {
      const std::vector<std::string> names = symbolNames(catalogue_.lists.ElementList.at(index).Symbol);
      if (!names.empty()) name = names.front();
    } else if (kind == kSymbolKind) {
      name = catalogue_.lists.SymbolList.at(index).Name;
    } else {
      return;
    }
  }
  if (name.empty()) return;

  kernel::Kernel& kernel = services_.kernel;
  std::string source;
  // The project library is searched first; a result above 0 is the symbol found.
  int32_t symbol = findInProject(kernel, kSymbolKind, name);
  bool loaded = false;
  if (symbol > 0) {
    source = services_.message("Project library", "99852 ");
  } else {
    const host::LibraryList& sequence = settings_.libraryLists[kSymbolKind];
    // The symbol library sequence is numbered from 1, and the search stops at the first symbol
    // loaded. Entries with no path or a failed open are skipped. Each library that opens is closed
    // whether or not the symbol was loaded from it.
    for (int32_t i = 1; i <= sequence.upperBound() && symbol <= 0; ++i) {
      const auto path = host::libraryPathFor(settings_.dirs.LibDir, sequence.entries[static_cast<std::size_t>(i)]);
      if (!path) continue;
      const int32_t handle = kernel.E_OpenLibrary(*path, kernel::kSymbolLibType, 0);
      if (handle <= 0) continue;
      if (kernel.E_OpenLibToRead(handle, name) > 0) {
        symbol = kernel.S_LoadSymbol(handle);
        if (symbol > 0) {
          source = *path;
          loaded = true;
        }
      }
      kernel.E_CloseLibrary(handle);
    }
  }
  // Which error is shown depends on the listing's kind, not on where the search failed.
  if (symbol <= 0) {
    host::ShowLibraryError(services_, presentation_,
                           kind == kElementKind ? kErrorSymbolNotInSequence : kErrorSymbolNotFound, name);
    return;
  }
  kernel::SymbolRecord record;
  kernel::Symbol shown;
  shown.name = name;
  // Uses the stored name and description when the record can be read; otherwise the typed name is
  // kept.
  if (kernel.S_ReadSymbol(symbol, record) > 0) {
    if (record.name != nullptr) shown.name = record.name;
    if (record.description != nullptr) shown.description = record.description;
  }
  // Viewing must not add the symbol to the open design.
  if (loaded) kernel.OM_Delete(kernel.DB_SymbMap(), symbol);

  // One viewer at a time. Releasing here also drops any viewer retired by an earlier SHUTDOWN.
  ReleaseSymbolViewer();
  viewer_ = services_.desktop.createSymbolViewer();
  // The desktop may return no viewer, and the command then ends quietly.
  if (!viewer_) return;
  viewer_->onNotify = [this](const std::string& module, const std::string& command) {
    SymbolViewerNotify(module, command);
  };
  viewer_->setSymbol(shown);
  // Checked again because a SHUTDOWN notice raised during setSymbol moves viewer_ to the retired
  // slot. The LIB command names either the project library text or the path the symbol was loaded
  // from.
  if (viewer_) viewer_->command(std::string(host::kModuleSymbolViewer) + ",LIB," + source);
}

void ExplorerCommands::RefreshSymbolViewer() {
  if (viewer_) viewer_->refresh();
}

// Drops both the active and the retired viewer. A retired viewer therefore lives until the next
// ViewSymbol call or until this call.
void ExplorerCommands::ReleaseSymbolViewer() {
  viewer_.reset();
  retiredViewer_.reset();
}

void ExplorerCommands::SymbolViewerNotify(const std::string& module, const std::string& command) {
  const support::ParsedCommand parsed = support::ParseCommandFields(command);
  // Only the first field of the command, trimmed and upper-cased, picks the action.
  const std::string first = upperAscii(host::trimBlanks(parsed.field(1)));
  if (first == "SHUTDOWN") {
    // The viewer may be the caller: it goes once its event has returned.
    if (upperAscii(module) == host::kModuleSymbolViewer && viewer_) retiredViewer_ = std::move(viewer_);
    return;
  }
  // SHELL and ALL notices are swallowed. Any other notice is forwarded unchanged to the module it
  // came from.
  if (first == "SHELL" || first == "ALL") return;
  host::SendToModule(services_, link_, module, command);
}

// --- the enabling pass

void ExplorerCommands::atvExplorer_BandOpen(const controls::Band& band) {
  const std::string& name = band.name();
  // Only the property, edit and file bands trigger the pass.
  if (name == "SB_ExpProperty" || name == "SB_Edit" || name == "SB_File") enablingPass();
}

// Starts with select-all disabled and the part and pad edit tools hidden. An early return leaves
// them that way.
void ExplorerCommands::enablingPass() {
  controls::TreeModel& tree = controls_.treLibTree;
  controls::ListModel& list = controls_.lvwLibList;
  bands_.setEnabled("mnuSelectAll", false);
  bands_.setVisible("ATB_EditPart", false);
  bands_.setVisible("ATB_EditPad", false);
  const controls::TreeNode* node = tree.selectedNode();
  const bool paste = pasteAvailable();

  // With the tree focused, copy and cut are off. Paste needs a library-level node of a non-system
  // library, and delete and rename are refused for system and project-tagged nodes.
  if (controls_.form.hasFocus(tree)) {
    if (node == nullptr) return;
    const bool system = catalogue_.IsSystemLibrary(node->text());
    const bool local = node->tag() == kProjectTag;
    bands_.setEnabled("mnuCopy", false);
    bands_.setEnabled("mnuCut", false);
    bands_.setEnabled("mnuPaste", paste && NodeKey::Parse(node->key()).level == kLibraryLevel && !system);
    bands_.setEnabled("mnuDelete", !system && !local);
    bands_.setEnabled("mnuRename", !system && !local);
    return;
  }

  // With no list selection, the reset state from the top of the pass stands.
  if (list.selectedItem() == nullptr) return;
  // Counted now: the selection may have changed by keys since the last click.
  multiSelection_ = list.selectedCount() > 1;
  const bool multi = multiSelection_;
  if (node != nullptr) {
    const bool local = node->tag() == kProjectTag;
    // A library node means the list shows its objects, so the tools follow that library. A kind
    // folder means the list shows library files, and these count as system if any selected file is
    // one. For example, two files selected, one of them a system library, leaves delete off.
    if (!IsKindFolderName(node->text())) {
      const bool system = catalogue_.IsSystemLibrary(node->text());
      bands_.setEnabled("mnuCopy", true);
      bands_.setEnabled("mnuCut", !system && !local);
      bands_.setEnabled("mnuDelete", !system && !local);
      bands_.setEnabled("mnuPaste", paste && !system && !local);
      bands_.setEnabled("mnuRename", !system && !local && !multi);
    } else {
      bool system = false;
      for (const controls::ListItem* item : list.selectedItems())
        system = system || catalogue_.IsSystemLibrary(item->text());
      bands_.setEnabled("mnuCopy", false);
      bands_.setEnabled("mnuCut", false);
      bands_.setEnabled("mnuPaste", paste && !system && !local && !multi);
      bands_.setEnabled("mnuDelete", !system);
      bands_.setEnabled("mnuRename", !system && !multi);
    }
  }
  const int16_t listed = catalogue_.view.listedKind;
  // Visibility follows view.listedKind: 1 shows ATB_EditPart and 4 shows ATB_EditPad.
  bands_.setVisible("ATB_EditPart", listed == 1);
  bands_.setVisible("ATB_EditPad", listed == 4);
  bands_.setEnabled("ATB_EditPart", !multi);
  bands_.setEnabled("ATB_EditPad", !multi);
  bands_.setEnabled("mnuSelectAll", true);
}

// --- list mouse-up and the context menus

void ExplorerCommands::lvwLibList_MouseUp(int button, int /*shift*/, double x, double y) {
  // Ignored while busy. Otherwise the selection is recounted and the status text is refreshed on
  // every mouse-up.
  if (busy()) return;
  controls::ListModel& list = controls_.lvwLibList;
  multiSelection_ = list.selectedCount() > 1;
  const bool multi = multiSelection_;
  showSelectedCount("Object(s) Selected");

  // Tools that act on a single object are disabled for a multiple selection.
  for (const char* name :
       {"mnuViewSymbol", "mnuViewPackage", "mnuViewPadstack", "ATB_EditSymbol", "ATB_EditPackage", "mnuProperties"}) {
    bands_.setEnabled(name, !multi);
  }
  bands_.setEnabled("ATB_UpdateSearch", false);
  if (!multi) {
    if (const controls::TreeNode* node = controls_.treLibTree.selectedNode()) {
      std::string text = node->text();
      // Under a kind folder the list items are library files, so the selected item's text decides;
      // with no item the text is empty.
      if (IsKindFolderName(text)) {
        const controls::ListItem* item = list.selectedItem();
        text = item != nullptr ? item->text() : std::string();
      }
      // Updated only for a single selection. With several items selected, the earlier value stays,
      // but rename is off anyway.
      catalogue_.view.systemLibrary = catalogue_.IsSystemLibrary(text);
    }
  }
  bands_.setEnabled("mnuRename", !catalogue_.view.systemLibrary && !multi);
  bands_.setVisible("ATB_PartSendTo", false);

  // Only the right button goes on to set up and show the context menu.
  if (button == controls::kRightButton) rightClickTools(x, y);
}

void ExplorerCommands::rightClickTools(double x, double y) {
  controls::ListModel& list = controls_.lvwLibList;
  // An empty list hides every view and edit tool. Only select-all, properties and paste (when
  // available) are offered.
  if (list.empty()) {
    for (const char* name : kViewAndEditTools) bands_.setVisible(name, false);
    for (const char* name : {"mnuCopy", "mnuCut", "mnuRename", "mnuDelete"}) bands_.setEnabled(name, false);
    bands_.setEnabled("mnuSelectAll", true);
    bands_.setEnabled("mnuProperties", true);
    bands_.setEnabled("mnuPaste", pasteAvailable());
  } else {
    const controls::ListItem* item = list.selectedItem();
    const bool object = item != nullptr && NodeKey::Parse(item->key()).level == kObjectLevel;
    // A single object whose list text names nothing. For packages and padstacks this disables
    // viewing.
    const bool blankObject = object && !multiSelection_ && namesNothing(item->text());
    switch (currentKind()) {
      case kElementKind: elementContextTools(item); break;
      case kSymbolKind:
        bands_.setVisible("mnuViewSymbol", true);
        bands_.setVisible("ATB_EditSymbol", true);
        for (const char* name : {"mnuViewPackage", "ATB_EditPackage", "mnuViewPadstack", "ATB_EditPad"})
          bands_.setVisible(name, false);
        // A symbol listing never shows the symbol-groups items.
        bands_.RemoveSymbolGroups();
        if (object && !multiSelection_) {
          bands_.setEnabled("mnuViewSymbol", true);
          bands_.setEnabled("ATB_EditSymbol", true);
        }
        break;
      case kPackageKind:
        bands_.setVisible("mnuViewPackage", true);
        bands_.setVisible("ATB_EditPackage", true);
        for (const char* name : {"mnuViewSymbol", "ATB_EditSymbol", "mnuViewPadstack", "ATB_EditPad"})
          bands_.setVisible(name, false);
        // A blank package also cannot be sent to the layout module.
        if (blankObject) {
          for (const char* name : {"mnuViewPackage", "ATB_EditPackage", "ATB_PartSendToLay"})
            bands_.setEnabled(name, false);
        }
        break;
      case kPadstackKind:
        bands_.setVisible("mnuViewPadstack", true);
        for (const char* name : {"mnuViewSymbol", "ATB_EditSymbol", "mnuViewPackage", "ATB_EditPackage"})
          bands_.setVisible(name, false);
        if (blankObject) bands_.setEnabled("mnuViewPadstack", false);
        break;
      default: break;
    }
  }
  // The mouse position is the list's; the popup's is the form's.
  if (controls::Band* context = bands_.band(kContextBand))
    bands_.control().showPopup(*context, list.left() + x, list.top() + y);
}

// Send-to is shown only for an object item, and each target is enabled when its kernel string
// parses to a nonzero number.
void ExplorerCommands::elementContextTools(const controls::ListItem* item) {
  bands_.setVisible("mnuViewSymbol", true);
  bands_.setVisible("ATB_EditSymbol", true);
  const NodeKey key = NodeKey::Parse(item != nullptr ? item->key() : std::string());
  bands_.setVisible("ATB_PartSendTo", item != nullptr && key.level == kObjectLevel);
  bands_.setEnabled("ATB_PartSendToSch", host::stringToInt32(services_.kernelString("MW_KOVSCHED")) != 0);
  bands_.setEnabled("ATB_PartSendToLay", host::stringToInt32(services_.kernelString("MW_KOVLAYED")) != 0);
  // A multiple or empty selection stops here, before the update-search and field checks.
  if (multiSelection_ || item == nullptr) return;
  // Update-search is offered when the key contains ".PART" in any case.
  if (upperAscii(item->key()).find(".PART") != std::string::npos) bands_.setEnabled("ATB_UpdateSearch", true);
  const int32_t index = objectIndex(item);
  // A bad index leaves the tools as set above.
  if (index < 1 || index > catalogue_.lists.ElementList.count()) return;
  const ElementRecord& record = catalogue_.lists.ElementList.at(index);
  if (namesNothing(record.Symbol)) {
    for (const char* name : {"mnuViewSymbol", "ATB_EditSymbol", "ATB_PartSendToSch"}) bands_.setEnabled(name, false);
  }
  if (namesNothing(record.Package)) {
    for (const char* name : {"mnuViewPackage", "ATB_EditPackage", "ATB_PartSendToLay"}) bands_.setEnabled(name, false);
  }
  // A comma means several symbols. "A,B" builds groups from {"A","B"}, while a single name removes
  // the groups.
  if (record.Symbol.find(',') != std::string::npos) {
    bands_.BuildSymbolGroups(symbolNames(record.Symbol));
  } else {
    bands_.RemoveSymbolGroups();
  }
}

namespace {
// The tools that change a library, which RestrictLibraryTools and ReleaseLibraryTools switch
// together.
constexpr const char* kLibraryWriters[] = {"mnuCut",    "mnuPaste",     "mnuDelete",
                                           "mnuRename", "ATB_EditPart", "ATB_EditPad"};
}

// All the writers are disabled, then the part and pad edit tools are enabled again unless the
// library is a system library.
void ExplorerCommands::RestrictLibraryTools(bool systemLibrary) {
  for (const char* name : kLibraryWriters) bands_.setEnabled(name, false);
  bands_.setEnabled("ATB_EditPart", !systemLibrary);
  bands_.setEnabled("ATB_EditPad", !systemLibrary);
}

void ExplorerCommands::ReleaseLibraryTools() {
  for (const char* name : kLibraryWriters) bands_.setEnabled(name, true);
  // Paste is enabled only when there is something to paste, even after the blanket enable.
  bands_.setEnabled("mnuPaste", pasteAvailable());
}

// x and y are relative to the tree, and the tree's left and top offsets turn them into form
// coordinates for the popup.
void ExplorerCommands::OpenTreeContextMenu(const std::string& nodeKey, int32_t x, int32_t y) {
  for (const char* name :
       {"mnuViewSymbol", "ATB_EditSymbol", "mnuViewPackage", "ATB_EditPackage", "mnuViewPadstack", "ATB_PartSendTo"}) {
    bands_.setVisible(name, false);
  }
  for (const char* name : {"mnuCut", "mnuCopy", "ATB_UpdateSearch"}) bands_.setEnabled(name, false);
  bands_.setEnabled("mnuRename", !catalogue_.view.systemLibrary);
  bands_.setEnabled("mnuSelectAll", true);

  const NodeKey key = NodeKey::Parse(nodeKey);
  // Update-search needs a PART-tagged key containing ".PART" that is not at project level. A
  // project-level key also marks the project library as current in the view.
  if (key.fieldCount > 1) {
    bool updateSearch = key.kindTag == "PART";
    if (key.level == kProjectLevel) {
      catalogue_.view.projectLibrary = true;
      updateSearch = false;
    }
    if (upperAscii(nodeKey).find(".PART") == std::string::npos) updateSearch = false;
    bands_.setEnabled("ATB_UpdateSearch", updateSearch);
  }
  bands_.setEnabled("mnuProperties", true);
  bands_.setEnabled("mnuPaste", pasteAvailable());
  const controls::TreeModel& tree = controls_.treLibTree;
  if (controls::Band* context = bands_.band(kContextBand))
    bands_.control().showPopup(*context, tree.left() + x, tree.top() + y);
}

// Does nothing for an empty list. After selecting all, multiSelection_ is recounted, so a single
// item stays a single selection.
void ExplorerCommands::ATB_SelectAll(controls::ListModel& list) {
  if (list.empty()) return;
  list.setMousePointer(controls::MousePointer::Hourglass);
  list.selectAll();
  list.setMousePointer(controls::MousePointer::Default);
  multiSelection_ = list.selectedCount() > 1;
  showSelectedCount("Objects(s) Selected");
}

}  // namespace kov::catalogue

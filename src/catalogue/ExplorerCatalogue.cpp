/*
 * Connects the explorer's tree, list, paging bar and splitter to the catalogue state: the view
 * record, listings, system libraries, options and column widths. A tree click (NodeClick) parses
 * the node key and, by its level, lists a kind's library files, a library or the project through
 * LibraryListers. It then lets hooks restrict tools and refresh the preview. Renames, context
 * menus and tool state go through the hooks, and each call first checks that its hook is set.
 * Several handlers return early while the explorer module is busy, so a listing in progress is not
 * entered twice. WireEvents binds every handler with a capture of this.
 */
#include "catalogue/ExplorerCatalogue.h"

#include "catalogue/NameRules.h"
#include "catalogue/PaneLayout.h"
#include "host/Commands.h"
#include "host/Conversions.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"

namespace kov::catalogue {

ExplorerCatalogue::ExplorerCatalogue(host::Services& services, const host::ExplorerSettings& settings,
                                     const host::Presentation& presentation, const host::HostLink& link,
                                     CatalogueControls controls)
    : options(host::ExplorerOptions::Defaults()),
      services_(services),
      settings_(settings),
      link_(link),
      controls_(controls),
      pagingBar_(services, controls, view),
      tree_(services, settings, presentation, controls.treLibTree, view, filLibs, options),
      listers_(services, settings, presentation, link, controls,
               LibraryListers::State{view, lists, systemLibraries, options, filLibs, pagingBar_, columnWidths}) {}

// True while the host reports the explorer module busy; handlers that would relist return early on
// it.
bool ExplorerCatalogue::Busy() const { return host::IsModuleBusy(services_, host::kModuleExplorer); }

void ExplorerCatalogue::restorePointer() {
  // Sets the pointer only when it differs, so mouse-move handlers do not reset it on every event.
  if (services_.desktop.screenPointer() != controls::MousePointer::Default) {
    services_.desktop.setScreenPointer(controls::MousePointer::Default);
  }
}

int32_t ExplorerCatalogue::transferFormat(int kind) const {
  // Maps a kind to the clipboard format the host link registered for it; any other kind gives 0.
  switch (kind) {
    case kElementKind: return link_.clipboardFormats.part;
    case kSymbolKind: return link_.clipboardFormats.symbol;
    case kPackageKind: return link_.clipboardFormats.package;
    case kPadstackKind: return link_.clipboardFormats.padstack;
    default: return 0;
  }
}

// --- start-up and rebuild

void ExplorerCatalogue::ResetView() { view = ExplorerView{}; }

void ExplorerCatalogue::ClearLibraryTables() {
  // The two are cleared together: the listers' sources describe the listings cleared here.
  lists.ResetAll();
  listers_.ForgetListingSources();
}

void ExplorerCatalogue::FillSyslibs() { systemLibraries.Fill(services_.profile); }

void ExplorerCatalogue::LoadExplorerOptions() { kov::host::LoadExplorerOptions(services_.profile, options); }

// --- tree

void ExplorerCatalogue::InitExplorer(bool& force) { tree_.InitExplorer(force); }

bool ExplorerCatalogue::IsSystemLibrary(std::string_view name) const {
  return systemLibraries.IsSystemLibrary(name, settings_.inHouse);
}

void ExplorerCatalogue::NodeClick(const std::string& key) {
  // The page size is reread on each click, so an options change applies to the next listing.
  view.itemsPerPage = options.itemsPerPage();
  // A pending right click opens the tree's context menu before the busy check, so the menu opens
  // even while a listing runs.
  if (view.rightClickPending) {
    view.rightClickPending = false;
    if (hooks.OpenTreeContextMenu) hooks.OpenTreeContextMenu(key, view.rightClickX, view.rightClickY);
  }
  if (Busy()) return;

  view.currentNodeKey = key;
  const NodeKey parsed = NodeKey::Parse(key);
  // Keys with one field skip this block, and the current library, kind and flags keep their
  // previous values.
  if (parsed.fieldCount > 1) {
    view.currentLibrary = parsed.rest;
    view.systemLibrary = IsSystemLibrary(view.currentLibrary);
    view.currentKindTag = parsed.kindTag;
    // The page is kept across clicks and is set to 1 only when it is below 1.
    if (view.currentPage < 1) view.currentPage = 1;
    view.showAll = options.showAll();
    pagingBar_.CaptionShowAllButton();
    view.projectLibrary = parsed.level == kProjectLevel;
    // listedKind ends as 1 after an element library or project is listed, 4 for a padstack one,
    // and 0 otherwise.
    view.listedKind = 0;

    const int kind = parsed.kind();
    if (kind >= 0) {
      switch (parsed.level) {
        case kKindFolderLevel:
          // A kind folder lists that kind's library files and disables the paging picture box.
          FillExplorerList(kind);
          controls_.picBrwse.setEnabled(false);
          break;
        // A library listed before and unchanged since (file stamp, header and
        // commit sequence) keeps its listing, as a page change does.
        case kLibraryLevel: listers_.ListLibrary(kind, view.currentLibrary, LibraryListers::Reread::WhenChanged); break;
        case kProjectLevel:
          // The project listing names no library, so currentLibrary is cleared before ListProject.
          view.currentLibrary.clear();
          listers_.ListProject(kind);
          break;
        default: break;
      }
      if (parsed.level == kLibraryLevel || parsed.level == kProjectLevel) {
        if (kind == kElementKind) view.listedKind = 1;
        if (kind == kPadstackKind) view.listedKind = 4;
      }
    }
  }
  // Project and system libraries get restricted tools; any other node releases them.
  if (view.projectLibrary || view.systemLibrary) {
    if (hooks.RestrictLibraryTools) hooks.RestrictLibraryTools(view.systemLibrary);
  } else if (hooks.ReleaseLibraryTools) {
    // Without this a toolbar tool switched off on a system library would stay
    // off in every library after it until some menu is opened.
    hooks.ReleaseLibraryTools();
  }
  // The preview follows every click that gets past the busy check.
  if (hooks.ShowPrevw) hooks.ShowPrevw();
}

void ExplorerCatalogue::treLibTree_Collapse() {
  if (controls::TreeNode* node = controls_.treLibTree.selectedNode()) NodeClick(node->key());
}

void ExplorerCatalogue::treLibTree_MouseDown(const controls::MouseEvent& event) {
  // Any button clears a pending right click. Only the right button sets one, with its position
  // rounded to whole numbers for the context menu.
  view.rightClickPending = false;
  if (event.button == controls::kRightButton) {
    view.rightClickPending = true;
    view.rightClickX = host::nearestInt32(event.x);
    view.rightClickY = host::nearestInt32(event.y);
  }
}

void ExplorerCatalogue::treLibTree_BeforeLabelEdit(bool& cancel) {
  if (view.systemLibrary) cancel = true;
}

void ExplorerCatalogue::treLibTree_AfterLabelEdit(controls::TreeNode& node, std::string& newText, bool& cancel) {
  // The node is selected first, so RefreshExplorer below reselects this node.
  controls_.treLibTree.select(&node);
  if (host::trimBlanks(newText).empty()) {
    cancel = true;
    return;
  }
  // Unchanged text is accepted without a rename.
  if (newText == node.text()) return;
  // Only a library's label names something: the kind folders keep theirs.
  if (NodeKey::Parse(node.key()).level != kLibraryLevel) {
    cancel = true;
    return;
  }
  std::string key = node.key();
  // The hook may rewrite key; newText then becomes the renamed file's name taken from that key.
  const bool renamed = hooks.RenameLibraryFile && hooks.RenameLibraryFile(key, node.text(), newText);
  if (!renamed) {
    cancel = true;
    return;
  }
  newText = NodeKey::Parse(key).rest;  // the file's new name, extension included
  // The new key must be on the node before RefreshExplorer runs, because it rebuilds the tree and
  // reselects by the selected node's key.
  node.setKey(key);
  RefreshExplorer();
}

void ExplorerCatalogue::treLibTree_OLEDragOver(controls::DragEvent& event) {
  controls::TreeModel& tree = controls_.treLibTree;
  // No drop is allowed unless a case below allows one.
  event.effect = controls::kDropEffectNone;
  controls::TreeNode* node = tree.hitTest(event.x, event.y);
  tree.setDropHighlight(node);
  if (node == nullptr) return;
  tree.ensureVisible(*node);
  // The neighbours of a non-root node are scrolled into view so the drag can move on to them.
  if (node->parent() != nullptr) {
    if (controls::TreeNode* previous = node->previousSibling()) tree.ensureVisible(*previous);
    if (controls::TreeNode* next = node->nextSibling()) tree.ensureVisible(*next);
  }
  const controls::TreeNode* selected = tree.selectedNode();
  const int kind = kindIndexOfTag(node->tag());
  // This applies only to a node other than the selected one, compared by text, whose tag names a
  // kind. Data in that kind's format copies, and Shift moves unless the current library is a
  // system one, in which case nothing is allowed.
  if ((selected == nullptr || node->text() != selected->text()) && kind >= 0) {
    if (event.data == nullptr || !event.data->hasFormat(transferFormat(kind))) {
      event.effect = controls::kDropEffectNone;
    } else if ((event.shift & controls::kShiftMask) == 0) {
      event.effect = controls::kDropEffectCopy;
    } else if (!view.systemLibrary) {
      event.effect = controls::kDropEffectMove;
    }
  }
  // A drop onto a system library is refused, whatever was chosen above.
  if (IsSystemLibrary(node->text())) event.effect = controls::kDropEffectNone;
}

void ExplorerCatalogue::treLibTree_OLECompleteDrag() {
  restorePointer();
  controls_.treLibTree.setDropHighlight(nullptr);
}

void ExplorerCatalogue::SplitterDrop(const controls::Control& dropControl, controls::Control& source, double x) {
  if (&source != &controls_.picSep) return;
  // x is relative to the control dropped on: with the list at 3000 and x at 200, the splitter
  // moves to 3200.
  controls_.picSep.setLeft(dropControl.left() + x);
  // The panes and the paging bar are laid out again around the new splitter position.
  ArrangePanes();
}

// --- listings

void ExplorerCatalogue::FillExplorerList(int kind) {
  // Lists the kind's library files, rebuilds the tree, then resets the pointer whether or not it
  // had changed.
  listers_.ListLibraryFiles(kind);
  InitExplorer();
  services_.desktop.setScreenPointer(controls::MousePointer::Default);
}

// --- paging bar

void ExplorerCatalogue::cmdBrwse_Click(int index) {
  // A listing in progress may let events through; it must not be entered twice.
  if (Busy()) return;
  pagingBar_.Click(index);
  // The click only moves the page; the relist rereads the library only when it changed.
  listers_.Relist(LibraryListers::Reread::WhenChanged);
}

void ExplorerCatalogue::txtBrwse_KeyDown(int keyCode) {
  if (keyCode != controls::kKeyReturn) return;
  // A page number the box accepts acts as the relist button. The text is selected either way, so
  // typing replaces it.
  if (pagingBar_.PageBoxEnter()) cmdBrwse_Click(kRelistButton);
  controls_.txtBrwse.selectAll();
}

// --- list and layout

void ExplorerCatalogue::SetListStyle(int style) {
  controls::ListModel& list = controls_.lvwLibList;
  switch (style) {
    case 0:
    case 1: list.setViewStyle(controls::ListViewStyle::SmallIcon); break;
    case 2: list.setViewStyle(controls::ListViewStyle::List); break;
    case 3: list.setViewStyle(controls::ListViewStyle::Report); break;
    // An unknown style leaves both the list and the tool check marks as they were.
    default: return;
  }
  if (hooks.ShowListStyleInTools) hooks.ShowListStyleInTools(style);
  if (style == 3) {
    if (controls::TreeNode* node = controls_.treLibTree.selectedNode()) NodeClick(node->key());
  }
}

void ExplorerCatalogue::RefreshExplorer() {
  if (Busy()) return;
  controls::TreeModel& tree = controls_.treLibTree;
  // The key is taken before InitExplorer rebuilds the tree, then used to reselect and relist.
  // NodeClick runs even when the key is no longer in the tree.
  const controls::TreeNode* selected = tree.selectedNode();
  const bool hadSelection = selected != nullptr;
  const std::string key = hadSelection ? selected->key() : std::string();
  InitExplorer();
  if (!hadSelection) return;
  if (controls::TreeNode* node = tree.find(key)) tree.select(node);
  NodeClick(key);
}

void ExplorerCatalogue::ArrangePanes() {
  catalogue::ArrangePanes(controls_);
  pagingBar_.Layout();
}

void ExplorerCatalogue::lvwLibList_ColumnClick(int column) {
  controls::ListModel& list = controls_.lvwLibList;
  // The sort key is one less than the column number, so column 1 sorts by key 0.
  list.setSortKey(column - 1);
  // Each click flips the order, whichever column was sorted before.
  list.setSortOrder(list.sortOrder() == controls::SortOrder::Ascending ? controls::SortOrder::Descending
                                                                       : controls::SortOrder::Ascending);
  list.setSorted(true);
}

void ExplorerCatalogue::lvwLibList_ItemClick() {
  if (hooks.ShowPrevw) hooks.ShowPrevw();
}

bool ExplorerCatalogue::opensLibrary(const controls::ListItem* item) {
  // Only items keyed at library or project level open something; object items and keyless items do
  // not.
  if (item == nullptr || item->key().empty()) return false;
  const int level = NodeKey::Parse(item->key()).level;
  return level == kLibraryLevel || level == kProjectLevel;
}

void ExplorerCatalogue::lvwLibList_DblClick() {
  const controls::ListItem* item = controls_.lvwLibList.selectedItem();
  if (!opensLibrary(item)) return;
  const std::string key = item->key();
  // NodeClick lists the library first. The tree then selects and shows its node, if one is
  // present, and takes focus.
  NodeClick(key);
  controls::TreeModel& tree = controls_.treLibTree;
  if (controls::TreeNode* node = tree.find(key)) {
    tree.select(node);
    tree.ensureVisible(*node);
  }
  controls_.form.setFocus(&tree);
}

void ExplorerCatalogue::lvwLibList_KeyDown(controls::KeyEvent& event) {
  if (event.keyCode != controls::kKeyReturn || Busy()) return;
  if (!opensLibrary(controls_.lvwLibList.selectedItem())) return;
  // The key is swallowed so the list does not act on Return as well.
  event.keyCode = 0;
  lvwLibList_DblClick();
}

void ExplorerCatalogue::lvwLibList_KeyUp(int keyCode, int shift) {
  if (Busy()) return;
  // After Shift+End the status panel shows the selected count, such as "12 Objects(s) Selected".
  if (keyCode == controls::kKeyEnd && shift == controls::kShiftMask) {
    controls_.staMessage.setPanelText(kStatusPanel,
                                      formatCount(static_cast<int64_t>(controls_.lvwLibList.selectedCount())) + " " +
                                          services_.message("Objects(s) Selected", "5081"));
  }
}

void ExplorerCatalogue::lvwLibList_MouseMove(const controls::MouseEvent& event) {
  restorePointer();
  controls::ListModel& list = controls_.lvwLibList;
  // A drag starts only when the left button is held over a non-empty list that has a selection.
  if ((event.button & controls::kLeftButton) != 0 && !list.empty() && list.selectedCount() > 0) list.startOLEDrag();
}

void ExplorerCatalogue::lvwLibList_BeforeLabelEdit(bool& cancel) {
  // The project library keeps its names here; so do the objects of a system library.
  if (view.projectLibrary) cancel = true;
  // A system library blocks edits only while a library is current.
  if (view.systemLibrary && !view.currentLibrary.empty()) cancel = true;
}

void ExplorerCatalogue::lvwLibList_AfterLabelEdit(controls::ListItem& item, std::string& newText, bool& cancel) {
  // Empty or unchanged text cancels before any hook runs.
  if (newText.empty() || newText == item.text()) {
    cancel = true;
    return;
  }
  const NodeKey parsed = NodeKey::Parse(item.key());
  if (parsed.level == kObjectLevel) {
    const std::string name = host::trimBlanks(newText);
    // The trimmed name must pass IsValidName; a name with leading blanks is trimmed, not refused.
    if (!IsValidName(name)) {
      cancel = true;
      return;
    }
    const bool renamed = hooks.RenameObject && hooks.RenameObject(item.key(), item.text(), name);
    if (!renamed) {
      cancel = true;
      return;
    }
    if (Listing* listing = lists.find(parsed.kind()))
      listing->setNameAt(host::nearestInt32(leadingNumber(parsed.rest)), name);
    newText = name;  // trimmed, as stored
    return;
  }
  if (parsed.level == kLibraryLevel) {
    const std::string oldKey = item.key();
    std::string key = oldKey;
    // The hook may rewrite key. The tree node found under the old key and the list item both take
    // the new one.
    const bool renamed = hooks.RenameLibraryFile && hooks.RenameLibraryFile(key, item.text(), newText);
    if (!renamed) {
      cancel = true;
      return;
    }
    newText = NodeKey::Parse(key).rest;
    if (controls::TreeNode* node = controls_.treLibTree.find(oldKey)) {
      node->setText(newText);
      node->setKey(key);
    }
    item.setKey(key);
    return;
  }
  // Any other level, such as kind folders or the project, cannot be renamed.
  cancel = true;
}

void ExplorerCatalogue::lvwLibList_OLEDragOver() { controls_.treLibTree.setDropHighlight(nullptr); }

void ExplorerCatalogue::lvwLibList_OLECompleteDrag() { restorePointer(); }

// Each handler captures this, so the catalogue must outlive the controls' events. The three drop
// targets pass themselves, so SplitterDrop can offset x by their left edge.
void ExplorerCatalogue::WireEvents() {
  controls::TreeModel& tree = controls_.treLibTree;
  controls::ListModel& list = controls_.lvwLibList;
  tree.onNodeClick = [this](controls::TreeNode& node) { treLibTree_NodeClick(node); };
  tree.onCollapse = [this](controls::TreeNode&) { treLibTree_Collapse(); };
  tree.onMouseDown = [this](const controls::MouseEvent& event) { treLibTree_MouseDown(event); };
  tree.onBeforeLabelEdit = [this](bool& cancel) { treLibTree_BeforeLabelEdit(cancel); };
  tree.onAfterLabelEdit = [this](controls::TreeNode& node, std::string& text, bool& cancel) {
    treLibTree_AfterLabelEdit(node, text, cancel);
  };
  tree.onOLEDragOver = [this](controls::DragEvent& event) { treLibTree_OLEDragOver(event); };
  tree.onOLECompleteDrag = [this](int) { treLibTree_OLECompleteDrag(); };
  tree.onDragDrop = [this](controls::Control& source, double x, double) {
    SplitterDrop(controls_.treLibTree, source, x);
  };

  list.onColumnClick = [this](int column) { lvwLibList_ColumnClick(column); };
  list.onItemClick = [this](controls::ListItem&) { lvwLibList_ItemClick(); };
  list.onDoubleClick = [this] { lvwLibList_DblClick(); };
  list.onKeyDown = [this](controls::KeyEvent& event) { lvwLibList_KeyDown(event); };
  list.onKeyUp = [this](controls::KeyEvent& event) { lvwLibList_KeyUp(event.keyCode, event.shift); };
  list.onColumnResize = [this](int column, double width, bool byUser) {
    listers_.ColumnResized(column, width, byUser);
  };
  list.onMouseMove = [this](const controls::MouseEvent& event) { lvwLibList_MouseMove(event); };
  list.onBeforeLabelEdit = [this](bool& cancel) { lvwLibList_BeforeLabelEdit(cancel); };
  list.onAfterLabelEdit = [this](controls::ListItem& item, std::string& text, bool& cancel) {
    lvwLibList_AfterLabelEdit(item, text, cancel);
  };
  list.onOLEDragOver = [this](controls::DragEvent&) { lvwLibList_OLEDragOver(); };
  list.onOLECompleteDrag = [this](int) { lvwLibList_OLECompleteDrag(); };
  list.onDragDrop = [this](controls::Control& source, double x, double) {
    SplitterDrop(controls_.lvwLibList, source, x);
  };
  controls_.staMessage.onDragDrop = [this](controls::Control& source, double x, double) {
    SplitterDrop(controls_.staMessage, source, x);
  };

  for (std::size_t i = 0; i < controls_.cmdBrwse.size(); ++i) {
    // Each button captures its own index, from 0 to 4.
    controls_.cmdBrwse[i].onClick = [this, i] { cmdBrwse_Click(static_cast<int>(i)); };
  }
  controls_.txtBrwse.onKeyDown = [this](controls::KeyEvent& event) { txtBrwse_KeyDown(event.keyCode); };
  // Resizing the paging picture lays the paging bar out again.
  controls_.picBrwse.onResize = [this] { pagingBar_.Layout(); };
}

}  // namespace kov::catalogue

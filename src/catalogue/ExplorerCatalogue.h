#pragma once
// The explorer's catalogue: its view state, listing arrays, system libraries,
// options and file-list boxes, and the behaviour of the tree, the listers,
// the paging bar and the list. The explorer form owns the controls and routes
// their events here; operations of other subsystems are reached through hooks.
#include <array>
#include <functional>
#include <string>

#include "catalogue/CatalogueControls.h"
#include "catalogue/ColumnWidths.h"
#include "catalogue/ExplorerTree.h"
#include "catalogue/ExplorerView.h"
#include "catalogue/LibraryListers.h"
#include "catalogue/ListingRecords.h"
#include "catalogue/PagingBar.h"
#include "catalogue/SystemLibraries.h"
#include "controls/FileListBox.h"
#include "host/ExplorerOptions.h"

namespace kov::host {
class Services;
struct ExplorerSettings;
struct HostLink;
struct Presentation;
}  // namespace kov::host

namespace kov::catalogue {

// Operations that belong to other subsystems of the explorer; an unset hook
// does nothing (a rename hook that is unset fails).
struct CatalogueHooks {
  // The preview of the selection.
  std::function<void()> ShowPrevw;
  // The tree's context menu for the clicked node at the pending right-click point.
  std::function<void(const std::string& nodeKey, int32_t x, int32_t y)> OpenTreeContextMenu;
  // The project library or a system library is current: the tools that change
  // libraries are disabled, two of them enabled again unless it is a system library.
  std::function<void(bool systemLibrary)> RestrictLibraryTools;
  // Any other library is current: those tools are offered again.
  std::function<void()> ReleaseLibraryTools;
  // The view tools show the chosen list style checked.
  std::function<void(int style)> ShowListStyleInTools;
  // Renames a library file; on success the key holds the new key.
  std::function<bool(std::string& key, const std::string& oldName, const std::string& newName)> RenameLibraryFile;
  // Renames an object of the listed library (key of its list item).
  std::function<bool(const std::string& key, const std::string& oldName, const std::string& newName)> RenameObject;
};

class ExplorerCatalogue {
 public:
  ExplorerCatalogue(host::Services& services, const host::ExplorerSettings& settings,
                    const host::Presentation& presentation, const host::HostLink& link, CatalogueControls controls);
  ExplorerCatalogue(const ExplorerCatalogue&) = delete;
  ExplorerCatalogue& operator=(const ExplorerCatalogue&) = delete;

  // --- state
  ExplorerView view;
  ListingArrays lists;
  SystemLibraries systemLibraries;
  host::ExplorerOptions options;
  std::array<controls::FileListBox, kKindCount> filLibs;
  // The list's column widths per listing, as the user left them.
  ColumnWidths columnWidths;
  CatalogueHooks hooks;

  ExplorerTree& tree() { return tree_; }
  LibraryListers& listers() { return listers_; }
  PagingBar& pagingBar() { return pagingBar_; }
  const CatalogueControls& controls() const { return controls_; }

  // --- start-up and rebuild
  // Back to the state of a freshly loaded form.
  void ResetView();
  // The four listing arrays back to their placeholders.
  void ClearLibraryTables();
  void FillSyslibs();
  void LoadExplorerOptions();

  // --- tree
  void InitExplorer(bool& force);
  void InitExplorer() {
    bool force = false;
    InitExplorer(force);
  }
  bool IsSystemLibrary(std::string_view name) const;
  int SelectedKind() const { return tree_.SelectedKind(); }
  // The node-click algorithm for a tree node (also a node no longer in the
  // tree, or a key without a node).
  void NodeClick(const std::string& key);
  void treLibTree_NodeClick(controls::TreeNode& node) { NodeClick(node.key()); }
  void treLibTree_Collapse();
  void treLibTree_MouseDown(const controls::MouseEvent& event);
  void treLibTree_BeforeLabelEdit(bool& cancel);
  void treLibTree_AfterLabelEdit(controls::TreeNode& node, std::string& newText, bool& cancel);
  void treLibTree_OLEDragOver(controls::DragEvent& event);
  void treLibTree_OLECompleteDrag();
  // A control dropped on the tree, the list or the status bar: the splitter
  // moves to the drop point (dropControl's left edge plus x).
  void SplitterDrop(const controls::Control& dropControl, controls::Control& source, double x);

  // --- listings
  void FillExplorerList(int kind);
  void UpdatePageBar() { pagingBar_.Update(); }

  // --- paging bar
  void cmdBrwse_Click(int index);
  void txtBrwse_KeyDown(int keyCode);

  // --- list and layout
  void SetListStyle(int style);
  void RefreshExplorer();
  void ArrangePanes();
  void lvwLibList_ColumnClick(int column);
  void lvwLibList_ItemClick();
  void lvwLibList_DblClick();
  // Enter on a library file or project library item opens it as a double
  // click does (and is swallowed); other keys go on.
  void lvwLibList_KeyDown(controls::KeyEvent& event);
  void lvwLibList_KeyUp(int keyCode, int shift);
  void lvwLibList_MouseMove(const controls::MouseEvent& event);
  void lvwLibList_BeforeLabelEdit(bool& cancel);
  void lvwLibList_AfterLabelEdit(controls::ListItem& item, std::string& newText, bool& cancel);
  void lvwLibList_OLEDragOver();
  void lvwLibList_OLECompleteDrag();

  // Connects the events of the controls to the handlers above.
  void WireEvents();

  bool Busy() const;

 private:
  // Whether the item stands for a library file or the project library: what
  // a double click or Enter opens.
  static bool opensLibrary(const controls::ListItem* item);
  // The clipboard format of a kind's transfers.
  int32_t transferFormat(int kind) const;
  void restorePointer();

  host::Services& services_;
  const host::ExplorerSettings& settings_;
  const host::HostLink& link_;
  CatalogueControls controls_;
  PagingBar pagingBar_;
  ExplorerTree tree_;
  LibraryListers listers_;
};

}  // namespace kov::catalogue

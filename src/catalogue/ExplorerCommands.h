#pragma once
// Command routing of the explorer window: the one dispatcher of every menu
// and toolbar tool, the enabling pass before a menu opens, the list's status
// count and context menu, the tree's context menu, Select All and the symbol
// viewer. Operations of other subsystems are reached through hooks; an unset
// hook does nothing (and a test hook answers false).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CatalogueControls.h"
#include "catalogue/ExplorerBands.h"
#include "controls/Bands.h"
#include "host/SymbolViewer.h"

namespace kov::host {
class Services;
struct ExplorerSettings;
struct HostLink;
struct Presentation;
}  // namespace kov::host

namespace kov::catalogue {

class ExplorerCatalogue;

// What the commands route to outside the catalogue.
struct CommandHooks {
  // Library maintenance.
  std::function<void(int kind)> NewLibrary;
  std::function<void()> SelectLibraryLocation;
  // Deletes a library file (node key, node text); true when it was deleted.
  std::function<bool(const std::string& key, const std::string& name)> DeleteLibraryFile;
  std::function<void()> DeleteSelectedObjects;
  // Transfer.
  std::function<void()> CutToClipboard;
  std::function<void()> CopyToClipboard;
  std::function<void()> PasteFromClipboard;
  // The paste test: the clipboard offers a transfer for the current selection.
  std::function<bool()> PasteAvailable;
  // The drop records from the selected list items, and handing them to the host.
  std::function<void()> BuildDropRecords;
  std::function<void()> OLESetDropData;
  // Update in Search (library file name): the file's rows in the parts
  // database again, and the file in the element library search sequence.
  std::function<void(const std::string& file)> UpdateLibraryInSearch;
  // Dialogs.
  std::function<void()> ShowSearchSequence;
  std::function<void()> ShowExplorerOptions;
  // Preview.
  std::function<void()> ShowPrevw;
  std::function<void()> HidePreview;
  std::function<void(bool topmost)> SetPreviewTopmost;
  // A toggle tool's check mark changed (mnuLockTB, ATB_Prevw, ATB_Truesize,
  // ATB_Padframe, ATB_AlwaysOnTopPrivew): the view state follows it.
  std::function<void(const std::string& toolName, bool on)> ToggleChanged;
};

class ExplorerCommands {
 public:
  ExplorerCommands(host::Services& services, host::ExplorerSettings& settings, host::Presentation& presentation,
                   host::HostLink& link, CatalogueControls controls, controls::Bands& atvExplorer,
                   ExplorerCatalogue& catalogue);
  ~ExplorerCommands();
  ExplorerCommands(const ExplorerCommands&) = delete;
  ExplorerCommands& operator=(const ExplorerCommands&) = delete;

  CommandHooks hooks;
  ExplorerBands& bands() { return bands_; }

  // Form-level state.
  bool multiSelection() const { return multiSelection_; }
  // Back to the state of a freshly loaded form.
  void ResetState() { multiSelection_ = false; }

  // Builds the bands and tools and sets their captions.
  void BuildMenusAndToolbar();

  // --- toolbar events
  // The dispatcher: the tool's name (trimmed, upper-cased) chooses the
  // command; its caption names the symbol of a symbol-group entry.
  void atvExplorer_ToolClick(const controls::Tool& tool);
  void RunCommand(const std::string& toolName, const std::string& caption = {});
  // The enabling pass before SB_File, SB_Edit or SB_ExpProperty opens.
  void atvExplorer_BandOpen(const controls::Band& band);

  // --- list and tree events
  void lvwLibList_MouseUp(int button, int shift, double x, double y);
  // The tree's context menu, prepared by the node click after a right press.
  void OpenTreeContextMenu(const std::string& nodeKey, int32_t x, int32_t y);
  // After a node click on the project or a system library: the tools that
  // write into the library are switched off; editing stays possible in the
  // project (its objects are edited in the design).
  void RestrictLibraryTools(bool systemLibrary);
  // After a node click on any other library: those tools are on again, Paste
  // by the paste test.
  void ReleaseLibraryTools();
  // Selects every item of the list and shows the count.
  void ATB_SelectAll(controls::ListModel& list);

  // --- the symbol viewer
  // Shows the symbol of the selected element or symbol (or the named one).
  void ViewSymbol(const std::string& symbolName = {});
  host::SymbolViewer* symbolViewer() const { return viewer_.get(); }
  void RefreshSymbolViewer();
  void ReleaseSymbolViewer();
  // The viewer's notification event.
  void SymbolViewerNotify(const std::string& module, const std::string& command);

  // Connects the toolbar and list events to the handlers above.
  void WireEvents();

 private:
  int currentKind() const;
  bool busy() const;
  bool pasteAvailable() const;
  void helpPosition(int16_t menu, int16_t item, int16_t subItem = 0, int16_t subSubItem = 0, bool force = false);
  void toggleCheck(const std::string& toolName);
  void deleteCommand();
  void updateInSearch();
  void sendTo(const std::string& module);
  void find();
  void editCommand(const std::string& kindWord);
  void renameCommand();
  void enablingPass();
  void rightClickTools(double x, double y);
  void elementContextTools(const controls::ListItem* item);
  // The level-3 index of a list item's key; 0 for other keys.
  static int32_t objectIndex(const controls::ListItem* item);
  void showSelectedCount(std::string_view defaultText);

  host::Services& services_;
  host::ExplorerSettings& settings_;
  host::Presentation& presentation_;
  host::HostLink& link_;
  CatalogueControls controls_;
  ExplorerCatalogue& catalogue_;
  ExplorerBands bands_;
  bool multiSelection_ = false;
  std::unique_ptr<host::SymbolViewer> viewer_;
  // A viewer that asked to be released from inside its own event: kept until
  // that event has returned.
  std::unique_ptr<host::SymbolViewer> retiredViewer_;
};

}  // namespace kov::catalogue

#pragma once
// The explorer window: tree of libraries on the left, list on the right, the
// paging bar under the list, the status bar, and the menu/toolbar control.
// Its public controls are what the Qt view draws; every user action is a call
// on the form or on one of these controls' user... methods.
//
// Lifecycle: Show() loads the window on first use (the start-up sequence runs
// before it becomes visible); a user close (userRequestClose) only hides it;
// Unload()/ShutDown()/"EX" unload it with "SHUTDOWN" sent to the host.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/Bands.h"
#include "controls/Button.h"
#include "controls/Form.h"
#include "controls/ListModel.h"
#include "controls/PictureBox.h"
#include "controls/StatusBar.h"
#include "controls/TextBox.h"
#include "controls/TreeModel.h"
#include "host/InstanceLock.h"

namespace kov::catalogue {
class ExplorerCatalogue;
class ExplorerCommands;
}  // namespace kov::catalogue
namespace kov::dialogs {
class frmSearchSeq;
class SearchSeqDatabase;
}  // namespace kov::dialogs
namespace kov::partsdb {
class PartsDatabase;
}
namespace kov::preview {
class frmPreview;
enum class PreviewKind;
struct PreviewItemTexts;
}  // namespace kov::preview
namespace kov::maintenance {
class LibraryMaintenance;
class LibraryOperations;
class Transfer;
}  // namespace kov::maintenance

namespace kov::explorer {

class ExplorerComponent;

// What a key of the explorer's key table asks for.
enum class ExplorerKeyAction { None, ClearGhosts, SelectAll, Find, Cut, Copy, Paste, Delete, Refresh };

// The key table: key code and shift state to the action (None for other keys).
ExplorerKeyAction keyTableAction(int keyCode, int shift);

// The toggle commands kept in the per-user view state.
enum class ViewToggle { TrueSize = 0, Padframes, AlwaysTop, PreviewOn, LockToolbar };

class frmLibexplr : public controls::Form {
 public:
  // Design placement, in twips.
  static constexpr double kDesignHeight = 4100;
  static constexpr double kDesignWidth = 7300;
  // Without a saved placement the window takes this share of the work area
  // (never less than its design size), centred in it.
  static constexpr double kDefaultWorkAreaShare = 2.0 / 3.0;
  static constexpr const char* kDesignCaption = "Library Explorer";

  explicit frmLibexplr(ExplorerComponent& component);
  ~frmLibexplr() override;

  controls::TreeModel treLibTree;            // libraries by kind
  controls::ListModel lvwLibList;            // library files or objects of one library
  controls::PictureBox picSep;               // the vertical splitter bar between tree and list
  controls::PictureBox picBrwse;             // paging bar container
  std::array<controls::Button, 5> cmdBrwse;  // first, previous, next, last, all/page toggle
  controls::TextBox txtBrwse;                // page number box
  controls::TextBox txtPage;                 // page caption box
  controls::StatusBar staMessage;            // panel "MSG1" holds the status text
  controls::Bands atvExplorer;               // menu bar, toolbar, popups

  // --- lifecycle
  bool loaded() const { return loaded_; }
  // Shows the window modelessly; the first show loads it and runs the
  // start-up sequence, which may unload it again (then it stays hidden).
  void Show();
  // A close request followed, unless cancelled, by the unload sequence.
  // Returns whether the window was unloaded (true when it was not loaded).
  bool Unload();
  // Rebuilds the window from the stored settings.
  void FormUpdate();
  // Whether this load read the view state from the per-user store (FormUpdate);
  // only then does the unload write it back.
  bool viewStateRead() const { return viewStateRead_; }
  // CanQuit and unload: the end after a failed start-up.
  void ShutDown();
  // Drops the window without the unload sequence (the component goes away).
  void DropWindow();

  // --- commands between suite modules
  void AP_ExeCmd(const std::string& cmd);
  void AP_SendCmd(const std::string& name, const std::string& cmd);
  void AP_SendCmdAll(const std::string& cmd);

  // --- window events (the view raises them through the controls::Form user... calls)
  void Form_Activate();
  void Form_Resize();
  // Returns what the key table chose (None while busy or for other keys).
  ExplorerKeyAction Form_KeyDown(controls::KeyEvent& event);
  void Form_KeyUp(controls::KeyEvent& event);
  void Form_QueryUnload(bool& cancel);

  // --- toggle commands of the view state
  bool toggleCommand(ViewToggle toggle) const { return toggles_[static_cast<std::size_t>(toggle)]; }
  void setToggleCommand(ViewToggle toggle, bool on);

  // --- operations the window offers other parts of the explorer
  // Shows the selected list item in the preview when its toggle is on (unloads
  // the preview when it is off).
  void ShowPrevw();
  // The preview window (made on first use, loaded by ShowPrevw).
  preview::frmPreview& previewForm();
  // Builds or refreshes the tree; force clears it first (and is set when the
  // library files changed since the last build).
  void InitExplorer();
  void InitExplorer(bool& force);
  void FillSyslibs();
  // 0 or 1 small icons, 2 list, 3 report (then the selected node is listed again).
  void SetListStyle(int style);
  void ArrangePanes();
  // The node-click algorithm: lists what the node stands for (also reached
  // through treLibTree.userClickNode).
  void treLibTree_NodeClick(controls::TreeNode& node);
  // Lists the library files of a kind (0..3).
  void FillExplorerList(int kind);
  void UpdatePageBar();
  // Rebuilds the tree and lists the selected node again (nothing while busy).
  void RefreshExplorer();
  // Paging button 0 first, 1 previous, 2 next, 3 last, 4 show all / pages;
  // any other index re-lists (also reached through cmdBrwse[i].userClick).
  void cmdBrwse_Click(int index);
  // Key down in the page-number box (13 takes the typed page).
  void txtBrwse_KeyDown(int keyCode);
  // The options dialog; a change refreshes the explorer.
  void ShowExplorerOptions();
  // Set by the options dialog's Accept when anything changed.
  bool OptionsChanged = false;
  // True only after the exit command: a close request then unloads the window.
  bool CanQuit = false;

  // --- the part-fields database (Parts.abd) follows every library change
  // The element `device` was saved into the library at `libraryPath`.
  void UpdateLibDB(int32_t device, const std::string& libraryPath);
  // Adds the rows of a library file's elements (after its rows were deleted).
  void UpdateLibDBAddFileElements(const std::string& file);
  void UpdateLibDBDeleteFile(const std::string& file);
  void UpdateLibDBDeleteFromFile(const std::string& libraryPath, const std::string& name);
  void UpdateLibDBRenameinFile(const std::string& libraryPath, const std::string& oldName, const std::string& newName);
  void UpdateLibDBRenameFile(const std::string& oldFile, const std::string& newFile);
  // Update in Search: the file's rows deleted and added again in one
  // transaction, and the file in the element library search sequence.
  void UpdateLibraryInSearch(const std::string& file);
  partsdb::PartsDatabase& partsDatabase();

  // --- copy and move between libraries (clipboard, drag and drop)
  maintenance::Transfer& transfer();
  maintenance::LibraryOperations& libraryOperations();
  // --- delete and rename, new libraries, the library folder
  maintenance::LibraryMaintenance& libraryMaintenance();
  // Deletes every drop record's object from its library or from the design.
  void OLEDeleteFromLib(int kind);

  // --- the library search sequence dialog
  // Shows it modally (nothing while busy); after Accept the other modules hear "SSQ" and "UP".
  void ShowSearchSequence();
  dialogs::frmSearchSeq& searchSequenceForm();

  // The catalogue: view state, listing arrays, tree and listers.
  catalogue::ExplorerCatalogue* catalogue() { return catalogue_.get(); }
  const catalogue::ExplorerCatalogue* catalogue() const { return catalogue_.get(); }
  // The command routing: menus and toolbar, context menus, the symbol viewer.
  catalogue::ExplorerCommands* commands() { return commands_.get(); }
  const catalogue::ExplorerCommands* commands() const { return commands_.get(); }

 private:
  class StartupError;

  void createControls();
  void wireEvents();
  void resetDesign();

  void Form_Load();
  void startupSequence();
  void startupFailed(int number);
  // The close request and, unless cancelled, the unload sequence.
  void closeRequest(bool& cancel);
  void Form_Unload();
  void finishUnload();
  // The saved placement, or two thirds of the work area, centred.
  void placeDefault();
  void readViewState();
  void saveViewState();
  void formUpdateSteps();
  // The design context refresh; ShutDown when no design is open.
  bool UpdateDesignContext();
  void ApplyPendingSearchSequence();
  void ReadInHouseFlag();
  void Relocalise();
  void DeletePreviewObjects();
  void RunKeyCommand(ExplorerKeyAction action);
  void RelistLocalNode();

  // --- operations of the explorer's other subsystems (empty until they exist)
  void OpenTreeContextMenu(const std::string& nodeKey, int32_t x, int32_t y);
  void RestrictLibraryTools(bool systemLibrary);
  void ShowListStyleInTools(int style);
  bool RenameLibraryFile(std::string& key, const std::string& oldName, const std::string& newName);
  bool RenameObject(const std::string& key, const std::string& oldName, const std::string& newName);
  void ResetWorkingState();
  void ClearLibraryTables();
  void LoadExplorerOptions();
  void BuildMenusAndToolbar();
  void LockToolbarBands(bool locked);
  void ShowToggleInTools(ViewToggle toggle, bool on);
  void HidePreview();
  void UnloadPreview();
  void RefreshSymbolViewer();
  void ReleaseSymbolViewer();
  bool ToolbarHandlesKey(controls::KeyEvent& event);
  bool CommandEnabled(ExplorerKeyAction command);
  void SetCommandEnabled(ExplorerKeyAction command, bool enabled);
  void RunCommand(ExplorerKeyAction command);
  bool PasteAvailable();
  void SetSearchSeqCancelEnabled(bool enabled);
  void SearchSeqFormFill();
  void NewLibrary(int kind);
  void SelectLibraryLocation();
  bool DeleteLibraryFile(const std::string& key, const std::string& name);
  void DeleteSelectedObjects();
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void BuildDropRecords();
  void OLESetDropData();
  void SetPreviewTopmost(bool topmost);
  // The padstack libraries the kernel searches for pads: the padstack search
  // sequence, then the other padstack files of the library folder.
  void PublishPadstackLibraries();
  preview::PreviewItemTexts previewItemTexts(preview::PreviewKind kind, int32_t index) const;
  // A toggle tool's check mark changed: the view state follows it.
  void ToolToggleChanged(const std::string& toolName, bool on);
  void bindCommandHooks();

  ExplorerComponent* component_ = nullptr;
  bool loaded_ = false;
  bool unloading_ = false;
  bool listFilled_ = false;  // the list holds the current node's items
  bool viewStateRead_ = false;
  std::unique_ptr<catalogue::ExplorerCatalogue> catalogue_;
  // After the catalogue: it refers to it and goes first.
  std::unique_ptr<catalogue::ExplorerCommands> commands_;
  std::unique_ptr<partsdb::PartsDatabase> partsDb_;
  std::unique_ptr<dialogs::SearchSeqDatabase> searchSeqDb_;
  std::unique_ptr<dialogs::frmSearchSeq> searchSeq_;
  std::unique_ptr<maintenance::LibraryOperations> libraryOps_;
  std::unique_ptr<maintenance::Transfer> transfer_;
  std::unique_ptr<maintenance::LibraryMaintenance> maintenance_;
  std::array<bool, 5> toggles_{};
  host::InstanceLock instanceLock_;
  // Last: its callbacks reach the explorer's state, so it goes first.
  std::unique_ptr<preview::frmPreview> preview_;
};

}  // namespace kov::explorer

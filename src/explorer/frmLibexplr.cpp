/*
 * Runs the library explorer's main window. The constructor ties its controls to an
 * ExplorerCatalogue for tree, list and paging and an ExplorerCommands for menus and toolbar, whose
 * hooks call back into this form. Form_Load runs startupSequence, where a StartupError or any
 * exception ends in startupFailed and ShutDown; FormUpdate rebuilds directories, library lists,
 * tree and view state behind the splash. AP_ExeCmd dispatches host commands by verb. The preview,
 * parts database, library operations, transfer, maintenance and search sequence dialog are built
 * on first use over the component's shared services, settings, presentation and link.
 */
#include "explorer/frmLibexplr.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <utility>

#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/ExplorerCommands.h"
#include "catalogue/PagingBar.h"
#include "catalogue/PaneLayout.h"
#include "catalogue/ProjectUsage.h"
#include "catalogue/SequencePaths.h"
#include "controls/TextNoCase.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmSearchSeq.h"
#include "dialogs/frmSplash.h"
#include "explorer/ExplorerComponent.h"
#include "explorer/SearchSeqPartsDatabase.h"
#include "host/Commands.h"
#include "host/Conversions.h"
#include "host/DesignContext.h"
#include "host/Help.h"
#include "host/LibraryPaths.h"
#include "host/Localise.h"
#include "host/MessageBox.h"
#include "host/Settings.h"
#include "maintenance/LibraryMaintenance.h"
#include "maintenance/LibraryOperations.h"
#include "maintenance/Transfer.h"
#include "partsdb/PartsDatabase.h"
#include "preview/PreviewObjects.h"
#include "preview/frmPreview.h"
#include "support/FieldParser.h"

namespace kov::explorer {

namespace {

constexpr int kKeyA = 65;
constexpr int kKeyC = 67;
constexpr int kKeyF = 70;
constexpr int kKeyV = 86;
constexpr int kKeyX = 88;
constexpr int kKeyF5 = 116;

// Start-up errors: no design open, another instance running, anything else.
constexpr int kErrorNoDesign = 100;
constexpr int kErrorSecondInstance = 9999;
constexpr int kErrorUnexpected = 1000;  // not a library error: shown as "Unknown Error"

// The component's file name without extension: base of the help file name.
constexpr const char* kComponentName = "KOVexplr";

// Per-user keys of the view state: "Preview" and a suffix.
const std::string kViewPrefix = "Preview";
// Index t here is ViewToggle t, so toggleKey(1) is "Preview_Padframes"; only the first four
// toggles use these keys, the lock toggle is stored under LOCK_TB.
constexpr std::array<const char*, 4> kToggleSuffixes = {"_TrueSize", "_Padframes", "_AlwaysTop", "_PreviewOn"};

std::string toggleKey(std::size_t toggle) { return kViewPrefix + kToggleSuffixes[toggle]; }

// The tool whose check mark shows each toggle, in ViewToggle order.
constexpr std::array<const char*, 5> kToggleTools = {"ATB_Truesize", "ATB_Padframe", "ATB_AlwaysOnTopPrivew",
                                                     "ATB_Prevw", "mnuLockTB"};

// The menu command behind each command of the key table.
const char* keyCommandTool(ExplorerKeyAction action) {
  // None and ClearGhosts have no menu tool and get null; CommandEnabled, SetCommandEnabled and
  // RunCommand treat null as a disabled command.
  switch (action) {
    case ExplorerKeyAction::SelectAll: return "mnuSelectAll";
    case ExplorerKeyAction::Find: return "mnuFind";
    case ExplorerKeyAction::Cut: return "mnuCut";
    case ExplorerKeyAction::Copy: return "mnuCopy";
    case ExplorerKeyAction::Paste: return "mnuPaste";
    case ExplorerKeyAction::Delete: return "mnuDelete";
    case ExplorerKeyAction::Refresh: return "mnuRefresh";
    default: return nullptr;
  }
}

}  // namespace

// Thrown inside startupSequence to abandon the start-up with an error number; Form_Load catches it
// and passes the number to startupFailed.
class frmLibexplr::StartupError {
 public:
  explicit StartupError(int number) : number(number) {}
  int number;
};

// Ctrl and Shift are tested as bits, so Ctrl+Shift+C still copies; Delete needs Shift, while
// Escape and F5 act with any modifiers. kKeyV with the Ctrl bit gives Paste, kKeyV alone gives
// None.
ExplorerKeyAction keyTableAction(int keyCode, int shift) {
  const bool ctrl = (shift & controls::kCtrlMask) != 0;
  const bool shiftKey = (shift & controls::kShiftMask) != 0;
  switch (keyCode) {
    case controls::kKeyEscape: return ExplorerKeyAction::ClearGhosts;
    case kKeyA: return ctrl ? ExplorerKeyAction::SelectAll : ExplorerKeyAction::None;
    case kKeyF: return ctrl ? ExplorerKeyAction::Find : ExplorerKeyAction::None;
    case kKeyX: return ctrl ? ExplorerKeyAction::Cut : ExplorerKeyAction::None;
    case kKeyC: return ctrl ? ExplorerKeyAction::Copy : ExplorerKeyAction::None;
    case kKeyV: return ctrl ? ExplorerKeyAction::Paste : ExplorerKeyAction::None;
    case controls::kKeyDelete: return shiftKey ? ExplorerKeyAction::Delete : ExplorerKeyAction::None;
    case kKeyF5: return ExplorerKeyAction::Refresh;
    default: return ExplorerKeyAction::None;
  }
}

// --- construction

frmLibexplr::frmLibexplr(ExplorerComponent& component)
    : controls::Form("frmLibexplr"),
      treLibTree("treLibTree"),
      lvwLibList("lvwLibList"),
      picSep("picSep"),
      picBrwse("picBrwse"),
      cmdBrwse{{controls::Button("cmdBrwse", 0), controls::Button("cmdBrwse", 1), controls::Button("cmdBrwse", 2),
                controls::Button("cmdBrwse", 3), controls::Button("cmdBrwse", 4)}},
      txtBrwse("txtBrwse"),
      txtPage("txtPage"),
      staMessage("staMessage"),
      atvExplorer("atvExplorer") {
  component_ = &component;
  createControls();
  wireEvents();
  resetDesign();
  // The catalogue holds references to the controls, so it is built after they are added; its hooks
  // are set after its WireEvents and route back to this form.
  catalogue_ = std::make_unique<catalogue::ExplorerCatalogue>(
      component.services, component.settings, component.presentation, component.link,
      catalogue::CatalogueControls{*this, treLibTree, lvwLibList, picSep, picBrwse, cmdBrwse, txtBrwse, txtPage,
                                   staMessage});
  catalogue_->WireEvents();
  catalogue::CatalogueHooks& hooks = catalogue_->hooks;
  hooks.ShowPrevw = [this] { ShowPrevw(); };
  hooks.OpenTreeContextMenu = [this](const std::string& key, int32_t x, int32_t y) { OpenTreeContextMenu(key, x, y); };
  hooks.RestrictLibraryTools = [this](bool systemLibrary) { RestrictLibraryTools(systemLibrary); };
  // commands_ is created below, so a hook fired before then finds it null and does nothing.
  hooks.ReleaseLibraryTools = [this] {
    if (commands_ != nullptr) commands_->ReleaseLibraryTools();
  };
  hooks.ShowListStyleInTools = [this](int style) { ShowListStyleInTools(style); };
  hooks.RenameLibraryFile = [this](std::string& key, const std::string& oldName, const std::string& newName) {
    return RenameLibraryFile(key, oldName, newName);
  };
  hooks.RenameObject = [this](const std::string& key, const std::string& oldName, const std::string& newName) {
    return RenameObject(key, oldName, newName);
  };
  // The commands need the catalogue and its controls, so they come after it; bindCommandHooks must
  // follow because it fills commands_->hooks.
  commands_ =
      std::make_unique<catalogue::ExplorerCommands>(component.services, component.settings, component.presentation,
                                                    component.link, catalogue_->controls(), atvExplorer, *catalogue_);
  commands_->WireEvents();
  bindCommandHooks();
  // Drag from the list, drop on the tree: the transfer between libraries.
  lvwLibList.onOLEStartDrag = [this](controls::DragData& data, int& allowedEffects) {
    // transfer() builds the Transfer on the first drag or drop, over the catalogue created above.
    transfer().lvwLibList_OLEStartDrag(data, allowedEffects);
  };
  treLibTree.onOLEDragDrop = [this](controls::DragEvent& event) { transfer().treLibTree_OLEDragDrop(event); };
}

void frmLibexplr::bindCommandHooks() {
  catalogue::CommandHooks& hooks = commands_->hooks;
  hooks.NewLibrary = [this](int kind) { NewLibrary(kind); };
  hooks.SelectLibraryLocation = [this] { SelectLibraryLocation(); };
  hooks.DeleteLibraryFile = [this](const std::string& key, const std::string& name) {
    return DeleteLibraryFile(key, name);
  };
  hooks.DeleteSelectedObjects = [this] { DeleteSelectedObjects(); };
  hooks.CutToClipboard = [this] { CutToClipboard(); };
  hooks.CopyToClipboard = [this] { CopyToClipboard(); };
  hooks.PasteFromClipboard = [this] { PasteFromClipboard(); };
  hooks.PasteAvailable = [this] { return PasteAvailable(); };
  hooks.BuildDropRecords = [this] { BuildDropRecords(); };
  hooks.OLESetDropData = [this] { OLESetDropData(); };
  hooks.UpdateLibraryInSearch = [this](const std::string& file) { UpdateLibraryInSearch(file); };
  hooks.ShowSearchSequence = [this] { ShowSearchSequence(); };
  hooks.ShowExplorerOptions = [this] { ShowExplorerOptions(); };
  hooks.ShowPrevw = [this] { ShowPrevw(); };
  hooks.HidePreview = [this] { HidePreview(); };
  hooks.SetPreviewTopmost = [this](bool topmost) { SetPreviewTopmost(topmost); };
  hooks.ToggleChanged = [this](const std::string& toolName, bool on) { ToolToggleChanged(toolName, on); };
}

frmLibexplr::~frmLibexplr() = default;

void frmLibexplr::createControls() {
  addControl(treLibTree);
  addControl(lvwLibList);
  addControl(picSep);
  addControl(picBrwse);
  for (controls::Button& button : cmdBrwse) addControl(button);
  addControl(txtBrwse);
  addControl(txtPage);
  addControl(staMessage);
  addControl(atvExplorer);
  // MSG1 holds the status message that resetDesign clears; the second panel is 1500 wide under the
  // catalogue's progress panel name.
  staMessage.addPanel("MSG1");
  staMessage.addPanel(catalogue::kProgressPanel, "", 1500);
  lvwLibList.setMultiSelect(true);
}

void frmLibexplr::wireEvents() {
  onActivate = [this] { Form_Activate(); };
  onResize = [this] { Form_Resize(); };
  onKeyDown = [this](controls::KeyEvent& event) { Form_KeyDown(event); };
  onKeyUp = [this](controls::KeyEvent& event) { Form_KeyUp(event); };
  // A window close takes the same path as Unload, so the query, the unload steps and the lock
  // release run once.
  onQueryUnload = [this](bool& cancel) { closeRequest(cancel); };
}

// The window as designed: what every load starts from.
void frmLibexplr::resetDesign() {
  // Every load starts from here: hidden, design caption and size, empty tree and list, all toggles
  // off and listFilled_ cleared.
  setVisible(false);
  setCaption(kDesignCaption);
  setWindowState(controls::WindowState::Normal);
  setMousePointer(controls::MousePointer::Default);
  move(0, 0, kDesignWidth, kDesignHeight);
  treLibTree.clear();
  lvwLibList.clear();
  staMessage.setPanelText("MSG1", "");
  picBrwse.setMousePointer(controls::MousePointer::Default);
  // Panes as designed; ArrangePanes fits them to the window.
  picSep.move(catalogue::kDesignSplitterLeft, 0, catalogue::kSplitterWidth, kDesignHeight);
  picBrwse.move(0, 0, 0, catalogue::kPagingBarHeight);
  txtBrwse.setText("");
  txtPage.setText("");
  toggles_.fill(false);
  listFilled_ = false;
}

// --- lifecycle

void frmLibexplr::Show() {
  if (!loaded_) {
    Form_Load();
    // startupFailed or a failed FormUpdate calls ShutDown, which clears loaded_; the window must
    // then stay hidden.
    if (!loaded_) return;  // the start-up ended it
  }
  setVisible(true);
}

void frmLibexplr::Form_Load() {
  resetDesign();
  // loaded_ is set before the start-up so the steps guarded by it run; a failure clears it again
  // through ShutDown.
  loaded_ = true;
  component_->services.desktop.formLoaded(*this);
  try {
    startupSequence();
  } catch (const StartupError& error) {
    startupFailed(error.number);
  } catch (const std::exception&) {
    startupFailed(kErrorUnexpected);
  }
}

void frmLibexplr::startupSequence() {
  ExplorerComponent& ctx = *component_;
  kernel::Kernel& kernel = ctx.services.kernel;

  // A reload must not inherit the command routing's flags or the catalogue's view from the
  // previous run.
  ResetWorkingState();
  ctx.services.desktop.setScreenPointer(controls::MousePointer::Hourglass);
  ctx.presentation.explorerTitle = ctx.services.message("Library Explorer", "5076");
  // DB_DataBase zero or below means no open design, and the start-up ends with kErrorNoDesign.
  if (kernel.DB_DataBase() <= 0) throw StartupError(kErrorNoDesign);
  ctx.link.mainForm = this;

  // The four clipboard format numbers come from kernel strings and are kept on the link for the
  // transfer between libraries.
  ctx.link.clipboardFormats.part = host::stringToInt32(ctx.services.kernelString("OLEPARTLIBFORMAT"));
  ctx.link.clipboardFormats.symbol = host::stringToInt32(ctx.services.kernelString("OLESYMLIBFORMAT"));
  ctx.link.clipboardFormats.package = host::stringToInt32(ctx.services.kernelString("OLEPKGLIBFORMAT"));
  ctx.link.clipboardFormats.padstack = host::stringToInt32(ctx.services.kernelString("OLEPADLIBFORMAT"));

  placeDefault();

  // The lock file in the user folder refuses a second explorer; startupFailed then closes it
  // without a message.
  if (!instanceLock_.tryAcquire(ctx.services.userSettings.folder())) throw StartupError(kErrorSecondInstance);
  // With CanQuit false, Form_QueryUnload cancels a close, so the user's close only hides the
  // window until ShutDown or the EX command sets it.
  CanQuit = false;
  host::setProfileFile(ctx.services);
  ctx.link.trimmedServerPath = host::trimBlanks(ctx.link.serverPath);
  // The help file lies in the trimmed server path: a server path " lib " gives "lib/KOVexplr.HLP".
  ctx.presentation.helpFilePath = host::trimBlanks(ctx.link.trimmedServerPath + "/" + kComponentName + ".HLP");
  host::PublishExplorerState(ctx.services, ctx.link, true, true);

  host::ChooseDialogFont(ctx.services, ctx.presentation);
  host::LocaliseForm(ctx.services, ctx.presentation, *this);
  ReadInHouseFlag();

  // FormUpdate can shut the explorer down on a failed design refresh or an exception, clearing
  // loaded_; the rest of the start-up is then skipped.
  FormUpdate();
  if (!loaded_) {  // the rebuild shut the explorer down
    ctx.services.desktop.setScreenPointer(controls::MousePointer::Default);
    return;
  }
  FillSyslibs();
  // Published again after the system libraries are filled, now with the second flag false.
  PublishExplorerState(ctx.services, ctx.link, true, false);
  ctx.services.desktop.setScreenPointer(controls::MousePointer::Default);

  // A sequence request left in the kernel's SSQ string is handled before the first listing.
  ApplyPendingSearchSequence();

  // Clicking the first tree node fills the list as if the user had chosen it.
  if (controls::TreeNode* first = treLibTree.firstNode(); first != nullptr) treLibTree_NodeClick(*first);
  picBrwse.setMousePointer(controls::MousePointer::Arrow);
  ctx.presentation.helpTopic = 0;
}

void frmLibexplr::startupFailed(int number) {
  ExplorerComponent& ctx = *component_;
  picBrwse.setMousePointer(controls::MousePointer::Arrow);
  ctx.services.desktop.setScreenPointer(controls::MousePointer::Default);
  // A second instance closes silently.
  if (number < kErrorSecondInstance) host::ShowLibraryError(ctx.services, ctx.presentation, number, "");
  // ShutDown sets CanQuit, so the close goes through: view state is saved only if it was read, and
  // the instance lock is released.
  ShutDown();
}

// Where the user left the window; the first time, two thirds of the work
// area in its middle, so that the lists have room.
void frmLibexplr::placeDefault() {
  ExplorerComponent& ctx = *component_;
  int32_t top = 0, left = 0, width = 0, height = 0;
  // A stored placement wins; it comes back as top then left, while move takes left first.
  if (host::GetWindowPlacement(ctx.services, *this, top, left, width, height)) {
    move(left, top, width, height);
    return;
  }
  const host::PixelRect work = ctx.services.desktop.workArea();
  const double tppX = ctx.services.desktop.twipsPerPixelX();
  const double tppY = ctx.services.desktop.twipsPerPixelY();
  const double workWidth = (work.right - work.left) * tppX;
  const double workHeight = (work.bottom - work.top) * tppY;
  // Each side is the larger of the design size and the work area times kDefaultWorkAreaShare,
  // capped at the work area: a 30000-twip work area at share 0.5 gives 15000 when the design width
  // is smaller, and left is the work area's left edge plus 7500.
  const double w = std::round(std::min(workWidth, std::max(kDesignWidth, workWidth * kDefaultWorkAreaShare)));
  const double h = std::round(std::min(workHeight, std::max(kDesignHeight, workHeight * kDefaultWorkAreaShare)));
  move(std::round(work.left * tppX + (workWidth - w) / 2), std::round(work.top * tppY + (workHeight - h) / 2), w, h);
}

bool frmLibexplr::Unload() {
  // Already unloaded or in the middle of unloading counts as success, so a close reached again
  // from a hook does not recurse.
  if (!loaded_ || unloading_) return true;
  bool cancel = false;
  closeRequest(cancel);
  return !cancel;
}

void frmLibexplr::closeRequest(bool& cancel) {
  if (!loaded_ || unloading_) return;
  Form_QueryUnload(cancel);
  if (cancel) return;
  // unloading_ stays set through Form_Unload so that any call back into Unload or closeRequest
  // returns at once.
  unloading_ = true;
  Form_Unload();
  finishUnload();
  unloading_ = false;
}

void frmLibexplr::Form_QueryUnload(bool& cancel) {
  ExplorerComponent& ctx = *component_;
  host::PublishExplorerState(ctx.services, ctx.link, true, false);
  host::quitHelp(ctx.services, ctx.presentation);
  cancel = !CanQuit;
  // Hiding and releasing happen even when the close is cancelled, so a cancelled close leaves the
  // explorer running but invisible.
  setVisible(false);
  HidePreview();
  ReleaseSymbolViewer();
}

void frmLibexplr::Form_Unload() {
  ExplorerComponent& ctx = *component_;
  // A load that never read the view state (a failed start-up, a second
  // instance) holds only defaults: writing them would lose the user's.
  const bool save = viewStateRead_;
  if (save) saveViewState();
  UnloadPreview();
  if (save) saveUserSetting(ctx.services, "LOCK_TB", toggleCommand(ViewToggle::LockToolbar) ? "1" : "0");
  ReleaseSymbolViewer();
  DeletePreviewObjects();
  // The host hears SHUTDOWN last, after the view state is saved and the preview objects are gone.
  AP_SendCmd(host::kModuleExplorer, "SHUTDOWN");
}

void frmLibexplr::saveViewState() {
  ExplorerComponent& ctx = *component_;
  host::saveUserSetting(ctx.services, kViewPrefix + "_ViewMode",
                        std::to_string(static_cast<int>(lvwLibList.viewStyle())));
  for (std::size_t t = 0; t < kToggleSuffixes.size(); ++t) {
    saveUserSetting(ctx.services, toggleKey(t), toggles_[t] ? "1" : "0");
  }
  host::SaveWindowPlacement(ctx.services, *this);
  // Column widths are saved only when the catalogue exists.
  if (catalogue_ != nullptr) catalogue_->columnWidths.Save(ctx.services.userSettings);
}

void frmLibexplr::finishUnload() {
  // Cleared so the next load reads the view state and the column widths from the settings again.
  viewStateRead_ = false;
  loaded_ = false;
  setVisible(false);
  instanceLock_.release();
  component_->services.desktop.formUnloaded(*this);
}

void frmLibexplr::DropWindow() {
  // Repeats finishUnload without the query or Form_Unload: no view state is saved and no SHUTDOWN
  // is sent.
  if (!loaded_) return;
  viewStateRead_ = false;
  loaded_ = false;
  setVisible(false);
  instanceLock_.release();
  component_->services.desktop.formUnloaded(*this);
}

void frmLibexplr::ShutDown() {
  // With CanQuit true, Form_QueryUnload leaves cancel false and Unload completes.
  CanQuit = true;
  // The main form reference is this window.
  Unload();
}

// The kernel's temporary preview objects: the reserved symbols first (an
// element's further symbols included), then the package, the padstack and the
// symbol wrapping it, each when it is there.
void frmLibexplr::DeletePreviewObjects() {
  kernel::Kernel& kernel = component_->services.kernel;
  // The reserved numbers descend from kTempSymbol0 to kTempSymbolFurthest; each is deleted only
  // when the kernel has a symbol under it.
  for (int32_t number = kernel::kTempSymbol0; number >= kernel::kTempSymbolFurthest; --number) {
    if (kernel.S_Symbol(number) != 0) kernel.OM_Delete(kernel.DB_SymbMap(), number);
  }
  for (const int32_t number : {kernel::kTempObject0, kernel::kTempObject1, kernel::kTempObject2}) {
    if (kernel.S_Symbol(number) != 0) kernel.OM_Delete(kernel.DB_SymbMap(), number);
  }
}

// --- rebuild

void frmLibexplr::FormUpdate() {
  if (!loaded_) return;
  // An exception in any rebuild step closes the splash and shuts the explorer down instead of
  // leaving a half-built window.
  try {
    formUpdateSteps();
  } catch (const std::exception&) {
    setMousePointer(controls::MousePointer::Default);
    component_->splash().Unload();
    ShutDown();
  }
}

void frmLibexplr::formUpdateSteps() {
  ExplorerComponent& ctx = *component_;
  dialogs::frmSplash& splash = ctx.splash();

  // The tables are cleared before anything else, so a failed design refresh leaves them empty.
  ClearLibraryTables();
  splash.ShowAsSplash(true);
  // Repaint lets the splash paint before the reads below keep the thread busy.
  splash.Repaint();

  // When this returns false UpdateDesignContext has already called ShutDown.
  if (!UpdateDesignContext()) {
    setMousePointer(controls::MousePointer::Default);
    splash.Unload();
    return;
  }
  host::ReadDirectories(ctx.services, ctx.settings);
  host::ReadLibraryLists(ctx.services, ctx.settings);
  LoadExplorerOptions();

  // Cleared before InitExplorer so the list is filled anew by the rebuild.
  listFilled_ = false;
  InitExplorer();
  BuildMenusAndToolbar();

  // Read after BuildMenusAndToolbar, because setToggleCommand sets check marks on the toolbar's
  // tools.
  readViewState();
  if (toggleCommand(ViewToggle::PreviewOn)) ShowPrevw();

  // With LibDir "lib" and the message at its default text, the caption reads "Library Explorer : (
  // lib )".
  setCaption(ctx.services.message("Library Explorer :", "5092") + " ( " + ctx.settings.dirs.LibDir + " )");
  splash.Unload();
  setMousePointer(controls::MousePointer::Default);
}

void frmLibexplr::readViewState() {
  ExplorerComponent& ctx = *component_;
  // Only a stored "1" locks the bands; otherwise the lock toggle keeps the value it had.
  if (host::getUserSetting(ctx.services, "LOCK_TB", "") == "1") {
    LockToolbarBands(true);
    setToggleCommand(ViewToggle::LockToolbar, true);
  }
  SetListStyle(host::stringToInt32(host::getUserSetting(ctx.services, kViewPrefix + "_ViewMode", "")));
  for (std::size_t t = 0; t < kToggleSuffixes.size(); ++t) {
    // A toggle is on when its stored field value is nonzero, so "1" turns it on and a missing key
    // reads as "0", off.
    setToggleCommand(static_cast<ViewToggle>(t),
                     support::CommandFieldValue(getUserSetting(ctx.services, toggleKey(t), "0")) != 0.0);
  }
  // A rebuild keeps the widths the user gave in this run.
  if (!viewStateRead_ && catalogue_ != nullptr) catalogue_->columnWidths.Read(ctx.services.userSettings);
  viewStateRead_ = true;
}

bool frmLibexplr::UpdateDesignContext() {
  // On a failed refresh the explorer shuts down and callers stop their command.
  if (host::refreshDesignContext(component_->services, component_->presentation, component_->design)) return true;
  ShutDown();
  return false;
}

void frmLibexplr::ApplyPendingSearchSequence() {
  ExplorerComponent& ctx = *component_;
  // An SSQ of zero means no pending request; it is set back to "0" afterwards so the dialog is
  // shown once.
  if (host::stringToInt32(ctx.services.kernelString("SSQ")) == 0) return;
  // Without its cancel button the dialog can only be left by accepting a sequence.
  SetSearchSeqCancelEnabled(false);
  SearchSeqFormFill();
  ShowSearchSequence();
  SetSearchSeqCancelEnabled(true);
  ctx.services.kernel.E_SetString("SSQ", "0");
}

void frmLibexplr::ReadInHouseFlag() {
  // Read from the profile chosen by setProfileFile; a missing entry reads as "0".
  component_->settings.inHouse = host::stringToBoolean(component_->services.profile.read("INHOUSE", "Enabled", "0"));
}

void frmLibexplr::Relocalise() {
  host::ChooseDialogFont(component_->services, component_->presentation);
  host::LocaliseForm(component_->services, component_->presentation, *this);
  // Menus and toolbar are built again so their texts change language too.
  BuildMenusAndToolbar();
  // The preview's font and its texts in the new language.
  if (preview_ != nullptr && preview_->loaded()) {
    host::LocaliseForm(component_->services, component_->presentation, *preview_);
    ShowPrevw();
  }
}

void frmLibexplr::setToggleCommand(ViewToggle toggle, bool on) {
  // Stores the state, then sets the tool's check mark; ToolToggleChanged is the reverse path, from
  // a tool to toggles_, without touching the tool.
  toggles_[static_cast<std::size_t>(toggle)] = on;
  ShowToggleInTools(toggle, on);
}

void frmLibexplr::ToolToggleChanged(const std::string& toolName, bool on) {
  for (std::size_t t = 0; t < kToggleTools.size(); ++t) {
    // Each tool name in kToggleTools that matches without case sets its toggle; other tool names
    // are ignored.
    if (controls::equalsNoCase(toolName, kToggleTools[t])) toggles_[t] = on;
  }
}

// --- commands

void frmLibexplr::AP_ExeCmd(const std::string& cmd) {
  if (cmd.empty()) return;
  ExplorerComponent& ctx = *component_;
  // Stored on the link before any check, so the link's parsed command changes even for a command
  // that is then ignored.
  ctx.link.parsedCommand = support::ParseCommandFields(cmd);
  const support::ParsedCommand parsed = ctx.link.parsedCommand;
  const std::string module = parsed.field(1);
  // Field 1 names the module: the explorer-module ",UP" sent by ExplorerComponent::Load reaches
  // the UP branch, while commands for other modules are dropped.
  if (module != host::kModuleAll && module != host::kModuleExplorer) return;
  if (parsed.count() < 2) return;  // no verb
  // An explorer that is not loaded has no window to act on.
  if (!loaded_) return;

  const std::string verb = parsed.field(2);
  host::Desktop& desktop = ctx.services.desktop;
  if (verb == "MN") {
    setWindowState(controls::WindowState::Minimized);
  } else if (verb == "DF") {
    setWindowState(controls::WindowState::Normal);
  } else if (verb == "UP") {
    // UP refreshes only the design context, the symbol viewer and the LOCAL node, without a full
    // rebuild.
    if (!UpdateDesignContext()) return;
    RefreshSymbolViewer();
    RelistLocalNode();
  } else if (verb == "SSQ") {
    // A full rebuild reads the just-stored sequences again and relists the tree.
    FormUpdate();
  } else if (verb == "RF") {
    desktop.setScreenPointer(controls::MousePointer::Hourglass);
    // RF rebuilds everything, re-reads the in-house flag, then handles a pending sequence request.
    FormUpdate();
    if (loaded_) ReadInHouseFlag();
    desktop.setScreenPointer(controls::MousePointer::Default);
    // FormUpdate may have shut the explorer down; nothing more may touch the tree then.
    if (!loaded_) return;
    ApplyPendingSearchSequence();
    RefreshSymbolViewer();
    RelistLocalNode();
  } else if (verb == "CHGLIB") {
    desktop.setScreenPointer(controls::MousePointer::Hourglass);
    if (UpdateDesignContext()) {
      // The library lists are read before the rebuild, which reads them again along with the
      // directories.
      host::ReadLibraryLists(ctx.services, ctx.settings);
      FormUpdate();
    }
    desktop.setScreenPointer(controls::MousePointer::Default);
  } else if (verb == "LZ") {
    Relocalise();
  } else if (verb == "EX") {
    // Unlike a window close, EX sets CanQuit first, so the explorer really unloads instead of
    // hiding.
    CanQuit = true;
    Unload();
  }
}

void frmLibexplr::AP_SendCmd(const std::string& name, const std::string& cmd) {
  kov::host::AP_SendCmd(component_->link, name, cmd);
}

void frmLibexplr::AP_SendCmdAll(const std::string& cmd) { kov::host::AP_SendCmdAll(component_->link, cmd); }

void frmLibexplr::RelistLocalNode() {
  controls::TreeNode* node = treLibTree.selectedNode();
  // Only the LOCAL node is relisted; another selected node keeps its listing.
  if (node != nullptr && node->tag() == "LOCAL") treLibTree_NodeClick(*node);
}

// --- window events

void frmLibexplr::Form_Activate() {
  if (!loaded_) return;
  const bool systemLibrary = catalogue_ != nullptr && catalogue_->view.systemLibrary;
  // Paste is enabled on activation only when the clipboard offers a compatible transfer and the
  // current library is not a system library.
  SetCommandEnabled(ExplorerKeyAction::Paste, PasteAvailable() && !systemLibrary);
}

void frmLibexplr::Form_Resize() {
  if (!loaded_) return;
  // The preview is shown or updated again and the panes fitted to the new size.
  ShowPrevw();
  ArrangePanes();
}

ExplorerKeyAction frmLibexplr::Form_KeyDown(controls::KeyEvent& event) {
  if (!loaded_) return ExplorerKeyAction::None;
  // While the explorer module is busy, keys do nothing and None is returned.
  if (host::IsModuleBusy(component_->services, host::kModuleExplorer)) return ExplorerKeyAction::None;
  if (ToolbarHandlesKey(event)) {
    // A key the toolbar consumed becomes keyCode 0, which keyTableAction maps to None.
    event.keyCode = 0;
    event.shift = 0;
  }
  const ExplorerKeyAction action = keyTableAction(event.keyCode, event.shift);
  RunKeyCommand(action);
  return action;
}

void frmLibexplr::RunKeyCommand(ExplorerKeyAction action) {
  switch (action) {
    case ExplorerKeyAction::None: return;
    case ExplorerKeyAction::ClearGhosts:
      // Escape removes the ghosted look from the list items that exist, whatever the command
      // state.
      lvwLibList.forEachMaterialised([](controls::ListItem& item) { item.setGhosted(false); });
      return;
    default:
      // Keys obey the same enabling as the menus: a disabled menu tool means the key does nothing.
      if (CommandEnabled(action)) RunCommand(action);
      return;
  }
}

void frmLibexplr::Form_KeyUp(controls::KeyEvent& event) {
  if (!loaded_) return;
  // Only Ctrl alone with F1 opens context help.
  if (event.keyCode == controls::kKeyF1 && event.shift == controls::kCtrlMask)
    host::ContextHelp(component_->services, component_->presentation);
}

// ---------------------------------------------------------------------------
// Operations of the explorer's subsystems (tree and library kinds, listing
// and paging, menus and command routing, transfer, delete and rename, new
// libraries, parts database, options, search sequence, preview). They are
// called at their places in the lifecycle and by the commands; those of
// subsystems not built yet do nothing.
// ---------------------------------------------------------------------------

// Form-wide working state: the command routing's flags and the catalogue's view state.
void frmLibexplr::ResetWorkingState() {
  if (catalogue_ != nullptr) catalogue_->ResetView();
  if (commands_ != nullptr) commands_->ResetState();
}
// The four per-kind library tables.
void frmLibexplr::ClearLibraryTables() {
  if (catalogue_ != nullptr) catalogue_->ClearLibraryTables();
}
void frmLibexplr::LoadExplorerOptions() {
  if (catalogue_ != nullptr) catalogue_->LoadExplorerOptions();
}
void frmLibexplr::BuildMenusAndToolbar() {
  if (commands_ != nullptr) commands_->BuildMenusAndToolbar();
}
void frmLibexplr::LockToolbarBands(bool locked) {
  if (commands_ != nullptr) commands_->bands().LockToolbarBands(locked);
}
// The toggle's tool shows it checked or not.
void frmLibexplr::ShowToggleInTools(ViewToggle toggle, bool on) {
  // Indexed by the toggle, so the lock toggle marks mnuLockTB.
  if (commands_ != nullptr) commands_->bands().setChecked(kToggleTools[static_cast<std::size_t>(toggle)], on);
}
void frmLibexplr::HidePreview() {
  if (preview_ != nullptr && preview_->loaded()) preview_->Hide();
}
void frmLibexplr::UnloadPreview() {
  if (preview_ != nullptr) preview_->Unload();
}
void frmLibexplr::RefreshSymbolViewer() {
  if (commands_ != nullptr) commands_->RefreshSymbolViewer();
}
void frmLibexplr::ReleaseSymbolViewer() {
  if (commands_ != nullptr) commands_->ReleaseSymbolViewer();
}
// The tree's context menu for the clicked node at the right-click point.
void frmLibexplr::OpenTreeContextMenu(const std::string& nodeKey, int32_t x, int32_t y) {
  if (commands_ != nullptr) commands_->OpenTreeContextMenu(nodeKey, x, y);
}
// The tools that change libraries while the project or a system library is current.
void frmLibexplr::RestrictLibraryTools(bool systemLibrary) {
  if (commands_ != nullptr) commands_->RestrictLibraryTools(systemLibrary);
}
// The view tools' check marks for the list style.
void frmLibexplr::ShowListStyleInTools(int style) {
  if (commands_ != nullptr) commands_->bands().ShowListStyleInTools(style);
}
// Renames a library file; the key gets the new name.
bool frmLibexplr::RenameLibraryFile(std::string& key, const std::string& oldName, const std::string& newName) {
  return libraryMaintenance().RenameLibraryFile(key, oldName, newName);
}
// Renames an object of the listed library.
bool frmLibexplr::RenameObject(const std::string& key, const std::string& oldName, const std::string& newName) {
  return libraryMaintenance().RenameObject(key, oldName, newName);
}
// The toolbar's own accelerators; true when it consumed the key.
bool frmLibexplr::ToolbarHandlesKey(controls::KeyEvent& /*event*/) { return false; }
// Enabled state of the Select All, Find, Cut, Copy, Paste, Delete and Refresh commands.
bool frmLibexplr::CommandEnabled(ExplorerKeyAction command) {
  const char* tool = keyCommandTool(command);
  return tool != nullptr && commands_ != nullptr && commands_->bands().enabled(tool);
}
void frmLibexplr::SetCommandEnabled(ExplorerKeyAction command, bool enabled) {
  const char* tool = keyCommandTool(command);
  if (tool != nullptr && commands_ != nullptr) commands_->bands().setEnabled(tool, enabled);
}
// Runs a command exactly as if the user had chosen it.
void frmLibexplr::RunCommand(ExplorerKeyAction command) {
  const char* tool = keyCommandTool(command);
  if (tool != nullptr && commands_ != nullptr) commands_->RunCommand(tool);
}
// The paste test: whether the clipboard offers a compatible transfer.
bool frmLibexplr::PasteAvailable() { return catalogue_ != nullptr && transfer().PasteAvailable(); }
// Using the form builds it on first use, so enabling Cancel can create the dialog.
void frmLibexplr::SetSearchSeqCancelEnabled(bool enabled) { searchSequenceForm().cmdCancel.setEnabled(enabled); }
// The form loads (and fills) on first use, then fills again.
void frmLibexplr::SearchSeqFormFill() {
  dialogs::frmSearchSeq& form = searchSequenceForm();
  // Load does nothing when the dialog is already loaded, so only the first use loads it; FormFill
  // runs every time.
  form.Load();
  form.FormFill();
}
// Creates a library of the kind (0..3) and starts naming it.
void frmLibexplr::NewLibrary(int kind) {
  if (catalogue_ != nullptr) libraryMaintenance().NewLibrary(kind);
}
// The folder dialog for the library files.
void frmLibexplr::SelectLibraryLocation() {
  if (catalogue_ != nullptr) libraryMaintenance().SelectLibraryLocation();
}
// Deletes a library file after the question; the library-deleted flag.
bool frmLibexplr::DeleteLibraryFile(const std::string& key, const std::string& name) {
  return catalogue_ != nullptr && libraryMaintenance().DeleteLibraryFile(key, name);
}
// Deletes the selected objects after the question.
void frmLibexplr::DeleteSelectedObjects() {
  if (catalogue_ != nullptr) libraryMaintenance().DeleteSelectedObjects();
}
void frmLibexplr::OLEDeleteFromLib(int kind) {
  if (catalogue_ != nullptr) libraryMaintenance().OLEDeleteFromLib(kind);
}
// Cut, copy and paste through the clipboard.
void frmLibexplr::CutToClipboard() {
  if (catalogue_ != nullptr) transfer().CutToClipboard();
}
void frmLibexplr::CopyToClipboard() {
  if (catalogue_ != nullptr) transfer().CopyToClipboard();
}
void frmLibexplr::PasteFromClipboard() {
  if (catalogue_ != nullptr) transfer().PasteFromClipboard();
}
// The drop records of the selected list items.
void frmLibexplr::BuildDropRecords() {
  if (catalogue_ != nullptr) transfer().BuildDropRecords();
}
// Hands the drop records to the host.
void frmLibexplr::OLESetDropData() {
  if (catalogue_ != nullptr) transfer().OLESetDropData();
}
// Keeps the preview window on top or not.
void frmLibexplr::SetPreviewTopmost(bool topmost) {
  if (preview_ != nullptr && preview_->loaded()) preview_->setTopmost(topmost);
}

// ---------------------------------------------------------------------------
// The preview of the selected list item.
// ---------------------------------------------------------------------------

preview::frmPreview& frmLibexplr::previewForm() {
  // The preview reads placement and toggles through these callbacks when it needs them, so it
  // follows later changes to the explorer.
  if (preview_ == nullptr) {
    ExplorerComponent& ctx = *component_;
    preview::PreviewOwner owner;
    owner.explorerPlacement = [this](double& left, double& top, double& width, double& height) {
      left = this->left();
      top = this->top();
      width = this->width();
      height = this->height();
    };
    owner.trueSize = [this] { return toggleCommand(ViewToggle::TrueSize); };
    owner.padFrames = [this] { return toggleCommand(ViewToggle::Padframes); };
    owner.alwaysOnTop = [this] { return toggleCommand(ViewToggle::AlwaysTop); };
    // When the preview unloads itself, the PreviewOn toggle and its check mark turn off.
    owner.previewUnloaded = [this] { setToggleCommand(ViewToggle::PreviewOn, false); };
    owner.itemTexts = [this](preview::PreviewKind kind, int32_t index) { return previewItemTexts(kind, index); };
    preview_ = std::make_unique<preview::frmPreview>(ctx.services, ctx.presentation, std::move(owner));
  }
  return *preview_;
}

// The listing record's texts of a list item: name, and an element's symbols and package.
preview::PreviewItemTexts frmLibexplr::previewItemTexts(preview::PreviewKind kind, int32_t index) const {
  preview::PreviewItemTexts texts;
  if (catalogue_ == nullptr) return texts;
  const catalogue::ListingArrays& lists = catalogue_->lists;
  const catalogue::Listing* listing = lists.find(static_cast<int>(kind));
  if (listing == nullptr) return texts;
  texts.name = listing->nameAt(index);
  // Symbols and package exist only for elements with an index from 1 to the listing's count; other
  // kinds get the name only.
  if (kind == preview::PreviewKind::Element && index >= 1 && index <= listing->count()) {
    const catalogue::ElementRecord& record = lists.ElementList.at(index);
    texts.symbol = record.Symbol;
    texts.package = record.Package;
  }
  return texts;
}

void frmLibexplr::ShowPrevw() {
  if (!loaded_ || catalogue_ == nullptr) return;
  // Switched off: the preview goes (its placement is kept).
  if (!toggleCommand(ViewToggle::PreviewOn)) {
    UnloadPreview();
    return;
  }
  // A minimised explorer leaves the preview as it is.
  if (windowState() == controls::WindowState::Minimized) return;
  const controls::ListItem* item = lvwLibList.selectedItem();
  const controls::TreeNode* node = treLibTree.selectedNode();
  if (item == nullptr || node == nullptr) return;
  const catalogue::NodeKey key = catalogue::NodeKey::Parse(item->key());
  // Keys with fewer than three fields are not object items and show no preview.
  if (key.fieldCount < 3) return;
  const int kind = key.kind();
  const int32_t index = host::stringToInt32(key.rest);
  const catalogue::ListingArrays& lists = catalogue_->lists;
  // Objects only: library files and the project library have no index.
  if (!catalogue::isKindIndex(kind) || key.level != catalogue::kObjectLevel || index < 1 ||
      index > lists.listing(kind).count())
    return;

  ExplorerComponent& ctx = *component_;
  kernel::Kernel& kernel = ctx.services.kernel;
  preview::PreviewRequest request;
  request.kind = static_cast<preview::PreviewKind>(kind);
  const preview::PreviewItemTexts texts = previewItemTexts(request.kind, index);
  request.name = texts.name;
  // The element's symbol field may name several symbols and is split into a list.
  request.symbols = preview::splitSymbolField(texts.symbol);
  request.package = texts.package;

  preview::PreviewSources sources;
  sources.itemLibrary = lists.listing(kind).libraryAt(index);
  // One path list per kind, the kind's search sequence, alongside the item's own library and a
  // lookup in the open design.
  for (std::size_t k = 0; k < sources.search.size(); ++k)
    sources.search[k] = catalogue::searchSequencePaths(ctx.settings, static_cast<int>(k));
  sources.findInDesign = [&kernel](preview::PreviewKind objectKind, const std::string& name) {
    return catalogue::findInProject(kernel, static_cast<int>(objectKind), name);
  };

  const preview::PreviewObjectsResult objects = preview::PreviewObjects(kernel).collect(request, sources);
  // A collection error is reported, yet the preview still opens with the numbers collected.
  if (objects.error != 0) host::ShowLibraryError(ctx.services, ctx.presentation, objects.error, request.name);
  PublishPadstackLibraries();

  preview::frmPreview& form = previewForm();
  form.Load();
  form.ShowSymsPreview(index, request.kind, objects.numbers, objects.second);
  form.Show();
  form.setTopmost(toggleCommand(ViewToggle::AlwaysTop));
}

void frmLibexplr::PublishPadstackLibraries() {
  ExplorerComponent& ctx = *component_;
  const std::string value = catalogue::padstackLibrariesValue(ctx.settings);
  // Written only on a change, so repeated previews leave the kernel string alone.
  if (ctx.services.kernelString(kernel::kPadstackLibrariesKey) != value)
    ctx.services.kernel.E_SetString(kernel::kPadstackLibrariesKey, value);
}

// ---------------------------------------------------------------------------
// The catalogue: tree, listings, paging bar, list and panes.
// ---------------------------------------------------------------------------

void frmLibexplr::InitExplorer() {
  // For callers that do not need the force flag back.
  bool force = false;
  InitExplorer(force);
}

void frmLibexplr::InitExplorer(bool& force) {
  if (catalogue_ != nullptr) catalogue_->InitExplorer(force);
}

void frmLibexplr::FillSyslibs() {
  if (catalogue_ != nullptr) catalogue_->FillSyslibs();
}

void frmLibexplr::treLibTree_NodeClick(controls::TreeNode& node) {
  if (catalogue_ != nullptr) catalogue_->treLibTree_NodeClick(node);
}

void frmLibexplr::FillExplorerList(int kind) {
  if (catalogue_ != nullptr) catalogue_->FillExplorerList(kind);
}

void frmLibexplr::UpdatePageBar() {
  if (catalogue_ != nullptr) catalogue_->UpdatePageBar();
}

void frmLibexplr::RefreshExplorer() {
  if (catalogue_ != nullptr) catalogue_->RefreshExplorer();
}

void frmLibexplr::cmdBrwse_Click(int index) {
  if (catalogue_ != nullptr) catalogue_->cmdBrwse_Click(index);
}

void frmLibexplr::txtBrwse_KeyDown(int keyCode) {
  if (catalogue_ != nullptr) catalogue_->txtBrwse_KeyDown(keyCode);
}

void frmLibexplr::ShowExplorerOptions() {
  if (catalogue_ == nullptr) return;
  OptionsChanged = false;
  // Cleared first, so it stays false if the dialog throws; the explorer refreshes only when the
  // dialog reports a change.
  OptionsChanged = kov::dialogs::ShowExplorerOptions(component_->services, component_->presentation,
                                                     catalogue_->options, catalogue_->SelectedKind());
  if (OptionsChanged) catalogue_->RefreshExplorer();
}

void frmLibexplr::ArrangePanes() {
  if (catalogue_ != nullptr) catalogue_->ArrangePanes();
}

void frmLibexplr::SetListStyle(int style) {
  if (catalogue_ != nullptr) {
    catalogue_->SetListStyle(style);
  } else if (style >= 0 && style <= 3) {
    lvwLibList.setViewStyle(style == 0 ? controls::ListViewStyle::SmallIcon
                                       : static_cast<controls::ListViewStyle>(style));
  }
}

// --- the part-fields database

partsdb::PartsDatabase& frmLibexplr::partsDatabase() {
  // Built on first use; transfer, maintenance and the search sequence adapter share this one
  // instance.
  if (partsDb_ == nullptr) {
    ExplorerComponent& ctx = *component_;
    partsDb_ = std::make_unique<partsdb::PartsDatabase>(ctx.services, ctx.presentation, ctx.link, ctx.settings);
  }
  return *partsDb_;
}

void frmLibexplr::UpdateLibDB(int32_t device, const std::string& libraryPath) {
  partsDatabase().UpdateLibDB(device, libraryPath);
}
void frmLibexplr::UpdateLibDBAddFileElements(const std::string& file) {
  partsDatabase().UpdateLibDBAddFileElements(file);
}
void frmLibexplr::UpdateLibDBDeleteFile(const std::string& file) { partsDatabase().UpdateLibDBDeleteFile(file); }
void frmLibexplr::UpdateLibDBDeleteFromFile(const std::string& libraryPath, const std::string& name) {
  partsDatabase().UpdateLibDBDeleteFromFile(libraryPath, name);
}
void frmLibexplr::UpdateLibDBRenameinFile(const std::string& libraryPath, const std::string& oldName,
                                          const std::string& newName) {
  partsDatabase().UpdateLibDBRenameinFile(libraryPath, oldName, newName);
}
void frmLibexplr::UpdateLibDBRenameFile(const std::string& oldFile, const std::string& newFile) {
  partsDatabase().UpdateLibDBRenameFile(oldFile, newFile);
}
void frmLibexplr::UpdateLibraryInSearch(const std::string& file) { partsDatabase().UpdateLibraryInSearch(file); }

// --- copy and move between libraries

maintenance::LibraryOperations& frmLibexplr::libraryOperations() {
  // Transfer and LibraryMaintenance are given this same LibraryOperations.
  if (libraryOps_ == nullptr)
    libraryOps_ = std::make_unique<maintenance::LibraryOperations>(component_->services, component_->presentation);
  return *libraryOps_;
}

maintenance::Transfer& frmLibexplr::transfer() {
  if (transfer_ == nullptr) {
    ExplorerComponent& ctx = *component_;
    transfer_ = std::make_unique<maintenance::Transfer>(ctx.services, ctx.presentation, ctx.link, ctx.settings,
                                                        *catalogue_, libraryOperations(), partsDatabase());
  }
  return *transfer_;
}

maintenance::LibraryMaintenance& frmLibexplr::libraryMaintenance() {
  if (maintenance_ == nullptr) {
    ExplorerComponent& ctx = *component_;
    maintenance_ = std::make_unique<maintenance::LibraryMaintenance>(
        ctx.services, ctx.presentation, ctx.link, ctx.settings, *catalogue_, libraryOperations(), partsDatabase());
    maintenance::MaintenanceHooks& hooks = maintenance_->hooks;
    // Maintenance can trigger a full rebuild and control the search sequence dialog through these
    // hooks.
    hooks.FormUpdate = [this] { FormUpdate(); };
    // Accept and Cancel are enabled or disabled together.
    hooks.SetSearchSeqButtonsEnabled = [this](bool enabled) {
      dialogs::frmSearchSeq& form = searchSequenceForm();
      form.cmdOk.setEnabled(enabled);
      form.cmdCancel.setEnabled(enabled);
    };
    hooks.SearchSeqFormFill = [this] { SearchSeqFormFill(); };
  }
  return *maintenance_;
}

// --- the search sequence dialog

dialogs::frmSearchSeq& frmLibexplr::searchSequenceForm() {
  if (searchSeq_ == nullptr) {
    ExplorerComponent& ctx = *component_;
    // The adapter lives as long as the dialog, which holds its pointer for Accept.
    searchSeqDb_ = std::make_unique<SearchSeqPartsDatabase>(partsDatabase());
    searchSeq_ = std::make_unique<dialogs::frmSearchSeq>(ctx.services, ctx.presentation, ctx.link, ctx.settings,
                                                         searchSeqDb_.get());
  }
  return *searchSeq_;
}

void frmLibexplr::ShowSearchSequence() {
  // The dialog opens on the catalogue's selected kind, or on tab 0 without a catalogue.
  const int kind = catalogue_ != nullptr ? catalogue_->SelectedKind() : 0;
  dialogs::ShowSearchSequence(searchSequenceForm(), kind);
}

}  // namespace kov::explorer

/*
 * Runs the library explorer's options dialog: four tabs each hold a check list of one library
 * kind's columns, and in explorer mode a fifth tab holds a grid of general settings. Load copies
 * the caller's ExplorerOptions into working_, fills the lists and grid from that copy, and builds
 * a right-click popup whose two tools check or clear the shown list. Edits stay in the controls
 * until Accept. Accept compares the controls with working_ to set OptionsChanged, builds a fresh
 * ExplorerOptions from the controls, replaces the caller's tables and saves them to the profile.
 * The script-facing methods act through the controls' user-action calls rather than setting state
 * directly. setMode must run before the controls are read, because it is what triggers Load.
 */
#include "dialogs/frmOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "controls/TextNoCase.h"
#include "host/Commands.h"
#include "host/Conversions.h"
#include "host/Help.h"
#include "host/Localise.h"
#include "host/MessageBox.h"
#include "support/FieldParser.h"

namespace kov::dialogs {

namespace {

// Key codes compared with KeyEvent::keyCode in Form_KeyDown; 65 and 85 are the codes of the
// letters A and U, giving the Ctrl+A and Ctrl+U shortcuts that the popup tools show.
constexpr int kKeyA = 65;
constexpr int kKeyU = 85;
// Mode value the explorer passes to setMode; only in this mode are the general tab, the working
// copies and the write-back on Accept used.
constexpr int32_t kModeExplorer = 2;
// NormalisePageSize replaces page sizes above this with "50"; a size of exactly 10000 is kept.
constexpr double kLargestPageSize = 10000;
// buildPopup creates the band and tools under these names, lstOptions_MouseUp looks the band up,
// and SelectAll/UnSelectAll look the tools up by the same names; atvOptions_ToolClick compares the
// tool names upper-cased.
constexpr std::string_view kPopupName = "mnuOptions";
constexpr std::string_view kToolSelectAll = "ATB_SelectAll";
constexpr std::string_view kToolUnSelectAll = "ATB_UnSelectAll";

// For each tab: the English caption, the message id Load uses to localise it, and the key that
// SelectTab also accepts.
struct TabText {
  std::string_view caption;
  std::string_view id;
  std::string_view key;
};
// Order matters: indexes 0 to 3 match lstOptions and working_.columns, and index 4 is the general
// tab, which buildTabs adds only in explorer mode.
constexpr std::array<TabText, 5> kTabs = {{{"Element", "99645", "PART"},
                                           {"Symbol", "991150", "SYM"},
                                           {"Package", "99816", "PKG"},
                                           {"Padstack", "991448", "PAD"},
                                           {"General", "991463", "GEN"}}};

// Our own general entry is offered (off) where the profile does not have it yet,
// so that the branches can be switched on here.
constexpr std::array<std::string_view, 2> kSwitchChoices = {"No", "Yes"};

// Rows 0 and 1 are the display mode and page size, so a table with fewer than two rows is left
// alone and the search starts at row 2; the caption compare ignores case, so an entry already
// present in any case is not added again.
void offerFootprintBranches(host::OptionTable& general) {
  if (general.size() < 2) return;
  for (std::size_t i = 2; i < general.size(); ++i) {
    if (controls::equalsNoCase(general[i].caption, host::kFootprintBranchesCaption)) return;
  }
  general.push_back({std::string(host::kFootprintBranchesCaption), 0});
}

// True only for a row at index 2 or beyond whose caption is the footprint-branches caption;
// fillGrid, gridValue, dialogDiffers and SetFootprintBranches use it to treat that row as a No/Yes
// choice instead of a number.
bool isFootprintRow(const host::OptionTable& general, std::size_t row) {
  return row >= 2 && row < general.size() && controls::equalsNoCase(general[row].caption, host::kFootprintBranchesCaption);
}

// The shortest decimal text of a number; whole numbers without a point.
std::string decimalText(double value) {
  // Whole values print through long long: 25.0 gives "25" and -3.0 gives "-3". The 1e15 bound
  // keeps the cast within range, and infinities fail it and fall through to to_chars.
  if (std::nearbyint(value) == value && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  // Other values use to_chars' shortest round-trip form, so 12.5 gives "12.5"; 64 bytes are enough
  // for any double's shortest text.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

// There are five containers but only four labels and lists, so the loop adds a label and a list
// beside each of the first four containers only; the fifth container is the general tab's.
frmOptions::frmOptions()
    : controls::Form("frmOptions"),
      tabOptions("tabOptions"),
      picOptions{{controls::PictureBox("picOptions", 0), controls::PictureBox("picOptions", 1),
                  controls::PictureBox("picOptions", 2), controls::PictureBox("picOptions", 3),
                  controls::PictureBox("picOptions", 4)}},
      lblDisp{{controls::Label("lblDisp", 0), controls::Label("lblDisp", 1), controls::Label("lblDisp", 2),
               controls::Label("lblDisp", 3)}},
      lstOptions{{controls::CheckList("lstOptions", 0), controls::CheckList("lstOptions", 1),
                  controls::CheckList("lstOptions", 2), controls::CheckList("lstOptions", 3)}},
      TvrOptions("TvrOptions"),
      cmdOk("cmdOk"),
      cmdCancel("cmdCancel"),
      atvOptions("atvOptions") {
  addControl(tabOptions);
  for (std::size_t i = 0; i < picOptions.size(); ++i) {
    addControl(picOptions[i]);
    if (i < lblDisp.size()) {
      addControl(lblDisp[i]);
      addControl(lstOptions[i]);
    }
  }
  addControl(TvrOptions);
  addControl(cmdOk);
  addControl(cmdCancel);
  addControl(atvOptions);
  // Layout first, then handlers; nothing loads here, because services_ is still null in this
  // constructor.
  setDesign();
  wireEvents();
}

// Delegates to the default constructor for the controls, then keeps the three references as plain
// pointers. The caller's objects must outlive the form, and options is written only by Accept.
frmOptions::frmOptions(host::Services& services, const host::Presentation& presentation, host::ExplorerOptions& options)
    : frmOptions() {
  services_ = &services;
  presentation_ = &presentation;
  options_ = &options;
}

frmOptions::~frmOptions() = default;

// Positions and sizes are in twips; the captions and tags set here are the English design values
// that Load localises.
void frmOptions::setDesign() {
  setCaption("Library Explorer Options...");
  setTag("5080");
  setVisible(false);
  move(0, 0, kDesignWidth, kDesignHeight);
  tabOptions.move(120, 120, 5280, 4200);
  for (controls::PictureBox& pic : picOptions) {
    pic.move(240, 540, 5040, 3660);
    pic.setVisible(false);
  }
  for (std::size_t i = 0; i < lblDisp.size(); ++i) {
    lblDisp[i].setCaption("Select Display Settings");
    lblDisp[i].setTag("5048");
    lblDisp[i].move(360, 600, 4800, 255);
    lstOptions[i].move(360, 900, 4800, 3180);
  }
  TvrOptions.move(360, 600, 4800, 3480);
  // Two columns: kCaptionColumn holds a setting's caption and kValueColumn its value.
  TvrOptions.resize(0, 2);
  cmdOk.setCaption("Accept");
  cmdOk.setTag("99177");
  cmdOk.move(2880, 4500, 1200, 375);
  cmdCancel.setCaption("Cancel");
  cmdCancel.setTag("99388");
  cmdCancel.move(4200, 4500, 1200, 375);
}

void frmOptions::wireEvents() {
  onActivate = [this] { setTopmost(true); };
  // A close that is not cancelled unloads the form, so its desktop registration is dropped however
  // the window closes.
  onQueryUnload = [this](bool& cancel) {
    if (!cancel) Unload();
  };
  onKeyDown = [this](controls::KeyEvent& event) { Form_KeyDown(event); };
  onKeyUp = [this](controls::KeyEvent& event) { Form_KeyUp(event); };
  tabOptions.onClick = [this] { showSelectedTab(); };
  for (std::size_t i = 0; i < lstOptions.size(); ++i) {
    lstOptions[i].onMouseUp = [this, i](const controls::MouseEvent& event) {
      lstOptions_MouseUp(static_cast<int>(i), event);
    };
  }
  // Return in the page size value cell normalises it just as the after-edit handler does; other
  // cells and keys pass through unchanged.
  TvrOptions.onKeyDown = [this](controls::KeyEvent& event) {
    if (event.keyCode == controls::kKeyReturn && TvrOptions.currentRow() == kPageSizeRow &&
        TvrOptions.currentColumn() == kValueColumn) {
      normalisePageSizeCell();
    }
  };
  TvrOptions.onAfterEdit = [this](int row, int column) {
    if (row == kPageSizeRow && column == kValueColumn) normalisePageSizeCell();
  };
  atvOptions.onToolClick = [this](controls::Tool& tool) { atvOptions_ToolClick(tool); };
  cmdOk.onClick = [this] { cmdOk_Click(); };
  cmdCancel.onClick = [this] { cmdCancel_Click(); };
}

// The mode is stored before Load because Load reads it to choose the tab count and whether to copy
// the options; once the form is loaded, a later mode change rebuilds neither.
void frmOptions::setMode(int32_t mode) {
  mode_ = mode;
  if (!loaded_) Load();
}

void frmOptions::Load() {
  // A form built with the default constructor has no services and never loads. setDesign runs
  // again so that a reload starts from the design layout.
  if (loaded_ || services_ == nullptr) return;
  setDesign();
  loaded_ = true;
  host::Services& services = *services_;
  services.desktop.formLoaded(*this);

  host::LocaliseForm(services, *presentation_, *this);
  buildTabs();
  for (controls::Label& label : lblDisp) label.setCaption(services.message("Select Display Settings", "5048"));
  // Outside explorer mode working_ is not filled from the caller, so the lists and grid show
  // whatever working_ already holds, which is empty for a new form.
  if (mode_ == kModeExplorer && options_ != nullptr) {
    working_ = *options_;
    offerFootprintBranches(working_.general);
  }
  fillLists();
  fillGrid();
  buildPopup();
  // After buildTabs, tabOptions.count() is 4 or 5, so the index stays within kTabs.
  for (int i = 0; i < tabOptions.count(); ++i) {
    const TabText& tab = kTabs[static_cast<std::size_t>(i)];
    tabOptions.setTabCaption(i, services.message(tab.caption, tab.id));
  }
  // Makes the containers match the selected tab; with no tab selected (index -1) every container
  // is hidden.
  showSelectedTab();
}

void frmOptions::Unload() {
  if (!loaded_) return;
  setVisible(false);
  loaded_ = false;
  if (services_ != nullptr) services_->desktop.formUnloaded(*this);
}

void frmOptions::buildTabs() {
  // Outside the explorer's mode the general tab is not offered.
  tabOptions.clear();
  // Mode 2 gives all five tabs, from element to general; any other mode gives only the first four.
  const int tabs = mode_ == kModeExplorer ? 5 : 4;
  for (int i = 0; i < tabs; ++i) {
    const TabText& tab = kTabs[static_cast<std::size_t>(i)];
    tabOptions.addTab(std::string(tab.caption), std::string(tab.key));
  }
}

void frmOptions::fillLists() {
  for (std::size_t kind = 0; kind < lstOptions.size(); ++kind) {
    // One change for the whole list: a view redraws once, not once per entry.
    std::vector<controls::CheckListEntry> entries;
    // Each kind's list mirrors working_.columns[kind]; any non-zero value, such as the -1 that
    // Accept stores, shows as checked.
    entries.reserve(working_.columns[kind].size());
    for (const host::OptionEntry& entry : working_.columns[kind]) entries.push_back({entry.caption, entry.value != 0});
    lstOptions[kind].setEntries(std::move(entries));
  }
}

void frmOptions::fillGrid() {
  const host::OptionTable& general = working_.general;
  // The view redraws the grid once, not once per cell.
  TvrOptions.beginUpdate();
  // Resizing to zero rows first drops every cell of an earlier fill before the new row count is
  // set.
  TvrOptions.resize(0, 2);
  TvrOptions.resize(static_cast<int>(general.size()), 2);
  for (std::size_t i = 0; i < general.size(); ++i) {
    const int row = static_cast<int>(i);
    TvrOptions.setCell(row, kCaptionColumn, general[i].caption);
    if (row == kDisplayModeRow) {
      TvrOptions.setChoices(row, kValueColumn,
                            {std::string(kDisplayModeChoices[0]), std::string(kDisplayModeChoices[1])});
      // Only the value kDisplayModeAll selects "Show All"; any other value shows "Show Pages".
      const std::size_t shown = general[i].value == host::kDisplayModeAll ? 1 : 0;
      TvrOptions.setCell(row, kValueColumn, std::string(kDisplayModeChoices[shown]));
    } else if (isFootprintRow(general, i)) {
      TvrOptions.setChoices(row, kValueColumn, {std::string(kSwitchChoices[0]), std::string(kSwitchChoices[1])});
      TvrOptions.setCell(row, kValueColumn, std::string(kSwitchChoices[general[i].value != 0 ? 1 : 0]));
    } else {
      // Other rows, such as the page size, show their integer value as text.
      TvrOptions.setCell(row, kValueColumn, std::to_string(general[i].value));
    }
  }
  TvrOptions.endUpdate();
}

void frmOptions::buildPopup() {
  // Removing the band first keeps a reload from stacking a second popup; tools are looked up by
  // name and reused, so each is created only once.
  atvOptions.removeBand(kPopupName);
  controls::Band* popup = atvOptions.addBand(std::string(kPopupName), "", controls::BandType::Popup);
  auto addTool = [&](std::string_view name, std::string_view caption, std::string_view id, std::string_view shortcut) {
    controls::Tool* tool = atvOptions.tool(name);
    if (tool == nullptr) tool = atvOptions.addTool(std::string(name));
    tool->setCaption(services_->message(caption, id));
    tool->setShortcutText(std::string(shortcut));
    popup->addTool(*tool);
  };
  addTool(kToolSelectAll, "Select &All", "505", "Ctrl+A");
  addTool(kToolUnSelectAll, "&UnSelect All", "5047", "Ctrl+U");
}

void frmOptions::showSelectedTab() {
  const int selected = tabOptions.selectedIndex();
  // Shows only the container whose index equals the selected tab; for example, selection 4 shows
  // the general tab's container.
  for (std::size_t i = 0; i < picOptions.size(); ++i) picOptions[i].setVisible(static_cast<int>(i) == selected);
}

std::string frmOptions::NormalisePageSize(std::string_view text) {
  // For example, a text whose number is 20000 gives "50", one whose number is 12.5 gives "12.5",
  // and 10000 stays "10000".
  const double value = support::CommandFieldValue(text);
  if (value > kLargestPageSize) return "50";
  return decimalText(value);
}

void frmOptions::normalisePageSizeCell() {
  TvrOptions.setCell(kPageSizeRow, kValueColumn, NormalisePageSize(TvrOptions.cell(kPageSizeRow, kValueColumn)));
}

int frmOptions::gridValue(int row) const {
  // Choice rows return the chosen index, and a cell with no choice (-1) counts as 0. Other rows
  // parse the cell text and round it through nearestInt32.
  if (row == kDisplayModeRow) return std::max(TvrOptions.choiceIndex(row, kValueColumn), 0);
  if (isFootprintRow(working_.general, static_cast<std::size_t>(row))) {
    return std::max(TvrOptions.choiceIndex(row, kValueColumn), 0);
  }
  return host::nearestInt32(support::CommandFieldValue(TvrOptions.cell(row, kValueColumn)));
}

// Compares the controls with working_, not with the caller's tables. A list whose size differs, a
// changed caption or check at any position, a different grid row count or a changed grid value
// each counts as a difference. Checks compare as true or false, and the footprint row compares
// only on/off, so any non-zero stored value matches "Yes".
bool frmOptions::dialogDiffers() const {
  for (std::size_t kind = 0; kind < lstOptions.size(); ++kind) {
    const controls::CheckList& list = lstOptions[kind];
    const host::OptionTable& table = working_.columns[kind];
    if (static_cast<std::size_t>(list.count()) != table.size()) return true;
    for (int j = 0; j < list.count(); ++j) {
      const host::OptionEntry& entry = table[static_cast<std::size_t>(j)];
      if (list.text(j) != entry.caption || list.checked(j) != (entry.value != 0)) return true;
    }
  }
  if (static_cast<std::size_t>(TvrOptions.rows()) != working_.general.size()) return true;
  for (int row = 0; row < TvrOptions.rows(); ++row) {
    const int32_t was = working_.general[static_cast<std::size_t>(row)].value;
    if (isFootprintRow(working_.general, static_cast<std::size_t>(row))) {
      if ((gridValue(row) != 0) != (was != 0)) return true;
    } else if (gridValue(row) != was) {
      return true;
    }
  }
  return false;
}

void frmOptions::Form_KeyDown(controls::KeyEvent& event) {
  // The shift state must be exactly Ctrl, so Ctrl+Shift+A is ignored.
  if (event.shift != controls::kCtrlMask) return;
  if (event.keyCode == kKeyA) {
    SelectAll();
    // Setting keyCode to 0 marks the keystroke as handled.
    event.keyCode = 0;
  } else if (event.keyCode == kKeyU) {
    UnSelectAll();
    event.keyCode = 0;
  }
}

void frmOptions::Form_KeyUp(controls::KeyEvent& event) {
  // Ctrl+F1 opens context help; on a form without services nothing happens.
  if (event.keyCode == controls::kKeyF1 && event.shift == controls::kCtrlMask && services_ != nullptr)
    host::ContextHelp(*services_, *presentation_);
}

void frmOptions::lstOptions_MouseUp(int index, const controls::MouseEvent& event) {
  // Only the right button opens the popup; the event position is offset by the list's left and top
  // to place the menu.
  if (event.button != controls::kRightButton) return;
  controls::Band* popup = atvOptions.band(kPopupName);
  if (popup == nullptr) return;
  const controls::CheckList& list = lstOptions[static_cast<std::size_t>(index)];
  atvOptions.showPopup(*popup, list.left() + event.x, list.top() + event.y);
}

void frmOptions::atvOptions_ToolClick(controls::Tool& tool) {
  // The name is upper-cased before the compare, so any case of the tool name matches. On the
  // general tab ShownList returns nullptr and the click does nothing.
  std::string name = tool.name();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  controls::CheckList* list = ShownList();
  if (list == nullptr) return;
  if (name == "ATB_SELECTALL")
    list->setAllChecked(true);
  else if (name == "ATB_UNSELECTALL")
    list->setAllChecked(false);
}

void frmOptions::cmdOk_Click() {
  if (services_ == nullptr) return;
  // With a mode below 1 a library error is shown and the dialog stays open.
  if (mode_ < 1) {
    host::ShowLibraryError(*services_, *presentation_, 300, "");
    return;
  }
  // Any other mode, or explorer mode without tables, closes without writing anything.
  if (mode_ != kModeExplorer || options_ == nullptr) {
    Unload();
    return;
  }
  // Measured before the rebuild, against the working copies taken in Load.
  OptionsChanged = dialogDiffers();
  host::ExplorerOptions rebuilt;
  for (std::size_t kind = 0; kind < lstOptions.size(); ++kind) {
    const controls::CheckList& list = lstOptions[kind];
    // Entries are rebuilt in each list's current order; checked entries store -1 and unchecked
    // ones 0.
    for (int j = 0; j < list.count(); ++j) rebuilt.columns[kind].push_back({list.text(j), list.checked(j) ? -1 : 0});
  }
  for (int row = 0; row < TvrOptions.rows(); ++row) {
    // Every grid row is written back, including a footprint row added by offerFootprintBranches,
    // so Accept saves that row even when the user left it at No.
    rebuilt.general.push_back({TvrOptions.cell(row, kCaptionColumn), gridValue(row)});
  }
  *options_ = std::move(rebuilt);
  // The caller's tables are replaced as a whole, then saved to the profile before the dialog
  // closes.
  host::SaveExplorerOptions(services_->profile, *options_);
  Unload();
}

void frmOptions::cmdCancel_Click() { Unload(); }

// ---- script-facing operations

bool frmOptions::SelectTab(int index) {
  if (index < 0 || index >= tabOptions.count()) return false;
  // Goes through the tab strip's user-selection call instead of setting an index, so a script acts
  // the way a user would.
  tabOptions.userSelectTab(index);
  return true;
}

bool frmOptions::SelectTab(std::string_view captionOrKey) {
  for (int i = 0; i < tabOptions.count(); ++i) {
    const controls::Tab& tab = tabOptions.tabs()[static_cast<std::size_t>(i)];
    // The first tab whose caption or key matches, ignoring case, wins; for example, "gen" selects
    // the general tab in explorer mode.
    if (controls::equalsNoCase(tab.caption, captionOrKey) || controls::equalsNoCase(tab.key, captionOrKey))
      return SelectTab(i);
  }
  return false;
}

controls::CheckList* frmOptions::ShownList() {
  const int selected = tabOptions.selectedIndex();
  // The general tab's index 4 is beyond the four lists, so it gives nullptr, as does having no
  // selection.
  if (selected < 0 || selected >= static_cast<int>(lstOptions.size())) return nullptr;
  return &lstOptions[static_cast<std::size_t>(selected)];
}

int frmOptions::FindEntry(int kind, std::string_view caption) const {
  if (kind < 0 || kind >= static_cast<int>(lstOptions.size())) return -1;
  const controls::CheckList& list = lstOptions[static_cast<std::size_t>(kind)];
  for (int j = 0; j < list.count(); ++j) {
    // Returns the first match, so duplicate captions resolve to the lower index.
    if (controls::equalsNoCase(list.text(j), caption)) return j;
  }
  return -1;
}

bool frmOptions::SetEntryChecked(int kind, int entry, bool checked) {
  if (kind < 0 || kind >= static_cast<int>(lstOptions.size())) return false;
  controls::CheckList& list = lstOptions[static_cast<std::size_t>(kind)];
  if (entry < 0 || entry >= list.count()) return false;
  // Toggles only when the state differs, so repeating a call leaves the entry as it is.
  if (list.checked(entry) != checked) list.userToggleCheck(entry);
  return true;
}

bool frmOptions::SetEntryChecked(int kind, std::string_view caption, bool checked) {
  // A missing caption gives FindEntry's -1, which the index overload rejects.
  return SetEntryChecked(kind, FindEntry(kind, caption), checked);
}

bool frmOptions::SetPageSizeText(const std::string& text) {
  // False when the grid has no page size row, for example when no working copies were loaded.
  // Otherwise the cell is selected and edited, and normalisation depends on the grid raising
  // onAfterEdit for this edit.
  if (TvrOptions.rows() <= kPageSizeRow) return false;
  TvrOptions.userSelectCell(kPageSizeRow, kValueColumn);
  return TvrOptions.userEditCell(kPageSizeRow, kValueColumn, text);
}

std::string frmOptions::PageSizeText() const { return TvrOptions.cell(kPageSizeRow, kValueColumn); }

bool frmOptions::SetDisplayMode(int value) {
  // For example, value 1 picks "Show All"; values outside 0..1 return false.
  if (value < 0 || value >= static_cast<int>(kDisplayModeChoices.size())) return false;
  return SetDisplayModeText(kDisplayModeChoices[static_cast<std::size_t>(value)]);
}

bool frmOptions::SetDisplayModeText(std::string_view choice) {
  if (TvrOptions.rows() <= kDisplayModeRow) return false;
  // The match ignores case, but the offered spelling is what gets entered.
  for (const std::string& offered : TvrOptions.choices(kDisplayModeRow, kValueColumn)) {
    if (controls::equalsNoCase(offered, choice)) {
      TvrOptions.userSelectCell(kDisplayModeRow, kValueColumn);
      return TvrOptions.userEditCell(kDisplayModeRow, kValueColumn, offered);
    }
  }
  return false;
}

bool frmOptions::SetFootprintBranches(bool on) {
  // Edits the first row that isFootprintRow accepts; without such a row (no working copies, or a
  // table under two rows) it returns false.
  for (int row = 0; row < TvrOptions.rows(); ++row) {
    if (!isFootprintRow(working_.general, static_cast<std::size_t>(row))) continue;
    TvrOptions.userSelectCell(row, kValueColumn);
    return TvrOptions.userEditCell(row, kValueColumn, std::string(kSwitchChoices[on ? 1 : 0]));
  }
  return false;
}

// Unlike gridValue, returns the raw choice index, including -1.
int frmOptions::DisplayModeIndex() const { return TvrOptions.choiceIndex(kDisplayModeRow, kValueColumn); }

bool frmOptions::SelectAll() {
  controls::Tool* tool = atvOptions.tool(kToolSelectAll);
  // False before buildPopup has created the tool; otherwise the result is that of the tool bar's
  // userClickTool.
  return tool != nullptr && atvOptions.userClickTool(*tool);
}

bool frmOptions::UnSelectAll() {
  controls::Tool* tool = atvOptions.tool(kToolUnSelectAll);
  return tool != nullptr && atvOptions.userClickTool(*tool);
}

// Both go through the buttons' user click, so cmdOk_Click's mode checks apply to a script's Accept
// as well.
bool frmOptions::Accept() { return cmdOk.userClick(); }

bool frmOptions::Cancel() { return cmdCancel.userClick(); }

// ---- the explorer's options command

bool ShowExplorerOptions(host::Services& services, const host::Presentation& presentation,
                         host::ExplorerOptions& options, int selectedKind) {
  // While the explorer module is busy, returns false without showing the dialog.
  if (IsModuleBusy(services, host::kModuleExplorer)) return false;
  frmOptions form(services, presentation, options);
  // Reset before showing, so only an Accept inside this call can set it; setMode then loads the
  // form in explorer mode.
  form.OptionsChanged = false;
  form.setMode(kModeExplorer);
  form.setCaption(services.message("Library Explorer Options...", "5080"));
  // A kind outside the column tables falls back to the first tab.
  if (selectedKind < 0 || selectedKind >= host::kColumnTableCount) selectedKind = 0;
  form.SelectTab(selectedKind);

  const host::PixelRect screen = services.desktop.screen();
  // Screen pixels convert to twips to match the form's size. For example, a 1920-pixel-wide screen
  // at 15 twips per pixel is 28800 twips, so the 5520-twip design form's left edge is (28800 -
  // 5520) / 2 = 11640.
  const double screenWidth = (screen.right - screen.left) * services.desktop.twipsPerPixelX();
  const double screenHeight = (screen.bottom - screen.top) * services.desktop.twipsPerPixelY();
  form.move((screenWidth - form.width()) / 2, (screenHeight - form.height()) / 2, form.width(), form.height());
  services.desktop.showModal(form);
  // Closed in any other way than its buttons: nothing changes.
  form.Unload();
  // True only when Accept ran and found a difference.
  return form.OptionsChanged;
}

}  // namespace kov::dialogs

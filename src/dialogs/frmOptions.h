#pragma once
// The explorer options dialog: one tab per library kind with a check list of
// its columns, and the general tab with a grid of the display settings. It
// edits working copies of the option tables; Accept writes them back.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/Bands.h"
#include "controls/Button.h"
#include "controls/CheckList.h"
#include "controls/Form.h"
#include "controls/Grid.h"
#include "controls/Label.h"
#include "controls/PictureBox.h"
#include "controls/TabStrip.h"
#include "host/ExplorerOptions.h"

namespace kov::host {
class Services;
struct Presentation;
}  // namespace kov::host

namespace kov::dialogs {

class frmOptions : public controls::Form {
 public:
  // Tabs in order; the first four are the kind indexes.
  static constexpr int kGeneralTab = 4;
  // Grid rows and columns of the general settings.
  static constexpr int kDisplayModeRow = 0;
  static constexpr int kPageSizeRow = 1;
  static constexpr int kCaptionColumn = 0;
  static constexpr int kValueColumn = 1;
  // Design size in twips.
  static constexpr double kDesignWidth = 5520;
  static constexpr double kDesignHeight = 5040;

  // Only the controls: loading needs the explorer's services and tables.
  frmOptions();
  // options: the explorer's tables, replaced by Accept.
  frmOptions(host::Services& services, const host::Presentation& presentation, host::ExplorerOptions& options);
  ~frmOptions() override;

  controls::TabStrip tabOptions;                   // element, symbol, package, padstack, general
  std::array<controls::PictureBox, 5> picOptions;  // one container per tab
  std::array<controls::Label, 4> lblDisp;          // "Select Display Settings" 5048
  std::array<controls::CheckList, 4> lstOptions;   // columns of each kind
  controls::Grid TvrOptions;                       // general settings: caption, value
  controls::Button cmdOk;                          // "Accept" 99177
  controls::Button cmdCancel;                      // "Cancel" 99388
  controls::Bands atvOptions;                      // popup "mnuOptions"

  // The display mode choices of grid row 1, by value.
  static constexpr std::array<std::string_view, 2> kDisplayModeChoices = {"Show Pages", "Show All"};

  // Property Mode: setting it loads the dialog (the explorer sets 2).
  int32_t Mode() const { return mode_; }
  void setMode(int32_t mode);

  bool loaded() const { return loaded_; }
  // The load step: font and captions, the general tab only in Mode 2,
  // working copies (Mode 2), lists, grid, popup menu. Nothing when loaded.
  void Load();
  void Unload();

  // Set by Accept: whether the dialog's state differed from the tables.
  bool OptionsChanged = false;

  // The working copies the dialog compares against.
  const host::ExplorerOptions& workingCopies() const { return working_; }

  // Page-size normalisation: above 10000 gives "50", else the decimal form
  // of the text's number ("abc" gives "0").
  static std::string NormalisePageSize(std::string_view text);

  // --- what a script (or a test) does in the dialog, as the user would.
  // Tabs by index (0..4) or by caption or key ("PART", "SYM", "PKG", "PAD",
  // "GEN"), compared without case; false when there is no such tab.
  bool SelectTab(int index);
  bool SelectTab(std::string_view captionOrKey);
  // The list of the shown tab, nullptr on the general tab.
  controls::CheckList* ShownList();
  // Entry of a kind's list by caption (without case), -1 when missing.
  int FindEntry(int kind, std::string_view caption) const;
  // Checks or clears an entry of a kind's list (0-based index or caption);
  // false when there is no such entry.
  bool SetEntryChecked(int kind, int entry, bool checked);
  bool SetEntryChecked(int kind, std::string_view caption, bool checked);
  // Types text into the page size cell and ends the edit (normalised).
  bool SetPageSizeText(const std::string& text);
  std::string PageSizeText() const;
  // Picks the display mode choice by value (0 "Show Pages", 1 "Show All") or text.
  bool SetDisplayMode(int value);
  bool SetDisplayModeText(std::string_view choice);
  // The chosen display mode index, -1 when the cell shows no choice.
  int DisplayModeIndex() const;
  // Picks "Yes" or "No" in the "Show Footprint Branches" row; false when the
  // grid has no such row (outside the explorer's mode).
  bool SetFootprintBranches(bool on);
  // The popup's tools on the shown tab's list.
  bool SelectAll();
  bool UnSelectAll();
  // cmdOk and cmdCancel.
  bool Accept();
  bool Cancel();

 private:
  void setDesign();
  void wireEvents();
  void buildTabs();
  void fillLists();
  void fillGrid();
  void buildPopup();
  void showSelectedTab();
  bool dialogDiffers() const;
  int gridValue(int row) const;
  void normalisePageSizeCell();

  void Form_KeyDown(controls::KeyEvent& event);
  void Form_KeyUp(controls::KeyEvent& event);
  void lstOptions_MouseUp(int index, const controls::MouseEvent& event);
  void atvOptions_ToolClick(controls::Tool& tool);
  void cmdOk_Click();
  void cmdCancel_Click();

  host::Services* services_ = nullptr;
  const host::Presentation* presentation_ = nullptr;
  host::ExplorerOptions* options_ = nullptr;
  host::ExplorerOptions working_;
  int32_t mode_ = 0;
  bool loaded_ = false;
};

// The explorer's options command: unless the explorer is busy, shows the
// options dialog modally (Mode 2, tab of `selectedKind` selected, centred),
// and on Accept replaces `options` and saves them. Returns the
// options-changed flag: true only when Accept found a difference; the
// caller then refreshes the current list.
bool ShowExplorerOptions(host::Services& services, const host::Presentation& presentation,
                         host::ExplorerOptions& options, int selectedKind = 0);

}  // namespace kov::dialogs

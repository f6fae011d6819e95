#pragma once
// The library search sequence dialog: per library kind a check list of the
// library files of the library directory; the checked files, top to bottom,
// are the kind's search sequence. Accept stores the four sequences and has the
// part-fields database mark the element libraries that entered or left.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "controls/Bands.h"
#include "controls/Button.h"
#include "controls/CheckList.h"
#include "controls/FileListBox.h"
#include "controls/Form.h"
#include "controls/PictureBox.h"
#include "controls/TabStrip.h"

namespace kov::host {
class Services;
struct Presentation;
struct HostLink;
struct ExplorerSettings;
}  // namespace kov::host

namespace kov::dialogs {

// What the explorer offers over its part-fields database.
class SearchSeqDatabase {
 public:
  virtual ~SearchSeqDatabase() = default;
  // Marks the element libraries that entered (on) or left (off) the sequence;
  // false when there is no database file. Errors are reported by the database itself.
  virtual bool MarkSearchSequence(const std::vector<std::string>& on, const std::vector<std::string>& off) = 0;
};

class frmSearchSeq : public controls::Form {
 public:
  static constexpr int kKinds = 4;
  // Design size in twips.
  static constexpr double kDesignWidth = 5520;
  static constexpr double kDesignHeight = 5280;

  // database may be null: Accept then only stores the sequences.
  frmSearchSeq(host::Services& services, const host::Presentation& presentation, host::HostLink& link,
               host::ExplorerSettings& settings, SearchSeqDatabase* database);
  ~frmSearchSeq() override;

  controls::TabStrip tabSearchSeq;                        // element, symbol, package, padstack
  std::array<controls::PictureBox, kKinds> picSearchSeq;  // one container per tab
  std::array<controls::CheckList, kKinds> lstSearchSeq;   // library files; checked = in the sequence
  std::array<controls::Button, kKinds> cmdUp;             // moves the current entry up
  std::array<controls::Button, kKinds> cmdDown;           // moves the current entry down
  std::array<controls::FileListBox, kKinds> filLibs;      // hidden: the kind's files in LibDir
  controls::Button cmdOk;                                 // "Accept" 99177
  controls::Button cmdCancel;                             // "Cancel" 99388
  controls::Bands atvSearchSeq;                           // popup "mnuOptions"

  bool loaded() const { return loaded_; }
  // Captions, lists (FormFill), buttons disabled until a click. Nothing when loaded.
  void Load();
  void Unload();

  // Fills the four lists from the library directory and the sequences in the
  // settings: checked entries first in sequence order (text as stored), the
  // other files after; sequence entries without a file are dropped.
  void FormFill();

  // True only after the dialog was closed with Accept.
  bool accepted() const { return accepted_; }
  host::HostLink& link() const { return *link_; }
  host::Services& services() const { return *services_; }
  host::ExplorerSettings& settings() const { return *settings_; }
  // The element sequence as it was when the lists were filled.
  const std::vector<std::string>& previousElementSequence() const { return previous_; }

  // --- what a script (or a test) does in the dialog, as the user would.
  // Tabs by index (0..3) or by caption or key ("PART", "SYM", "PKG", "PAD"),
  // compared without case; false when there is no such tab.
  bool SelectTab(int index);
  bool SelectTab(std::string_view captionOrKey);
  // Entry of a kind's list by text (without case), -1 when missing.
  int FindEntry(int kind, std::string_view text) const;
  // A click on an entry of a kind's list; false when there is no such entry.
  bool SelectEntry(int kind, int entry);
  bool SelectEntry(int kind, std::string_view text);
  // Checks or clears an entry; false when there is no such entry.
  bool SetEntryChecked(int kind, int entry, bool checked);
  bool SetEntryChecked(int kind, std::string_view text, bool checked);
  // The kind's cmdUp / cmdDown; false when the button is disabled.
  bool MoveUp(int kind);
  bool MoveDown(int kind);
  // The popup's tools on the shown tab's list.
  bool SelectAll();
  bool UnSelectAll();
  // cmdOk and cmdCancel; false when the button is disabled.
  bool Accept();
  bool Cancel();

 private:
  void setDesign();
  void wireEvents();
  void buildTabs();
  void buildPopup();
  void showSelectedTab();
  void fillKind(std::size_t kind);
  void updateButtons(std::size_t kind);
  void moveEntry(std::size_t kind, int step);
  std::vector<std::string> checkedEntries(std::size_t kind) const;
  controls::CheckList* shownList();

  void Form_KeyDown(controls::KeyEvent& event);
  void Form_KeyUp(controls::KeyEvent& event);
  void lstSearchSeq_MouseUp(std::size_t kind, const controls::MouseEvent& event);
  void atvSearchSeq_ToolClick(controls::Tool& tool);
  void cmdOk_Click();
  void cmdCancel_Click();

  host::Services* services_;
  const host::Presentation* presentation_;
  host::HostLink* link_;
  host::ExplorerSettings* settings_;
  SearchSeqDatabase* database_;
  std::vector<std::string> previous_;
  bool accepted_ = false;
  bool loaded_ = false;
};

// The explorer's search sequence command: unless the explorer is busy,
// re-reads the directories and sequences, shows the dialog modally on the tab
// of `selectedKind` and, after Accept, broadcasts "SSQ" and sends "UP" to the
// schematic and layout editors that run. Returns the accepted flag.
bool ShowSearchSequence(frmSearchSeq& form, int selectedKind = 0);

}  // namespace kov::dialogs

/*
 * Runs the library search sequence dialog: one tab per library kind lists the library files found
 * in the library directory, with that kind's current sequence moved to the top and checked. The
 * user reorders entries with Up and Down, checks or clears them, or uses the popup's select-all
 * tools; the lists themselves hold every edit. Accept reports the element kind's newly checked and
 * newly cleared names to the database, rewrites each kind's sequence from its checked entries in
 * list order, and writes the settings. ShowSearchSequence reads the settings, loads the form,
 * shows it modally and, after an Accept, sends update messages to other modules.
 */
#include "dialogs/frmSearchSeq.h"

#include <algorithm>
#include <cctype>

#include "controls/TextNoCase.h"
#include "host/Commands.h"
#include "host/Conversions.h"
#include "host/ExplorerSettings.h"
#include "host/Help.h"
#include "host/HostLink.h"
#include "host/Localise.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "host/Settings.h"

namespace kov::dialogs {

namespace {

// Key codes of A and U for the Ctrl+A and Ctrl+U shortcuts handled in Form_KeyDown.
constexpr int kKeyA = 65;
constexpr int kKeyU = 85;
constexpr std::string_view kPopupName = "mnuOptions";
constexpr std::string_view kToolSelectAll = "ATB_SelectAll";
constexpr std::string_view kToolUnSelectAll = "ATB_UnSelectAll";

// For each kind: the tab caption, the message id used to localise it, the key SelectTab accepts,
// and the file pattern fillKind lists from the library directory.
struct KindText {
  std::string_view caption;
  std::string_view id;
  std::string_view key;
  std::string_view pattern;
};
// The index order is the kind index used by every per-kind array and by settings_->libraryLists.
constexpr std::array<KindText, frmSearchSeq::kKinds> kKindTexts = {{{"Element", "99645", "PART", "*.PART"},
                                                                    {"Symbol", "991150", "SYM", "*.SYMBOL"},
                                                                    {"Package", "99816", "PKG", "*.PACKAGE"},
                                                                    {"Padstack", "991448", "PAD", "*.PADSTACK"}}};

// Library names compare trimmed of blanks and upper-cased.
std::string matchKey(std::string_view text) {
  // For example, "lib1.part" and "LIB1.PART" give the same key, so sequence names match file names
  // whatever their case.
  std::string key = host::trimBlanks(text);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return key;
}

// Exact match on keys already built by matchKey.
bool containsKey(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool validKind(int kind) { return kind >= 0 && kind < frmSearchSeq::kKinds; }

}  // namespace

// database may be null, in which case cmdOk_Click skips the database step. The other references
// are kept as pointers and must outlive the form. The tabs are built here, before any Load.
frmSearchSeq::frmSearchSeq(host::Services& services, const host::Presentation& presentation, host::HostLink& link,
                           host::ExplorerSettings& settings, SearchSeqDatabase* database)
    : controls::Form("frmSearchSeq"),
      tabSearchSeq("tabSearchSeq"),
      picSearchSeq{{controls::PictureBox("picSearchSeq", 0), controls::PictureBox("picSearchSeq", 1),
                    controls::PictureBox("picSearchSeq", 2), controls::PictureBox("picSearchSeq", 3)}},
      lstSearchSeq{{controls::CheckList("lstSearchSeq", 0), controls::CheckList("lstSearchSeq", 1),
                    controls::CheckList("lstSearchSeq", 2), controls::CheckList("lstSearchSeq", 3)}},
      cmdUp{{controls::Button("cmdUp", 0), controls::Button("cmdUp", 1), controls::Button("cmdUp", 2),
             controls::Button("cmdUp", 3)}},
      cmdDown{{controls::Button("cmdDown", 0), controls::Button("cmdDown", 1), controls::Button("cmdDown", 2),
               controls::Button("cmdDown", 3)}},
      cmdOk("cmdOk"),
      cmdCancel("cmdCancel"),
      atvSearchSeq("atvSearchSeq"),
      services_(&services),
      presentation_(&presentation),
      link_(&link),
      settings_(&settings),
      database_(database) {
  addControl(tabSearchSeq);
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    addControl(picSearchSeq[kind]);
    addControl(lstSearchSeq[kind]);
    addControl(cmdUp[kind]);
    addControl(cmdDown[kind]);
  }
  addControl(cmdOk);
  addControl(cmdCancel);
  addControl(atvSearchSeq);
  setDesign();
  buildTabs();
  wireEvents();
}

// A window still showing the form lets go of it before its controls go.
frmSearchSeq::~frmSearchSeq() {
  // loaded_ is true only between Load and Unload, so a form destroyed while still registered drops
  // its registration exactly once.
  if (loaded_ && services_ != nullptr) services_->desktop.formUnloaded(*this);
}

// Twip layout shared by the four kind tabs: the per-kind controls overlap exactly, and
// showSelectedTab decides which container is visible.
void frmSearchSeq::setDesign() {
  setCaption("Library Search Sequence");
  setTag("5043");
  setVisible(false);
  move(0, 0, kDesignWidth, kDesignHeight);
  tabSearchSeq.move(120, 120, 5280, 4440);
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    picSearchSeq[kind].move(240, 540, 5040, 3900);
    picSearchSeq[kind].setVisible(false);
    lstSearchSeq[kind].move(360, 600, 3840, 3720);
    cmdUp[kind].setCaption("Up");
    cmdUp[kind].move(4320, 600, 840, 375);
    cmdDown[kind].setCaption("Down");
    cmdDown[kind].move(4320, 1080, 840, 375);
  }
  cmdOk.setCaption("Accept");
  cmdOk.setTag("99177");
  cmdOk.move(2880, 4740, 1200, 375);
  cmdCancel.setCaption("Cancel");
  cmdCancel.setTag("99388");
  cmdCancel.move(4200, 4740, 1200, 375);
}

void frmSearchSeq::wireEvents() {
  onActivate = [this] { setTopmost(true); };
  // Only Accept and Cancel close the dialog.
  onQueryUnload = [](bool& cancel) { cancel = true; };
  onKeyDown = [this](controls::KeyEvent& event) { Form_KeyDown(event); };
  onKeyUp = [this](controls::KeyEvent& event) { Form_KeyUp(event); };
  tabSearchSeq.onClick = [this] { showSelectedTab(); };
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    // A click on a list re-evaluates that kind's Up and Down buttons from the new selection.
    lstSearchSeq[kind].onClick = [this, kind] { updateButtons(kind); };
    lstSearchSeq[kind].onMouseUp = [this, kind](const controls::MouseEvent& event) {
      lstSearchSeq_MouseUp(kind, event);
    };
    // Each kind's buttons move that kind's selected entry one place up (-1) or down (+1).
    cmdUp[kind].onClick = [this, kind] { moveEntry(kind, -1); };
    cmdDown[kind].onClick = [this, kind] { moveEntry(kind, 1); };
  }
  atvSearchSeq.onToolClick = [this](controls::Tool& tool) { atvSearchSeq_ToolClick(tool); };
  cmdOk.onClick = [this] { cmdOk_Click(); };
  cmdCancel.onClick = [this] { cmdCancel_Click(); };
}

void frmSearchSeq::buildTabs() {
  tabSearchSeq.clear();
  for (const KindText& kind : kKindTexts) tabSearchSeq.addTab(std::string(kind.caption), std::string(kind.key));
}

void frmSearchSeq::Load() {
  // A second Load does nothing; the form must be unloaded before it refills from the settings.
  if (loaded_) return;
  loaded_ = true;
  services_->desktop.formLoaded(*this);
  host::LocaliseForm(*services_, *presentation_, *this);
  FormFill();
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    cmdUp[kind].setEnabled(false);
    cmdDown[kind].setEnabled(false);
    // This overrides the states updateButtons set in FormFill. FormFill selects entry 0, so both
    // buttons start disabled, and a click on the list enables them through updateButtons.
    if (lstSearchSeq[kind].listIndex() >= 1) {
      cmdUp[kind].setEnabled(true);
      cmdDown[kind].setEnabled(true);
    }
  }
  // Selects the first entry of the shown list when it has entries and nothing is selected.
  if (controls::CheckList* list = shownList(); list != nullptr && list->count() > 0 && list->listIndex() < 0)
    list->setListIndex(0);
  showSelectedTab();
}

// A second call does nothing, so ShowSearchSequence can unload after a button has already done so.
void frmSearchSeq::Unload() {
  if (!loaded_) return;
  setVisible(false);
  loaded_ = false;
  services_->desktop.formUnloaded(*this);
}

void frmSearchSeq::FormFill() {
  // The lists are cleared, then each kind is refilled from the directory and its sequence.
  for (controls::CheckList& list : lstSearchSeq) list.clear();
  for (std::size_t kind = 0; kind < kKinds; ++kind) fillKind(kind);

  // previous_ keeps the element sequence as read, skipping its first entry, so cmdOk_Click can
  // compare against it; the min guards an empty list, which leaves previous_ empty.
  const host::LibraryList& elements = settings_->libraryLists[0];
  previous_.assign(elements.entries.begin() + std::min<std::size_t>(1, elements.entries.size()),
                   elements.entries.end());

  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    if (lstSearchSeq[kind].count() == 0) continue;
    // Each non-empty list selects its first entry; updateButtons then enables Down only when there
    // is more than one entry.
    lstSearchSeq[kind].setListIndex(0);
    updateButtons(kind);
  }
  buildPopup();
  for (int i = 0; i < tabSearchSeq.count(); ++i) {
    const KindText& kind = kKindTexts[static_cast<std::size_t>(i)];
    tabSearchSeq.setTabCaption(i, services_->message(kind.caption, kind.id));
  }
  // A fresh fill has not been accepted; only cmdOk_Click sets this to true.
  accepted_ = false;
}

void frmSearchSeq::fillKind(std::size_t kind) {
  // filLibs is the kind's file list box. It is pointed at the library directory with the kind's
  // pattern and refreshed, and its entries become the unchecked list entries.
  controls::FileListBox& files = filLibs[kind];
  files.setPath(settings_->dirs.LibDir);
  files.setPattern(std::string(kKindTexts[kind].pattern));
  files.Refresh();
  std::vector<controls::CheckListEntry> entries;
  entries.reserve(files.entries().size());
  for (const std::string& file : files.entries()) entries.push_back({file, false});

  // The sequence's files move to the top in sequence order, checked, shown as
  // the settings write them. The search starts at the insertion point: the
  // entries above it are taken, so a repeated sequence entry is dropped.
  const host::LibraryList& sequence = settings_->libraryLists[kind];
  // p is the insertion point, and the entries below it are the sequence entries already placed.
  // Trace with files A, B, C and sequence "", C, A: C is found at 2, A moves there and C goes to
  // 0, giving C, B, A. Then A is found at 2, B moves there and A goes to 1, giving C, A, B with C
  // and A checked.
  std::size_t p = 0;
  // Entry 0 of a library list is skipped, since cmdOk_Click writes an empty string there.
  for (std::size_t n = 1; n < sequence.entries.size(); ++n) {
    const std::string& wanted = sequence.entries[n];
    const std::string key = matchKey(wanted);
    std::size_t found = p;
    while (found < entries.size() && matchKey(entries[found].text) != key) ++found;
    // A sequence entry with no matching file in the directory is dropped from the list.
    if (found == entries.size()) continue;
    // The displaced entry at p moves into the found slot and keeps its unchecked state, which
    // holds because every entry at or beyond p is still unchecked.
    entries[found].text = std::move(entries[p].text);
    // The sequence's own spelling replaces the file name's.
    entries[p] = {wanted, true};
    ++p;
  }
  // One change for the whole list: a view redraws once.
  lstSearchSeq[kind].setEntries(std::move(entries));
}

void frmSearchSeq::buildPopup() {
  atvSearchSeq.removeBand(kPopupName);
  // Removing the band first keeps a reload from stacking a second popup; tools are reused by name,
  // so each is created only once.
  controls::Band* popup = atvSearchSeq.addBand(std::string(kPopupName), "", controls::BandType::Popup);
  auto addTool = [&](std::string_view name, std::string_view caption, std::string_view id, std::string_view shortcut) {
    controls::Tool* tool = atvSearchSeq.tool(name);
    if (tool == nullptr) tool = atvSearchSeq.addTool(std::string(name));
    tool->setCaption(services_->message(caption, id));
    tool->setShortcutText(std::string(shortcut));
    popup->addTool(*tool);
  };
  addTool(kToolSelectAll, "Select &All", "505", "Ctrl+A");
  addTool(kToolUnSelectAll, "&UnSelect All", "5047", "Ctrl+U");
}

void frmSearchSeq::showSelectedTab() {
  const int selected = tabSearchSeq.selectedIndex();
  // Only the selected kind's container is visible; with no selection every container is hidden.
  for (std::size_t kind = 0; kind < kKinds; ++kind) picSearchSeq[kind].setVisible(static_cast<int>(kind) == selected);
  if (controls::CheckList* list = shownList(); list != nullptr && list->count() > 0 && list->listIndex() < 0)
    list->setListIndex(0);
}

void frmSearchSeq::updateButtons(std::size_t kind) {
  const controls::CheckList& list = lstSearchSeq[kind];
  // An empty list leaves the buttons as they are.
  if (list.count() == 0) return;
  const int current = list.listIndex();
  // For example, with three entries: selection 0 enables only Down, 1 enables both, 2 enables only
  // Up, and no selection (-1) disables both.
  cmdUp[kind].setEnabled(current >= 1);
  cmdDown[kind].setEnabled(current >= 0 && current < list.count() - 1);
}

void frmSearchSeq::moveEntry(std::size_t kind, int step) {
  controls::CheckList& list = lstSearchSeq[kind];
  const int current = list.listIndex();
  const int target = current + step;
  // Nothing happens without a selection or when the step would leave the list, such as Up on entry
  // 0. The selection follows the moved entry, so repeated clicks keep moving it.
  if (current < 0 || target < 0 || target >= list.count()) return;
  list.swapEntries(current, target);
  list.setListIndex(target);
  updateButtons(kind);
}

controls::CheckList* frmSearchSeq::shownList() {
  const int selected = tabSearchSeq.selectedIndex();
  // Any selection outside the four kinds gives nullptr.
  return validKind(selected) ? &lstSearchSeq[static_cast<std::size_t>(selected)] : nullptr;
}

std::vector<std::string> frmSearchSeq::checkedEntries(std::size_t kind) const {
  std::vector<std::string> result;
  // Checked entries in the list's current order, which becomes the sequence order on Accept.
  for (const controls::CheckListEntry& entry : lstSearchSeq[kind].entries()) {
    if (entry.checked) result.push_back(entry.text);
  }
  return result;
}

void frmSearchSeq::Form_KeyDown(controls::KeyEvent& event) {
  // Only exactly Ctrl with A or U counts; the key code is then cleared to mark the keystroke as
  // handled.
  if (event.shift != controls::kCtrlMask) return;
  if (event.keyCode == kKeyA) {
    SelectAll();
    event.keyCode = 0;
  } else if (event.keyCode == kKeyU) {
    UnSelectAll();
    event.keyCode = 0;
  }
}

void frmSearchSeq::Form_KeyUp(controls::KeyEvent& event) {
  // Ctrl+F1 opens context help.
  if (event.keyCode == controls::kKeyF1 && event.shift == controls::kCtrlMask)
    host::ContextHelp(*services_, *presentation_);
}

void frmSearchSeq::lstSearchSeq_MouseUp(std::size_t kind, const controls::MouseEvent& event) {
  // Right button only; the popup position is the event position offset by the list's left and top.
  if (event.button != controls::kRightButton) return;
  controls::Band* popup = atvSearchSeq.band(kPopupName);
  if (popup == nullptr) return;
  const controls::CheckList& list = lstSearchSeq[kind];
  atvSearchSeq.showPopup(*popup, list.left() + event.x, list.top() + event.y);
}

void frmSearchSeq::atvSearchSeq_ToolClick(controls::Tool& tool) {
  // matchKey upper-cases the tool name, so the compare ignores case.
  const std::string name = matchKey(tool.name());
  controls::CheckList* list = shownList();
  if (list == nullptr) return;
  if (name == "ATB_SELECTALL")
    list->setAllChecked(true);
  else if (name == "ATB_UNSELECTALL")
    list->setAllChecked(false);
}

void frmSearchSeq::cmdOk_Click() {
  std::vector<std::string> previousKeys;
  previousKeys.reserve(previous_.size());
  // The previous element names become keys, so the compare ignores case and whatever else matchKey
  // removes.
  for (const std::string& entry : previous_) previousKeys.push_back(matchKey(entry));

  std::vector<std::string> on;
  std::vector<std::string> off;
  // Only the element kind (index 0) is compared. A checked entry not in the previous sequence goes
  // to on, and an unchecked one that was in it goes to off. For example, previous A with only B
  // now checked gives on B and off A; entries checked both times appear in neither.
  for (const controls::CheckListEntry& entry : lstSearchSeq[0].entries()) {
    const bool before = containsKey(previousKeys, matchKey(entry.text));
    if (entry.checked && !before) on.push_back(entry.text);
    if (!entry.checked && before) off.push_back(entry.text);
  }
  // Without a part-fields database the sequences are still stored: a dialog
  // that cannot be cancelled must not keep the user in it.
  if (database_ != nullptr) database_->MarkSearchSequence(on, off);

  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    host::LibraryList& list = settings_->libraryLists[kind];
    // Each kind's list restarts with an empty first entry, matching the entry 0 that FormFill and
    // fillKind skip, followed by its checked entries in list order.
    list.entries.assign(1, std::string());
    for (std::string& entry : checkedEntries(kind)) list.entries.push_back(std::move(entry));
  }
  // Settings are written before the form unloads; accepted_ then tells ShowSearchSequence to
  // notify the other modules.
  host::WriteLibraryLists(*services_, *presentation_, *settings_);
  accepted_ = true;
  Unload();
}

void frmSearchSeq::cmdCancel_Click() {
  // Cancel leaves the settings untouched and reports the dialog as not accepted.
  accepted_ = false;
  Unload();
}

// ---- script-facing operations

bool frmSearchSeq::SelectTab(int index) {
  if (index < 0 || index >= tabSearchSeq.count()) return false;
  // Goes through the tab strip's user-selection call instead of setting an index.
  tabSearchSeq.userSelectTab(index);
  return true;
}

bool frmSearchSeq::SelectTab(std::string_view captionOrKey) {
  for (int i = 0; i < tabSearchSeq.count(); ++i) {
    const controls::Tab& tab = tabSearchSeq.tabs()[static_cast<std::size_t>(i)];
    // The first tab whose caption or key matches, ignoring case, wins.
    if (controls::equalsNoCase(tab.caption, captionOrKey) || controls::equalsNoCase(tab.key, captionOrKey))
      return SelectTab(i);
  }
  return false;
}

int frmSearchSeq::FindEntry(int kind, std::string_view text) const {
  if (!validKind(kind)) return -1;
  const controls::CheckList& list = lstSearchSeq[static_cast<std::size_t>(kind)];
  for (int j = 0; j < list.count(); ++j) {
    // The first match wins, so duplicate names resolve to the lower index.
    if (controls::equalsNoCase(list.text(j), text)) return j;
  }
  return -1;
}

bool frmSearchSeq::SelectEntry(int kind, int entry) {
  if (!validKind(kind)) return false;
  controls::CheckList& list = lstSearchSeq[static_cast<std::size_t>(kind)];
  if (entry < 0 || entry >= list.count()) return false;
  // Selects through the list's user click instead of setting listIndex directly.
  list.userClickEntry(entry);
  return true;
}

bool frmSearchSeq::SelectEntry(int kind, std::string_view text) { return SelectEntry(kind, FindEntry(kind, text)); }

bool frmSearchSeq::SetEntryChecked(int kind, int entry, bool checked) {
  if (!validKind(kind)) return false;
  controls::CheckList& list = lstSearchSeq[static_cast<std::size_t>(kind)];
  if (entry < 0 || entry >= list.count()) return false;
  // Toggles only on a change, so repeated calls keep the same state.
  if (list.checked(entry) != checked) list.userToggleCheck(entry);
  return true;
}

bool frmSearchSeq::SetEntryChecked(int kind, std::string_view text, bool checked) {
  return SetEntryChecked(kind, FindEntry(kind, text), checked);
}

// Both go through the kind's button, so an invalid kind returns false before any button is
// touched.
bool frmSearchSeq::MoveUp(int kind) { return validKind(kind) && cmdUp[static_cast<std::size_t>(kind)].userClick(); }

bool frmSearchSeq::MoveDown(int kind) { return validKind(kind) && cmdDown[static_cast<std::size_t>(kind)].userClick(); }

bool frmSearchSeq::SelectAll() {
  // False before buildPopup has created the tool; otherwise the result is that of the tool bar's
  // userClickTool.
  controls::Tool* tool = atvSearchSeq.tool(kToolSelectAll);
  return tool != nullptr && atvSearchSeq.userClickTool(*tool);
}

bool frmSearchSeq::UnSelectAll() {
  controls::Tool* tool = atvSearchSeq.tool(kToolUnSelectAll);
  return tool != nullptr && atvSearchSeq.userClickTool(*tool);
}

bool frmSearchSeq::Accept() { return cmdOk.userClick(); }

bool frmSearchSeq::Cancel() { return cmdCancel.userClick(); }

// ---- the explorer's search sequence command

bool ShowSearchSequence(frmSearchSeq& form, int selectedKind) {
  host::Services& services = form.services();
  // While the explorer module is busy nothing is shown and false is returned.
  if (host::IsModuleBusy(services, host::kModuleExplorer)) return false;
  // Directories and lists are read fresh before Load, so fillKind sees the current library
  // directory and sequences. Load refills only an unloaded form, and the Unload below makes sure
  // the next call refills.
  host::ReadDirectories(services, form.settings());
  host::ReadLibraryLists(services, form.settings());
  form.Load();
  form.setCaption(services.message("Library Search Sequence", "5043"));
  // A kind outside 0..3 falls back to the first tab.
  if (!validKind(selectedKind)) selectedKind = 0;
  form.SelectTab(selectedKind);

  const host::PixelRect screen = services.desktop.screen();
  // Pixels times twips per pixel gives twips. For example, 1920 pixels at 15 twips each is 28800
  // twips, so the 5520-twip design form's left edge is (28800 - 5520) / 2 = 11640.
  const double screenWidth = (screen.right - screen.left) * services.desktop.twipsPerPixelX();
  const double screenHeight = (screen.bottom - screen.top) * services.desktop.twipsPerPixelY();
  form.move((screenWidth - form.width()) / 2, (screenHeight - form.height()) / 2, form.width(), form.height());
  // The screen pointer is reset to the default before the modal loop.
  services.desktop.setScreenPointer(controls::MousePointer::Default);
  services.desktop.showModal(form);
  // Closed in any other way than its buttons: nothing was stored.
  form.Unload();
  // Only an Accept inside the modal call returns true; otherwise no messages are sent.
  if (!form.accepted()) return false;
  // One message goes to every linked module, then an update message goes to the schematic and
  // layout modules.
  host::SendToAll(form.link(), "SSQ");
  // SendToModule sends only to a module whose state record is set.
  host::SendToModule(services, form.link(), host::kModuleSchematic, "UP");
  host::SendToModule(services, form.link(), host::kModuleLayout, "UP");
  return true;
}

}  // namespace kov::dialogs

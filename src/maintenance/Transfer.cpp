/*
 * Moves library objects between libraries through cut, copy, paste and drag and drop. The
 * clipboard holds only a bar-separated marker text naming the kind and, for a cut, the source
 * library, and the drag data holds only the dragged item's key. The objects themselves come as
 * drop records that the host returns after requestDropRecords. Every path ends in DropOnNode,
 * which turns the target tree node into a library path for OLESaveToLib; that run loads, renames
 * and saves each record into the target, deletes the source on a move and keeps per-record
 * outcomes in lastRun_.
 */
#include "maintenance/Transfer.h"

#include <exception>
#include <filesystem>
#include <map>
#include <optional>

#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/LibraryKinds.h"
#include "catalogue/NameRules.h"
#include "controls/DragData.h"
#include "controls/TreeModel.h"
#include "host/Commands.h"
#include "host/Conversions.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/LibraryPaths.h"
#include "host/MessageBox.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "kernel/Kernel.h"
#include "maintenance/Hourglass.h"
#include "maintenance/LibraryOperations.h"
#include "partsdb/PartsDatabase.h"

namespace kov::maintenance {

namespace {

constexpr const char* kClipboardApplication = "KOVWinXP";
// The library name of the open design's objects in drop records.
constexpr std::string_view kProjectLibraryName = "PROJECT LIBRARY";
// Records between two repaints of a long run.
constexpr std::size_t kRepaintEvery = 50;

// Only the element kind takes the device calls; all other kinds take the symbol calls.
bool isElement(int kind) { return kind == catalogue::kElementKind; }

// Splits at every bar and keeps empty fields: "a||b|" gives "a", "", "b", "" and an empty text
// gives one empty field, so there is always one field more than there are bars.
std::vector<std::string> splitBar(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    fields.emplace_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return fields;
}

// Fields are numbered from 1; 0 or a number past the end gives an empty string, so a short
// clipboard text simply fails the comparisons made with it.
std::string field(const std::vector<std::string>& fields, std::size_t n) {
  return n >= 1 && n <= fields.size() ? fields[n - 1] : std::string();
}

// A library handle closed on every way out.
class LibraryHandle {
 public:
  LibraryHandle(kernel::Kernel& kernel, const std::string& path, int kind, int32_t mode)
      : kernel_(kernel), handle_(kernel.E_OpenLibrary(path, LibraryTypeCode(kind), mode)) {}
  ~LibraryHandle() { close(); }
  LibraryHandle(const LibraryHandle&) = delete;
  LibraryHandle& operator=(const LibraryHandle&) = delete;
  bool ok() const { return handle_ > 0; }
  int32_t handle() const { return handle_; }
  // The handle is reset to 0 so that the destructor does not close it a second time after an
  // explicit close.
  void close() {
    if (handle_ > 0) kernel_.E_CloseLibrary(handle_);
    handle_ = 0;
  }

 private:
  kernel::Kernel& kernel_;
  int32_t handle_;
};

// " Element ", " Symbol ", " Package ", " Padstack " of the status texts.
const char* kindWord(int kind) {
  // Any kind other than element, package and padstack is worded as a symbol.
  switch (kind) {
    case catalogue::kElementKind: return " Element ";
    case catalogue::kPackageKind: return " Package ";
    case catalogue::kPadstackKind: return " Padstack ";
    default: return " Symbol ";
  }
}

}  // namespace

std::string ClipboardText(int kind, bool cut) {
  // The rows are indexed first by cut and then by kind, so the order inside each row follows the
  // kind indices. A copy text has four bar fields; copyOrCut appends the source library as a fifth
  // for a cut.
  static const std::string kTexts[2][catalogue::kKindCount] = {
      {"KOVWinXP|1234567899|PART|COPY", "KOVWinXP|1234567899|SYM|COPY", "KOVWinXP|1234567899|PKG|COPY",
       "KOVWinXP|1234567899|PAD|COPY"},
      {"KOVWinXP|1234567899|PART|CUT", "KOVWinXP|1234567899|SYM|CUT", "KOVWinXP|1234567899|PKG|CUT",
       "KOVWinXP|1234567899|PAD|CUT"}};
  // An index outside the kinds gives an empty text.
  if (!catalogue::isKindIndex(kind)) return {};
  return kTexts[cut ? 1 : 0][kind];
}

Transfer::Transfer(host::Services& services, const host::Presentation& presentation, host::HostLink& link,
                   const host::ExplorerSettings& settings, catalogue::ExplorerCatalogue& catalogue,
                   LibraryOperations& operations, partsdb::PartsDatabase& database)
    : services_(services),
      presentation_(presentation),
      link_(link),
      settings_(settings),
      catalogue_(catalogue),
      operations_(operations),
      database_(database) {}

// An unknown kind maps to format 0.
int32_t Transfer::formatOfKind(int kind) const {
  switch (kind) {
    case catalogue::kElementKind: return link_.clipboardFormats.part;
    case catalogue::kSymbolKind: return link_.clipboardFormats.symbol;
    case catalogue::kPackageKind: return link_.clipboardFormats.package;
    case catalogue::kPadstackKind: return link_.clipboardFormats.padstack;
    default: return 0;
  }
}

// Returns the first kind whose drag format equals the given one.
int Transfer::kindOfFormat(int32_t format) const {
  for (int kind = 0; kind < catalogue::kKindCount; ++kind)
    if (formatOfKind(kind) == format) return kind;
  return -1;
}

void Transfer::setStatus(const std::string& text) {
  catalogue_.controls().staMessage.setPanelText(catalogue::kStatusPanel, text);
}

bool Transfer::treeFocused() const {
  const catalogue::CatalogueControls& controls = catalogue_.controls();
  return controls.form.hasFocus(controls.treLibTree);
}

// Sent to the main application as every command to a module is, so that the
// host can tell whose records are asked for.
void Transfer::requestDropRecords() {
  host::SendToModule(services_, link_, host::kModuleMain, std::string("DROP,") + host::kModuleExplorer);
}

// The error box is shown and its text is also returned, so the record outcome can carry the same
// message.
std::string Transfer::showLibraryError(int number, const std::string& name) {
  const host::LibraryErrorText error = host::libraryErrorMessage(services_, number, name);
  host::ShowLibraryError(services_, presentation_, number, name);
  return error.text;
}

// --- drop records, clipboard

void Transfer::BuildDropRecords(int kind) {
  // A negative kind stands for the kind currently selected.
  if (kind < 0) kind = catalogue_.SelectedKind();
  // The records are cleared before the kind is checked, so an invalid kind leaves the host with an
  // empty list.
  link_.dropResults.clear();
  if (!catalogue::isKindIndex(kind)) return;
  const catalogue::Listing& listing = catalogue_.lists.listing(kind);
  for (const controls::ListItem* item : catalogue_.controls().lvwLibList.selectedItems()) {
    const catalogue::NodeKey key = catalogue::NodeKey::Parse(item->key());
    if (key.level != catalogue::kObjectLevel) continue;
    // The rest of the item key starts with the 1-based row in the listing; keys not at object
    // level, or whose row lies outside 1 to count, are skipped.
    const int32_t index = host::nearestInt32(catalogue::leadingNumber(key.rest));
    if (index < 1 || index > listing.count()) continue;
    EXP_SEARCHRESULT record;
    record.Status = listing.statusAt(index);
    record.Name = listing.nameAt(index);
    record.Library = listing.libraryAt(index);
    link_.dropResults.push_back(std::move(record));
  }
}

void Transfer::OLESetDropData() { host::raiseUploadDropData(link_); }

void Transfer::copyOrCut(bool cut) {
  const catalogue::CatalogueControls& controls = catalogue_.controls();
  const int kind = catalogue_.SelectedKind();
  if (!catalogue::isKindIndex(kind)) return;
  std::string text = ClipboardText(kind, cut);
  if (cut) {
    // Ghosting left from an earlier cut is cleared before the selected items are ghosted.
    controls.lvwLibList.forEachMaterialised([](controls::ListItem& item) { item.setGhosted(false); });
    for (controls::ListItem* item : controls.lvwLibList.selectedItems()) item->setGhosted(true);
    std::string source;
    // The source is the selected tree node's text, unless a library-level item is selected in the
    // list, whose text then wins.
    if (const controls::TreeNode* node = controls.treLibTree.selectedNode()) source = node->text();
    if (const controls::ListItem* item = controls.lvwLibList.selectedItem();
        item != nullptr && catalogue::NodeKey::Parse(item->key()).level == catalogue::kLibraryLevel)
      source = item->text();
    text += "|" + source;
  }
  // After the clipboard text is set, the drop records are rebuilt for the kind and raised to the
  // host.
  services_.desktop.clearClipboard();
  services_.desktop.setClipboardText(text);
  BuildDropRecords(kind);
  OLESetDropData();
}

void Transfer::CutToClipboard() { copyOrCut(true); }

void Transfer::CopyToClipboard() { copyOrCut(false); }

bool Transfer::PasteAvailable() {
  const std::vector<std::string> fields = splitBar(services_.desktop.clipboardText());
  // Field 2 must be the marker, field 3 is the kind tag and field 5 the cut's source, which is
  // empty for a copy.
  if (field(fields, 2) != kClipboardMarker) return false;
  const std::string kindTag = catalogue::upperAscii(field(fields, 3));
  const std::string source = catalogue::upperAscii(field(fields, 5));
  const catalogue::CatalogueControls& controls = catalogue_.controls();
  const controls::TreeNode* node = controls.treLibTree.selectedNode();
  if (node == nullptr) return false;
  const catalogue::NodeKey nodeKey = catalogue::NodeKey::Parse(node->key());
  // With the list focused, a selected object-level list item also counts as a paste target,
  // besides a library-level tree node.
  bool library = nodeKey.level == catalogue::kLibraryLevel;
  if (!treeFocused() && !library) {
    const controls::ListItem* item = controls.lvwLibList.selectedItem();
    library = item != nullptr && catalogue::NodeKey::Parse(item->key()).level == catalogue::kObjectLevel;
  }
  // The tree node must hold the clipboard's kind and must not be the cut's source library,
  // compared without case; a copy has an empty source, so any named node passes.
  return library && nodeKey.kindTag == kindTag && catalogue::upperAscii(node->text()) != source;
}

void Transfer::PasteFromClipboard() {
  const std::vector<std::string> fields = splitBar(services_.desktop.clipboardText());
  int mode = kModeCopy;
  // Anything but a marked text whose fourth field is CUT, in any case, is pasted as a copy.
  if (field(fields, 2) == kClipboardMarker && catalogue::upperAscii(field(fields, 4)) == "CUT") mode = kModeMove;
  const int kind = catalogue::kindIndexOfTag(field(fields, 3));
  // The host is asked for the drop records before the target is looked up; OLESaveToLib reads them
  // from the link.
  requestDropRecords();

  const catalogue::CatalogueControls& controls = catalogue_.controls();
  controls::TreeModel& tree = controls.treLibTree;
  controls::TreeNode* target = nullptr;
  if (treeFocused()) {
    if (tree.selectedNode() != nullptr) {
      const std::string& remembered = catalogue_.view.currentNodeKey;
      // With the tree focused, the remembered node key wins over the current selection whenever it
      // is set.
      target = remembered.empty() ? tree.selectedNode() : tree.find(remembered);
    }
  } else {
    // With the list focused, focus moves to the list and the selected tree node becomes the
    // target; when no node is selected, a message is shown instead.
    controls.form.setFocus(&controls.lvwLibList);
    target = tree.selectedNode();
    if (target == nullptr) {
      host::MessageBoxEx(services_, presentation_, "Paste: no library is selected in the tree.",
                         host::kMbIconExclamation);
      return;
    }
  }
  // Pasting needs a library-level target and a known kind, and both checks come after the records
  // were requested.
  if (target == nullptr || catalogue::NodeKey::Parse(target->key()).level != catalogue::kLibraryLevel) return;
  if (!catalogue::isKindIndex(kind)) return;
  // The key is copied before the drop so that the refresh can use it after the hourglass has gone.
  const std::string targetKey = target->key();
  {
    Hourglass hourglass(services_.desktop, controls.lvwLibList);
    DropOnNode(*target, kind, mode);
    // A move clears the clipboard, so the same cut is not pasted again.
    if (mode == kModeMove) services_.desktop.clearClipboard();
  }
  catalogue_.NodeClick(targetKey);
}

// --- drag and drop

void Transfer::lvwLibList_OLEStartDrag(controls::DragData& data, int& allowedEffects) {
  // The allowed effects are set even when no object is dragged.
  allowedEffects = kAllowedDragEffects;
  data.clear();
  const int kind = catalogue_.SelectedKind();
  const controls::ListItem* item = catalogue_.controls().lvwLibList.selectedItem();
  if (item == nullptr || !catalogue::isKindIndex(kind)) return;
  if (catalogue::NodeKey::Parse(item->key()).level != catalogue::kObjectLevel) return;
  // The drag data carries the trimmed item key under the private format of the current kind.
  data.setData(formatOfKind(kind), host::trimBlanks(item->key()));
  BuildDropRecords(kind);
  OLESetDropData();
}

void Transfer::treLibTree_OLEDragDrop(controls::DragEvent& event) {
  if (event.data == nullptr) return;
  const catalogue::CatalogueControls& controls = catalogue_.controls();
  controls::TreeModel& tree = controls.treLibTree;
  // The first kind whose format the data holds decides the drop; data with none of the formats
  // leaves the event untouched.
  for (int formatKind = 0; formatKind < catalogue::kKindCount; ++formatKind) {
    const int32_t format = formatOfKind(formatKind);
    if (!event.data->hasFormat(format)) continue;
    const catalogue::NodeKey dragged = catalogue::NodeKey::Parse(event.data->data(format));
    controls::TreeNode* node = tree.hitTest(event.x, event.y);
    const catalogue::NodeKey nodeKey = catalogue::NodeKey::Parse(node != nullptr ? node->key() : std::string());
    // The drop is refused when there is no node under the pointer, when an object is not dragged
    // onto a library, when the kind tags differ, or when the dragged key's kind is unknown.
    if (node == nullptr || dragged.level != catalogue::kObjectLevel || nodeKey.level != catalogue::kLibraryLevel ||
        dragged.kindTag != nodeKey.kindTag || !catalogue::isKindIndex(dragged.kind())) {
      event.effect = controls::kDropEffectNone;
      // The selection before the drag comes back.
      tree.select(catalogue_.view.currentNodeKey.empty() ? tree.selectedNode()
                                                         : tree.find(catalogue_.view.currentNodeKey));
      return;
    }
    tree.select(node);
    requestDropRecords();
    const std::string nodeKeyText = node->key();
    {
      Hourglass hourglass(services_.desktop, controls.lvwLibList);
      // Only the copy and move bits of the drop effect are passed on as the mode.
      DropOnNode(*node, dragged.kind(), event.effect & (kModeCopy | kModeMove));
    }
    catalogue_.NodeClick(nodeKeyText);
    return;
  }
}

void Transfer::DropOnNode(controls::TreeNode& node, int kind, int mode) {
  const std::string text = host::trimBlanks(node.text());
  if (text.empty()) return;
  // When the node's text has no library path, nothing is copied.
  const std::optional<std::string> target = host::libraryPathFor(settings_.dirs.LibDir, text);
  if (!target) return;
  OLESaveToLib(*target, kind, mode);
}

// --- the copy

void Transfer::OLESaveToLib(const std::string& targetPath, int kind, int mode) {
  // The result is reset first, so even an unknown kind leaves an empty lastRun_.
  lastRun_ = RunResult{};
  if (!catalogue::isKindIndex(kind)) return;
  kernel::Kernel& kernel = services_.kernel;
  const std::string verb = (mode & kModeMove) != 0 ? "Moving" : "Copying";
  const bool move = (mode & kModeMove) != 0;
  Hourglass hourglass(services_.desktop, catalogue_.controls().lvwLibList);
  // Every row of the run goes into one transaction, committed at the end.
  partsdb::PartsDatabase::Batch batch = database_.BeginBatch();
  bool yesToAll = false;
  // A copy: message boxes let other events run, which may replace the records.
  const std::vector<EXP_SEARCHRESULT> records = link_.dropData;

  // Opens the target read-only for each test; nullopt means the library itself could not be
  // opened.
  auto exists = [&](const std::string& name) -> std::optional<bool> {
    LibraryHandle target(kernel, targetPath, kind, 0);
    if (!target.ok()) return std::nullopt;
    return kernel.E_OpenLibToRead(target.handle(), name) > 0;
  };
  // Whether a source library is the target, once per source in the run.
  std::map<std::string, bool> sameAsTarget;
  auto isTarget = [&](const std::string& source) {
    auto [it, fresh] = sameAsTarget.try_emplace(source, false);
    std::error_code error;
    // The error_code overload returns false for a missing path instead of throwing; each source is
    // compared once and then read from the map.
    if (fresh) it->second = std::filesystem::equivalent(source, targetPath, error);
    return it->second;
  };
  // Returns the button the user chose, which the loop reads as cancel, yes, yes to all or anything
  // else.
  auto overwriteQuestion = [&](const std::string& name) {
    std::string text = "'" + name + "'";
    switch (kind) {
      case catalogue::kElementKind: text += services_.message(" Element is already stored in lib:", "60170"); break;
      case catalogue::kPackageKind: text += services_.message(" Package is already stored in lib:", "991482"); break;
      case catalogue::kPadstackKind: text += services_.message(" Padstack is already stored in lib:", "11836"); break;
      default: text += " Symbol is already stored in lib:"; break;
    }
    text += targetPath + ".\n" + services_.message("Overwrite anyway ?", "99987");
    return host::MessageBoxEx(services_, presentation_, text, host::kMbFourButtons | host::kMbIconQuestion, verb);
  };

  // A run of several objects shows how far it has come beside the status text.
  controls::StatusBar& status = catalogue_.controls().staMessage;
  struct ProgressPanel {
    controls::StatusBar& bar;
    ~ProgressPanel() { bar.setPanelText(catalogue::kProgressPanel, ""); }
  } progress{status};
  try {
    for (std::size_t i = 0; i < records.size(); ++i) {
      // A run of ten records shows "1 of 10" up to "10 of 10"; a single record shows no count.
      if (records.size() > 1) {
        status.setPanelText(catalogue::kProgressPanel, std::to_string(i + 1) + " of " + std::to_string(records.size()));
      }
      // Events are processed before the 51st, 101st and every later record after a further fifty.
      if (i > 0 && i % kRepaintEvery == 0) services_.desktop.processEvents();
      const EXP_SEARCHRESULT& record = records[i];
      RecordOutcome outcome;
      outcome.name = record.Name;
      // Every record ends in exactly one call, which counts it and appends it to lastRun_.records;
      // a cancel sets only the flag.
      auto finish = [&](Outcome result, std::string message = {}) {
        outcome.outcome = result;
        outcome.message = std::move(message);
        switch (result) {
          case Outcome::Saved: ++lastRun_.saved; break;
          case Outcome::Exists: ++lastRun_.skipped; break;
          case Outcome::Failed: ++lastRun_.failed; break;
          case Outcome::Cancelled: lastRun_.cancelled = true; break;
        }
        lastRun_.records.push_back(outcome);
      };

      // 1. The source; empty or "PROJECT LIBRARY" for the open design.
      const std::string source = host::trimBlanks(record.Library);
      const std::string sourceUpper = catalogue::upperAscii(source);
      // An empty library field and either project name, compared in upper case, all mean the open
      // design.
      const bool fromProject =
          source.empty() || sourceUpper == kProjectLibraryName || sourceUpper == catalogue::kProjectLibraryText;

      // 2. and 3. Exists test and the overwrite question.
      const std::optional<bool> found = exists(record.Name);
      // A target that cannot be opened fails this record without a message box, and the run goes
      // on.
      if (!found) {
        finish(Outcome::Failed, host::libraryErrorMessage(services_, 80, targetPath).text);
        continue;
      }
      // After yes to all, later records that already exist are overwritten without a question.
      if (*found && !yesToAll) {
        const int answer = overwriteQuestion(record.Name);
        if (answer == host::kIdCancel) {
          finish(Outcome::Cancelled);
          break;
        }
        if (answer == host::kIdYesToAll) {
          yesToAll = true;
        } else if (answer != host::kIdYes) {
          // Any other answer keeps the target's object and counts the record as skipped.
          finish(Outcome::Exists);
          continue;
        }
      }

      // 4. Load the source object.
      int32_t object = 0;
      // A design object is used where it stands, without being loaded into the current slot.
      if (fromProject) {
        object = operations_.FindInProject(kind, record.Name);
      } else {
        LibraryHandle sourceLibrary(kernel, source, kind, 0);
        if (!sourceLibrary.ok()) {
          const std::string text = services_.message("Source library not found : ", "5084") + source;
          host::MessageBoxEx(services_, presentation_, text, host::kMbIconExclamation);
          finish(Outcome::Failed, text);
          continue;
        }
        // The current slot is released only once the name is known to be readable, and the source
        // library closes at the end of this block.
        if (kernel.E_OpenLibToRead(sourceLibrary.handle(), record.Name) > 0) {
          operations_.ReleaseCurrentObject(kind);
          object = isElement(kind) ? kernel.D_LoadDevice(sourceLibrary.handle())
                                   : kernel.S_LoadSymbol(sourceLibrary.handle());
        }
      }
      if (object <= 0) {
        finish(Outcome::Failed, showLibraryError(isElement(kind) ? 13 : 6, record.Name));
        continue;
      }
      // A library object loaded for the copy leaves the design again afterwards.
      struct Release {
        LibraryOperations& operations;
        int kind;
        // Inactive for design objects, which must stay; the destructor runs on every continue and
        // at the end of each iteration.
        bool active;
        ~Release() {
          if (active) operations.ReleaseCurrentObject(kind);
        }
      } release{operations_, kind, !fromProject};

      // 5. The record's name.
      kernel.O_Rename(object, record.Name);

      // 6. Save into the target.
      bool saved = false;
      {
        // The target is opened writable in its own block, so it is closed before the source is
        // deleted in step 7.
        LibraryHandle target(kernel, targetPath, kind, -1);
        if (!target.ok()) {
          finish(Outcome::Failed, showLibraryError(80, targetPath));
          continue;
        }
        if (kernel.E_OpenLibToWrite(target.handle(), record.Name) > 0) {
          saved = (isElement(kind) ? kernel.D_SaveDevice(object) : kernel.S_SaveSymbol(object)) > 0;
          // The status text is set only after a successful save.
          if (saved) setStatus(verb + kindWord(kind) + record.Name + " from " + source + " to " + targetPath);
          kernel.E_CloseLibWrite(target.handle());
          // Only elements update the parts database, and only after the write is closed.
          if (saved && isElement(kind)) batch.UpdateLibDB(object, targetPath);
        }
      }
      if (!saved) {
        finish(Outcome::Failed, showLibraryError(isElement(kind) ? 20 : 10,
                                                 record.Name + services_.message(" in lib: ", "99765") + targetPath));
        continue;
      }

      // 7. A move deletes the source object only now that the target holds it
      // (and never when the target is the source: that would lose it).
      if (move && !fromProject && isTarget(source)) {
        // The object was saved into its own library, so it counts as saved and nothing is deleted.
        finish(Outcome::Saved, "source is the target");
        continue;
      }
      if (move) {
        if (fromProject) {
          // A design object that is not deleted, because the user declines or a check or the
          // delete fails, stays in the project; the record still counts as saved but not as
          // deleted.
          outcome.deleted = operations_.DeleteFromProject(kind, record.Name);
          if (!outcome.deleted) {
            finish(Outcome::Saved, "kept in the project");
            continue;
          }
        } else {
          setStatus("Deleting Element " + record.Name + " from " + source);
          // The source's element rows leave the parts database only after the library delete has
          // succeeded.
          if (operations_.DeleteObject(kind, source, record.Name) != 0) {
            finish(Outcome::Failed, showLibraryError(isElement(kind) ? 18 : 21, record.Name));
            // The object is already in the target, so this record counts as both failed and saved.
            ++lastRun_.saved;
            continue;
          }
          outcome.deleted = true;
          if (isElement(kind)) batch.DeleteFromFile(source, record.Name);
        }
        // Project and library deletions are counted alike.
        ++lastRun_.deleted;
      }
      finish(Outcome::Saved);
    }
  } catch (const std::exception&) {
    // An unexpected failure ends the run; what was done so far stays.
  }
  batch.Commit();
}

}  // namespace kov::maintenance

#pragma once
// Copy and move of library objects between libraries: the clipboard text,
// the drag data, the drop records handed to the host and the object-by-object
// copy of OLESaveToLib. The objects travel through the host: the clipboard or
// the drag data only carries a marker text or a key.
#include <cstdint>
#include <string>
#include <vector>

namespace kov::host {
class Services;
struct Presentation;
struct HostLink;
struct ExplorerSettings;
}  // namespace kov::host

namespace kov::controls {
class DragData;
struct DragEvent;
class TreeNode;
}  // namespace kov::controls

namespace kov::catalogue {
class ExplorerCatalogue;
}  // namespace kov::catalogue

namespace kov::partsdb {
class PartsDatabase;
}  // namespace kov::partsdb

namespace kov::maintenance {

class LibraryOperations;

inline constexpr const char* kClipboardMarker = "1234567899";
inline constexpr int kModeCopy = 1;
inline constexpr int kModeMove = 2;
// Copy and move with scrolling.
inline constexpr int kAllowedDragEffects = static_cast<int>(0x80000003);

// The eight fixed texts: "KOVWinXP|1234567899|" + kind word + "|CUT" or "|COPY".
std::string ClipboardText(int kind, bool cut);

class Transfer {
 public:
  Transfer(host::Services& services, const host::Presentation& presentation, host::HostLink& link,
           const host::ExplorerSettings& settings, catalogue::ExplorerCatalogue& catalogue,
           LibraryOperations& operations, partsdb::PartsDatabase& database);

  // Drop records from the selected list items of the current kind (kind -1: the current kind).
  void BuildDropRecords(int kind = -1);
  void OLESetDropData();
  void CutToClipboard();
  void CopyToClipboard();
  bool PasteAvailable();
  void PasteFromClipboard();
  // List drag start: effects and the item's key in the private format of the current kind; the drop records handed to
  // the host.
  void lvwLibList_OLEStartDrag(controls::DragData& data, int& allowedEffects);
  // Tree drop; refused drops restore the selection.
  void treLibTree_OLEDragDrop(controls::DragEvent& event);
  // Drop on a library node: target = library directory + node text; OLESaveToLib.
  void DropOnNode(controls::TreeNode& node, int kind, int mode);
  // Copies or moves every drop record (link.dropData) into the target library.
  void OLESaveToLib(const std::string& targetPath, int kind, int mode);

  // What became of one drop record in the last run.
  enum class Outcome {
    Saved,      // stored in the target (and, for a move, deleted from the source when `deleted`)
    Exists,     // the user kept the target's object: neither copied nor deleted
    Failed,     // not stored, or stored but not deleted on a move; `message` says why
    Cancelled,  // the record at which the user cancelled
  };
  struct RecordOutcome {
    std::string name;
    Outcome outcome = Outcome::Saved;
    bool deleted = false;
    std::string message;
  };
  // What the last run did (for kovlib's summary and tests): saved, skipped, failed, deleted counts; cancelled.
  struct RunResult {
    int saved = 0, skipped = 0, failed = 0, deleted = 0;
    bool cancelled = false;
    std::vector<RecordOutcome> records;  // in record order, up to the cancelled one
  };
  const RunResult& lastRun() const { return lastRun_; }

 private:
  host::Services& services_;
  const host::Presentation& presentation_;
  host::HostLink& link_;
  const host::ExplorerSettings& settings_;
  catalogue::ExplorerCatalogue& catalogue_;
  LibraryOperations& operations_;
  partsdb::PartsDatabase& database_;
  // Shows a numbered library error and returns its text.
  std::string showLibraryError(int number, const std::string& name);
  void setStatus(const std::string& text);
  bool treeFocused() const;
  // Sends "DROP,KOVEXPLR" to the main application, which answers with the drop records.
  void requestDropRecords();
  void copyOrCut(bool cut);
  // The drag format of a kind, and the kind of a drag format (-1 for none).
  int32_t formatOfKind(int kind) const;
  int kindOfFormat(int32_t format) const;

  RunResult lastRun_;
};

}  // namespace kov::maintenance

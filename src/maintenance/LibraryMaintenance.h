#pragma once
// Delete and rename of objects and library files, new libraries and the
// library folder. Every change of an element library is told to the parts
// database; every question goes through the profile's question or the
// message box, so that a window, a script or kovlib answers it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kov::host {
class Services;
struct Presentation;
struct HostLink;
struct ExplorerSettings;
}  // namespace kov::host

namespace kov::catalogue {
class ExplorerCatalogue;
}  // namespace kov::catalogue

namespace kov::partsdb {
class PartsDatabase;
}  // namespace kov::partsdb

namespace kov::maintenance {

class LibraryOperations;

// What lies above this subsystem: the explorer form supplies it.
struct MaintenanceHooks {
  // Rebuilds the explorer for a new library folder.
  std::function<void()> FormUpdate;
  // The search sequence dialog: its buttons, and its contents filled again.
  std::function<void(bool enabled)> SetSearchSeqButtonsEnabled;
  std::function<void()> SearchSeqFormFill;
};

// The kind's new-library table row.
struct NewLibraryKind {
  const char* baseName;   // "NewElement"
  const char* extension;  // ".PART"
  const char* parentKey;  // "PART|1"
  const char* keyPrefix;  // "PART|2|"
  const char* image;      // "FOLDERPART"
  const char* openImage;  // "FOLDERPARTOPEN"
  const char* tag;        // "PART"
};
const NewLibraryKind& NewLibraryKindOf(int kind);

class LibraryMaintenance {
 public:
  LibraryMaintenance(host::Services& services, const host::Presentation& presentation, host::HostLink& link,
                     host::ExplorerSettings& settings, catalogue::ExplorerCatalogue& catalogue,
                     LibraryOperations& operations, partsdb::PartsDatabase& database);

  MaintenanceHooks hooks;

  // The Delete command on objects: the selected list items of the listed
  // library, last to first, after the kind's question.
  void DeleteSelectedObjects();
  // Deletes a library file (node or item key, display name) after the
  // question; returns the library-deleted flag.
  bool DeleteLibraryFile(const std::string& key, const std::string& name);
  // After a list label edit on an object (its item key): true when renamed.
  bool RenameObject(const std::string& key, const std::string& oldName, const std::string& newName);
  // After a label edit on a library (tree node or list item key): true when
  // the file was renamed; `key` then holds the new key.
  bool RenameLibraryFile(std::string& key, const std::string& oldName, const std::string& newName);
  // Deletes every drop record's object from its library or from the project.
  void OLEDeleteFromLib(int kind);
  // File > New > <kind> Library: an empty library under a free provisional
  // name, its node shown and selected, label editing started on it.
  void NewLibrary(int kind);
  // File > Change Library Path.
  void SelectLibraryLocation();

  // What the last operation did to each object or file, in order (kovlib
  // prints it; tests read it).
  struct Outcome {
    std::string name;
    bool done = false;
    std::string message;  // why not, when not done
  };
  const std::vector<Outcome>& lastOutcomes() const { return outcomes_; }

 private:
  host::Services& services_;
  const host::Presentation& presentation_;
  host::HostLink& link_;
  host::ExplorerSettings& settings_;
  catalogue::ExplorerCatalogue& catalogue_;
  LibraryOperations& operations_;
  partsdb::PartsDatabase& database_;
  std::vector<Outcome> outcomes_;

  // Shows a numbered library error and returns its text.
  std::string showLibraryError(int number, const std::string& name);
  void setStatus(const std::string& text);
  void record(const std::string& name, bool done, std::string message = {});
  // The profile's Yes/No question; true for yes.
  bool ask(const std::string& text, std::string title);
  // "Element: <name> already exists  in library: <library>" and the cannot-rename line.
  std::string alreadyExistsText(int kind, const std::string& name, const std::string& library);
  // The same for a library file of the library folder.
  std::string libraryExistsText(const std::string& file);
  // The kind's search sequence in memory (saved elsewhere).
  void removeFromSequence(int kind, const std::string& file);
  void renameInSequence(int kind, const std::string& oldFile, const std::string& newFile);
  // Writes the profile keys of the kind's sequence that hold `file`; false,
  // with the reason shown and in why, when the profile cannot be written.
  bool saveSequenceEntry(int kind, const std::string& file, std::string& why);
};

}  // namespace kov::maintenance

#include "maintenance/LibraryMaintenance.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>

#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/LibraryKinds.h"
#include "catalogue/NameRules.h"
#include "controls/ListModel.h"
#include "controls/TreeModel.h"
#include "host/Conversions.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/LibraryPaths.h"
#include "host/MessageBox.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "host/Settings.h"
#include "kernel/Kernel.h"
#include "kernel/LibraryFile.h"
#include "maintenance/Hourglass.h"
#include "maintenance/LibraryOperations.h"
#include "partsdb/PartsDatabase.h"

namespace kov::maintenance {

namespace {

// The library name of the open design's objects in drop records.
constexpr std::string_view kProjectLibraryName = "PROJECT LIBRARY";

constexpr std::array<NewLibraryKind, catalogue::kKindCount> kNewLibraryKinds = {{
    {"NewElement", ".PART", "PART|1", "PART|2|", "FOLDERPART", "FOLDERPARTOPEN", "PART"},
    {"NewSymbol", ".SYMBOL", "SYM|1", "SYM|2|", "FOLDERSYM", "FOLDERSYMOPEN", "SYM"},
    {"NewPackage", ".PACKAGE", "PKG|1", "PKG|2|", "FOLDERPKG", "FOLDERPKGOPEN", "PKG"},
    {"NewPadstack", ".PADSTACK", "PAD|1", "PAD|2|", "FOLDERPAD", "FOLDERPADOPEN", "PAD"},
}};

bool isElement(int kind) { return kind == catalogue::kElementKind; }

// The library file name with the kind's extension: "." and the extension word
// are appended when the name, upper-cased, does not already end with them.
std::string withExtension(const std::string& name, int kind) {
  const std::string extension = "." + std::string(catalogue::Kind(kind).extensionWord);
  if (catalogue::upperAscii(name).ends_with(extension)) return name;
  return name + extension;
}

// Another file of the folder whose name equals `name` without regard to case
// (the library names are matched without case everywhere else).
bool folderHoldsOther(const std::string& folder, const std::string& name, const std::string& self) {
  const std::string wanted = catalogue::upperAscii(name);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry != self && catalogue::upperAscii(entry) == wanted) return true;
  }
  return false;
}

}  // namespace

const NewLibraryKind& NewLibraryKindOf(int kind) {
  return kNewLibraryKinds[static_cast<std::size_t>(catalogue::isKindIndex(kind) ? kind : 0)];
}

LibraryMaintenance::LibraryMaintenance(host::Services& services, const host::Presentation& presentation,
                                       host::HostLink& link, host::ExplorerSettings& settings,
                                       catalogue::ExplorerCatalogue& catalogue, LibraryOperations& operations,
                                       partsdb::PartsDatabase& database)
    : services_(services),
      presentation_(presentation),
      link_(link),
      settings_(settings),
      catalogue_(catalogue),
      operations_(operations),
      database_(database) {}

// --- helpers

std::string LibraryMaintenance::showLibraryError(int number, const std::string& name) {
  const host::LibraryErrorText error = host::libraryErrorMessage(services_, number, name);
  host::ShowLibraryError(services_, presentation_, number, name);
  return error.text;
}

void LibraryMaintenance::setStatus(const std::string& text) {
  catalogue_.controls().staMessage.setPanelText(catalogue::kStatusPanel, text);
}

void LibraryMaintenance::record(const std::string& name, bool done, std::string message) {
  outcomes_.push_back(Outcome{name, done, std::move(message)});
}

bool LibraryMaintenance::ask(const std::string& text, std::string title) {
  bool answer = false;
  return services_.profile.question(text, title, answer);
}

std::string LibraryMaintenance::alreadyExistsText(int kind, const std::string& name, const std::string& library) {
  std::string text;
  switch (kind) {
    case catalogue::kElementKind: text = services_.message("Element: ", "34116"); break;
    case catalogue::kPadstackKind: text = services_.message("Padstack : ", "991005"); break;
    default: text = services_.message("Symbol: ", "991151"); break;
  }
  text += name + services_.message(" already exists ", "99196") + services_.message(" in library: ", "99766") +
          library + "\n";
  text += isElement(kind) ? services_.message("Cannot rename element", "60165")
                          : services_.message("Cannot rename Symbol", "991479");
  return text;
}

std::string LibraryMaintenance::libraryExistsText(const std::string& file) {
  return file + services_.message(" already exists ", "99196") + services_.message(" in library: ", "99766") +
         settings_.dirs.LibDir;
}

void LibraryMaintenance::removeFromSequence(int kind, const std::string& file) {
  std::vector<std::string>& entries = settings_.libraryLists[static_cast<std::size_t>(kind)].entries;
  if (entries.empty()) return;
  entries.erase(std::remove(entries.begin() + 1, entries.end(), file), entries.end());
}

void LibraryMaintenance::renameInSequence(int kind, const std::string& oldFile, const std::string& newFile) {
  std::vector<std::string>& entries = settings_.libraryLists[static_cast<std::size_t>(kind)].entries;
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (entries[i] == oldFile) entries[i] = newFile;
}

// --- delete

void LibraryMaintenance::DeleteSelectedObjects() {
  outcomes_.clear();
  const catalogue::CatalogueControls& controls = catalogue_.controls();
  const controls::TreeNode* node = controls.treLibTree.selectedNode();
  if (node == nullptr) return;
  const catalogue::NodeKey nodeKey = catalogue::NodeKey::Parse(node->key());
  const int kind = nodeKey.kind();
  if (!catalogue::isKindIndex(kind) || nodeKey.level != catalogue::kLibraryLevel) return;
  const std::optional<std::string> path = host::libraryPathFor(settings_.dirs.LibDir, nodeKey.rest);
  if (!path) return;
  controls::ListModel& list = controls.lvwLibList;
  if (list.count() == 0 || list.selectedItem() == nullptr) return;

  static constexpr std::array<std::pair<const char*, const char*>, catalogue::kKindCount> kQuestions = {{
      {"Permanently Delete Selected Element(s)?", "60169"},
      {"Permanently Delete Selected Symbol(s)?", "509"},
      {"Permanently Delete Selected Package(s)?", "5010"},
      {"Permanently Delete Selected Padstack(s)?", "5049"},
  }};
  const auto& question = kQuestions[static_cast<std::size_t>(kind)];
  if (!ask(services_.message(question.first, question.second), presentation_.questionTitle)) return;

  Hourglass hourglass(services_.desktop, list);
  partsdb::PartsDatabase::Batch batch = database_.BeginBatch();
  // Keys, not items: removing an item invalidates the pointers behind it.
  std::vector<std::pair<std::string, std::string>> selected;
  for (const controls::ListItem* item : list.selectedItems()) selected.emplace_back(item->key(), item->text());
  try {
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
      const std::string& name = it->second;  // the stored name, blanks and all
      list.remove(it->first);
      if (operations_.DeleteObject(kind, *path, name) != 0) {
        record(name, false, showLibraryError(isElement(kind) ? 18 : 21, name));
        continue;
      }
      if (isElement(kind)) batch.DeleteFromFile(*path, name);
      record(name, true);
    }
  } catch (const std::exception&) {
    // An unexpected failure ends the operation; what was deleted stays deleted.
  }
  batch.Commit();
}

bool LibraryMaintenance::DeleteLibraryFile(const std::string& key, const std::string& name) {
  outcomes_.clear();
  const int kind = catalogue::NodeKey::Parse(key).kind();
  const std::optional<std::string> path = host::libraryPathFor(settings_.dirs.LibDir, name);
  if (!catalogue::isKindIndex(kind) || !path) {
    record(name, false, "not a library file of the library folder");
    return false;
  }
  std::string text = services_.message("Are you sure you want to remove the library file ", "5077") + *path + "\n" +
                     services_.message("and all it's contents", "5078");
  if (!ask(text, services_.message("Confirm Libary Delete", "5079"))) {
    record(name, false, "kept");
    return false;
  }

  kernel::Kernel& kernel = services_.kernel;
  const int32_t handle = kernel.E_OpenLibrary(*path, LibraryTypeCode(kind), 0);
  if (handle > 0) {
    kernel.E_CloseLibrary(handle);
    std::string error;
    if (!kernel::LibraryFile::removeFile(*path, &error)) {
      // A writer holds it (here or in another program): nothing is lost.
      host::ShowWriteError(services_, presentation_, *path, error);
      record(name, false, error);
      return false;
    }
  }
  removeFromSequence(kind, name);
  if (isElement(kind)) database_.UpdateLibDBDeleteFile(name);
  record(name, true, handle > 0 ? std::string() : "no such library; removed from the search sequence");
  return true;
}

void LibraryMaintenance::OLEDeleteFromLib(int kind) {
  outcomes_.clear();
  if (!catalogue::isKindIndex(kind)) return;
  Hourglass hourglass(services_.desktop, catalogue_.controls().lvwLibList);
  // A copy: questions and message boxes let other events replace the records.
  const std::vector<EXP_SEARCHRESULT> records = link_.dropData;
  try {
    for (const EXP_SEARCHRESULT& drop : records) {
      const std::string library = host::trimBlanks(drop.Library);
      if (catalogue::upperAscii(library) == kProjectLibraryName) {
        const bool deleted = operations_.DeleteFromProject(kind, drop.Name);
        record(drop.Name, deleted, deleted ? std::string() : "kept in the project");
        continue;
      }
      setStatus("Deleting Element " + drop.Name + " from " + drop.Library);
      if (operations_.DeleteObject(kind, library, drop.Name) != 0) {
        record(drop.Name, false, showLibraryError(isElement(kind) ? 18 : 21, drop.Name));
        continue;
      }
      if (isElement(kind)) database_.UpdateLibDBDeleteFromFile(library, drop.Name);
      record(drop.Name, true);
    }
  } catch (const std::exception&) {
    // An unexpected failure ends the operation with the pointer restored.
  }
}

// --- rename

bool LibraryMaintenance::RenameObject(const std::string& itemKeyText, const std::string& oldNameText,
                                      const std::string& newName) {
  outcomes_.clear();
  // Copies: the caller may pass the list item's own key and text, which change below.
  const std::string key = itemKeyText;
  const std::string oldName = oldNameText;
  const std::string name = host::trimBlanks(newName);
  if (name.empty() || name == oldName || !catalogue::IsValidName(name)) return false;

  const catalogue::NodeKey itemKey = catalogue::NodeKey::Parse(key);
  const int kind = itemKey.kind();
  const controls::TreeNode* node = catalogue_.controls().treLibTree.selectedNode();
  if (!catalogue::isKindIndex(kind) || node == nullptr) return false;
  const catalogue::NodeKey nodeKey = catalogue::NodeKey::Parse(node->key());
  if (nodeKey.level != catalogue::kLibraryLevel) return false;
  const std::optional<std::string> path = host::libraryPathFor(settings_.dirs.LibDir, nodeKey.rest);
  if (!path) return false;

  // Names are matched without case: a new name that only changes the case is
  // the same object, and saving it would replace the object to be deleted.
  if (operations_.ObjectExists(kind, *path, name) == 0) {
    const std::string text = alreadyExistsText(kind, name, *path);
    host::MessageBoxEx(services_, presentation_, text, host::kMbIconExclamation);
    record(oldName, false, text);
    return false;
  }

  kernel::Kernel& kernel = services_.kernel;
  const int32_t object = operations_.LoadObject(kind, *path, oldName);
  if (object <= 0) {
    record(oldName, false, showLibraryError(isElement(kind) ? 13 : 6, oldName));
    return false;
  }
  // The loaded object leaves the design again on every way out.
  struct Release {
    LibraryOperations& operations;
    int kind;
    ~Release() { operations.ReleaseCurrentObject(kind); }
  } release{operations_, kind};

  kernel.O_Rename(object, name);
  if (operations_.SaveCurrentObject(kind, *path, name) != 0) {
    record(oldName, false, showLibraryError(19, name + services_.message(" to lib: ", "991321") + *path));
    return false;
  }
  bool deleted = true;
  if (operations_.DeleteObject(kind, *path, oldName) != 0) {
    deleted = false;
    record(oldName, true, showLibraryError(isElement(kind) ? 18 : 21, oldName));
  }

  // The listing follows (the catalogue's label edit may already have done so).
  const int32_t index = host::nearestInt32(catalogue::leadingNumber(itemKey.rest));
  catalogue::Listing* listing = catalogue_.lists.find(kind);
  if (listing != nullptr && index >= 1 && index <= listing->count() && listing->nameAt(index) != name)
    listing->setNameAt(index, name);
  if (controls::ListItem* item = catalogue_.controls().lvwLibList.find(key); item != nullptr && item->text() != name)
    item->setText(name);

  if (isElement(kind)) {
    if (deleted) {
      database_.UpdateLibDBRenameinFile(*path, oldName, name);
    } else {
      // Both objects stay in the library: the old row stays and the new object gets its own.
      database_.UpdateLibDB(object, *path);
    }
  }
  if (deleted) record(oldName, true);
  return true;
}

bool LibraryMaintenance::RenameLibraryFile(std::string& key, const std::string& oldNameText,
                                           const std::string& newName) {
  outcomes_.clear();
  const std::string oldName = oldNameText;  // may be the node's own text
  const int kind = catalogue::NodeKey::Parse(key).kind();
  const std::string typed = host::trimBlanks(newName);
  if (!catalogue::isKindIndex(kind) || typed.empty()) return false;
  const std::string newFile = withExtension(typed, kind);
  // A typed name never reaches outside the library folder.
  if (!catalogue::IsValidLibraryFileName(newFile)) {
    record(oldName, false, "not a library file name: " + typed);
    return false;
  }
  // A new library's node shows its name without the extension.
  std::string oldFile = oldName;
  std::optional<std::string> oldPath = host::libraryPathFor(settings_.dirs.LibDir, oldFile);
  std::error_code ec;
  if (oldPath && !std::filesystem::exists(*oldPath, ec)) {
    oldFile = withExtension(oldName, kind);
    oldPath = host::libraryPathFor(settings_.dirs.LibDir, oldFile);
  }
  const std::optional<std::string> newPath = host::libraryPathFor(settings_.dirs.LibDir, newFile);
  if (!oldPath || !newPath || newFile == oldFile) return false;

  if (folderHoldsOther(settings_.dirs.LibDir, newFile, oldFile)) {
    const std::string text = libraryExistsText(newFile);
    host::MessageBoxEx(services_, presentation_, text, host::kMbIconExclamation);
    record(oldFile, false, text);
    return false;
  }
  kernel::Kernel& kernel = services_.kernel;
  const int32_t handle = kernel.E_OpenLibrary(*oldPath, LibraryTypeCode(kind), 0);
  if (handle <= 0) {
    record(oldFile, false, host::libraryErrorMessage(services_, 80, *oldPath).text);
    return false;
  }
  kernel.E_CloseLibrary(handle);

  std::string error;
  if (!kernel::LibraryFile::renameFile(*oldPath, *newPath, &error)) {
    if (errno == EEXIST) {
      // Created meanwhile under the new name: it stays as it is.
      error = libraryExistsText(newFile);
      host::MessageBoxEx(services_, presentation_, error, host::kMbIconExclamation);
    } else {
      host::ShowWriteError(services_, presentation_, *newPath, error);
    }
    record(oldFile, false, error);
    return false;
  }
  renameInSequence(kind, oldFile, newFile);
  // Saved at once: the search sequence dialog reads the sequences from the
  // profile, where the old name would find no file and drop out. The renamed
  // entry goes first, alone, so that a profile that cannot be written is
  // known before anything else follows the new name.
  std::string unsaved;
  if (!saveSequenceEntry(kind, newFile, unsaved)) {
    // The file takes its old name again: the sequence the profile holds keeps
    // finding it, and the parts database still names it rightly.
    std::string back;
    if (kernel::LibraryFile::renameFile(*newPath, *oldPath, &back)) {
      renameInSequence(kind, newFile, oldFile);
      record(oldFile, false, unsaved);
      return false;
    }
    unsaved += "\n" + back;
    host::MessageBoxEx(services_, presentation_, back, host::kMbIconExclamation);
  }
  host::WriteLibraryLists(services_, presentation_, settings_);
  if (isElement(kind)) database_.UpdateLibDBRenameFile(oldFile, newFile);
  key = catalogue::libraryKey(kind, newFile);
  record(oldFile, unsaved.empty(), unsaved);
  return true;
}

bool LibraryMaintenance::saveSequenceEntry(int kind, const std::string& file, std::string& why) {
  const std::vector<std::string>& entries = settings_.libraryLists[static_cast<std::size_t>(kind)].entries;
  const std::string_view section = host::kLibraryListSections[static_cast<std::size_t>(kind)];
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i] != file) continue;
    errno = 0;
    if (services_.profile.write(section, std::to_string(i), file)) continue;
    const int error = errno;
    const std::string reason = error != 0 ? std::strerror(error) : std::string();
    why = services_.message("Can't create/write to file: ", "99335") + services_.profile.IniFile() +
          (reason.empty() ? std::string() : " (" + reason + ")");
    host::ShowWriteError(services_, presentation_, services_.profile.IniFile(), reason);
    return false;
  }
  return true;
}

// --- new libraries and the library folder

void LibraryMaintenance::NewLibrary(int kind) {
  outcomes_.clear();
  if (!catalogue::isKindIndex(kind)) return;
  const NewLibraryKind& row = NewLibraryKindOf(kind);
  std::string base = row.baseName;
  // Without the library folder the free name would be sought at the file
  // system root: nothing is created outside the library folder.
  std::error_code ec;
  if (!std::filesystem::is_directory(settings_.dirs.LibDir, ec)) {
    record(base, false, showLibraryError(80, settings_.dirs.LibDir));
    return;
  }
  const std::string path = host::UniqueFileName(settings_.dirs.LibDir, base, row.extension);

  kernel::Kernel& kernel = services_.kernel;
  const int32_t handle = kernel.E_OpenLibrary(path, LibraryTypeCode(kind), -1);
  if (handle <= 0) {
    record(base, false, showLibraryError(80, path));
    return;
  }
  kernel.E_CloseLibrary(handle);

  controls::TreeModel& tree = catalogue_.controls().treLibTree;
  // The key names the file with its extension, as every library node's key
  // does: the listing, the system-library test and a later refresh find the
  // file by it (the text stays the bare name until the user names it).
  const std::string key = row.keyPrefix + std::filesystem::path(path).filename().string();
  controls::TreeNode* node = catalogue_.tree().AddNode(key, row.image, base, row.parentKey);
  if (node == nullptr) node = tree.find(key);
  if (node == nullptr) {
    record(base, true, "created; the tree has no place for it");
    return;
  }
  node->setSelectedImage(row.openImage);
  node->setTag(row.tag);
  tree.ensureVisible(*node);
  tree.select(node);
  catalogue_.NodeClick(key);
  record(base, true);
  tree.startLabelEdit();
}

void LibraryMaintenance::SelectLibraryLocation() {
  outcomes_.clear();
  if (catalogue_.Busy()) return;
  Hourglass hourglass(services_.desktop, catalogue_.controls().lvwLibList);
  const std::string folder =
      host::trimBlanks(host::BrowseForFolder(services_, services_.message("Select Location of Library files", "5037")));
  if (folder.empty()) return;
  std::error_code ec;
  if (folder == settings_.dirs.LibDir || !std::filesystem::is_directory(folder, ec)) {
    record(folder, false, folder == settings_.dirs.LibDir ? "already the library folder" : "no such folder");
    return;
  }
  settings_.dirs.LibDir = folder;
  settings_.libraryFolders.fill(folder);
  host::SaveDirs(services_, settings_);
  if (hooks.FormUpdate) hooks.FormUpdate();
  // The rebuilt tree's selection is listed: the list showed the old folder's objects.
  if (const controls::TreeNode* node = catalogue_.controls().treLibTree.selectedNode()) {
    const std::string key = node->key();
    catalogue_.NodeClick(key);
  }
  if (hooks.SetSearchSeqButtonsEnabled) hooks.SetSearchSeqButtonsEnabled(false);
  if (hooks.SearchSeqFormFill) hooks.SearchSeqFormFill();
  if (hooks.SetSearchSeqButtonsEnabled) hooks.SetSearchSeqButtonsEnabled(true);
  record(folder, true);
}

}  // namespace kov::maintenance

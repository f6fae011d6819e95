#include "MaintenanceCommands.h"

#include <algorithm>
#include <ostream>

#include "WorkspaceSession.h"
#include "catalogue/CatalogueControls.h"
#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/LibraryKinds.h"
#include "catalogue/NameRules.h"
#include "controls/TextNoCase.h"
#include "host/Conversions.h"
#include "host/LibraryPaths.h"
#include "host/MessageBox.h"
#include "host/Settings.h"
#include "maintenance/LibraryMaintenance.h"
#include "maintenance/LibraryOperations.h"
#include "partsdb/PartsDatabase.h"

namespace kovlib {

namespace {

using kov::catalogue::NodeKey;
using kov::controls::ListItem;
using kov::controls::TreeNode;
using kov::maintenance::LibraryMaintenance;
using Outcome = LibraryMaintenance::Outcome;

// The drop records' name of the open design's object store.
constexpr const char* kProjectRecordLibrary = "PROJECT LIBRARY";

std::string oneLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

// The explorer's parts as the window holds them, on an opened workspace: the
// tree built with every kind's branch and listings that show all objects, so
// that any library file has a node and any object a list item.
struct Explorer {
  explicit Explorer(WorkspaceSession& s)
      : catalogue(s.services, s.settings, s.presentation, s.link, controls.refs()),
        operations(s.services, s.presentation),
        database(s.services, s.presentation, s.link, s.settings),
        maintenance(s.services, s.presentation, s.link, s.settings, catalogue, operations, database) {
    catalogue.FillSyslibs();
    catalogue.LoadExplorerOptions();
    kov::host::OptionTable& general = catalogue.options.general;
    general.resize(std::max<std::size_t>(general.size(), 2));
    general[0].value = kov::host::kDisplayModeAll;
    auto footprints = std::find_if(general.begin() + 2, general.end(), [](const kov::host::OptionEntry& e) {
      return kov::controls::equalsNoCase(e.caption, kov::host::kFootprintBranchesCaption);
    });
    if (footprints == general.end())
      general.push_back({std::string(kov::host::kFootprintBranchesCaption), 1});
    else
      footprints->value = 1;
    catalogue.InitExplorer();
  }

  kov::controls::TreeModel& tree() { return controls.treLibTree; }
  kov::controls::ListModel& list() { return controls.lvwLibList; }

  // The node of a library file of the library folder (the name without case,
  // as the tree shows it); nullptr with the reason.
  TreeNode* libraryNode(const std::string& libDir, const std::string& name, std::string& why) {
    const int kind = kov::catalogue::kindIndexOfFileName(name);
    if (kind < 0) {
      why = name + " is not a library file name (.PART, .SYMBOL, .PACKAGE or .PADSTACK)";
      return nullptr;
    }
    if (!kov::host::libraryPathFor(libDir, name)) {
      why = name + " is not a library file of the library folder";
      return nullptr;
    }
    if (TreeNode* folder = tree().find(kov::catalogue::kindFolderKey(kind))) {
      for (TreeNode* node : folder->children()) {
        if (NodeKey::Parse(node->key()).level == kov::catalogue::kLibraryLevel &&
            kov::controls::equalsNoCase(node->text(), name)) {
          if (catalogue.IsSystemLibrary(node->text())) {
            why = node->text() + " is a system library";
            return nullptr;
          }
          return node;
        }
      }
    }
    why = "no library " + name + " in " + libDir;
    return nullptr;
  }

  // A click on the node: selected and listed.
  void click(TreeNode& node) {
    tree().select(&node);
    catalogue.NodeClick(node.key());
  }

  // The list item of an object of the listing: the name given is the stored
  // name, blanks and all.
  ListItem* objectItem(const std::string& name) {
    for (std::size_t index = 0; index < list().count(); ++index) {
      ListItem& item = list().item(index);
      if (NodeKey::Parse(item.key()).level == kov::catalogue::kObjectLevel && item.text() == name) return &item;
    }
    return nullptr;
  }

  kov::catalogue::OwnedCatalogueControls controls;
  kov::catalogue::ExplorerCatalogue catalogue;
  kov::maintenance::LibraryOperations operations;
  kov::partsdb::PartsDatabase database;
  LibraryMaintenance maintenance;
};

// The profile's Yes/No questions get this answer, each written as the batch desktop writes its boxes.
void answerQuestions(WorkspaceSession& session, bool answer) {
  session.services.profile.setAsker([&session, answer](const std::string& text, const std::string& title) {
    return session.desktop.answer(text, title, answer);
  });
}

// A library name typed as NEWNAME or NAME: refused as the label edit refuses
// it (a plain file name of the library folder, nothing that breaks a node key
// or a clipboard record); "" when it passes.
std::string refusedLibraryName(const std::string& typed) {
  const std::string name = kov::host::trimBlanks(typed);
  return kov::catalogue::IsValidLibraryFileName(name) ? std::string() : "not a library file name: " + name;
}

// The error table's "Can't find" of the kind, for a name the command line gave that the library lacks.
std::string notFound(const WorkspaceSession& session, int kind, const std::string& name) {
  return kov::host::libraryErrorMessage(session.services, kind == kov::catalogue::kElementKind ? 13 : 6, name).text;
}

// "Failed NAME: why", with a general reason when the operation gave none.
void printFailure(std::ostream& out, const std::string& name, const std::string& message, const char* fallback) {
  out << "Failed " << name << ": " << (message.empty() ? fallback : oneLine(message)) << "\n";
}

// What a done outcome adds, as " (message)".
std::string note(const std::string& message) { return message.empty() ? std::string() : " (" + oneLine(message) + ")"; }

// The first outcome of the last operation, or an empty one.
Outcome firstOutcome(const LibraryMaintenance& maintenance) {
  const auto& outcomes = maintenance.lastOutcomes();
  return outcomes.empty() ? Outcome{} : outcomes.front();
}

// The kind of newlib: 0-3, a kind word or a kind tag.
int newLibraryKind(const std::string& kind) {
  if (kind.size() == 1 && kind[0] >= '0' && kind[0] <= '3') return kind[0] - '0';
  static constexpr const char* kWords[] = {"element", "symbol", "package", "padstack"};
  for (int k = 0; k < kov::catalogue::kKindCount; ++k) {
    if (kov::controls::equalsNoCase(kind, kWords[k])) return k;
  }
  return kov::catalogue::kindIndexOfTag(kind);
}

// Writes the four search sequences to the profile as the window saves them
// later; false, after printing the failure, when the profile does not hold
// them afterwards (it could not be written).
bool saveSequences(WorkspaceSession& session, std::ostream& out) {
  kov::host::WriteLibraryLists(session.services, session.presentation, session.settings);
  kov::host::ExplorerSettings stored;
  kov::host::ReadLibraryLists(session.services, stored);
  bool saved = true;
  for (std::size_t kind = 0; kind < stored.libraryLists.size(); ++kind)
    saved = saved && stored.libraryLists[kind].entries == session.settings.libraryLists[kind].entries;
  if (!saved)
    printFailure(out, "suite.ini",
                 session.services.message("Can't create/write to file: ", "99335") + session.services.profile.IniFile(),
                 "");
  return saved;
}

// Opens the workspace; false after writing the reason.
bool openSession(WorkspaceSession& session, const std::string& verb, const std::string& workspace, std::ostream& err) {
  std::string why;
  if (session.open(workspace, why)) return true;
  err << "kovlib: " << verb << ": " << why << "\n";
  return false;
}

int deleteFromProject(const DeleteOptions& o, WorkspaceSession& session, std::ostream& out, std::ostream& err) {
  const int kind = kov::catalogue::kindIndexOfTag(o.kind);
  if (kind < 0) {
    err << "kovlib: delete: unknown kind " << o.kind << " (PART, SYM, PKG or PAD)\n";
    return 2;
  }
  if (!session.hasDesign()) {
    err << "kovlib: delete: the workspace has no open design\n";
    return 2;
  }
  answerQuestions(session, o.forceUsed);
  Explorer explorer(session);
  int failed = 0, deleted = 0;
  session.link.dropData.clear();
  for (const std::string& name : o.names) {
    if (explorer.operations.FindInProject(kind, name) == 0) {
      printFailure(out, name, notFound(session, kind, name), "");
      ++failed;
      continue;
    }
    session.link.dropData.push_back(EXP_SEARCHRESULT{0, name, kProjectRecordLibrary});
  }
  if (!session.link.dropData.empty()) explorer.maintenance.OLEDeleteFromLib(kind);
  for (const Outcome& outcome : explorer.maintenance.lastOutcomes()) {
    if (outcome.done) {
      out << "Deleted " << outcome.name << "\n";
      ++deleted;
    } else {
      printFailure(out, outcome.name, outcome.message, "kept in the design");
      ++failed;
    }
  }
  out << "Deleted " << deleted << ", failed " << failed << "\n";
  return failed > 0 ? 1 : 0;
}

}  // namespace

int runDelete(const DeleteOptions& o, std::ostream& out, std::ostream& err) {
  if (o.names.empty()) {
    err << "kovlib: delete: no object names\n";
    return 2;
  }
  WorkspaceSession session(err, "delete");
  if (!openSession(session, "delete", o.workspace, err)) return 2;
  const std::string upper = kov::catalogue::upperAscii(o.library);
  if (upper == kProjectRecordLibrary || upper == kov::catalogue::kProjectLibraryText)
    return deleteFromProject(o, session, out, err);

  // The command is the confirmation of "Permanently Delete Selected ...?".
  answerQuestions(session, true);
  Explorer explorer(session);
  std::string why;
  TreeNode* node = explorer.libraryNode(session.settings.dirs.LibDir, o.library, why);
  if (node == nullptr) {
    err << "kovlib: delete: " << why << "\n";
    return 2;
  }
  const int kind = NodeKey::Parse(node->key()).kind();
  const std::string libraryName = node->text();
  explorer.click(*node);
  explorer.list().clearSelection();
  int failed = 0, deleted = 0;
  for (const std::string& name : o.names) {
    if (ListItem* item = explorer.objectItem(name)) {
      item->setSelected(true);
    } else {
      printFailure(out, name, notFound(session, kind, name), "");
      ++failed;
    }
  }
  if (explorer.list().selectedCount() > 0) explorer.maintenance.DeleteSelectedObjects();
  for (const Outcome& outcome : explorer.maintenance.lastOutcomes()) {
    if (outcome.done) {
      out << "Deleted " << outcome.name << "\n";
      ++deleted;
    } else {
      printFailure(out, outcome.name, outcome.message, "not deleted");
      ++failed;
    }
  }
  failed += session.printDatabaseFailure(out, {libraryName});
  out << "Deleted " << deleted << ", failed " << failed << "\n";
  return failed > 0 ? 1 : 0;
}

int runRename(const RenameOptions& o, std::ostream& out, std::ostream& err) {
  WorkspaceSession session(err, "rename");
  if (!openSession(session, "rename", o.workspace, err)) return 2;
  Explorer explorer(session);
  std::string why;
  TreeNode* node = explorer.libraryNode(session.settings.dirs.LibDir, o.library, why);
  if (node == nullptr) {
    err << "kovlib: rename: " << why << "\n";
    return 2;
  }
  const int kind = NodeKey::Parse(node->key()).kind();
  const std::string libraryName = node->text();
  explorer.click(*node);
  ListItem* item = explorer.objectItem(o.oldName);
  bool renamed = false;
  if (item == nullptr) {
    printFailure(out, o.oldName, notFound(session, kind, o.oldName), "");
  } else {
    renamed = explorer.maintenance.RenameObject(item->key(), item->text(), o.newName);
    const Outcome outcome = firstOutcome(explorer.maintenance);
    if (renamed)
      out << "Renamed " << o.oldName << " to " << kov::host::trimBlanks(o.newName) << note(outcome.message) << "\n";
    else
      printFailure(out, o.oldName, outcome.message, "not renamed (empty, unchanged or not a valid name)");
  }
  const int failed = (renamed ? 0 : 1) + session.printDatabaseFailure(out, {libraryName});
  out << "Renamed " << (renamed ? 1 : 0) << ", failed " << failed << "\n";
  return failed > 0 ? 1 : 0;
}

int runRemoveLibrary(const std::string& workspace, const std::string& library, std::ostream& out, std::ostream& err) {
  WorkspaceSession session(err, "rmlib");
  if (!openSession(session, "rmlib", workspace, err)) return 2;
  // The command is the confirmation of "Are you sure you want to remove the library file ...".
  answerQuestions(session, true);
  Explorer explorer(session);
  std::string why;
  TreeNode* node = explorer.libraryNode(session.settings.dirs.LibDir, library, why);
  if (node == nullptr) {
    err << "kovlib: rmlib: " << why << "\n";
    return 2;
  }
  const std::string name = node->text();
  explorer.tree().select(node);
  const bool deleted = explorer.maintenance.DeleteLibraryFile(node->key(), name) &&
                       (explorer.maintenance.lastOutcomes().empty() || firstOutcome(explorer.maintenance).done);
  const Outcome outcome = firstOutcome(explorer.maintenance);
  if (deleted)
    out << "Deleted " << name << note(outcome.message) << "\n";
  else
    printFailure(out, name, outcome.message, "not deleted");
  // The window saves a changed search sequence later; here there is no later.
  // An entry the profile keeps names a file that is gone: the sequence
  // dialog drops it, so the failure is reported and nothing is undone.
  const int unsaved = saveSequences(session, out) ? 0 : 1;
  const int failed = (deleted ? 0 : 1) + unsaved + session.printDatabaseFailure(out, {name});
  out << "Deleted " << (deleted ? 1 : 0) << ", failed " << failed << "\n";
  return failed > 0 ? 1 : 0;
}

int runRenameLibrary(const std::string& workspace, const std::string& library, const std::string& newName,
                     std::ostream& out, std::ostream& err) {
  WorkspaceSession session(err, "renlib");
  if (!openSession(session, "renlib", workspace, err)) return 2;
  Explorer explorer(session);
  std::string why;
  TreeNode* node = explorer.libraryNode(session.settings.dirs.LibDir, library, why);
  if (node == nullptr) {
    err << "kovlib: renlib: " << why << "\n";
    return 2;
  }
  if (const std::string refused = refusedLibraryName(newName); !refused.empty()) {
    err << "kovlib: renlib: " << refused << "\n";
    return 2;
  }
  const std::string name = node->text();
  std::string key = node->key();
  explorer.tree().select(node);
  // A renamed library's sequence entry is saved by the rename itself; a
  // profile that cannot take it has the file renamed back.
  const bool renamed = explorer.maintenance.RenameLibraryFile(key, name, newName);
  const Outcome outcome = firstOutcome(explorer.maintenance);
  const std::string renamedTo = NodeKey::Parse(key).rest;
  if (renamed) out << "Renamed " << name << " to " << renamedTo << "\n";
  if (!renamed || !outcome.done) printFailure(out, name, outcome.message, "not renamed");
  const int failed = (renamed && outcome.done ? 0 : 1) +
                     session.printDatabaseFailure(out, renamed ? std::vector<std::string>{renamedTo, name}
                                                               : std::vector<std::string>{name});
  out << "Renamed " << (renamed ? 1 : 0) << ", failed " << failed << "\n";
  return failed > 0 ? 1 : 0;
}

int runNewLibrary(const NewLibraryOptions& o, std::ostream& out, std::ostream& err) {
  const int kind = newLibraryKind(o.kind);
  if (kind < 0) {
    err << "kovlib: newlib: unknown kind " << o.kind << " (0-3, element, symbol, package or padstack)\n";
    return 2;
  }
  WorkspaceSession session(err, "newlib");
  if (!openSession(session, "newlib", o.workspace, err)) return 2;
  if (!o.name.empty()) {
    if (const std::string refused = refusedLibraryName(o.name); !refused.empty()) {
      err << "kovlib: newlib: " << refused << "\n";
      return 2;
    }
  }
  Explorer explorer(session);
  const TreeNode* before = explorer.tree().selectedNode();
  explorer.maintenance.NewLibrary(kind);
  const Outcome created = firstOutcome(explorer.maintenance);
  TreeNode* node = explorer.tree().selectedNode();
  const std::string prefix = kov::maintenance::NewLibraryKindOf(kind).keyPrefix;
  if (!created.done || node == nullptr || node == before || node->key().rfind(prefix, 0) != 0) {
    printFailure(out, created.name.empty() ? kov::maintenance::NewLibraryKindOf(kind).baseName : created.name,
                 created.message, "not created");
    out << "Created 0, renamed 0, failed 1\n";
    return 1;
  }
  // The node shows the provisional name; the file has the kind's extension.
  const std::string file = created.name + kov::maintenance::NewLibraryKindOf(kind).extension;
  out << "Created " << file << note(created.message) << "\n";
  if (o.name.empty()) {
    out << "Created 1, renamed 0, failed 0\n";
    return 0;
  }
  // The label edit the window starts on the new node, ended with the name.
  std::string key = node->key();
  const std::string provisional = node->text();
  const bool renamed = explorer.maintenance.RenameLibraryFile(key, provisional, o.name);
  const Outcome outcome = firstOutcome(explorer.maintenance);
  if (renamed) out << "Renamed " << file << " to " << NodeKey::Parse(key).rest << "\n";
  if (!renamed || !outcome.done) printFailure(out, file, outcome.message, "not renamed");
  // A new library has no rows: a database failure leaves nothing out of step.
  const int failed = (renamed && outcome.done ? 0 : 1) + session.printDatabaseFailure(out);
  out << "Created 1, renamed " << (renamed ? 1 : 0) << ", failed " << failed << "\n";
  return failed > 0 ? 1 : 0;
}

}  // namespace kovlib

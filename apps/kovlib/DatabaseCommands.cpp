/*
 * Runs the explorer's parts-database and search-sequence operations for kovlib without a window.
 * Each command opens a WorkspaceSession, returns 1 when that fails, and then drives the explorer's
 * own PartsDatabase or frmSearchSeq dialog on the session. A failure that the database or dialog
 * reports shows up as a change in session.desktop.answered() across the call, and the command
 * turns it into exit code 1. runSeqSet replays a user's clicks through acceptSearchSequence and
 * then prints the list that the session settings hold afterwards.
 */
#include "DatabaseCommands.h"

#include <filesystem>
#include <ostream>

#include "WorkspaceSession.h"
#include "catalogue/LibraryKinds.h"
#include "dialogs/frmSearchSeq.h"
#include "explorer/SearchSeqPartsDatabase.h"
#include "host/LibraryPaths.h"
#include "partsdb/PartsDatabase.h"
#include "partsdb/Sqlite.h"

namespace kovlib {

namespace {

// The header names, in the order of the SELECT in runDbRows; both loops there print indexes 0 to
// 15, so a column added here needs the SQL and both counts changed with it.
constexpr const char* kColumns[] = {
    "Name", "Library",      "FullName",  "Symbol",    "Package",        "PackageType", "Manufacturer", "Technology",
    "Type", "ExtIndexCode", "MMSimCode", "ZelSimRef", "ZelElementCode", "ZelModel",    "SSQOn",        "SSQNum"};

// Tabs and line breaks would break the line format.
std::string field(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// The kind's tab of the dialog: 0..3, a key (PART, SYM, PKG, PAD) or a caption.
int kindIndex(const std::string& kind) {
  // A single digit from "0" to "3" is the index itself, so "2" gives 2; otherwise the tag lookup
  // is tried, then the caption with ASCII a-z upper-cased, so "package" becomes "PACKAGE" and
  // gives 2.
  if (kind.size() == 1 && kind[0] >= '0' && kind[0] <= '3') return kind[0] - '0';
  const int byTag = kov::catalogue::kindIndexOfTag(kind);
  if (byTag >= 0) return byTag;
  static constexpr const char* kCaptions[] = {"ELEMENT", "SYMBOL", "PACKAGE", "PADSTACK"};
  std::string upper;
  for (char c : kind) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (int i = 0; i < 4; ++i) {
    if (upper == kCaptions[i]) return i;
  }
  // Any other text gives -1, which both seq commands turn into exit code 2.
  return -1;
}

}  // namespace

int runDbUpdateSearch(const std::string& workspace, const std::string& library, std::ostream& out, std::ostream& err) {
  WorkspaceSession session(err, "db update-search");
  std::string why;
  if (!session.open(workspace, why)) {
    err << "kovlib: db update-search: " << why << "\n";
    return 1;
  }
  // The library must be an element library file of the library folder.
  const auto path = kov::host::libraryPathFor(session.settings.dirs.LibDir, library);
  // A name that libraryPathFor does not resolve inside the library folder is refused, and so is
  // the file name of any kind other than element, even when the file exists.
  if (!path || kov::catalogue::kindIndexOfFileName(library) != kov::catalogue::kElementKind) {
    err << "kovlib: db update-search: " << library << " is not an element library of the library folder\n";
    return 2;
  }
  kov::partsdb::PartsDatabase database(session.services, session.presentation, session.link, session.settings);
  // A missing database is only reported; the update still runs.
  if (!kov::partsdb::PartsDatabase::IsFileExists(database.DatabasePath())) {
    err << "kovlib: db update-search: no parts database " << database.DatabasePath() << "\n";
  }
  // Messages answered before the update; any change afterwards means the database reported a
  // failure, which gives exit code 1.
  const int before = session.desktop.answered();
  std::error_code ec;
  if (!std::filesystem::exists(*path, ec)) {
    // A library deleted or renamed while the database failed: its rows find
    // no library and go; the search sequence is not touched.
    database.UpdateLibDBDeleteFile(library);
    if (session.desktop.answered() != before) return 1;
    out << "Updated " << library << " (no such library: its rows removed)\n";
    return 0;
  }
  database.UpdateLibraryInSearch(library);
  if (session.desktop.answered() != before) return 1;
  out << "Updated " << library << "\n";
  return 0;
}

int runDbRows(const std::string& workspace, const std::string& library, std::ostream& out, std::ostream& err) {
  WorkspaceSession session(err, "db rows");
  std::string why;
  if (!session.open(workspace, why)) {
    err << "kovlib: db rows: " << why << "\n";
    return 1;
  }
  kov::partsdb::PartsDatabase database(session.services, session.presentation, session.link, session.settings);
  kov::partsdb::Database db;
  kov::partsdb::DbResult result = db.open(database.DatabasePath());
  if (!result) {
    err << "kovlib: db rows: " << result.message << "\n";
    return 1;
  }
  std::string sql =
      "SELECT Name, Library, FullName, Symbol, Package, PackageType, Manufacturer, Technology, Type, "
      "ExtIndexCode, MMSimCode, ZelSimRef, ZelElementCode, ZelModel, SSQOn, SSQNum FROM PartFields";
  // Case-blind also on files of earlier versions, which a read does not upgrade.
  if (!library.empty()) sql += " WHERE Library = ?1 COLLATE NOCASE";
  // rowid comes last, so rows with equal Library and Name still print in a fixed order.
  sql += " ORDER BY Library COLLATE NOCASE, Name COLLATE NOCASE, rowid";
  kov::partsdb::Statement rows = db.prepare(sql, result);
  // Binding happens only when the WHERE clause added ?1; a failed prepare skips it and is reported
  // just below.
  if (result && !library.empty()) result = rows.bindText(1, library);
  if (!result) {
    err << "kovlib: db rows: " << result.message << "\n";
    return 1;
  }
  for (int i = 0; i < 16; ++i) out << (i > 0 ? "\t" : "") << kColumns[i];
  out << "\n";
  for (;;) {
    const kov::partsdb::Statement::Step step = rows.step();
    if (step == kov::partsdb::Statement::Step::Done) break;
    if (step == kov::partsdb::Statement::Step::Error) {
      err << "kovlib: db rows: " << rows.error("reading the rows").message << "\n";
      return 1;
    }
    for (int i = 0; i < 16; ++i) out << (i > 0 ? "\t" : "") << field(rows.columnText(i));
    out << "\n";
  }
  return 0;
}

int acceptSearchSequence(WorkspaceSession& session, int index, const std::vector<std::string>& libraries,
                         std::ostream& err, const std::string& command) {
  kov::partsdb::PartsDatabase database(session.services, session.presentation, session.link, session.settings);
  kov::explorer::SearchSeqPartsDatabase marks(database);
  kov::dialogs::frmSearchSeq dialog(session.services, session.presentation, session.link, session.settings, &marks);
  dialog.Load();
  dialog.SelectTab(index);
  // Everything is unchecked first, so only the named libraries end up checked.
  dialog.UnSelectAll();
  // Each library checked and moved up to its place, as a user does it.
  for (std::size_t place = 0; place < libraries.size(); ++place) {
    const int entry = dialog.FindEntry(index, libraries[place]);
    if (entry < 0) {
      err << command << ": no library " << libraries[place] << " of that kind in the library folder\n";
      dialog.Unload();
      return 2;
    }
    if (dialog.lstSearchSeq[static_cast<std::size_t>(index)].checked(entry)) {
      err << command << ": " << libraries[place] << " is named twice\n";
      dialog.Unload();
      return 2;
    }
    dialog.SetEntryChecked(index, entry, true);
    dialog.SelectEntry(index, entry);
    // The entry moves up from where it is listed to `place`, right below the libraries placed
    // before it; for example, entry 5 for place 1 takes four MoveUp calls.
    for (int at = entry; at > static_cast<int>(place); --at) dialog.MoveUp(index);
  }
  const int before = session.desktop.answered();
  if (!dialog.Accept()) {
    err << command << ": the dialog did not accept\n";
    return 3;
  }
  // 1 when Accept showed a message, which the change in the answered count reveals.
  return session.desktop.answered() == before ? 0 : 1;
}

int runSeqShow(const std::string& workspace, const std::string& kind, std::ostream& out, std::ostream& err) {
  WorkspaceSession session(err, "seq show");
  std::string why;
  if (!session.open(workspace, why)) {
    err << "kovlib: seq show: " << why << "\n";
    return 1;
  }
  const int index = kindIndex(kind);
  if (index < 0) {
    err << "kovlib: seq show: unknown kind " << kind << " (PART, SYM, PKG or PAD)\n";
    return 2;
  }
  const kov::host::LibraryList& list = session.settings.libraryLists[static_cast<std::size_t>(index)];
  // Entries are printed from index 1 on; entry 0 is left out.
  for (std::size_t i = 1; i < list.entries.size(); ++i) out << field(list.entries[i]) << "\n";
  return 0;
}

int runSeqSet(const std::string& workspace, const std::string& kind, const std::vector<std::string>& libraries,
              std::ostream& out, std::ostream& err) {
  WorkspaceSession session(err, "seq set");
  std::string why;
  if (!session.open(workspace, why)) {
    err << "kovlib: seq set: " << why << "\n";
    return 1;
  }
  const int index = kindIndex(kind);
  if (index < 0) {
    err << "kovlib: seq set: unknown kind " << kind << " (PART, SYM, PKG or PAD)\n";
    return 2;
  }
  const int result = acceptSearchSequence(session, index, libraries, err, "kovlib: seq set");
  // Codes 2 and 3 return 2 and 1 without a listing; with 0 or 1 the sequence as it stands after
  // Accept is printed, and that result is returned.
  if (result != 0 && result != 1) return result == 2 ? 2 : 1;
  const kov::host::LibraryList& list = session.settings.libraryLists[static_cast<std::size_t>(index)];
  for (std::size_t i = 1; i < list.entries.size(); ++i) out << field(list.entries[i]) << "\n";
  return result;
}

}  // namespace kovlib

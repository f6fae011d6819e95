/*
 * Copies or moves named objects between libraries of a workspace through the explorer's Transfer,
 * with no window. runTransfer checks the request and opens the session. It resolves the target and
 * the source (a library file or the project library) and refuses system libraries. It pre-answers
 * the dialogs Transfer would raise, queues the names as drop data and runs OLESaveToLib once. Then
 * it prints one line per record outcome and a summary. Exit codes are 2 for a refused request, 1
 * when anything failed, and 0 otherwise.
 */
#include "TransferCommands.h"

#include <filesystem>
#include <ostream>

#include "WorkspaceSession.h"
#include "catalogue/CatalogueControls.h"
#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/LibraryKinds.h"
#include "catalogue/NameRules.h"
#include "host/LibraryPaths.h"
#include "host/MessageBox.h"
#include "maintenance/LibraryOperations.h"
#include "maintenance/Transfer.h"
#include "partsdb/PartsDatabase.h"

namespace kovlib {

namespace {

namespace fs = std::filesystem;
using kov::maintenance::Transfer;

// The error_code overload makes a missing or unreadable path yield false instead of throwing.
bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

int runTransfer(const TransferOptions& options, std::ostream& out, std::ostream& err) {
  const std::string verb = options.move ? "move" : "copy";
  // Every refusal below, including a failed session open, goes through bad and exits with 2.
  auto bad = [&](const std::string& why) {
    err << "kovlib: " << verb << ": " << why << "\n";
    return 2;
  };
  if (options.overwrite != "all" && options.overwrite != "none")
    return bad("--overwrite takes all or none, not " + options.overwrite);
  if (options.names.empty()) return bad("no object names");

  WorkspaceSession session(err, verb);
  std::string why;
  if (!session.open(options.workspace, why)) return bad(why);
  const std::string& libDir = session.settings.dirs.LibDir;

  const int kind = kov::catalogue::kindIndexOfFileName(options.target);
  const auto targetPath = kov::host::libraryPathFor(libDir, options.target);
  // The target must carry a library extension, resolve inside the library folder and exist there
  // as a regular file.
  if (kind < 0 || !targetPath || !isRegularFile(*targetPath))
    return bad(options.target + " is not a library file of the library folder");

  const bool fromProject = kov::catalogue::upperAscii(options.source) == kov::catalogue::kProjectLibraryText;
  std::string sourcePath;
  // For the project library, sourcePath stays empty, and each drop entry then carries an empty
  // path.
  if (fromProject) {
    if (!session.hasDesign()) return bad("the workspace has no open design");
  } else {
    const auto path = kov::host::libraryPathFor(libDir, options.source);
    if (!path || !isRegularFile(*path)) return bad(options.source + " is not a library file of the library folder");
    if (kov::catalogue::kindIndexOfFileName(options.source) != kind)
      return bad(options.source + " and " + options.target + " hold different kinds");
    std::error_code ec;
    // Only a move into the same file is refused; a copy into its own library goes through. If
    // equivalent fails with an error it returns false, so the move goes ahead.
    if (options.move && fs::equivalent(*path, *targetPath, ec)) return bad("a move needs another target library");
    sourcePath = *path;
  }

  kov::catalogue::OwnedCatalogueControls controls;
  kov::catalogue::ExplorerCatalogue catalogue(session.services, session.settings, session.presentation, session.link,
                                              controls.refs());
  // The window offers no Paste on a system library and no drop onto one, and
  // no Cut from one (a Copy it does offer).
  catalogue.FillSyslibs();
  // FillSyslibs must run first, since IsSystemLibrary consults the list it fills.
  if (catalogue.IsSystemLibrary(options.target)) return bad(options.target + " is a system library");
  if (options.move && !fromProject && catalogue.IsSystemLibrary(options.source))
    return bad(options.source + " is a system library");

  // The overwrite question is answered by the flag; the used-in-project
  // question by the batch desktop (No: a used object stays in the design).
  const bool all = options.overwrite == "all";
  // The box's arguments are ignored: "all" answers every overwrite question with Yes to all, and
  // "none" answers with No.
  session.presentation.fourButtonBox = [all](const std::string&, int32_t, const std::string&) {
    return all ? kov::host::kIdYesToAll : kov::host::kIdNo;
  };
  // Profile questions are routed to the batch desktop, which answers the used-in-project question.
  session.services.profile.setAsker(
      [&session](const std::string& text, const std::string& title) { return session.desktop.question(text, title); });

  kov::maintenance::LibraryOperations operations(session.services, session.presentation);
  kov::partsdb::PartsDatabase database(session.services, session.presentation, session.link, session.settings);
  Transfer transfer(session.services, session.presentation, session.link, session.settings, catalogue, operations,
                    database);

  // Cleared first so that no earlier drop entries are transferred as well.
  session.link.dropData.clear();
  for (const std::string& name : options.names) session.link.dropData.push_back(EXP_SEARCHRESULT{0, name, sourcePath});
  transfer.OLESaveToLib(*targetPath, kind, options.move ? kov::maintenance::kModeMove : kov::maintenance::kModeCopy);

  const Transfer::RunResult& result = transfer.lastRun();
  int copied = 0, moved = 0;
  // Each record of the last run is counted by its outcome. Skipped and cancelled records print a
  // line but never change the exit code.
  for (const Transfer::RecordOutcome& record : result.records) {
    switch (record.outcome) {
      case Transfer::Outcome::Saved:
        if (record.deleted) {
          ++moved;
          out << "Moved " << record.name << "\n";
        } else {
          ++copied;
          out << "Copied " << record.name;
          // In a move, a record that was saved but not deleted counts as copied. It shows the
          // record's message, or "source kept" when the message is empty.
          if (options.move) out << " (" << (record.message.empty() ? "source kept" : record.message) << ")";
          out << "\n";
        }
        break;
      case Transfer::Outcome::Exists: out << "Skipped " << record.name << " (exists)\n"; break;
      case Transfer::Outcome::Failed: out << "Failed " << record.name << ": " << record.message << "\n"; break;
      case Transfer::Outcome::Cancelled: out << "Cancelled at " << record.name << "\n"; break;
    }
  }
  // The rows that follow the run: the target's, and for a move the source's.
  std::vector<std::string> outOfStep = {fs::path(*targetPath).filename().string()};
  if (options.move && !fromProject) outOfStep.push_back(fs::path(sourcePath).filename().string());
  // The failures are the run's own plus whatever printDatabaseFailure reports for the libraries
  // listed in outOfStep. Any failure makes the exit code 1.
  const int failed = result.failed + session.printDatabaseFailure(out, outOfStep);
  out << (options.move ? "Moved " + std::to_string(moved) + ", copied " : "Copied ") << copied << ", skipped "
      << result.skipped << ", failed " << failed << "\n";
  return failed > 0 ? 1 : 0;
}

}  // namespace kovlib

/*
 * Opens a workspace the way the explorer does and reads back what its parts database reported. The
 * constructor sends the desktop's messages to err under "kovlib: <verb>" and routes the
 * presentation's four-button box to that desktop. open() must come first: it checks suite.ini,
 * points the kernel at it, opens design.json or an empty design, then reads the directories,
 * library lists and in-house switch into settings. libraryPath() searches the kind's library
 * folder under settings.dirs.LibDir. databaseFailure() and printDatabaseFailure() scan the
 * desktop's recorded messages from a given index on.
 */
#include "WorkspaceSession.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "catalogue/LibraryKinds.h"
#include "controls/FileListBox.h"
#include "controls/TextNoCase.h"
#include "host/Conversions.h"
#include "host/LibraryPaths.h"
#include "host/Settings.h"
#include "partsdb/PartsDatabase.h"

namespace kovlib {

namespace fs = std::filesystem;

WorkspaceSession::WorkspaceSession(std::ostream& err, const std::string& verb)
    : desktop(err, "kovlib: " + verb), services(kernel, desktop), err_(err), verb_(verb) {
  // Only the low four bits of flags reach the desktop, so 0x23 arrives as 3.
  presentation.fourButtonBox = [this](const std::string& prompt, int32_t flags, const std::string& title) {
    return desktop.messageBox(prompt, flags & 0xF, title);
  };
}

bool WorkspaceSession::open(const std::string& folder, std::string& why, Design use) {
  const fs::path workspace(folder);
  // Kept for the hint printDatabaseFailure writes, and set even when open then fails.
  workspace_ = folder;
  const fs::path profile = workspace / "suite.ini";
  std::error_code ec;
  // A missing suite.ini, or one whose status cannot be read, ends open before the kernel or
  // settings are touched.
  if (!fs::is_regular_file(profile, ec)) {
    why = "no suite.ini in the workspace " + folder;
    return false;
  }
  // Set before any design is loaded and before the profile is read below.
  kernel.E_SetString("IniFile", profile.string());
  const fs::path design = workspace / "design.json";
  // With Design::Skip neither branch runs: no design is opened and hasDesign_ stays false.
  if (use == Design::Load && fs::is_regular_file(design, ec)) {
    std::string reason;
    // A non-positive result is a failure; the kernel's own reason is appended to why.
    if (kernel.loadDesignFile(design.string(), &reason) <= 0) {
      why = "cannot open the design " + design.string() + ": " + reason;
      return false;
    }
    hasDesign_ = true;
  } else if (use == Design::Load) {
    kov::kernel::DesignData empty;
    empty.name = "kovlib";
    empty.sheets = {kov::kernel::Sheet{"TOP", -1, {"Page1"}, {}}};
    if (kernel.openDesign(empty) <= 0) {
      why = "the kernel opens no design";
      return false;
    }
  }
  kov::host::setProfileFile(services);
  kov::host::ReadDirectories(services, settings);
  kov::host::ReadLibraryLists(services, settings);
  // A profile without the INHOUSE Enabled key reads as "0".
  settings.inHouse = kov::host::stringToBoolean(services.profile.read("INHOUSE", "Enabled", "0"));
  return true;
}

std::optional<std::string> WorkspaceSession::libraryPath(const std::string& name, int kind) const {
  // An out-of-range kind returns nothing before any folder is listed.
  if (!kov::catalogue::isKindIndex(kind)) return std::nullopt;
  const std::string& libDir = settings.dirs.LibDir;
  kov::controls::FileListBox box(libDir, std::string(kov::catalogue::Kind(kind).pattern));
  box.Refresh();
  for (const std::string& entry : box.entries()) {
    // The match ignores case, but the path is built from the folder's own spelling: "bulk.part"
    // finds and returns the path of "BULK.PART".
    if (kov::controls::equalsNoCase(entry, name)) return kov::host::libraryPathFor(libDir, entry);
  }
  return std::nullopt;
}

std::optional<std::string> WorkspaceSession::databaseFailure(std::size_t from) {
  // The database's own report: "Parts database <path>: <what failed>".
  const std::string lead =
      "Parts database " + kov::partsdb::PartsDatabase(services, presentation, link, settings).DatabasePath() + ": ";
  // Messages before `from` are skipped, so a caller can pass the count it saw before an operation
  // and see only that operation's failures.
  const std::vector<std::string>& shown = desktop.messages();
  for (std::size_t i = from; i < shown.size(); ++i) {
    // rfind at position 0 is a prefix test; only the text after "Parts database <path>: " is
    // returned.
    if (shown[i].rfind(lead, 0) == 0) return shown[i].substr(lead.size());
  }
  return std::nullopt;
}

int WorkspaceSession::printDatabaseFailure(std::ostream& out, const std::vector<std::string>& outOfStep,
                                           std::size_t from) {
  std::optional<std::string> failure = databaseFailure(from);
  if (!failure) return 0;
  // Line breaks become spaces so the failure prints as one line.
  std::replace_if(
      failure->begin(), failure->end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  out << "Failed " << kov::partsdb::kPartsDatabaseFile << ": " << *failure << "\n";
  for (const std::string& library : outOfStep) {
    // Only element libraries get the Update in Search hint; other kinds are skipped silently.
    if (kov::catalogue::kindIndexOfFileName(library) != kov::catalogue::kElementKind) continue;
    err_ << "kovlib: " << verb_ << ": run Update in Search on " << library << " to bring its rows of "
         << kov::partsdb::kPartsDatabaseFile << " in step (kovlib db update-search --workspace " << workspace_ << " "
         << library << ")\n";
  }
  return 1;
}

}  // namespace kovlib

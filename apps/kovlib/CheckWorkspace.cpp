/*
 * Checks every library file in a workspace's library folder, in the order the explorer's tree
 * lists them kind by kind, and then reports leftover temporary files of those libraries. It
 * returns 2 when the workspace or the folder cannot be read; otherwise it returns runCheck's code,
 * which becomes 1 when any leftover is found.
 */
#include "CheckWorkspace.h"

#include <ostream>
#include <vector>

#include "Commands.h"
#include "WorkspaceSession.h"
#include "catalogue/LibraryKinds.h"
#include "controls/FileListBox.h"
#include "host/LibraryPaths.h"
#include "kernel/store/StaleTemporaries.h"

namespace kovlib {

int runCheckWorkspace(const std::string& workspace, std::ostream& out, std::ostream& err) {
  WorkspaceSession session(err, "check");
  std::string why;
  if (!session.open(workspace, why, WorkspaceSession::Design::Skip)) {
    err << "kovlib: check: " << why << "\n";
    return 2;
  }
  const std::string& libDir = session.settings.dirs.LibDir;
  // The libraries as the explorer's tree lists them, kind by kind.
  std::vector<std::string> files;
  for (int kind = 0; kind < kov::catalogue::kKindCount; ++kind) {
    kov::controls::FileListBox box(libDir, std::string(kov::catalogue::Kind(kind).pattern));
    if (!box.Refresh()) {
      err << "kovlib: check: cannot read the library folder " << libDir << ": " << box.error() << "\n";
      return 2;
    }
    for (const std::string& entry : box.entries())
      if (const auto path = kov::host::libraryPathFor(libDir, entry)) files.push_back(*path);
  }
  int rc = runCheck(files, out, err);
  for (const auto& t : kov::kernel::leftoverTemporaries(libDir)) {
    if (kov::catalogue::kindIndexOfFileName(t.library) < 0) continue;  // not a library's
    out << "FAULT " << kov::host::libraryPathFor(libDir, t.fileName).value_or(t.fileName)
        << ": leftover temporary file of " << t.library << "\n";
    rc = 1;
  }
  return rc;
}

}  // namespace kovlib

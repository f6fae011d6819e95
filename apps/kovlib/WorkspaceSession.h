#pragma once
// A workspace opened as the explorer opens it: the kernel on its suite.ini and
// design, a desktop that answers every box without a person, and the
// services, settings and link the explorer's operations take.
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/BatchDesktop.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "kernel/RealKernel.h"

namespace kovlib {

class WorkspaceSession {
 public:
  // Messages of the desktop go to err as "kovlib: <verb>: <text>". Call
  // open() before anything else.
  WorkspaceSession(std::ostream& err, const std::string& verb);

  // Whether open() reads design.json: a listing of a library file never
  // looks at the design, and a large one would only delay it.
  enum class Design { Load, Skip };

  // Reads suite.ini (and design.json when there is one, unless skipped), the
  // directories, the library lists and the in-house switch; false with the
  // reason in why. Without design.json (and not skipped) an empty design is
  // opened: the kernel loads the objects that library operations copy,
  // rename or move into the open design.
  bool open(const std::string& workspace, std::string& why, Design design = Design::Load);

  // Whether design.json was opened: without it there is no project library.
  bool hasDesign() const { return hasDesign_; }

  // The path of a library of the library folder of `kind`, named as the
  // folder lists it (without case); nothing when the folder has none such.
  std::optional<std::string> libraryPath(const std::string& name, int kind) const;

  // The first failure the workspace's parts database showed among the
  // desktop's messages from `from` on (the database's text after its path),
  // or nothing. The database reports a failure only in its message box.
  std::optional<std::string> databaseFailure(std::size_t from = 0);
  // "Failed Parts.abd: <text>" on out for such a failure; 1 for one, else 0.
  // Each element library of `outOfStep` then gets a line on the error stream
  // that tells how its rows are brought in step (Update in Search).
  int printDatabaseFailure(std::ostream& out, const std::vector<std::string>& outOfStep = {}, std::size_t from = 0);

  kov::kernel::RealKernel kernel;
  kov::host::BatchDesktop desktop;
  kov::host::Services services;
  kov::host::ExplorerSettings settings;
  kov::host::Presentation presentation;
  kov::host::HostLink link;

 private:
  std::ostream& err_;
  std::string verb_;
  std::string workspace_;
  bool hasDesign_ = false;
};

}  // namespace kovlib

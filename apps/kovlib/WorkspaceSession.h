#pragma once
// A workspace opened as the explorer opens it: the kernel on its suite.ini and
// design, a desktop that answers every box without a person, and the
// services, settings and link the explorer's operations take.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "host/BatchDesktop.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "kernel/RealKernel.h"

namespace kovlib {

class WorkspaceSession {
 public:
  // Messages of the desktop go to err. Call open() before anything else.
  explicit WorkspaceSession(std::ostream& err);

  // Whether open() reads design.json: a listing of a library file never
  // looks at the design, and a large one would only delay it.
  enum class Design { Load, Skip };

  // Reads suite.ini (and design.json when there is one, unless skipped), the
  // directories, the library lists and the in-house switch; false with the
  // reason in why.
  bool open(const std::string& workspace, std::string& why, Design design = Design::Load);

  // The path of a library of the library folder of `kind`, named as the
  // folder lists it (without case); nothing when the folder has none such.
  std::optional<std::string> libraryPath(const std::string& name, int kind) const;

  kov::kernel::RealKernel kernel;
  kov::host::BatchDesktop desktop;
  kov::host::Services services;
  kov::host::ExplorerSettings settings;
  kov::host::Presentation presentation;
  kov::host::HostLink link;
};

}  // namespace kovlib

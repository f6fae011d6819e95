#include "WorkspaceSession.h"

#include <filesystem>

#include "catalogue/LibraryKinds.h"
#include "controls/FileListBox.h"
#include "controls/TextNoCase.h"
#include "host/Conversions.h"
#include "host/LibraryPaths.h"
#include "host/Settings.h"

namespace kovlib {

namespace fs = std::filesystem;

WorkspaceSession::WorkspaceSession(std::ostream& err) : desktop(err), services(kernel, desktop) {
  presentation.fourButtonBox = [this](const std::string& prompt, int32_t flags, const std::string& title) {
    return desktop.messageBox(prompt, flags & 0xF, title);
  };
}

bool WorkspaceSession::open(const std::string& folder, std::string& why, Design use) {
  const fs::path workspace(folder);
  const fs::path profile = workspace / "suite.ini";
  std::error_code ec;
  if (!fs::is_regular_file(profile, ec)) {
    why = "no suite.ini in the workspace " + folder;
    return false;
  }
  kernel.E_SetString("IniFile", profile.string());
  const fs::path design = workspace / "design.json";
  if (use == Design::Load && fs::is_regular_file(design, ec)) {
    std::string reason;
    if (kernel.loadDesignFile(design.string(), &reason) <= 0) {
      why = "cannot open the design " + design.string() + ": " + reason;
      return false;
    }
  }
  kov::host::setProfileFile(services);
  kov::host::ReadDirectories(services, settings);
  kov::host::ReadLibraryLists(services, settings);
  settings.inHouse = kov::host::stringToBoolean(services.profile.read("INHOUSE", "Enabled", "0"));
  return true;
}

std::optional<std::string> WorkspaceSession::libraryPath(const std::string& name, int kind) const {
  if (!kov::catalogue::isKindIndex(kind)) return std::nullopt;
  const std::string& libDir = settings.dirs.LibDir;
  kov::controls::FileListBox box(libDir, std::string(kov::catalogue::Kind(kind).pattern));
  box.Refresh();
  for (const std::string& entry : box.entries()) {
    if (kov::controls::equalsNoCase(entry, name)) return kov::host::libraryPathFor(libDir, entry);
  }
  return std::nullopt;
}

}  // namespace kovlib

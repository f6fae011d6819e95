/*
 * Turns the library search sequences of the settings into full paths under the library folder.
 * Padstack paths take the padstack sequence first and then append the folder's other padstack
 * files. The kernel value joins that list into lines.
 */
#include "catalogue/SequencePaths.h"

#include <algorithm>

#include "catalogue/LibraryKinds.h"
#include "controls/FileListBox.h"
#include "controls/TextNoCase.h"
#include "host/ExplorerSettings.h"
#include "host/LibraryPaths.h"

namespace kov::catalogue {

std::vector<std::string> searchSequencePaths(const host::ExplorerSettings& settings, int kind) {
  std::vector<std::string> paths;
  const host::LibraryList& sequence = settings.libraryLists[static_cast<std::size_t>(kind)];
  // Index 0 of the sequence is skipped; entries run from 1 to upperBound.
  for (int32_t i = 1; i <= sequence.upperBound(); ++i) {
    if (auto path = host::libraryPathFor(settings.dirs.LibDir, sequence.entries[static_cast<std::size_t>(i)]))
      paths.push_back(std::move(*path));
  }
  return paths;
}

std::vector<std::string> padstackLibraryPaths(const host::ExplorerSettings& settings) {
  const std::string& libDir = settings.dirs.LibDir;
  std::vector<std::string> paths = searchSequencePaths(settings, kPadstackKind);
  const std::size_t listed = paths.size();
  controls::FileListBox box(libDir, std::string(Kind(kPadstackKind).pattern));
  box.Refresh();
  for (const std::string& entry : box.entries()) {
    auto path = host::libraryPathFor(libDir, entry);
    if (!path) continue;
    // Folder files are compared without case only with the sequence's paths, not with each other:
    // sequence A, B and folder a, c give A, B, c.
    const auto end = paths.begin() + static_cast<std::ptrdiff_t>(listed);
    if (std::none_of(paths.begin(), end,
                     [&](const std::string& known) { return controls::equalsNoCase(known, *path); }))
      paths.push_back(std::move(*path));
  }
  return paths;
}

std::string padstackLibrariesValue(const host::ExplorerSettings& settings) {
  std::string value;
  for (const std::string& path : padstackLibraryPaths(settings)) {
    // No trailing newline; the value is empty when there are no paths.
    if (!value.empty()) value += '\n';
    value += path;
  }
  return value;
}

}  // namespace kov::catalogue

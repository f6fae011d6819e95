/*
 * Joins only plain file names onto a directory, so the result cannot leave it.
 */
#include "host/LibraryPaths.h"

#include "support/ProfileAccess.h"

namespace kov::host {

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length keeps the NUL in the set of refused characters.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<std::string> libraryPathFor(std::string_view dir, std::string_view name) {
  if (!isPlainFileName(name)) return std::nullopt;
  return support::ProfileAccess::dirWithSeparator(dir) + std::string(name);
}

}  // namespace kov::host

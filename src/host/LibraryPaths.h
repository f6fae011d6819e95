#pragma once
// Library names that reach the explorer from node keys, commands and the
// command line are names of files in the library directory: every join of
// such a name onto the directory goes through here.
#include <optional>
#include <string>
#include <string_view>

namespace kov::host {

// A name of a file directly in a folder: not empty, not "." or "..", without
// "/", "\" or NUL (so never absolute).
bool isPlainFileName(std::string_view name);

// The library directory with a separator, followed by the name; nothing when
// the name is not a plain file name, so that it can only name a library of
// that directory.
std::optional<std::string> libraryPathFor(std::string_view dir, std::string_view name);

}  // namespace kov::host

#pragma once
// Search sequences as library paths, and where drawn pads find the padstacks
// the open design lacks: the padstack search sequence, then the folder's other
// padstack libraries by name.
#include <string>
#include <vector>

namespace kov::host {
struct ExplorerSettings;
}

namespace kov::catalogue {

// The kind's (0..3) search sequence as full paths, in order; entries that
// are no plain file names are left out.
std::vector<std::string> searchSequencePaths(const host::ExplorerSettings& settings, int kind);

// Full paths, in search order.
std::vector<std::string> padstackLibraryPaths(const host::ExplorerSettings& settings);

// The kernel's shared string kPadstackLibrariesKey for them: one path per line.
std::string padstackLibrariesValue(const host::ExplorerSettings& settings);

}  // namespace kov::catalogue

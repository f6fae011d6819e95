#pragma once
// The open design's own objects and their use: find an object of the
// project library by name, and whether the schematic or the layout uses it.
#include <cstdint>
#include <string>

namespace kov::kernel {
class Kernel;
}

namespace kov::catalogue {

// Object mask selectors (value, mask) of each kind in the design's symbol map:
// symbols (1,3), packages (2,2), padstacks (4,4).
struct MaskSelector {
  int32_t value = 0;
  int32_t mask = 0;
};
MaskSelector SymbolMapSelector(int kind);

// The design object of that kind and name (elements in the device map, the
// other kinds in the symbol map); 0 when the design has none.
int32_t findInProject(kernel::Kernel& kernel, int kind, const std::string& name);

// Whether a component of the open design uses the object: the layout
// components and the schematic components of every sheet of the hierarchy
// (elements by element name, the other kinds by symbol or package name).
// The current sheet is the same afterwards.
bool usedInProject(kernel::Kernel& kernel, int kind, const std::string& name);

}  // namespace kov::catalogue

/*
 * Looks up objects of the open design through the kernel and checks whether any component uses
 * them. Elements are in the device map; the other kinds are in the symbol map, told apart by the
 * value and mask pairs from SymbolMapSelector. The usage test checks layout components first. It
 * then walks each sheet of the hierarchy by making that sheet current, so it changes kernel state
 * while it runs.
 */
#include "catalogue/ProjectUsage.h"

#include "catalogue/LibraryKinds.h"
#include "kernel/Kernel.h"
#include "kernel/Objects.h"

namespace kov::catalogue {

// Unknown kinds get a zero selector, and so does the element kind, which has no case here.
MaskSelector SymbolMapSelector(int kind) {
  switch (kind) {
    case kSymbolKind: return {kernel::kMaskSymbol, kernel::kMaskSymbol | kernel::kMaskPackage};
    case kPackageKind: return {kernel::kMaskPackage, kernel::kMaskPackage};
    case kPadstackKind: return {kernel::kMaskPadstack, kernel::kMaskPadstack};
    default: return {};
  }
}

int32_t findInProject(kernel::Kernel& kernel, int kind, const std::string& name) {
  // An invalid kind, an empty name, a missing map and a failed search all give 0.
  if (!isKindIndex(kind) || name.empty()) return 0;
  if (kind == kElementKind) {
    const int32_t map = kernel.DB_DeviceMap();
    if (map <= 0) return 0;
    int32_t position = kernel.OM_GetFirst(map);
    const int32_t found = kernel.OM_SearchName(map, position, name);
    return found > 0 ? found : 0;
  }
  const int32_t map = kernel.DB_SymbMap();
  if (map <= 0) return 0;
  int32_t position = kernel.OM_GetFirst(map);
  const MaskSelector selector = SymbolMapSelector(kind);
  const int32_t found = kernel.OM_SearchNameMask(map, position, name, selector.value, selector.mask);
  return found > 0 ? found : 0;
}

bool usedInProject(kernel::Kernel& kernel, int kind, const std::string& name) {
  if (!isKindIndex(kind) || name.empty()) return false;
  const bool element = kind == kElementKind;

  if (kernel.DB_LayCompMap() > 0) {
    const int32_t used = element ? kernel.L_SearchDevice(name) : kernel.L_SearchSymbol(name);
    if (used > 0) return true;
  }

  const int32_t hierarchy = kernel.DB_HierarchyMap();
  if (hierarchy <= 0) return false;
  const int32_t current = kernel.DB_CurHier();
  bool found = false;
  int32_t position = kernel.OM_GetFirst(hierarchy);
  while (!found) {
    const int32_t sheet = kernel.OM_SearchMask(hierarchy, position);
    if (sheet <= 0) break;
    // Sheets that cannot be made current, and sheets with no schematic component map, are skipped.
    if (kernel.DB_SetCurHier(sheet) <= 0) continue;
    if (kernel.DB_SchCompMap() <= 0) continue;
    found = (element ? kernel.C_SearchDevice(name) : kernel.C_SearchSymbol(name)) > 0;
  }
  if (current > 0) kernel.DB_SetCurHier(current);
  return found;
}

}  // namespace kov::catalogue

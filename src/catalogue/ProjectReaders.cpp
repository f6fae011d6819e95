/*
 * Fills the project listings from the kernel's object maps: elements from the device map, symbols
 * or packages from the symbol map, and padstacks by walking each project package's padstack map.
 * Each object found becomes a record built from its description, marked with the project status
 * plus the used bit when usedInProject reports it as used. It is appended only if no record of
 * that name is listed yet. Padstacks are read by turning each one into a temporary symbol under
 * one reserved number. Each reader returns the number of records it added.
 */
#include "catalogue/ProjectReaders.h"

#include "catalogue/LibraryKinds.h"
#include "catalogue/ListingRecords.h"
#include "catalogue/ProjectUsage.h"
#include "host/Conversions.h"
#include "host/MessageBox.h"
#include "kernel/Kernel.h"

namespace kov::catalogue {

namespace {

// Padstacks are wrapped into a temporary symbol under this reserved number.
constexpr int32_t kPadstackTempSymbol = kernel::kTempSymbol0;

// Error of the library error table: a padstack cannot become a temporary symbol.
constexpr int kErrorTempPadstack = 76;


// Deletes the temporary symbol from the symbol map only when S_Symbol reports one under the
// reserved number, so it can be called whether or not one exists.
void releaseTempSymbol(kernel::Kernel& kernel) {
  if (kernel.S_Symbol(kPadstackTempSymbol) != 0) kernel.OM_Delete(kernel.DB_SymbMap(), kPadstackTempSymbol);
}

}  // namespace

int32_t readProjectElements(host::Services& services, ListingArrays& lists) {
  kernel::Kernel& kernel = services.kernel;
  const int32_t map = kernel.DB_DeviceMap();
  // Without a device map, 0 is returned and the element listing stays as it is.
  if (map <= 0) return 0;
  int32_t count = 0;
  int32_t position = kernel.OM_GetFirst(map);
  while (true) {
    const int32_t device = kernel.OM_SearchMask(map, position);
    // The walk ends when OM_SearchMask returns 0 or less.
    if (device <= 0) break;
    kernel::DeviceRecord device_record;
    // A device that cannot be read is skipped and not counted.
    if (kernel.D_ReadDevice(device, device_record) <= 0) continue;
    const std::string name = support::ProfileAccess::stringFromPointer(device_record.name);
    const std::string description = support::ProfileAccess::stringFromPointer(device_record.description);
    ElementRecord record = elementFromDescription(name, std::string(), description);
    // FirstSymbol is the Symbol text up to the first ","; e.g. "R,R_ALT" gives "R", and a single
    // symbol with no "," is kept whole.
    record.FirstSymbol = record.Symbol.substr(0, record.Symbol.find(','));
    record.Flags1 = kStatusProject;
    if (usedInProject(kernel, kElementKind, name)) record.Flags1 |= kStatusUsedBit;
    // A name already listed is not added again (the empty name always counts as listed through the
    // placeholder), so count is the number of records added, not of devices read.
    if (!lists.ElementList.isListed(record.Name)) {
      lists.ElementList.push_back(std::move(record));
      ++count;
    }
  }
  return count;
}

int32_t readProjectSymbols(host::Services& services, ListingArrays& lists, int flag) {
  kernel::Kernel& kernel = services.kernel;
  // flag 1 reads packages and any other value reads symbols; both come from the symbol map and are
  // told apart by the kind's mask selector.
  const bool packages = flag == 1;
  const int kind = packages ? kPackageKind : kSymbolKind;
  const int32_t map = kernel.DB_SymbMap();
  if (map <= 0) return 0;
  const MaskSelector selector = SymbolMapSelector(kind);
  int32_t count = 0;
  int32_t position = kernel.OM_GetFirst(map);
  while (true) {
    const int32_t symbol = kernel.OM_SearchMask(map, position, selector.value, selector.mask);
    if (symbol <= 0) break;
    kernel::SymbolRecord read;
    if (kernel.S_ReadSymbol(symbol, read) <= 0) continue;
    // Lets the desktop process pending events once for each symbol read.
    services.desktop.processEvents();

    std::string name;
    // The stored name as it is, blanks and all: operations address the object by it.
    if (read.name != nullptr) name = support::ProfileAccess::stringFromPointer(read.name);
    const std::string description = support::ProfileAccess::stringFromPointer(read.description);
    const bool used = usedInProject(kernel, kind, name);
    if (packages) {
      PackageRecord record = packageFromDescription(name, std::string(), description);
      record.Flags1 = kStatusProject;
      // Packages carry the used bit in Flags2 and symbols in Flags1; Status() ORs both, so a used
      // object reads 2 | 4 = 6 either way.
      record.Flags2 = kStatusProject | (used ? kStatusUsedBit : 0);
      if (!lists.PackageList.isListed(record.Name)) {
        lists.PackageList.push_back(std::move(record));
        ++count;
      }
    } else {
      SymbolRecord record = symbolFromDescription(name, std::string(), description);
      record.Flags1 = kStatusProject | (used ? kStatusUsedBit : 0);
      record.Flags2 = kStatusProject;
      if (!lists.SymbolList.isListed(record.Name)) {
        lists.SymbolList.push_back(std::move(record));
        ++count;
      }
    }
  }
  return count;
}

int32_t readProjectPadstacks(host::Services& services, const host::Presentation& presentation, ListingArrays& lists) {
  kernel::Kernel& kernel = services.kernel;
  // The package listing is refilled first because padstacks are found through the project's
  // packages; after the reset, indices 1..packageCount hold exactly the packages just read.
  lists.PackageList.reset();
  const int32_t packageCount = readProjectSymbols(services, lists, 1);
  int32_t count = 0;
  for (int32_t i = 1; i <= packageCount; ++i) {
    const std::string packageName = lists.PackageList[static_cast<std::size_t>(i)].Name;
    // The package is looked up again by name to get its object; one not found or without a
    // padstack map is skipped.
    const int32_t package = findInProject(kernel, kPackageKind, packageName);
    if (package <= 0) continue;
    const int32_t padstackMap = kernel.S_SymbolPadStackMap(package);
    if (padstackMap <= 0) continue;
    int32_t position = kernel.OM_GetFirst(padstackMap);
    while (true) {
      const int32_t padstack = kernel.OM_SearchMask(padstackMap, position);
      if (padstack <= 0) break;
      // The previous padstack's temporary symbol is released before a new one is made under the
      // same number.
      releaseTempSymbol(kernel);
      const std::string padstackName = support::ProfileAccess::stringFromPointer(kernel.O_GetName(padstack));
      const int32_t temp = padstackName.empty() ? 0 : kernel.S_CreateSymbol(kPadstackTempSymbol, padstackName);
      // A nameless padstack, or one that cannot become a temporary symbol, shows library error 76
      // and is skipped.
      if (temp == 0 || kernel.S_MakePadStack(temp, padstack) <= 0) {
        ShowLibraryError(services, presentation, kErrorTempPadstack, padstackName);
        continue;
      }
      kernel::SymbolRecord read;
      // Name and description are read back from the temporary symbol, not from the padstack
      // object.
      if (kernel.S_ReadSymbol(temp, read) <= 0) continue;
      std::string name;
      if (read.name != nullptr) name = support::ProfileAccess::stringFromPointer(read.name);
      PadstackRecord record =
          padstackFromDescription(name, std::string(), support::ProfileAccess::stringFromPointer(read.description));
      // Only Flags1 is set and Flags2 stays 0, so Status() is 2, or 6 when the padstack is used.
      record.Flags1 = kStatusProject | (usedInProject(kernel, kPadstackKind, name) ? kStatusUsedBit : 0);
      if (!lists.PadstackList.isListed(record.Name)) {
        lists.PadstackList.push_back(std::move(record));
        ++count;
      }
    }
  }
  // Releases the last temporary symbol, so none is left in the symbol map once the walk ends.
  releaseTempSymbol(kernel);
  return count;
}

}  // namespace kov::catalogue

#pragma once
// The project readers: fill a listing array from the design open in the
// kernel and return how many objects they appended. The caller has reset the
// array to its placeholder; names already listed are skipped.
#include <cstdint>

namespace kov::host {
class Services;
struct Presentation;
}  // namespace kov::host

namespace kov::catalogue {

class ListingArrays;

// Elements of the design's device map into ElementList.
int32_t readProjectElements(host::Services& services, ListingArrays& lists);

// Symbols (flag 0, into SymbolList) or packages (flag 1, into PackageList)
// of the design's symbol map.
int32_t readProjectSymbols(host::Services& services, ListingArrays& lists, int flag);

// Padstacks used by the design's packages into PadstackList, each read as a
// temporary symbol under a reserved number. Reads the packages first, which
// replaces PackageList.
int32_t readProjectPadstacks(host::Services& services, const host::Presentation& presentation, ListingArrays& lists);

}  // namespace kov::catalogue

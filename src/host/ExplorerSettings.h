#pragma once
// What the explorer reads from the profile at every rebuild: the directory
// variables, the library lists (the kinds' search sequences) and the in-house
// switch.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kov::host {

// The directory variables of profile section "Tavro2K", named by their keys.
struct Directories {
  std::string JobDir;
  std::string LibDir;  // the library directory, shown in the explorer caption
  std::string SysDir;
  std::string QRN3JobDir;
  std::string ZELcml;
  std::string ZELudn;
  std::string ZELmod;
  std::string ZELsbk;
  std::string ZELwrk;
};

// One library list (also the kind's search sequence): entries from index 1,
// index 0 a placeholder, and the number of entries read last time.
struct LibraryList {
  std::vector<std::string> entries{std::string()};
  int32_t count = 0;

  int32_t upperBound() const { return static_cast<int32_t>(entries.size()) - 1; }
};

// Library lists by kind index: 0 elements, 1 symbols, 2 packages, 3 padstacks.
inline constexpr std::array<std::string_view, 4> kLibraryListSections = {"DEVLIBS", "SCHLIBS", "LAYLIBS", "PADLIBS"};

struct ExplorerSettings {
  Directories dirs;
  // The directory array beside the library directory: its first three entries
  // are the library directory as read, and are set together with it.
  std::array<std::string, 3> libraryFolders;
  std::array<LibraryList, 4> libraryLists;
  bool inHouse = false;  // profile "INHOUSE" "Enabled"
};

}  // namespace kov::host

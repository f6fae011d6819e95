#pragma once
// The per-kind lists of system libraries (libraries users may not change),
// read from the profile sections "T2K_DEVLIBS", "T2K_SCHLIBS", "T2K_LAYLIBS"
// and "T2K_PADLIBS", and the system-library test.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/LibraryKinds.h"

namespace kov::support {
class ProfileAccess;
}

namespace kov::catalogue {

inline constexpr std::array<std::string_view, kKindCount> kSystemLibrarySections = {"T2K_DEVLIBS", "T2K_SCHLIBS",
                                                                                    "T2K_LAYLIBS", "T2K_PADLIBS"};

struct SystemLibraryEntry {
  std::string name;    // the library file name as written in the profile
  int32_t number = 0;  // read with it, not used
};

class SystemLibraries {
 public:
  SystemLibraries();

  // Per kind: index 0 an empty placeholder, entries from index 1.
  std::array<std::vector<SystemLibraryEntry>, kKindCount> lists;

  // Reads keys "1", "2", ... of each kind's section up to the first missing
  // or empty one; each value is "name,number".
  void Fill(const support::ProfileAccess& profile);

  // The system-library test: false in-house; true for an empty or blank
  // name or one whose extension is none of the four kinds'; otherwise
  // whether the whole name matches an entry of its kind's list without case.
  bool IsSystemLibrary(std::string_view name, bool inHouse) const;
};

}  // namespace kov::catalogue

#pragma once
// The small set of library operations that transfer, delete and rename are
// built on: test for an object, write the kernel's current object, delete an
// object, load an object into the current slot, and the checks that protect
// objects of the open design. Every operation goes through the kernel and
// never raises; failures come back as a non-zero error flag.
#include <cstdint>
#include <string>

namespace kov::host {
class Services;
struct Presentation;
}  // namespace kov::host

namespace kov::maintenance {

inline constexpr const char* kElementLibraryType = "TavroDLL20";
inline constexpr const char* kSymbolLibraryType = "TavroSLL20";

// Element libraries hold elements; symbol libraries hold symbols, packages and padstacks.
const char* LibraryTypeCode(int kind);

class LibraryOperations {
 public:
  LibraryOperations(host::Services& services, const host::Presentation& presentation);

  int ObjectExists(int kind, const std::string& libraryPath, const std::string& name);       // 0 when found
  int SaveCurrentObject(int kind, const std::string& libraryPath, const std::string& name);  // 0 on success
  int DeleteObject(int kind, const std::string& libraryPath, const std::string& name);       // 0 on success
  int32_t FindInProject(int kind, const std::string& name);                                  // the design's object or 0
  bool UsedInProject(int kind, const std::string& name);
  // The used-in-project question (60171/5053/1143, 5054/5055, 5056/5057); true when the object may go.
  bool ConfirmDeleteUsedObject(int kind, const std::string& name);
  // Deletes an object of the open design after that check; true when deleted.
  bool DeleteFromProject(int kind, const std::string& name);
  // Releases what the kernel holds in its current device or symbol slot.
  void ReleaseCurrentObject(int kind);
  // Loads name from the library into the current slot (release first); 0 when nothing was loaded.
  int32_t LoadObject(int kind, const std::string& libraryPath, const std::string& name);

 private:
  host::Services& services_;
  const host::Presentation& presentation_;
};

}  // namespace kov::maintenance

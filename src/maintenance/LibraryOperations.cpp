/*
 * Wraps the kernel's library and design calls into small operations on one named object of a kind.
 * These are a presence test, a save of the kernel's current device or symbol, a delete, a load
 * into the current slot, and the removal of a design object after a used-in-project question.
 * Elements take the device calls and every other kind takes the symbol calls. Each library call
 * opens its own handle through OpenLibrary, so nothing stays open between operations; int results
 * are 0 for success and 1 for any failure.
 */
#include "maintenance/LibraryOperations.h"

#include "catalogue/LibraryKinds.h"
#include "catalogue/ProjectUsage.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "kernel/Kernel.h"

namespace kov::maintenance {

namespace {

// Only the element kind counts, so packages, padstacks and symbols all take the symbol path.
bool isElement(int kind) { return kind == catalogue::kElementKind; }

// The design map that holds objects of the kind.
int32_t designMap(kernel::Kernel& kernel, int kind) {
  return isElement(kind) ? kernel.DB_DeviceMap() : kernel.DB_SymbMap();
}

// An open library handle that is closed on every way out.
class OpenLibrary {
 public:
  // mode 0 reads; -1 writes (saves and deletes need it).
  OpenLibrary(kernel::Kernel& kernel, const std::string& path, int kind, int32_t mode = 0)
      : kernel_(kernel), handle_(kernel.E_OpenLibrary(path, LibraryTypeCode(kind), mode)) {}
  // A handle of zero or below means the open failed, so there is nothing to close.
  ~OpenLibrary() {
    if (handle_ > 0) kernel_.E_CloseLibrary(handle_);
  }
  // Copying is forbidden so that one handle is closed exactly once.
  OpenLibrary(const OpenLibrary&) = delete;
  OpenLibrary& operator=(const OpenLibrary&) = delete;
  bool ok() const { return handle_ > 0; }
  int32_t handle() const { return handle_; }

 private:
  kernel::Kernel& kernel_;
  int32_t handle_;
};

}  // namespace

const char* LibraryTypeCode(int kind) { return isElement(kind) ? kElementLibraryType : kSymbolLibraryType; }

LibraryOperations::LibraryOperations(host::Services& services, const host::Presentation& presentation)
    : services_(services), presentation_(presentation) {}

// The name counts as found only when the library opens and opening that name for reading gives a
// positive result; a library that cannot be opened also yields 1.
int LibraryOperations::ObjectExists(int kind, const std::string& libraryPath, const std::string& name) {
  OpenLibrary library(services_.kernel, libraryPath, kind);
  if (!library.ok()) return 1;
  return services_.kernel.E_OpenLibToRead(library.handle(), name) > 0 ? 0 : 1;
}

int LibraryOperations::SaveCurrentObject(int kind, const std::string& libraryPath, const std::string& name) {
  kernel::Kernel& kernel = services_.kernel;
  // Slot 0 is the kernel's current device or symbol; when there is none, the library is never
  // opened.
  const int32_t object = isElement(kind) ? kernel.D_Device(0) : kernel.S_Symbol(0);
  if (object <= 0) return 1;
  OpenLibrary library(kernel, libraryPath, kind, -1);
  if (!library.ok() || kernel.E_OpenLibToWrite(library.handle(), name) <= 0) return 1;
  const int32_t saved = isElement(kind) ? kernel.D_SaveDevice(object) : kernel.S_SaveSymbol(object);
  // The write is closed whatever the save returned, and the destructor then closes the library.
  kernel.E_CloseLibWrite(library.handle());
  return saved > 0 ? 0 : 1;
}

int LibraryOperations::DeleteObject(int kind, const std::string& libraryPath, const std::string& name) {
  kernel::Kernel& kernel = services_.kernel;
  OpenLibrary library(kernel, libraryPath, kind, -1);
  // A name that cannot be opened for reading is reported as a failure before any delete is tried.
  if (!library.ok() || kernel.E_OpenLibToRead(library.handle(), name) <= 0) return 1;
  return kernel.E_DeleteLibObject(library.handle(), name) > 0 ? 0 : 1;
}

int32_t LibraryOperations::FindInProject(int kind, const std::string& name) {
  return catalogue::findInProject(services_.kernel, kind, name);
}

bool LibraryOperations::UsedInProject(int kind, const std::string& name) {
  return catalogue::usedInProject(services_.kernel, kind, name);
}

bool LibraryOperations::ConfirmDeleteUsedObject(int kind, const std::string& name) {
  // An object the design does not use needs no question and may always be deleted.
  if (!UsedInProject(kind, name)) return true;
  std::string text;
  // Packages get their own texts; every kind other than element and package gets the symbol texts.
  switch (kind) {
    case catalogue::kElementKind:
      text = services_.message("Selected Element Used in Project", "60171") + "\n" +
             services_.message("Deleting this Part will cause NetList corruption", "5053");
      break;
    case catalogue::kPackageKind:
      text = services_.message("Selected Package Used in Project", "5056") + "\n" +
             services_.message("Deleting this Package will cause NetList corruption", "5057");
      break;
    default:
      text = services_.message("Selected Symbol Used in Project", "5054") + "\n" +
             services_.message("Deleting this Symbol will cause NetList corruption", "5055");
      break;
  }
  text += "\n" + services_.message("Delete anyway ?", "1143");
  std::string title = presentation_.questionTitle;
  bool answer = false;
  // The caller receives whatever the profile's question returns.
  return services_.profile.question(text, title, answer);
}

bool LibraryOperations::DeleteFromProject(int kind, const std::string& name) {
  kernel::Kernel& kernel = services_.kernel;
  const int32_t object = FindInProject(kind, name);
  // The object must be found before the user is asked, and the kernel check only follows the
  // answer.
  if (object <= 0) return false;
  if (!ConfirmDeleteUsedObject(kind, name)) return false;
  const int32_t exists = isElement(kind) ? kernel.D_Device(object) : kernel.S_Symbol(object);
  if (exists == 0) return false;
  // The object is removed from the device map for elements and from the symbol map for every other
  // kind.
  return kernel.OM_Delete(designMap(kernel, kind), object) > 0;
}

void LibraryOperations::ReleaseCurrentObject(int kind) {
  kernel::Kernel& kernel = services_.kernel;
  const int32_t current = isElement(kind) ? kernel.D_Device(0) : kernel.S_Symbol(0);
  if (current > 0) kernel.OM_Delete(designMap(kernel, kind), current);
}

int32_t LibraryOperations::LoadObject(int kind, const std::string& libraryPath, const std::string& name) {
  kernel::Kernel& kernel = services_.kernel;
  OpenLibrary library(kernel, libraryPath, kind);
  // The name is checked first, so a missing name leaves the object in the current slot untouched.
  if (!library.ok() || kernel.E_OpenLibToRead(library.handle(), name) <= 0) return 0;
  ReleaseCurrentObject(kind);
  const int32_t loaded =
      isElement(kind) ? kernel.D_LoadDevice(library.handle()) : kernel.S_LoadSymbol(library.handle());
  // Zero or negative load results all come back as 0.
  return loaded > 0 ? loaded : 0;
}

}  // namespace kov::maintenance

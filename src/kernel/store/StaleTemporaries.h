#pragma once
// The temporary files writers of a library make beside it: `.<name>.<pid>-<serial>.tmp`
// while a rewrite writes the new file, `<name>.kovnew.<pid>.<serial>` while a
// new library is written. Their writer holds an flock on each from the moment it
// is made until it is renamed or removed, so a temporary whose lock can be had
// was left by a writer that is gone (killed): the lock tells, not the age.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov::kernel {

// The file name of the library (or other replaced file) whose temporary
// `fileName` is; nothing for any other name.
std::optional<std::string> temporaryOwner(std::string_view fileName);

// Opens `path` for reading and writing, creating it (open(2) `flags` such as
// O_EXCL or O_TRUNC added, and `mode`), and takes its flock. A file removed by
// another writer between its creation and the lock is made again. -1 (errno
// set) when it cannot be created. Where the file system has no flock the file
// stays unlocked, and no writer ever takes it for a stale one.
int openLockedTemporary(const std::string& path, int flags, unsigned mode);

// Removes the temporaries of the library at `library` whose writer is gone,
// matched by the library's exact name; nothing else is touched. The caller
// holds the library's writer lock. Failures are ignored: a temporary still
// there goes at a later writer's open.
void removeStaleTemporaries(const std::string& library);

struct LeftoverTemporary {
  std::string fileName;  // in the folder
  std::string library;   // the file name of the library it belongs to
};
// The temporaries in `folder` whose writer is gone, of any library, in name
// order. Nothing is removed.
std::vector<LeftoverTemporary> leftoverTemporaries(const std::string& folder);

}  // namespace kov::kernel

// Deleting and renaming whole library files under the writers' lock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/LibraryFile.h"
#include "kernel/store/StaleTemporaries.h"
#include "kernel/store/StoreFile.h"

namespace kov::kernel {

namespace {

bool fail(std::string* error, const std::string& text, int err) {
  if (error != nullptr) *error = text + ": " + std::strerror(err);
  errno = err;
  return false;
}

// The library at `path`, opened and locked against writers; the descriptor
// still names the file at `path` once locked. -1 after filling *error.
int lockLibrary(const std::string& path, StoreFile& file, std::string* error) {
  bool notRegular = false;
  struct stat opened {};
  int fd = StoreFile::openRegular(path, O_RDWR, &notRegular, &opened);
  if (fd < 0) return fail(error, notRegular ? "not a library file " + path : "cannot open " + path, errno), -1;
  file = StoreFile(fd);
  if (!file.tryLockWriters()) {
    const int err = errno;
    if (err == EWOULDBLOCK || err == EAGAIN)
      return fail(error, "library is open for writing: " + path, EWOULDBLOCK), -1;
    return fail(error, "cannot lock " + path, err), -1;
  }
  struct stat named {};
  if (stat(path.c_str(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
    return fail(error, "library was replaced meanwhile: " + path, EAGAIN), -1;
  return fd;
}

}  // namespace

bool LibraryFile::removeFile(const std::string& path, std::string* error) {
  StoreFile file;
  if (lockLibrary(path, file, error) < 0) return false;
  if (unlink(path.c_str()) != 0) return fail(error, "cannot delete " + path, errno);
  // No writer comes back under the name to remove what killed ones left of it.
  removeStaleTemporaries(path);
  StoreFile::syncFolderOf(path);
  return true;
}

bool LibraryFile::renameFile(const std::string& from, const std::string& to, std::string* error) {
  StoreFile file;
  if (lockLibrary(from, file, error) < 0) return false;
  int r = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (r != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
    // A file system without the no-replace rename: a second name, then the old one goes.
    r = link(from.c_str(), to.c_str());
    if (r == 0 && unlink(from.c_str()) != 0) {
      const int err = errno;
      unlink(to.c_str());
      return fail(error, "cannot rename " + from, err);
    }
  }
  if (r != 0) {
    const int err = errno;
    return fail(error, err == EEXIST ? to + " exists" : "cannot rename " + from + " to " + to, err);
  }
  removeStaleTemporaries(from);
  StoreFile::syncFolderOf(to);
  StoreFile::syncFolderOf(from);
  return true;
}

}  // namespace kov::kernel

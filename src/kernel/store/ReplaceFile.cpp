/*
 * Replaces a file's contents in one rename. begin follows symbolic links to the real target and
 * creates a locked, uniquely named hidden temporary beside it, carrying the old file's mode. write
 * fills the temporary; commit flushes it when asked, renames it over the target and flushes the
 * folder. Until the rename succeeds the destructor deletes the temporary, so an abandoned
 * replacement leaves the target as it was. replaceFile runs all three steps for one buffer.
 */
#include "kernel/store/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kernel/store/StaleTemporaries.h"

namespace kov::kernel {

namespace {

// Together with the pid this counter keeps temporary names apart across threads and processes.
std::atomic<unsigned> gSerial{0};

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool fail(std::string* error, const std::string& what) {
  if (error != nullptr) *error = what + ": " + std::strerror(errno);
  return false;
}

// The file a chain of symbolic links ends at (relative links resolved against
// their own folder); the path itself when it is no link.
std::string followLinks(std::string path) {
  // At most 40 hops, so a loop of links ends at the path the last hop reached instead of spinning
  // forever.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0) return path;
    link.resize(static_cast<std::size_t>(n));
    // A relative link such as ../lib read from /a/b/x resolves to /a/b/../lib.
    path = link.front() == '/' ? link : folderOf(path) + "/" + link;
  }
  return path;
}

}  // namespace

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool FileReplacement::begin(const std::string& target, std::string* error, unsigned newMode) {
  // Following links makes the rename replace the file a link points at, not the link itself.
  target_ = followLinks(target);
  struct stat old {};
  const bool existed = ::stat(target_.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) {
    errno = EINVAL;
    return fail(error, "not a regular file: " + target_);
  }
  const std::string folder = folderOf(target_);
  const auto slash = target_.rfind('/');
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  // Up to 64 names are tried. Only EEXIST moves on to the next serial; any other error stops at
  // once. For /d/lib in process 42 the first try is /d/.lib.42-0.tmp.
  for (int attempt = 0; attempt < 64 && fd_ < 0; ++attempt) {
    temporary_ = folder + "/." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(gSerial++) + ".tmp";
    // Locked for as long as it exists: a later writer removes it only once this one is gone.
    fd_ = openLockedTemporary(temporary_, O_EXCL, existed ? 0600 : newMode);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    // errno is saved across clear() so that the message reports the open's error.
    const int saved = errno;
    temporary_.clear();
    errno = saved;
    return fail(error, "cannot create a file beside " + target_);
  }
  // An existing target's permission bits are copied onto the temporary, so the replaced file keeps
  // them.
  if (existed && ::fchmod(fd_, old.st_mode & 07777) != 0) return fail(error, "cannot set the mode of " + temporary_);
  return true;
}

bool FileReplacement::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool FileReplacement::commit(std::string* error, bool sync) {
  // A second commit, or one after a failed begin, fails with EBADF instead of renaming a stale
  // name.
  if (fd_ < 0 || committed_) {
    errno = EBADF;
    return fail(error, "nothing to replace " + target_ + " with");
  }
  if (sync) {
    int r;
    do r = ::fsync(fd_);
    while (r < 0 && errno == EINTR);
    if (r != 0) return fail(error, "cannot flush " + temporary_);
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(error, "cannot replace " + target_);
  // Set right after the rename so that the destructor no longer unlinks the temporary's name,
  // which is now the target.
  committed_ = true;
  // A failed folder flush here returns false even though the target has already been replaced.
  if (sync && !syncFolderOf(target_)) return fail(error, "cannot flush the folder of " + target_);
  return true;
}

std::string replacedFile(const std::string& target) { return followLinks(target); }

// Hands the descriptor, and with it the temporary's lock, to the caller; the destructor then
// leaves it open.
int FileReplacement::releaseFd() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool replaceFile(const std::string& target, std::string_view content, std::string* error) {
  FileReplacement replacement;
  if (!replacement.begin(target, error)) return false;
  if (!replacement.write(content)) return fail(error, "cannot write " + replacement.temporary());
  return replacement.commit(error);
}

bool syncFolderOf(const std::string& path) {
  // folderOf gives "." for a bare name and "/" for a path directly under the root.
  const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int r;
  do r = ::fsync(fd);
  while (r < 0 && errno == EINTR);
  ::close(fd);
  return r == 0;
}

}  // namespace kov::kernel

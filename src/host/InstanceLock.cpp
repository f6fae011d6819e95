/*
 * Holds an exclusive, non-blocking flock on a per-user lock file; the descriptor stays open while
 * the lock is held, and release unlocks and closes it.
 */
#include "host/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kov::host {

bool InstanceLock::tryAcquire(const std::filesystem::path& folder) {
  if (held()) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = (folder / kFileName).string();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Only EWOULDBLOCK means another holder; any other failure lets the explorer run unlocked.
    const bool taken = errno == EWOULDBLOCK;
    ::close(fd);
    return !taken;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kov::host

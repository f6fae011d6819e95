/*
 * Implements StoreFile's positioned I/O, flushes and the two-stage writers' lock. Reads and writes
 * loop over pread and pwrite until every byte has moved, and each retries on EINTR; the flushes
 * retry on EINTR too. lockExclusive first takes an open file description lock on the single byte
 * at kGateOffset. Holding it, it polls the library's flock, and then lets the gate go. retryUntil
 * supplies the shared deadline and a pause that starts at 50 µs and doubles up to 2 ms. Closing
 * the descriptor drops both locks.
 */
#include "kernel/store/StoreFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

#include "kernel/store/ReplaceFile.h"

namespace kov::kernel {

namespace {

// The gate's byte: far past the end of any library, so that it never covers data.
constexpr off_t kGateOffset = off_t(1) << 62;
// Pause schedule of retryUntil: 50, 100, 200, 400, 800 and 1600 µs, then 2 ms for each later
// round, so a lock that has been let go is seen within about 2 ms.
constexpr auto kFirstStep = std::chrono::microseconds(50);
constexpr auto kMaxStep = std::chrono::milliseconds(2);

// F_OFD_SETLK never waits. It fails, with errno EAGAIN or EACCES, while another open file
// description holds a conflicting lock on the byte. Because the lock belongs to the description
// and not to the process, two StoreFiles opened separately in one process also exclude each other.
// Passing F_UNLCK lets the byte go.
bool gate(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kGateOffset;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// These errors mean the lock is held or the wait was interrupted, so trying again makes sense; any
// other error ends retryUntil with Failed.
bool busy(int err) { return err == EWOULDBLOCK || err == EAGAIN || err == EACCES || err == EINTR; }

// Retries `attempt` with a growing pause (capped short, so that a lock let go
// is noticed quickly) until it succeeds, fails for good or the deadline passes.
template <class F>
StoreFile::Lock retryUntil(StoreFile::Clock::time_point deadline, F&& attempt) {
  // The attempt comes before the clock is read, so a deadline that has already passed still gets
  // one try. Each pause is cut to the time left. Example with 120 µs left: try, sleep 50, try,
  // sleep about 70, try, then TimedOut.
  auto step = std::chrono::duration_cast<StoreFile::Clock::duration>(kFirstStep);
  while (true) {
    if (attempt()) return StoreFile::Lock::Acquired;
    if (!busy(errno)) return StoreFile::Lock::Failed;
    auto now = StoreFile::Clock::now();
    if (now >= deadline) return StoreFile::Lock::TimedOut;
    auto pause = std::min(step, deadline - now);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count();
    timespec ts{time_t(ns / 1000000000), long(ns % 1000000000)};
    // An interrupted nanosleep only makes the pause shorter; the next round tries again either
    // way.
    nanosleep(&ts, nullptr);
    step = std::min<StoreFile::Clock::duration>(step * 2, kMaxStep);
  }
}

}  // namespace

// The source is left at -1, so its destructor closes nothing.
StoreFile::StoreFile(StoreFile&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

StoreFile& StoreFile::operator=(StoreFile&& o) noexcept {
  // Without this guard, a self-move would close the descriptor it is about to keep.
  if (this != &o) {
    close();
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

void StoreFile::close() {
  if (fd_ >= 0) ::close(fd_);  // also releases the flock and the gate
  fd_ = -1;
}

int StoreFile::openRegular(const std::string& path, int flags, bool* notRegular, struct stat* st) {
  *notRegular = false;
  // O_NONBLOCK keeps open() from waiting on a FIFO with no writer. For a regular file the flag has
  // no effect on later reads and writes.
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  bool statted = fstat(fd, st) == 0;
  if (!statted || !S_ISREG(st->st_mode)) {
    // A file of another kind is reported as EINVAL, while a failed fstat keeps its own errno.
    // Either value is saved before close() can change it.
    int err = statted ? EINVAL : errno;
    *notRegular = statted;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// A short pread advances the pointer, the offset and the remaining count, and the loop asks again.
// A result of 0 means the file ended before n bytes.
bool StoreFile::readAt(uint64_t off, void* buf, size_t n) const {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t r = pread(fd_, p, n, off_t(off));
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) errno = ENODATA;  // the file ends before: it shrank
    if (r <= 0) return false;
    p += r;
    off += uint64_t(r);
    n -= size_t(r);
  }
  return true;
}

bool StoreFile::writeAt(uint64_t off, const void* buf, size_t n) {
  const auto* p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t r = pwrite(fd_, p, n, off_t(off));
    if (r < 0 && errno == EINTR) continue;
    // A write that moves no bytes counts as a failure, so the loop cannot spin without making
    // progress.
    if (r <= 0) return false;
    p += r;
    off += uint64_t(r);
    n -= size_t(r);
  }
  return true;
}

bool StoreFile::syncData() {
  int r;
  do r = fdatasync(fd_);
  while (r < 0 && errno == EINTR);
  return r == 0;
}

bool StoreFile::syncAll() {
  int r;
  do r = fsync(fd_);
  while (r < 0 && errno == EINTR);
  return r == 0;
}

// Each call runs a fresh fstat, so a file that another program has shrunk or grown is seen at
// once.
std::optional<uint64_t> StoreFile::size() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) return std::nullopt;
  return uint64_t(st.st_size);
}

StoreFile::Lock StoreFile::lockExclusive(Clock::time_point deadline) {
  // Both stages count against the one deadline, so time spent waiting at the gate shortens the
  // wait for the flock.
  Lock g = retryUntil(deadline, [&] { return gate(fd_, F_WRLCK); });
  if (g != Lock::Acquired) return g;
  Lock l = retryUntil(deadline, [&] { return flock(fd_, LOCK_EX | LOCK_NB) == 0; });
  // The gate is released whatever the flock's outcome. errno is saved around the release, so the
  // caller sees the flock's own error.
  int err = errno;
  gate(fd_, F_UNLCK);
  errno = err;
  return l;
}

// No gate is involved: this fails with EWOULDBLOCK while any other description holds the flock.
bool StoreFile::tryLockExclusive() { return flock(fd_, LOCK_EX | LOCK_NB) == 0; }

bool StoreFile::tryLockWriters() {
  if (!gate(fd_, F_WRLCK)) {
    // A gate held by someone else is reported as EWOULDBLOCK, the same errno as a held flock, so a
    // caller can treat both cases as "a writer is there".
    if (busy(errno)) errno = EWOULDBLOCK;
    return false;
  }
  const bool locked = flock(fd_, LOCK_EX | LOCK_NB) == 0;
  const int err = errno;
  gate(fd_, F_UNLCK);
  errno = err;
  return locked;
}

bool StoreFile::syncFolderOf(const std::string& path) { return kernel::syncFolderOf(path); }

}  // namespace kov::kernel

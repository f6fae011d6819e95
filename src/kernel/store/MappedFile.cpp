/*
 * Owns one descriptor and an optional read-only shared mapping of it. Reads go through the
 * mapping, which mapUpTo grows on demand, or through pread; writes always go through pwrite, never
 * through the mapping. close releases the mapping and the descriptor, and with the descriptor any
 * flock that lockExclusive took, so a move hands both over and leaves the source empty. The
 * flushes and the folder sync retry on EINTR.
 */
#include "kernel/store/MappedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "kernel/store/ReplaceFile.h"

namespace kov::kernel {

MappedFile::MappedFile(MappedFile&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), map_(std::exchange(o.map_, nullptr)), mapLen_(std::exchange(o.mapLen_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
  if (this != &o) {
    // The mapping and descriptor this object already holds are released first; otherwise they
    // would leak when o's are taken over.
    close();
    fd_ = std::exchange(o.fd_, -1);
    map_ = std::exchange(o.map_, nullptr);
    mapLen_ = std::exchange(o.mapLen_, 0);
  }
  return *this;
}

void MappedFile::close() {
  if (map_) munmap(map_, mapLen_);
  map_ = nullptr;
  mapLen_ = 0;
  if (fd_ >= 0) ::close(fd_);  // also releases the flock
  fd_ = -1;
}

// The mapping covers the whole file as fstat sizes it at this call, not just `end` bytes: with a
// 10 000-byte file and end 100, all 10 000 bytes are mapped. A mapping that is already long enough
// is kept. An empty file never maps.
bool MappedFile::mapUpTo(uint64_t end) {
  if (map_ && end <= mapLen_) return true;
  auto sz = size();
  if (!sz || *sz < end || *sz == 0) return false;
  void* p;
  // MREMAP_MAYMOVE lets the kernel move the mapping, which is why earlier data() pointers are
  // invalid after a remap.
  if (map_)
    p = mremap(map_, mapLen_, *sz, MREMAP_MAYMOVE);
  else
    p = mmap(nullptr, *sz, PROT_READ, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) return false;
  map_ = static_cast<unsigned char*>(p);
  mapLen_ = *sz;
  return true;
}

void MappedFile::prefault(uint64_t end) const {
#ifdef MADV_POPULATE_READ
  if (map_) madvise(map_, end < mapLen_ ? end : mapLen_, MADV_POPULATE_READ);  // older kernels: EINVAL, no harm
#else
  (void)end;
#endif
}

// Loops until all n bytes have arrived. A return of 0, meaning end of file before n bytes, counts
// as failure, so a file that is too short gives false, never a partly filled buffer reported as
// success.
bool MappedFile::readAt(uint64_t off, void* buf, size_t n) const {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t r = pread(fd_, p, n, off_t(off));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    off += uint64_t(r);
    n -= size_t(r);
  }
  return true;
}

bool MappedFile::writeAt(uint64_t off, const void* buf, size_t n) {
  const auto* p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t r = pwrite(fd_, p, n, off_t(off));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    off += uint64_t(r);
    n -= size_t(r);
  }
  return true;
}

bool MappedFile::syncData() {
  int r;
  do r = fdatasync(fd_);
  while (r < 0 && errno == EINTR);
  return r == 0;
}

bool MappedFile::syncAll() {
  int r;
  do r = fsync(fd_);
  while (r < 0 && errno == EINTR);
  return r == 0;
}

std::optional<uint64_t> MappedFile::size() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) return std::nullopt;
  return uint64_t(st.st_size);
}

bool MappedFile::lockExclusive(int timeoutMs) {
  // Polling with a short sleep instead of a blocking flock: a writer that never
  // lets go turns into a failed open instead of a hang.
  int waitedUs = 0, stepUs = 200;
  while (true) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    // With timeoutMs 0 there is exactly one try. Otherwise each sleep doubles from 200 µs until
    // one step reaches 25.6 ms, where it stays. waitedUs adds up the requested sleeps, not
    // measured time.
    if (waitedUs >= timeoutMs * 1000) return false;
    timespec ts{0, long(stepUs) * 1000};
    nanosleep(&ts, nullptr);
    waitedUs += stepUs;
    if (stepUs < 20000) stepUs *= 2;
  }
}

bool MappedFile::syncFolderOf(const std::string& path) { return kernel::syncFolderOf(path); }

}  // namespace kov::kernel

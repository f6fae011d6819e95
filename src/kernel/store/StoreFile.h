#pragma once
// An open library file: descriptor, positioned I/O with EINTR and
// short-transfer handling, flushes and the writers' queued lock. Nothing is
// mapped: another program may shrink the file at any time (cp over it, a
// truncation), and a read past its end must fail instead of raising SIGBUS.
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kov::kernel {

class StoreFile {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Lock { Acquired, TimedOut, Failed };

  StoreFile() = default;
  explicit StoreFile(int fd) : fd_(fd) {}
  ~StoreFile() { close(); }
  StoreFile(StoreFile&& o) noexcept;
  StoreFile& operator=(StoreFile&& o) noexcept;
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;

  // Opens `path` only when it is a regular file, without blocking on the way:
  // a FIFO or device under a library's name would block open() or read()
  // forever. -1 when it cannot be opened (errno set); *notRegular tells a
  // file of another kind apart.
  static int openRegular(const std::string& path, int flags, bool* notRegular, struct stat* st);

  int fd() const { return fd_; }
  void close();

  // False on an error or when the file ends before n bytes (it shrank).
  bool readAt(uint64_t off, void* buf, size_t n) const;
  bool writeAt(uint64_t off, const void* buf, size_t n);
  bool syncData();  // fdatasync: a commit point
  bool syncAll();   // fsync: a finished new file before it is renamed into place
  std::optional<uint64_t> size() const;

  // The writers' lock, in two stages so that a waiting writer is served next
  // instead of racing a writer that saves in a loop: first the gate (an open
  // file description lock on one byte far past any library's end), then,
  // holding it, the library's flock, then the gate is let go. Only the gate's
  // holder asks for the flock, so it gets it as soon as the writer in front
  // closes; a writer coming back for the next save waits at the gate behind
  // it. Gives up at the deadline.
  Lock lockExclusive(Clock::time_point deadline);
  // The flock alone, without waiting: a new file nobody else can know yet.
  bool tryLockExclusive();
  // The writers' lock without waiting: false when a writer holds the library
  // or waits at its gate (errno EWOULDBLOCK), so that nothing it writes is lost.
  bool tryLockWriters();
  // Flushes the folder holding `path`, so that a rename or new name survives a power cut.
  static bool syncFolderOf(const std::string& path);

 private:
  int fd_ = -1;
};

}  // namespace kov::kernel

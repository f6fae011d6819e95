#pragma once
// An open library file: descriptor, read-only shared mapping, positioned I/O
// with EINTR and short-transfer handling, flushes and the writer's lock.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kov::kernel {

class MappedFile {
 public:
  MappedFile() = default;
  explicit MappedFile(int fd) : fd_(fd) {}
  ~MappedFile() { close(); }
  MappedFile(MappedFile&& o) noexcept;
  MappedFile& operator=(MappedFile&& o) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  int fd() const { return fd_; }
  void close();

  // Maps the file as it is now so that at least `end` bytes are visible;
  // false when the file is shorter. Pointers from data() stay valid until the
  // next call that remaps.
  bool mapUpTo(uint64_t end);
  const unsigned char* data() const { return map_; }
  uint64_t mapped() const { return mapLen_; }

  // Asks the kernel to map the first `end` bytes in one go (a hint: listing
  // touches every page of the log, one fault per page would cost more).
  void prefault(uint64_t end) const;

  bool readAt(uint64_t off, void* buf, size_t n) const;
  bool writeAt(uint64_t off, const void* buf, size_t n);
  bool syncData();  // fdatasync: a commit point
  bool syncAll();   // fsync: a finished new file before it is renamed into place
  std::optional<uint64_t> size() const;

  // Exclusive flock, retried until timeoutMs has passed.
  bool lockExclusive(int timeoutMs);
  // Flushes the folder holding `path`, so that a rename or new name survives a power cut.
  static bool syncFolderOf(const std::string& path);

 private:
  int fd_ = -1;
  unsigned char* map_ = nullptr;
  uint64_t mapLen_ = 0;
};

}  // namespace kov::kernel

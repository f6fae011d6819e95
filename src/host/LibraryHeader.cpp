#include "host/LibraryHeader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "kernel/store/LibHeader.h"

namespace kov::host {

namespace {

int32_t littleEndian32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

class FileHandle {
 public:
  // Without blocking: a FIFO named like a library must not hang the listing.
  explicit FileHandle(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool isRegularFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool canOpenForReading(const std::string& path) {
  FileHandle file(path);
  return file.fd() >= 0 && isRegularFile(file.fd());
}

std::optional<LibraryHeader> readLibraryHeader(const std::string& path) {
  FileHandle file(path);
  if (file.fd() < 0 || !isRegularFile(file.fd())) return std::nullopt;
  std::array<unsigned char, 2 * kernel::libfmt::kHeaderSize> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(file.fd(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // The size after the copies: a writer appends its record before the header
  // that counts it, so a size taken first could make the newer copy look cut off.
  struct stat st {};
  if (got < 20 || ::fstat(file.fd(), &st) != 0) return std::nullopt;
  // A commit stopped between the two copies, or a file of writers that wrote
  // copy B first, has copy B a commit ahead: that copy is in effect.
  if (got == bytes.size()) {
    if (const auto header = kernel::LibHeader::inEffect(bytes.data(), static_cast<uint64_t>(st.st_size)))
      return LibraryHeader{static_cast<int32_t>(header->sequence), static_cast<int32_t>(header->count)};
  }
  return LibraryHeader{littleEndian32(bytes.data() + 12), littleEndian32(bytes.data() + 16)};
}

std::optional<LibraryStamp> stampOf(const std::string& path, const LibraryHeader& header) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  LibraryStamp stamp;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  stamp.size = static_cast<int64_t>(st.st_size);
  stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.header = header;
  return stamp;
}

}  // namespace kov::host

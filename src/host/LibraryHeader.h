#pragma once
// The one thing the explorer reads from a library file itself: the header's
// two little-endian 32-bit integers at byte offsets 12 and 16, the second
// being the number of objects, taken from the header copy in effect (copy B
// at 96 when it is a commit ahead of copy A).
#include <cstdint>
#include <optional>
#include <string>

namespace kov::host {

struct LibraryHeader {
  int32_t offset12 = 0;  // read and not used for the count
  int32_t count = 0;     // objects in the library
};

// Whether the file can be opened for reading.
bool canOpenForReading(const std::string& path);
// The header of a library file; nullopt when it cannot be read.
std::optional<LibraryHeader> readLibraryHeader(const std::string& path);

// What identifies one state of a library file: where it lives on disk, its
// size and time, and its header. A file whose stamp is unchanged holds the
// objects it held when the stamp was taken.
struct LibraryStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  LibraryHeader header;
  bool operator==(const LibraryStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs &&
           header.offset12 == o.header.offset12 && header.count == o.header.count;
  }
};
std::optional<LibraryStamp> stampOf(const std::string& path, const LibraryHeader& header);

}  // namespace kov::host

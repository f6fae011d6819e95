#pragma once
// The library file header: layout constants and one 96-byte header copy.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kov::kernel {

namespace libfmt {
inline constexpr size_t kHeaderSize = 96;
inline constexpr uint64_t kHeaderA = 0;   // the commit point, written first; the explorer reads its count at 16
inline constexpr uint64_t kHeaderB = 96;  // the copy written after A at every commit
inline constexpr uint64_t kTableOffset = 256;
inline constexpr uint64_t kSlotSize = 16;
inline constexpr uint64_t kSlotEmpty = 0;
inline constexpr uint64_t kSlotDeleted = 1;
inline constexpr uint64_t kMinCapacity = 64;
inline constexpr uint64_t kMaxCapacity = uint64_t(1) << 28;
inline constexpr uint32_t kFormatVersion = 1;
}  // namespace libfmt

class LibHeader {
 public:
  static constexpr uint64_t kNoIntent = ~uint64_t(0);

  uint32_t type = 0;
  uint32_t sequence = 0;  // commit sequence (the u32 at offset 12)
  uint32_t count = 0;     // live objects (the u32 at offset 16)
  uint64_t capacity = libfmt::kMinCapacity;
  uint64_t logEnd = 0;      // end of committed records; later bytes are ignored
  uint64_t deadBytes = 0;   // bytes of superseded and deleted records
  uint64_t tombstones = 0;  // slots marked deleted
  // The slot change of the last commit, replayed on open (the slot itself is
  // written after the header, so a crash in between loses nothing).
  uint64_t intentSlot = kNoIntent;
  uint64_t intentValue = 0;
  uint32_t intentHash = 0;
  // The name index: the order record at orderAt ends at tailStart; records
  // from there to logEnd (the tail) were written after it. 0, 0: no index.
  uint64_t orderAt = 0;
  uint64_t tailStart = 0;

  uint64_t logStart() const { return libfmt::kTableOffset + capacity * libfmt::kSlotSize; }
  uint64_t liveBytes() const { return logEnd - logStart() - deadBytes; }
  bool indexed() const { return orderAt != 0; }

  static bool hasMagic(const unsigned char in[libfmt::kHeaderSize]);
  void encode(unsigned char out[libfmt::kHeaderSize]) const;
  // Magic, version and CRC; nullopt when the copy is not an intact header.
  static std::optional<LibHeader> decode(const unsigned char in[libfmt::kHeaderSize]);
  // The copy in effect of the two at the start of a file of fileSize bytes:
  // of the intact, consistent copies the one with the higher sequence.
  static std::optional<LibHeader> inEffect(const unsigned char copies[2 * libfmt::kHeaderSize], uint64_t fileSize);
  // Whether the fields describe a possible library in a file of fileSize bytes.
  bool consistent(uint64_t fileSize) const;
  // Serial comparison, so that the sequence may wrap.
  bool newerThan(const LibHeader& o) const { return int32_t(sequence - o.sequence) > 0; }
  bool operator==(const LibHeader&) const = default;
};

}  // namespace kov::kernel

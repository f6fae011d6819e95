#pragma once
// The name index of a library file: one record in the log listing the objects
// in name order, written by every rewrite of the file.
//   head: u32 magic "KORD", u32 0, u64 total length, u64 entry count,
//         u32 entries per block (256), u32 CRC-32 of the head's bytes before it;
//   blocks of up to 256 entries, each {entries..., u32 CRC-32 of the entries};
//   entry: u64 record offset, u64 LibName::sortPrefix(name).
// Comparing prefixes settles most steps of a search without reading records.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kov::kernel {

class OrderRecord {
 public:
  static constexpr uint32_t kMagic = 0x44524F4Bu;  // "KORD"
  static constexpr uint64_t kHeadSize = 32;
  static constexpr uint64_t kPerBlock = 256;
  static constexpr uint64_t kEntrySize = 16;
  static constexpr uint64_t kBlockSize = kPerBlock * kEntrySize + 4;

  struct Entry {
    uint64_t offset = 0;
    uint64_t prefix = 0;
  };
  struct Head {
    uint64_t length = 0;
    uint64_t count = 0;
  };

  static uint64_t blocksFor(uint64_t count) { return (count + kPerBlock - 1) / kPerBlock; }
  static uint64_t sizeFor(uint64_t count) { return kHeadSize + count * kEntrySize + blocksFor(count) * 4; }
  // Where block b starts, from the start of the record.
  static uint64_t blockAt(uint64_t b) { return kHeadSize + b * kBlockSize; }
  // Bytes of blocks first..first+n-1 of a record of `count` entries.
  static uint64_t blocksSize(uint64_t first, uint64_t n, uint64_t count);

  static std::string encode(const std::vector<Entry>& entries);
  // The head at p (kHeadSize bytes); nullopt when it is not one.
  static std::optional<Head> parseHead(const unsigned char* p);
  // Appends the entries of the blocks first.. at p (blocksSize bytes) to out;
  // false when a block fails its CRC.
  static bool decodeBlocks(const unsigned char* p, uint64_t first, uint64_t n, uint64_t count, std::vector<Entry>& out);
};

}  // namespace kov::kernel

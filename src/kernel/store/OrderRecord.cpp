/*
 * Builds and checks the name-index record laid out in OrderRecord.h. encode writes the head and
 * every CRC-guarded block in one buffer. A reader calls parseHead on the first 32 bytes,
 * blocksSize to learn how many bytes a run of blocks spans, and decodeBlocks to check and unpack
 * them. Every block but the last is full, so a block's position follows from its index.
 */
#include "kernel/store/OrderRecord.h"

#include <algorithm>

#include "kernel/store/Crc32.h"
#include "kernel/store/Endian.h"

namespace kov::kernel {

// With 600 entries there are 3 blocks. first 1 and n 5 give last 3 and 344 entries (600 − 256), so
// 344·16 + 2·4 = 5512 bytes.
uint64_t OrderRecord::blocksSize(uint64_t first, uint64_t n, uint64_t count) {
  uint64_t blocks = blocksFor(count);
  if (first >= blocks || n == 0) return 0;
  uint64_t last = std::min(first + n, blocks);  // one past
  uint64_t entries = std::min(last * kPerBlock, count) - first * kPerBlock;
  return entries * kEntrySize + (last - first) * 4;
}

std::string OrderRecord::encode(const std::vector<Entry>& entries) {
  std::string out(sizeFor(entries.size()), '\0');
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  le::store32(p, kMagic);
  // parseHead checks this length against sizeFor(count), so a head whose count and length disagree
  // is rejected.
  le::store64(p + 8, out.size());
  le::store64(p + 16, entries.size());
  le::store32(p + 24, uint32_t(kPerBlock));
  le::store32(p + 28, Crc32::compute(p, 28));
  unsigned char* q = p + kHeadSize;
  for (size_t i = 0; i < entries.size(); i += kPerBlock) {
    size_t n = std::min<size_t>(kPerBlock, entries.size() - i);
    for (size_t k = 0; k < n; ++k) {
      le::store64(q + k * kEntrySize, entries[i + k].offset);
      le::store64(q + k * kEntrySize + 8, entries[i + k].prefix);
    }
    // Each block's CRC follows its entries directly; the last block may hold fewer than kPerBlock
    // entries.
    le::store32(q + n * kEntrySize, Crc32::compute(q, n * kEntrySize));
    q += n * kEntrySize + 4;
  }
  return out;
}

std::optional<OrderRecord::Head> OrderRecord::parseHead(const unsigned char* p) {
  // The word at offset 4 must be zero.
  if (le::load32(p) != kMagic || le::load32(p + 4) != 0 || le::load32(p + 24) != kPerBlock) return std::nullopt;
  if (le::load32(p + 28) != Crc32::compute(p, 28)) return std::nullopt;
  Head h{le::load64(p + 8), le::load64(p + 16)};
  // The 2^40 limit keeps sizeFor within 64 bits.
  if (h.count > (uint64_t(1) << 40) || h.length != sizeFor(h.count)) return std::nullopt;
  return h;
}

bool OrderRecord::decodeBlocks(const unsigned char* p, uint64_t first, uint64_t n, uint64_t count,
                               std::vector<Entry>& out) {
  uint64_t blocks = blocksFor(count);
  for (uint64_t b = first; b < first + n && b < blocks; ++b) {
    uint64_t k = std::min(kPerBlock, count - b * kPerBlock);
    // p must point at block `first`, since the blocks are read back to back from there.
    if (le::load32(p + k * kEntrySize) != Crc32::compute(p, k * kEntrySize)) return false;
    for (uint64_t i = 0; i < k; ++i)
      out.push_back({le::load64(p + i * kEntrySize), le::load64(p + i * kEntrySize + 8)});
    p += k * kEntrySize + 4;
  }
  return true;
}

}  // namespace kov::kernel

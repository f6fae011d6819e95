#include "kernel/store/LibraryBuilder.h"

#include <algorithm>
#include <string>

#include "kernel/store/Endian.h"

namespace kov::kernel {

uint64_t LibraryBuilder::capacityFor(uint64_t count) {
  uint64_t cap = libfmt::kMinCapacity;
  while (count * 10 > cap * 3 && cap < libfmt::kMaxCapacity) cap *= 2;
  return cap;
}

std::optional<LibHeader> LibraryBuilder::writeTo(StoreFile& file, uint64_t minCount) const {
  using namespace libfmt;
  uint64_t want = std::max<uint64_t>(records_.size(), minCount);
  LibHeader h;
  h.type = uint32_t(type_);
  h.sequence = sequence_;
  h.count = uint32_t(records_.size());
  h.capacity = capacityFor(want);
  if (want * 10 > h.capacity * 3 || records_.size() > UINT32_MAX) return std::nullopt;

  // Place the records in the table first, then lay them out in slot order:
  // a scan of the table (listing) then reads the log front to back.
  constexpr uint32_t kFree = UINT32_MAX;
  std::vector<uint32_t> at(h.capacity, kFree);  // slot -> record index
  uint64_t mask = h.capacity - 1;
  for (uint32_t r = 0; r < records_.size(); ++r) {
    uint64_t i = records_[r].hash & mask;
    while (at[i] != kFree) i = (i + 1) & mask;
    at[i] = r;
  }
  std::vector<unsigned char> table(h.capacity * kSlotSize, 0);
  uint64_t offset = h.logStart();
  for (uint64_t i = 0; i < h.capacity; ++i) {
    if (at[i] == kFree) continue;
    const Entry& e = records_[at[i]];
    le::store64(&table[i * kSlotSize], offset);
    le::store32(&table[i * kSlotSize + 8], e.hash);
    offset += e.record.size();
  }
  h.logEnd = offset;

  unsigned char head[kTableOffset] = {};
  h.encode(head + kHeaderA);
  h.encode(head + kHeaderB);
  if (!file.writeAt(0, head, sizeof head) || !file.writeAt(kTableOffset, table.data(), table.size()))
    return std::nullopt;

  // Records go out in large sequential writes.
  constexpr size_t kChunk = size_t(1) << 20;
  std::string buf;
  buf.reserve(kChunk);
  uint64_t pos = h.logStart();
  for (uint32_t r : at) {
    if (r == kFree) continue;
    buf.append(records_[r].record);
    if (buf.size() >= kChunk) {
      if (!file.writeAt(pos, buf.data(), buf.size())) return std::nullopt;
      pos += buf.size();
      buf.clear();
    }
  }
  if (!buf.empty() && !file.writeAt(pos, buf.data(), buf.size())) return std::nullopt;
  return h;
}

}  // namespace kov::kernel

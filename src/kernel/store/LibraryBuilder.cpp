/*
 * Lays out a whole library file from scratch. capacityFor picks the table size; writeTo sorts the
 * added records by name and assigns their log offsets. It then builds the order record and a table
 * holding an offset and a hash per slot, and writes both header copies, the table and the log.
 * records_ holds only views, so the caller's bytes must outlive writeTo.
 */
#include "kernel/store/LibraryBuilder.h"

#include <algorithm>
#include <string>

#include "kernel/store/Endian.h"
#include "kernel/store/LibName.h"
#include "kernel/store/LibRecord.h"
#include "kernel/store/OrderRecord.h"

namespace kov::kernel {

uint64_t LibraryBuilder::capacityFor(uint64_t count) {
  // Doubling stops once the load is at most 30%: for a count of 100 it stops at the first cap with
  // cap*3 >= 1000.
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
  // capacityFor stops at kMaxCapacity, so a count too large for it still fails the 30% test here
  // and the build is refused.
  if (want * 10 > h.capacity * 3 || records_.size() > UINT32_MAX) return std::nullopt;

  // The log holds the records in name order, then the name index: a listing
  // reads the records of a page side by side.
  std::vector<std::string_view> names(records_.size());
  for (size_t r = 0; r < records_.size(); ++r) {
    auto head =
        LibRecord::parse(reinterpret_cast<const unsigned char*>(records_[r].record.data()), records_[r].record.size());
    // Every added record must parse; a single malformed one fails the whole build before anything
    // is written.
    if (!head) return std::nullopt;
    names[r] = head->name;
  }
  // Small keys first (16 folded bytes); full names only when they tie.
  struct Key {
    uint64_t k0, k1;
    uint32_t index;
  };
  std::vector<Key> order(records_.size());
  for (uint32_t r = 0; r < records_.size(); ++r)
    order[r] = {LibName::sortPrefix(names[r]), LibName::sortPrefix(names[r], 8), r};
  std::sort(order.begin(), order.end(), [&](const Key& a, const Key& b) {
    if (a.k0 != b.k0) return a.k0 < b.k0;
    if (a.k1 != b.k1) return a.k1 < b.k1;
    // Full names are compared only when both 8-byte prefixes tie; compare then settles case ties
    // by raw bytes, so the order is total.
    return LibName::compare(names[a.index], names[b.index]) < 0;
  });
  std::vector<uint64_t> offsetOf(records_.size());
  std::vector<OrderRecord::Entry> index(records_.size());
  uint64_t offset = h.logStart();
  for (size_t i = 0; i < order.size(); ++i) {
    offsetOf[order[i].index] = offset;
    // Index entry i is the i-th record in name order: its final log offset and first prefix.
    index[i] = {offset, order[i].k0};
    offset += records_[order[i].index].record.size();
  }
  const std::string orderRecord = OrderRecord::encode(index);
  h.orderAt = offset;
  h.tailStart = h.logEnd = offset + orderRecord.size();
  h.deadBytes = orderRecord.size();  // not an object: dead space to the table

  std::vector<unsigned char> table(h.capacity * kSlotSize, 0);
  uint64_t mask = h.capacity - 1;
  for (uint32_t r = 0; r < records_.size(); ++r) {
    // Open addressing by linear probing: start at the hash masked by capacity-1, then step to the
    // next slot, wrapping at the end.
    uint64_t i = records_[r].hash & mask;
    while (le::load64(&table[i * kSlotSize]) != kSlotEmpty) i = (i + 1) & mask;
    le::store64(&table[i * kSlotSize], offsetOf[r]);
    le::store32(&table[i * kSlotSize + 8], records_[r].hash);
  }

  unsigned char head[kTableOffset] = {};
  // Both header copies start identical.
  h.encode(head + kHeaderA);
  h.encode(head + kHeaderB);
  if (!file.writeAt(0, head, sizeof head) || !file.writeAt(kTableOffset, table.data(), table.size()))
    return std::nullopt;

  // Records go out in large sequential writes.
  constexpr size_t kChunk = size_t(1) << 20;
  std::string buf;
  buf.reserve(kChunk);
  uint64_t pos = h.logStart();
  auto put = [&](std::string_view bytes) {
    buf.append(bytes);
    // Bytes are written only once a megabyte has gathered; whatever is left is written after the
    // loop.
    if (buf.size() < kChunk) return true;
    bool ok = file.writeAt(pos, buf.data(), buf.size());
    pos += buf.size();
    buf.clear();
    return ok;
  };
  for (const Key& k : order)
    if (!put(records_[k.index].record)) return std::nullopt;
  if (!put(orderRecord)) return std::nullopt;
  if (!buf.empty() && !file.writeAt(pos, buf.data(), buf.size())) return std::nullopt;
  return h;
}

}  // namespace kov::kernel

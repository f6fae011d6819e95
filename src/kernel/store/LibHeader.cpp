/*
 * Encodes and decodes one 96-byte header copy and picks which of the two copies at the file start
 * is in effect. A copy counts only if its magic, CRC, version and field ranges all pass.
 */
#include "kernel/store/LibHeader.h"

#include <cstring>

#include "kernel/store/Crc32.h"
#include "kernel/store/Endian.h"

namespace kov::kernel {

namespace {
constexpr char kMagic[8] = {'K', 'O', 'V', 'L', 'I', 'B', '\r', '\n'};
// 92: the CRC covers every byte before it, and the last field ends exactly there.
constexpr size_t kCrcOffset = libfmt::kHeaderSize - 4;
}  // namespace

bool LibHeader::hasMagic(const unsigned char in[libfmt::kHeaderSize]) { return std::memcmp(in, kMagic, 8) == 0; }

void LibHeader::encode(unsigned char out[libfmt::kHeaderSize]) const {
  std::memset(out, 0, libfmt::kHeaderSize);
  std::memcpy(out, kMagic, 8);
  le::store32(out + 8, type);
  le::store32(out + 12, sequence);
  le::store32(out + 16, count);
  le::store32(out + 20, libfmt::kFormatVersion);
  le::store64(out + 24, capacity);
  le::store64(out + 32, logEnd);
  le::store64(out + 40, deadBytes);
  le::store64(out + 48, tombstones);
  le::store64(out + 56, intentSlot);
  le::store64(out + 64, intentValue);
  le::store32(out + 72, intentHash);
  le::store64(out + 76, orderAt);
  le::store64(out + 84, tailStart);
  // Computed last, over the bytes just written, so any later change to a field invalidates the
  // copy.
  le::store32(out + kCrcOffset, Crc32::compute(out, kCrcOffset));
}

std::optional<LibHeader> LibHeader::decode(const unsigned char in[libfmt::kHeaderSize]) {
  if (!hasMagic(in)) return std::nullopt;
  // Checked before the version, so a torn or garbled copy is refused whatever its version bytes
  // say.
  if (le::load32(in + kCrcOffset) != Crc32::compute(in, kCrcOffset)) return std::nullopt;
  if (le::load32(in + 20) != libfmt::kFormatVersion) return std::nullopt;
  LibHeader h;
  h.type = le::load32(in + 8);
  h.sequence = le::load32(in + 12);
  h.count = le::load32(in + 16);
  h.capacity = le::load64(in + 24);
  h.logEnd = le::load64(in + 32);
  h.deadBytes = le::load64(in + 40);
  h.tombstones = le::load64(in + 48);
  h.intentSlot = le::load64(in + 56);
  h.intentValue = le::load64(in + 64);
  h.intentHash = le::load32(in + 72);
  h.orderAt = le::load64(in + 76);
  h.tailStart = le::load64(in + 84);
  return h;
}

std::optional<LibHeader> LibHeader::inEffect(const unsigned char copies[2 * libfmt::kHeaderSize], uint64_t fileSize) {
  std::optional<LibHeader> a = decode(copies + libfmt::kHeaderA), b = decode(copies + libfmt::kHeaderB);
  if (a && !a->consistent(fileSize)) a.reset();
  if (b && !b->consistent(fileSize)) b.reset();
  // On equal sequences newerThan is false and A wins. Across a wrap, A at 0xFFFFFFFF and B at 0
  // give 0 - 0xFFFFFFFF = 1 > 0, so B wins.
  if (a && b) return b->newerThan(*a) ? b : a;
  return a ? a : b;
}

bool LibHeader::consistent(uint64_t fileSize) const {
  using namespace libfmt;
  if (type != 1 && type != 2) return false;
  // Power of two: for 64, 64 & 63 is 0.
  if (capacity < kMinCapacity || capacity > kMaxCapacity || (capacity & (capacity - 1))) return false;
  // With capacity 64 the log starts at 256 + 64 * 16 = 1280.
  if (logEnd < logStart() || logEnd > fileSize) return false;
  if (deadBytes > logEnd - logStart()) return false;
  // At least one empty slot must remain, or a lookup could probe forever.
  if (uint64_t(count) + tombstones >= capacity) return false;  // a free slot always ends a probe
  if (orderAt != 0 || tailStart != 0) {
    // Either both are 0 or the order record lies inside the log and ends no later than logEnd.
    if (orderAt < logStart() || orderAt >= tailStart || tailStart > logEnd) return false;
  }
  if (intentSlot != kNoIntent) {
    if (intentSlot >= capacity) return false;
    // The intent value is either an offset inside the committed log or one of the two slot
    // markers.
    bool record = intentValue >= logStart() && intentValue < logEnd;
    if (!record && intentValue != kSlotEmpty && intentValue != kSlotDeleted) return false;
  }
  return true;
}

}  // namespace kov::kernel

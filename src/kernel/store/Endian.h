/*
 * Reads and writes fixed-width integers least significant byte first, one byte at a time, so
 * results match on any host byte order and pointer alignment.
 */
#pragma once
// Little-endian loads and stores for the library file format (host order and alignment free).
#include <cstdint>

namespace kov::kernel::le {

inline uint16_t load16(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  // The bytes are promoted to int before shifting. For example, bytes 0x34, 0x12 give 0x1234.
  return uint16_t(b[0] | b[1] << 8);
}
inline uint32_t load32(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
inline uint64_t load64(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return uint64_t(load32(b)) | uint64_t(load32(b + 4)) << 32;
}
inline void store16(void* p, uint16_t v) {
  auto* b = static_cast<unsigned char*>(p);
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
}
inline void store32(void* p, uint32_t v) {
  auto* b = static_cast<unsigned char*>(p);
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
}
inline void store64(void* p, uint64_t v) {
  auto* b = static_cast<unsigned char*>(p);
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
}

}  // namespace kov::kernel::le

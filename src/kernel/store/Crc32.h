#pragma once
// CRC-32 (IEEE 802.3, reflected, polynomial 0xEDB88320) for library headers and records.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kov::kernel {

class Crc32 {
 public:
  // Continues a running CRC: update(update(0, a), b) == compute(a + b).
  static uint32_t update(uint32_t crc, const void* data, size_t size);
  static uint32_t compute(const void* data, size_t size) { return update(0, data, size); }
  static uint32_t compute(std::string_view s) { return update(0, s.data(), s.size()); }
};

}  // namespace kov::kernel

#pragma once
// One record of the library log:
//   u32 magic, u32 total length, u32 CRC-32 of everything after it,
//   u8 kind, u16 name length, u32 description length, u32 body length,
//   name, description, body.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/Objects.h"

namespace kov::kernel {

class LibRecord {
 public:
  static constexpr uint32_t kMagic = 0x4345524Bu;  // "KREC"
  static constexpr uint64_t kHeadSize = 23;
  static constexpr uint64_t kMaxLength = uint64_t(1) << 30;  // refuse absurd objects

  struct Head {
    uint32_t length = 0;
    uint32_t crc = 0;
    ObjectKind kind = ObjectKind::Element;
    std::string_view name, description, body;  // views into the parsed bytes
  };

  // The record bytes; empty when name or record size is out of range.
  static std::string build(std::string_view name, std::string_view description, ObjectKind kind, std::string_view body);
  // Parses the head of a record that may use at most `avail` bytes at p; every
  // length is checked against avail. Does not verify the CRC.
  static std::optional<Head> parse(const unsigned char* p, uint64_t avail);
  static bool crcOk(const unsigned char* p, const Head& h);
};

}  // namespace kov::kernel

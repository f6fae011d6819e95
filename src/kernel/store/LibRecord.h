#pragma once
// One record of the library log:
//   u32 magic, u32 total length, u32 CRC-32 of everything after it,
//   u8 kind, u16 name length, u32 description length, u32 body length,
//   name, description, body.
// A delete marker is a record of kind 0xFF with the deleted name and nothing
// else: it tells readers of the name index that the name left the library.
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
  static constexpr uint8_t kDeleteMarker = 0xFF;

  struct Head {
    uint32_t length = 0;
    uint32_t crc = 0;
    ObjectKind kind = ObjectKind::Element;
    std::string_view name, description, body;  // views into the parsed bytes
    bool deleted = false;                      // a delete marker (kind is then meaningless)
  };

  // The record bytes; empty when name or record size is out of range.
  static std::string build(std::string_view name, std::string_view description, ObjectKind kind, std::string_view body);
  static std::string buildDeleteMarker(std::string_view name);
  // Parses the head of a record that may use at most `avail` bytes at p; every
  // length is checked against avail. Does not verify the CRC. Delete markers
  // only when asked for.
  static std::optional<Head> parse(const unsigned char* p, uint64_t avail, bool markers = false);
  // The head, name and description only: they lie in the `avail` bytes at p,
  // the whole record within `room` bytes; the body view is left empty.
  static std::optional<Head> parseHead(const unsigned char* p, uint64_t avail, uint64_t room, bool markers = false);
  // Bytes from the record start to the end of its description (0 when the head is not readable).
  static uint64_t headAndTextSize(const unsigned char* p, uint64_t avail);
  static bool crcOk(const unsigned char* p, const Head& h);
};

}  // namespace kov::kernel

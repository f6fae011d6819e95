/*
 * Encodes and decodes the log records described in the header. build writes the head fields
 * little-endian, appends name, description and body, then stores a CRC over everything from byte
 * 12 on. parseHead and parse check every length against the bytes they are given before handing
 * out views into them, and crcOk recomputes that CRC. A delete marker is a built record whose kind
 * byte is then overwritten.
 */
#include "kernel/store/LibRecord.h"

#include "kernel/store/Crc32.h"
#include "kernel/store/Endian.h"
#include "kernel/store/LibName.h"

namespace kov::kernel {

std::string LibRecord::build(std::string_view name, std::string_view description, ObjectKind kind,
                             std::string_view body) {
  // The sum is taken in 64 bits, so large description or body sizes cannot wrap before the
  // kMaxLength check.
  uint64_t length = kHeadSize + name.size() + description.size() + body.size();
  if (!LibName::valid(name) || length > kMaxLength) return {};
  std::string r(kHeadSize, '\0');
  auto* p = reinterpret_cast<unsigned char*>(r.data());
  le::store32(p, kMagic);
  le::store32(p + 4, uint32_t(length));
  p[12] = uint8_t(kind);
  le::store16(p + 13, uint16_t(name.size()));
  le::store32(p + 15, uint32_t(description.size()));
  le::store32(p + 19, uint32_t(body.size()));
  r.reserve(length);
  r.append(name).append(description).append(body);
  // The appends may reallocate, so the pointer is taken again before the CRC is stored.
  p = reinterpret_cast<unsigned char*>(r.data());
  le::store32(p + 8, Crc32::compute(p + 12, length - 12));
  return r;
}

std::string LibRecord::buildDeleteMarker(std::string_view name) {
  // The marker is an Element record with empty description and body; changing the kind byte
  // invalidates build's CRC, so it is computed again.
  std::string r = build(name, {}, ObjectKind::Element, {});
  if (r.empty()) return r;
  auto* p = reinterpret_cast<unsigned char*>(r.data());
  p[12] = kDeleteMarker;
  le::store32(p + 8, Crc32::compute(p + 12, r.size() - 12));
  return r;
}

uint64_t LibRecord::headAndTextSize(const unsigned char* p, uint64_t avail) {
  if (avail < kHeadSize) return 0;
  // Adds only the name and description lengths from the head; the magic is not checked, and the
  // sum is not bounded against avail.
  return kHeadSize + le::load16(p + 13) + uint64_t(le::load32(p + 15));
}

std::optional<LibRecord::Head> LibRecord::parseHead(const unsigned char* p, uint64_t avail, uint64_t room,
                                                    bool markers) {
  if (avail < kHeadSize || le::load32(p) != kMagic) return std::nullopt;
  Head h;
  h.length = le::load32(p + 4);
  h.crc = le::load32(p + 8);
  uint8_t kind = p[12];
  uint64_t nameLen = le::load16(p + 13), descLen = le::load32(p + 15), bodyLen = le::load32(p + 19);
  h.deleted = kind == kDeleteMarker;
  // A marker passes only when markers were requested and it carries no description or body; any
  // other kind byte must be 1 to 4.
  if (h.deleted ? !markers || descLen || bodyLen : kind < 1 || kind > 4) return std::nullopt;
  // room bounds the whole record, while avail need only hold head, name and description; headAt,
  // for example, passes the text size as avail and the record length as room.
  if (h.length > room || nameLen == 0 || kHeadSize + nameLen + descLen > avail) return std::nullopt;
  if (kHeadSize + nameLen + descLen + bodyLen != h.length) return std::nullopt;
  h.kind = h.deleted ? ObjectKind::Element : ObjectKind(kind);
  const char* s = reinterpret_cast<const char*>(p + kHeadSize);
  h.name = std::string_view(s, nameLen);
  h.description = std::string_view(s + nameLen, descLen);
  return h;
}

std::optional<LibRecord::Head> LibRecord::parse(const unsigned char* p, uint64_t avail, bool markers) {
  // Here the whole record must lie in avail, so the body view is whatever remains of length after
  // the name and description.
  auto h = parseHead(p, avail, avail, markers);
  if (!h) return h;
  const char* s = reinterpret_cast<const char*>(p + kHeadSize);
  h->body = std::string_view(s + h->name.size() + h->description.size(),
                             h->length - kHeadSize - h->name.size() - h->description.size());
  return h;
}

bool LibRecord::crcOk(const unsigned char* p, const Head& h) { return Crc32::compute(p + 12, h.length - 12) == h.crc; }

}  // namespace kov::kernel

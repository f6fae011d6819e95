/*
 * Turns element, symbol, package and padstack objects into a byte body and back. Writer appends
 * varints and strings; Reader consumes them with bounds checks. encodeObjectBody writes the format
 * byte and dispatches on the variant. decodeObject picks the type from the kind, and decodeAs
 * stores the body's format in the Reader so that readItem and decode(Padstack) can skip or refuse
 * format-2 fields. A body decodes only when every read succeeded and no byte is left over.
 */
#include "kernel/store/ObjectCodec.h"

#include <array>
#include <utility>

#include "kernel/LibraryFile.h"

// Body layout: a format byte, then the kind's fields. Integers are LEB128
// varints (signed ones zigzag-folded), strings a varint length and the bytes,
// lists a varint count and the items. Name and description live in the record head.
// Format 2 adds text rotation and alignment, polygon corners and the filled
// flag of graphic items, a pad shape's corner radius, offset and corners, and
// the padstack's slot length. Writers write format 2; format 1 bodies (older
// files) still read, their new fields zero.

namespace kov::kernel {

namespace {

constexpr uint8_t kBodyFormat1 = 1;
constexpr uint8_t kBodyFormat = 2;

class Writer {
 public:
  void byte(uint8_t v) { out_.push_back(char(v)); }
  // Seven bits per byte, low bits first, with the high bit set on every byte but the last: 300
  // becomes 0xAC 0x02.
  void u32(uint32_t v) {
    while (v >= 0x80) {
      byte(uint8_t(v | 0x80));
      v >>= 7;
    }
    byte(uint8_t(v));
  }
  // Zigzag folding: -1 becomes 1, 1 becomes 2 and -2 becomes 3, so small values of either sign
  // stay one byte. v >> 31 is all ones for a negative v.
  void s32(int32_t v) { u32((uint32_t(v) << 1) ^ uint32_t(v >> 31)); }
  void str(const std::string& s) {
    u32(uint32_t(s.size()));
    out_ += s;
  }
  void count(size_t n) { u32(uint32_t(n)); }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Every read checks the remaining bytes; after the first failure all reads
// return zero values and ok() stays false.
class Reader {
 public:
  explicit Reader(std::string_view in) : p_(in.data()), end_(in.data() + in.size()) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return p_ == end_; }
  uint8_t byte() {
    if (!ok_ || p_ == end_) return fail(), 0;
    return uint8_t(*p_++);
  }
  uint32_t u32() {
    uint32_t v = 0;
    // At most five bytes. The fifth one (shift 28) may carry only four more bits, so a value of
    // 0x10 or more there fails.
    for (int shift = 0; shift < 35; shift += 7) {
      uint8_t b = byte();
      if (!ok_) return 0;
      if (shift == 28 && b > 0x0F) return fail(), 0;  // more than 32 bits
      v |= uint32_t(b & 0x7F) << shift;
      if (!(b & 0x80)) {
        // For example 0x80 0x00 for zero fails, so each value has exactly one byte form.
        if (b == 0 && shift > 0) return fail(), 0;  // over-long: the encoding is canonical
        return v;
      }
    }
    return fail(), 0;
  }
  int32_t s32() {
    uint32_t z = u32();
    // ~(z & 1) + 1 is 0 or all ones: z = 3 gives 1 ^ 0xFFFFFFFF, which is -2.
    return int32_t((z >> 1) ^ (~(z & 1) + 1));
  }
  std::string str() {
    uint32_t n = u32();
    // The length is checked against the bytes left before anything is copied, so a length past the
    // body fails instead of reading beyond end_.
    if (!ok_ || n > size_t(end_ - p_)) return fail(), std::string();
    std::string s(p_, n);
    p_ += n;
    return s;
  }
  // A list count, refused when the rest could not hold that many items of at
  // least minItemBytes each: a lying count never causes a large allocation.
  size_t count(size_t minItemBytes) {
    uint32_t n = u32();
    // With 10 bytes left and minItemBytes 3, any count above 3 fails.
    if (!ok_ || n > size_t(end_ - p_) / minItemBytes) return fail(), 0;
    return n;
  }
  void fail() { ok_ = false; }
  // The body's format, read from its first byte.
  uint8_t format = kBodyFormat;

 private:
  const char* p_;
  const char* end_;
  bool ok_ = true;
};

// Bit i of a graphic item's mask says field i is non-zero (zero fields are omitted).
constexpr int kItemIntFields = 10;
// Mask bits 0–9 are the integer fields in itemFields order, and bit 10 is the text.
constexpr uint32_t kItemTextBit = 1u << kItemIntFields;
// Format 2 only: rotation, align, corners (a count and the pairs), filled (no payload).
constexpr uint32_t kItemRotationBit = 1u << 11;
constexpr uint32_t kItemAlignBit = 1u << 12;
constexpr uint32_t kItemPointsBit = 1u << 13;
constexpr uint32_t kItemFilledBit = 1u << 14;
// Masks must stay below these limits: below 2048 in format 1 (bits 0–10) and below 32768 in format
// 2 (bits 0–14). A higher bit means an unknown field.
constexpr uint32_t kItemMaskEnd1 = kItemTextBit << 1;
constexpr uint32_t kItemMaskEnd2 = kItemFilledBit << 1;

void writeVertices(Writer& w, const std::vector<Vertex>& points) {
  w.count(points.size());
  for (const Vertex& v : points) {
    w.s32(v.x);
    w.s32(v.y);
  }
}

std::vector<Vertex> readVertices(Reader& r) {
  // A vertex takes at least two bytes, one varint per coordinate.
  std::vector<Vertex> points(r.count(2));
  for (Vertex& v : points) {
    v.x = r.s32();
    v.y = r.s32();
  }
  return points;
}

// Pointers to the ten integer fields in mask-bit order, const or mutable to match G, so writeItem
// and readItem share one ordering: bit 0 is layer, bit 8 width, bit 9 height.
template <class G>  // GraphicItem or const GraphicItem
std::array<decltype(&std::declval<G&>().layer), kItemIntFields> itemFields(G& g) {
  return {&g.layer, &g.x1, &g.y1, &g.x2, &g.y2, &g.radius, &g.startAngle, &g.endAngle, &g.width, &g.height};
}

// Zero fields, empty text and empty corners are left out and marked absent in the mask. An item
// with only layer 3 and width 5 writes its type, mask 0x101, then 6 and 10.
void writeItem(Writer& w, const GraphicItem& item) {
  const auto fields = itemFields(item);
  uint32_t mask = item.text.empty() ? 0 : kItemTextBit;
  for (int i = 0; i < kItemIntFields; ++i)
    if (*fields[i]) mask |= 1u << i;
  if (item.rotation) mask |= kItemRotationBit;
  if (item.align) mask |= kItemAlignBit;
  if (!item.points.empty()) mask |= kItemPointsBit;
  if (item.filled) mask |= kItemFilledBit;
  w.byte(uint8_t(item.type));
  w.u32(mask);
  for (int i = 0; i < kItemIntFields; ++i)
    if (mask & (1u << i)) w.s32(*fields[i]);
  if (mask & kItemTextBit) w.str(item.text);
  if (mask & kItemRotationBit) w.s32(item.rotation);
  if (mask & kItemAlignBit) w.s32(item.align);
  if (mask & kItemPointsBit) writeVertices(w, item.points);
}

bool validItemType(uint8_t t) { return t >= 1 && t <= 6; }
bool validShape(uint8_t s) { return s >= 1 && s <= 6; }

GraphicItem readItem(Reader& r) {
  GraphicItem g;
  uint8_t type = r.byte();
  // Reading goes on after a failure; the Reader then returns zeros, and decodeAs throws the result
  // away.
  if (!validItemType(type)) r.fail();
  g.type = GraphicItem::Type(type);
  // A format-1 body has no polygon corners, so a polygon item in one is refused.
  if (r.format == kBodyFormat1 && type == uint8_t(GraphicItem::Type::Polygon)) r.fail();
  uint32_t mask = r.u32();
  // A mask that sets a bit the body's format does not define fails.
  if (mask >= (r.format == kBodyFormat1 ? kItemMaskEnd1 : kItemMaskEnd2)) r.fail();
  const auto fields = itemFields(g);
  for (int i = 0; i < kItemIntFields; ++i)
    if ((mask & (1u << i)) && !(*fields[i] = r.s32())) r.fail();  // flagged fields are non-zero
  if ((mask & kItemTextBit) && (g.text = r.str()).empty()) r.fail();
  if ((mask & kItemRotationBit) && !(g.rotation = r.s32())) r.fail();
  if ((mask & kItemAlignBit) && !(g.align = r.s32())) r.fail();
  if ((mask & kItemPointsBit) && (g.points = readVertices(r)).empty()) r.fail();
  g.filled = (mask & kItemFilledBit) != 0;
  return g;
}

void writeItems(Writer& w, const std::vector<GraphicItem>& items) {
  w.count(items.size());
  for (const auto& g : items) writeItem(w, g);
}

std::vector<GraphicItem> readItems(Reader& r) {
  // Each item takes at least a type byte and a mask byte.
  std::vector<GraphicItem> items(r.count(2));
  for (auto& g : items) g = readItem(r);
  return items;
}

void encode(Writer& w, const Element& e) {
  w.count(e.symbols.size());
  for (const auto& s : e.symbols) w.str(s);
  w.str(e.package);
  w.count(e.pinPads.size());
  for (const auto& pp : e.pinPads) {
    w.s32(pp.symbolIndex);
    w.str(pp.pin);
    w.str(pp.pad);
  }
}

void encode(Writer& w, const Symbol& s) {
  writeItems(w, s.items);
  w.count(s.pins.size());
  for (const auto& p : s.pins) {
    w.str(p.name);
    w.str(p.number);
    w.s32(p.x);
    w.s32(p.y);
    w.s32(p.length);
    w.s32(p.orientation);
    w.s32(p.electrical);
  }
}

void encode(Writer& w, const Package& p) {
  writeItems(w, p.items);
  w.count(p.pads.size());
  for (const auto& pad : p.pads) {
    w.str(pad.name);
    w.str(pad.padstack);
    w.s32(pad.x);
    w.s32(pad.y);
    w.s32(pad.rotation);
  }
}

void encode(Writer& w, const Padstack& p) {
  w.count(p.shapes.size());
  for (const auto& s : p.shapes) {
    w.s32(s.layer);
    w.byte(uint8_t(s.shape));
    w.s32(s.width);
    w.s32(s.height);
    w.s32(s.radius);
    w.s32(s.x);
    w.s32(s.y);
    writeVertices(w, s.points);
  }
  w.s32(p.drill);
  w.byte(p.plated ? 1 : 0);
  w.s32(p.drillSlot);
}

void decode(Reader& r, Element& e) {
  // Minimum sizes: a string takes at least its length byte; a pin-pad takes an index and two
  // strings, 3 bytes.
  e.symbols.resize(r.count(1));
  for (auto& s : e.symbols) s = r.str();
  e.package = r.str();
  e.pinPads.resize(r.count(3));
  for (auto& pp : e.pinPads) {
    pp.symbolIndex = r.s32();
    pp.pin = r.str();
    pp.pad = r.str();
  }
}

void decode(Reader& r, Symbol& s) {
  s.items = readItems(r);
  // A pin takes two strings and five integers, at least 7 bytes.
  s.pins.resize(r.count(7));
  for (auto& p : s.pins) {
    p.name = r.str();
    p.number = r.str();
    p.x = r.s32();
    p.y = r.s32();
    p.length = r.s32();
    p.orientation = r.s32();
    p.electrical = r.s32();
  }
}

void decode(Reader& r, Package& p) {
  p.items = readItems(r);
  // A pad takes two strings and three integers, at least 5 bytes.
  p.pads.resize(r.count(5));
  for (auto& pad : p.pads) {
    pad.name = r.str();
    pad.padstack = r.str();
    pad.x = r.s32();
    pad.y = r.s32();
    pad.rotation = r.s32();
  }
}

void decode(Reader& r, Padstack& p) {
  const bool format1 = r.format == kBodyFormat1;
  // A format-1 shape takes layer, shape, width and height, at least 4 bytes; format 2 adds radius,
  // x, y and a corner count, 8 in all.
  p.shapes.resize(r.count(format1 ? 4 : 8));
  for (auto& s : p.shapes) {
    s.layer = r.s32();
    uint8_t shape = r.byte();
    // In format 1 only shapes up to Octagon are valid.
    if (!validShape(shape) || (format1 && shape > uint8_t(PadShape::Shape::Octagon))) r.fail();
    s.shape = PadShape::Shape(shape);
    s.width = r.s32();
    s.height = r.s32();
    // A format-1 shape ends after its height; radius, offset and corners keep the object's
    // defaults.
    if (format1) continue;
    s.radius = r.s32();
    s.x = r.s32();
    s.y = r.s32();
    s.points = readVertices(r);
  }
  p.drill = r.s32();
  uint8_t plated = r.byte();
  // Any plated byte other than 0 or 1 fails.
  if (plated > 1) r.fail();
  p.plated = plated == 1;
  if (!format1) p.drillSlot = r.s32();
}

template <class T>
std::optional<LibObject> decodeAs(std::string_view name, std::string_view description, std::string_view body) {
  Reader r(body);
  r.format = r.byte();
  // An unknown first byte is refused before any field is read.
  if (r.format != kBodyFormat1 && r.format != kBodyFormat) return std::nullopt;
  T obj;
  obj.name = std::string(name);
  obj.description = std::string(description);
  decode(r, obj);
  // A body with bytes left over after the last field is refused like a truncated one.
  if (!r.ok() || !r.atEnd()) return std::nullopt;
  return LibObject(std::move(obj));
}

bool itemsStorable(const std::vector<GraphicItem>& items) {
  for (const auto& g : items)
    if (!validItemType(uint8_t(g.type))) return false;
  return true;
}

}  // namespace

// Checks only enumerated values, against the same ranges that readItem and decode(Padstack)
// enforce. An element has none, so it always passes.
bool ObjectCodec::storable(const LibObject& obj) {
  if (const auto* s = std::get_if<Symbol>(&obj)) return itemsStorable(s->items);
  if (const auto* p = std::get_if<Package>(&obj)) return itemsStorable(p->items);
  if (const auto* p = std::get_if<Padstack>(&obj)) {
    for (const auto& s : p->shapes)
      if (!validShape(uint8_t(s.shape))) return false;
  }
  return true;
}

std::string encodeObjectBody(const LibObject& obj) {
  Writer w;
  w.byte(kBodyFormat);
  // std::visit calls the encode overload that matches the type the variant holds.
  std::visit([&](const auto& o) { encode(w, o); }, obj);
  return w.take();
}

std::optional<LibObject> decodeObject(ObjectKind kind, std::string_view name, std::string_view description,
                                      std::string_view body) {
  switch (kind) {
    case ObjectKind::Element: return decodeAs<Element>(name, description, body);
    case ObjectKind::Symbol: return decodeAs<Symbol>(name, description, body);
    case ObjectKind::Package: return decodeAs<Package>(name, description, body);
    case ObjectKind::Padstack: return decodeAs<Padstack>(name, description, body);
  }
  // Reached only for a kind value outside the four enumerators.
  return std::nullopt;
}

}  // namespace kov::kernel

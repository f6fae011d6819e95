#pragma once
// Content of library objects: elements, symbols, packages and padstacks.
// The same types are stored in library files and held in the open design.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kov::kernel {

// Separator of description fields (U+0080, two bytes in UTF-8).
inline constexpr const char* kFieldSep = "\xC2\x80";

enum class ObjectKind : uint8_t { Element = 1, Symbol = 2, Package = 3, Padstack = 4 };

// Library type codes as the explorer passes them to the kernel.
inline constexpr const char* kElementLibType = "TavroDLL20";
inline constexpr const char* kSymbolLibType = "TavroSLL20";

// Object masks in the design's symbol map: OM_SearchMask(map, pos, value, mask)
// yields objects with (O_Mask(obj) & mask) == value, so (1,3) gives symbols and
// (2,2) packages.
inline constexpr int32_t kMaskSymbol = 1;
inline constexpr int32_t kMaskPackage = 2;
inline constexpr int32_t kMaskPadstack = 4;
inline constexpr int32_t kMaskElement = 8;

// A corner of a polygon.
struct Vertex {
  int32_t x = 0, y = 0;
  bool operator==(const Vertex&) const = default;
};

// Text alignment: the anchor point's place on the text, (h + 1) + 3 * (v + 1)
// with h -1 left, 0 centre, 1 right and v -1 bottom, 0 middle, 1 top.
inline constexpr int32_t kAlignBottomLeft = 0;
inline constexpr int32_t kAlignCentre = 4;

// Coordinates are in kernel units (1/10000 mm); angles in tenths of a degree.
struct GraphicItem {
  enum class Type : uint8_t { Line = 1, Rect = 2, Circle = 3, Arc = 4, Text = 5, Polygon = 6 };
  Type type = Type::Line;
  int32_t layer = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line ends, rect corners; circle/arc centre and text anchor in x1,y1
  int32_t radius = 0;                      // circle, arc
  int32_t startAngle = 0, endAngle = 0;    // arc
  int32_t width = 0;                       // stroke width
  int32_t height = 0;                      // text height
  std::string text;                        // text items
  int32_t rotation = 0;                    // text
  int32_t align = kAlignBottomLeft;        // text
  std::vector<Vertex> points = {};         // polygon corners
  bool filled = false;                     // rect, circle, polygon
  bool operator==(const GraphicItem&) const = default;
};

struct Pin {
  std::string name;      // pin name, e.g. "VCC"
  std::string number;    // pin number on the symbol, e.g. "14"
  int32_t x = 0, y = 0;  // the connection end
  int32_t length = 0;
  int32_t orientation = 0;  // 0, 900, 1800, 2700: from the body out to the connection end
  int32_t electrical = 0;   // 0 passive, 1 input, 2 output, 3 bidirectional, 4 power
  bool operator==(const Pin&) const = default;
};

struct PinPad {             // element pin-to-pad map entry
  int32_t symbolIndex = 0;  // index into Element::symbols
  std::string pin;          // pin number on that symbol
  std::string pad;          // pad name on the package
  bool operator==(const PinPad&) const = default;
};

struct Pad {
  std::string name;      // pad name, matched by PinPad::pad
  std::string padstack;  // padstack name
  int32_t x = 0, y = 0;
  int32_t rotation = 0;
  bool operator==(const Pad&) const = default;
};

struct PadShape {
  enum class Shape : uint8_t { Round = 1, Rect = 2, Oblong = 3, Octagon = 4, RoundRect = 5, Polygon = 6 };
  int32_t layer = 0;  // 1 top, 2 bottom, 3 inner, 4 solder mask, 5 paste
  Shape shape = Shape::Round;
  int32_t width = 0, height = 0;
  int32_t radius = 0;               // corner radius of a rounded rectangle
  int32_t x = 0, y = 0;             // offset of the shape from the pad's centre
  std::vector<Vertex> points = {};  // polygon corners, relative to the shape's centre
  bool operator==(const PadShape&) const = default;
};

struct Element {
  std::string name;
  // package word, a blank, then ten fields separated by U+0080:
  // FullName, ExtIndexCode, ZelSimRef, Manufacturer, Type, Technology,
  // PackageType, MMSimCode, ZelElementCode, Symbol
  std::string description;
  std::vector<std::string> symbols;
  std::string package;
  std::vector<PinPad> pinPads;
  bool operator==(const Element&) const = default;
};

struct Symbol {
  std::string name;
  std::string description;  // fields separated by U+0080
  std::vector<GraphicItem> items;
  std::vector<Pin> pins;
  bool operator==(const Symbol&) const = default;
};

struct Package {
  std::string name;
  std::string description;  // fields separated by U+0080
  std::vector<GraphicItem> items;
  std::vector<Pad> pads;
  bool operator==(const Package&) const = default;
};

struct Padstack {
  std::string name;
  std::string description;  // fields separated by U+0080
  std::vector<PadShape> shapes;
  int32_t drill = 0;  // 0: surface pad
  bool plated = true;
  int32_t drillSlot = 0;  // oval drill: its length along x (0: round)
  bool operator==(const Padstack&) const = default;
};

using LibObject = std::variant<Element, Symbol, Package, Padstack>;

ObjectKind kindOf(const LibObject& o);
const std::string& nameOf(const LibObject& o);
const std::string& descriptionOf(const LibObject& o);
void setName(LibObject& o, std::string name);

// Joins fields with U+0080.
std::string joinFields(const std::vector<std::string>& fields);
// Builds an element description: package word, blank, ten fields.
std::string elementDescription(const std::string& package, const std::vector<std::string>& tenFields);

}  // namespace kov::kernel

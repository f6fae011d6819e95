/*
 * Tests mapSymbol, which turns a parsed KiCad symbol S-expression into a KicadSymbol whose units
 * hold kernel graphic items and pins. Each test builds symbol text, parses it with
 * parseSExpression and maps it. It then compares the result with items built by small helpers that
 * set only the fields a construct fills. One table checks single drawing constructs inside one
 * unit. Further tests cover pin electrical types, multi-unit symbols, and derived symbols that
 * draw on a map of symbols mapped earlier. A second table lists inputs that must be refused, each
 * with an expected line and reason.
 */
#include "kicad/KicadSymbols.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kernel/Layers.h"

namespace kov::kernel {

// Readable failures; static so another test file of the program may print these too.
static void PrintTo(const GraphicItem& g, std::ostream* os) {
  *os << "{type " << int(g.type) << " layer " << g.layer << " (" << g.x1 << "," << g.y1 << ")-(" << g.x2 << "," << g.y2
      << ") r " << g.radius << " angles " << g.startAngle << ".." << g.endAngle << " w " << g.width << " h " << g.height
      << " text '" << g.text << "' rot " << g.rotation << " align " << g.align << " filled " << g.filled << " points";
  // Points go last, so a polygon mismatch shows its scalar fields before its vertex list.
  for (const Vertex& v : g.points) *os << " (" << v.x << "," << v.y << ")";
  *os << "}";
}

// A Pin's fields are printed in aggregate order, the same order the pin() helper takes them in.
static void PrintTo(const Pin& p, std::ostream* os) {
  *os << "{name '" << p.name << "' number '" << p.number << "' (" << p.x << "," << p.y << ") len " << p.length
      << " orient " << p.orientation << " elec " << p.electrical << "}";
}

}  // namespace kov::kernel

namespace kov::kicad {
namespace {

using kernel::GraphicItem;
using kernel::Pin;
using kernel::Vertex;
using Type = GraphicItem::Type;

// The parsed fixture; its nodes live as long as the document.
support::SDocument parse(const std::string& text) {
  // The error is only read for the failure message; its line is the source line that
  // parseSExpression reports.
  support::SParseError error;
  std::optional<support::SDocument> node = support::parseSExpression(text, &error);
  // EXPECT rather than ASSERT: gtest's ASSERT macros return void and cannot be used in a function
  // that returns a value, so a parse failure is recorded and the test continues.
  EXPECT_TRUE(node.has_value()) << "line " << error.line << ": " << error.reason << "\n" << text;
  // On failure an empty document is returned, so mapSymbol still gets an argument and the later
  // expectations report the mismatch.
  return node ? std::move(*node) : support::SDocument(support::SNode{}, nullptr);
}

// `earlier` holds symbols mapped before this one; it defaults to empty, which is enough for any
// symbol without (extends ...).
KicadSymbol mapOk(const std::string& text, const std::map<std::string, KicadSymbol>& earlier = {}) {
  MapError error;
  // The temporary document from parse() lives until the end of this full expression, which covers
  // the whole mapSymbol call.
  std::optional<KicadSymbol> symbol = mapSymbol(parse(text), earlier, &error);
  EXPECT_TRUE(symbol.has_value()) << "line " << error.line << ": " << error.reason << "\n" << text;
  // A default KicadSymbol has no units, so callers that ASSERT on units.size() stop cleanly
  // instead of indexing past the end.
  return symbol ? *symbol : KicadSymbol{};
}

// Every expected drawing item starts on the symbol body layer with all other fields at their
// defaults; the helpers below set only what their construct fills.
GraphicItem body(Type type, int32_t width = 0) {
  GraphicItem g;
  g.type = type;
  g.layer = kernel::kLayerSymbolBody;
  g.width = width;
  return g;
}

// Width defaults to 0, matching a (stroke (width 0)) or a missing stroke in the fixtures.
GraphicItem line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width = 0) {
  GraphicItem g = body(Type::Line, width);
  g.x1 = x1, g.y1 = y1, g.x2 = x2, g.y2 = y2;
  return g;
}

// Built on line() so the two corners land in x1,y1 and x2,y2 in the order given; the rectangle
// cases expect the start and end corners kept as written, not reordered.
GraphicItem rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, bool filled) {
  GraphicItem g = line(x1, y1, x2, y2, width);
  g.type = Type::Rect;
  g.filled = filled;
  return g;
}

// The centre goes in x1,y1, the same fields a line uses for its first end.
GraphicItem circle(int32_t x, int32_t y, int32_t radius, int32_t width, bool filled) {
  GraphicItem g = body(Type::Circle, width);
  g.x1 = x, g.y1 = y, g.radius = radius, g.filled = filled;
  return g;
}

// Angles are in tenths of a degree, so 1800 is a half turn, and the arc runs counter-clockwise
// from start to end.
GraphicItem arc(int32_t x, int32_t y, int32_t radius, int32_t start, int32_t end, int32_t width = 0) {
  GraphicItem g = body(Type::Arc, width);
  g.x1 = x, g.y1 = y, g.radius = radius, g.startAngle = start, g.endAngle = end;
  return g;
}

// A mapped polygon is always expected filled, whether its source fill was outline or background.
GraphicItem polygon(std::vector<Vertex> points, int32_t width) {
  GraphicItem g = body(Type::Polygon, width);
  g.points = std::move(points);
  g.filled = true;
  return g;
}

// Text width stays 0 and only height is set; property labels pass a names or values layer instead
// of the body layer.
GraphicItem text(std::string t, int32_t x, int32_t y, int32_t height, int32_t rotation, int32_t align,
                 int32_t layer = kernel::kLayerSymbolBody) {
  // body() puts the item on the body layer first; the layer argument then replaces it.
  GraphicItem g = body(Type::Text);
  g.layer = layer;
  g.text = std::move(t);
  g.x1 = x, g.y1 = y, g.height = height, g.rotation = rotation, g.align = align;
  return g;
}

Pin pin(std::string name, std::string number, int32_t x, int32_t y, int32_t length, int32_t orientation,
        int32_t electrical) {
  // Aggregate order is name, number, x, y, length, orientation, electrical.
  return Pin{std::move(name), std::move(number), x, y, length, orientation, electrical};
}

// A symbol "S" with one unit whose drawing is `unitBody`.
std::string oneUnit(const std::string& unitBody) {
  return "(symbol \"S\" (in_bom yes)\n  (symbol \"S_1_1\"\n    " + unitBody + "\n  )\n)";
}

// A zero-width stroke with no fill, so cases using it expect width 0 and an unfilled item.
const char* kNoStyle = "(stroke (width 0) (type default) (color 0 0 0 0)) (fill (type none))";

// A drawing case: a label for gtest output, the text placed inside one unit, and the items and
// pins expected in order.
struct DrawCase {
  const char* what;
  std::string unitBody;
  std::vector<GraphicItem> items;
  std::vector<Pin> pins;
};

// Without this gtest would dump the whole struct; the label alone names the failing case.
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.what; }

// The length is always 2.54 (25400) and the number always "7". The default name "~" maps to an
// empty name, and `extra` (for example "hide") goes between the length and the name.
std::string pinText(const char* electrical, const char* at, const char* name = "~", const char* extra = "") {
  return std::string("(pin ") + electrical + " line (at " + at + ") (length 2.54) " + extra + " (name \"" + name +
         "\" (effects (font (size 1.27 1.27)))) (number \"7\" (effects (font (size 1.27 1.27)))))";
}

// Coordinates scale by 10000 per unit: 2.54 becomes 25400. 0.00005 becomes 0.5 and is expected as
// 1, and -0.00005 as -1, so halves round away from zero. For the off-origin arc, the centre is
// (2.54, 1). The start (6.54, 4) lies at offset (4, 3), so the radius is 5 (50000) and the start
// angle is 36.87° (369). The end offset (-3, 4) gives 126.87° (1269), and the mid at (0, 5), 90°,
// lies between them counter-clockwise.
const std::vector<DrawCase> kDrawCases = {
    {"polyline of two points is one line, exact units and rounding",
     std::string("(polyline (pts (xy 2.54 -1.016) (xy 0.00005 -0.00005)) ") + kNoStyle + ")",
     {line(25400, -10160, 1, -1)},
     {}},
    {"polyline of two points stays a line when filled",
     "(polyline (pts (xy 0 0) (xy 1 1)) (stroke (width 0.254)) (fill (type outline)))",
     {line(0, 0, 10000, 10000, 2540)},
     {}},
    {"unfilled polyline of three points is a line per segment",
     "(polyline (pts (xy 0 0) (xy 1.27 0) (xy 1.27 1.27)) (stroke (width 0.1524)) (fill (type none)))",
     {line(0, 0, 12700, 0, 1524), line(12700, 0, 12700, 12700, 1524)},
     {}},
    {"outline-filled polyline of three points is a polygon",
     "(polyline (pts (xy 0 0) (xy 1.27 0) (xy 1.27 1.27)) (stroke (width 0.254)) (fill (type outline)))",
     {polygon({{0, 0}, {12700, 0}, {12700, 12700}}, 2540)},
     {}},
    {"background-filled polyline of four points is a polygon",
     "(polyline (pts (xy -1 -1) (xy 1 -1) (xy 0 1) (xy -1 -1)) (stroke (width 0)) (fill (type background)))",
     {polygon({{-10000, -10000}, {10000, -10000}, {0, 10000}, {-10000, -10000}}, 0)},
     {}},
    {"rectangle filled by background",
     "(rectangle (start -5.08 7.62) (end 5.08 -7.62) (stroke (width 0.254)) (fill (type background)))",
     {rect(-50800, 76200, 50800, -76200, 2540, true)},
     {}},
    {"rectangle without fill",
     std::string("(rectangle (start 0 0) (end 1 2) ") + kNoStyle + ")",
     {rect(0, 0, 10000, 20000, 0, false)},
     {}},
    {"circle",
     "(circle (center 1.27 -2.54) (radius 0.635) (stroke (width 0.254)) (fill (type outline)))",
     {circle(12700, -25400, 6350, 2540, true)},
     {}},
    {"arc turning counter-clockwise keeps its ends",
     std::string("(arc (start 1 0) (mid 0 1) (end -1 0) ") + kNoStyle + ")",
     {arc(0, 0, 10000, 0, 1800)},
     {}},
    {"arc turning clockwise swaps its ends",
     std::string("(arc (start -1 0) (mid 0 1) (end 1 0) ") + kNoStyle + ")",
     {arc(0, 0, 10000, 0, 1800)},
     {}},
    {"clockwise arc through the right half runs from 270 to 90",
     std::string("(arc (start 0 1) (mid 1 0) (end 0 -1) ") + kNoStyle + ")",
     {arc(0, 0, 10000, 2700, 900)},
     {}},
    {"arc off the origin with rounded angles",
     "(arc (start 6.54 4) (mid 2.54 6) (end -0.46 5) (stroke (width 0.254)) (fill (type none)))",
     {arc(25400, 10000, 50000, 369, 1269, 2540)},
     {}},
    {"arc whose points lie on a line is a line",
     std::string("(arc (start 0 0) (mid 1 1) (end 2 2) ") + kNoStyle + ")",
     {line(0, 0, 20000, 20000)},
     {}},
    {"older arc form takes its centre and radius",
     std::string("(arc (start 1 0) (end 0 1) (radius (at 0 0) (length 1) (angles 0 90)) ") + kNoStyle + ")",
     {arc(0, 0, 10000, 0, 900)},
     {}},
    {"older arc form takes the short way",
     std::string("(arc (start 2.54 1) (end 3.54 0) (radius (at 2.54 0) (length 1) (angles 90 0)) ") + kNoStyle + ")",
     {arc(25400, 0, 10000, 0, 900)},
     {}},
    {"text with a tenths angle and justify",
     "(text \"IN\" (at 1.27 -2.54 900) (effects (font (size 1.5 1.27)) (justify left bottom)))",
     {text("IN", 12700, -25400, 15000, 900, kernel::kAlignBottomLeft)},
     {}},
    {"text centred by default",
     "(text \"~\" (at 0 0 0) (effects (font (size 2.54 2.54))))",
     {text("~", 0, 0, 25400, 0, kernel::kAlignCentre)},
     {}},
    {"text justified right top",
     "(text \"A\" (at 0 1 0) (effects (font (size 1 1)) (justify right top)))",
     {text("A", 0, 10000, 10000, 0, 8)},
     {}},
    {"text justified top only",
     "(text \"A\" (at 0 1 0) (effects (font (size 1 1)) (justify top)))",
     {text("A", 0, 10000, 10000, 0, 7)},
     {}},
    {"hidden text draws nothing", "(text \"H\" (at 0 0 0) (effects (font (size 1 1)) hide))", {}, {}},
    {"bezier is drawn through its four points",
     "(bezier (pts (xy 0 0) (xy 1 1) (xy 2 1) (xy 3 0)) (stroke (width 0.1)) (fill (type none)))",
     {line(0, 0, 10000, 10000, 1000), line(10000, 10000, 20000, 10000, 1000), line(20000, 10000, 30000, 0, 1000)},
     {}},
    {"unknown list heads are ignored",
     "(future_thing (xy 1 1)) (polyline (pts (xy 0 0) (xy 1 0)) (stroke (width 0) (future 1)) (fill (type none)) "
     "(uuid 1234))",
     {line(0, 0, 10000, 0)},
     {}},
    {"pin pointing into the body from the left points left",
     pinText("passive", "-5.08 2.54 0"),
     {},
     {pin("", "7", -50800, 25400, 25400, 1800, 0)}},
    {"pin pointing up into the body points down",
     pinText("input", "0 -5.08 90", "IN"),
     {},
     {pin("IN", "7", 0, -50800, 25400, 2700, 1)}},
    {"pin from the right points right",
     pinText("output", "5.08 0 180", "OUT"),
     {},
     {pin("OUT", "7", 50800, 0, 25400, 0, 2)}},
    {"pin pointing down into the body points up",
     pinText("power_in", "0 5.08 270", "VCC", "hide"),
     {},
     {pin("VCC", "7", 0, 50800, 25400, 900, 4)}},
};

// Fill decides the polyline cases. Two points always give one line, even when filled. Three or
// more unfilled points give one line per segment. With outline or background fill they give a
// single polygon.
class DrawingTable : public ::testing::TestWithParam<DrawCase> {};

// Pin orientation is the KiCad angle plus a half turn, in tenths: 0 gives 1800, 90 gives 2700, 180
// gives 0 and 270 gives 900.
TEST_P(DrawingTable, MapsToKernelItems) {
  const DrawCase& c = GetParam();
  // Each case wraps its body in the single unit S_1_1, so exactly one unit is expected.
  const KicadSymbol symbol = mapOk(oneUnit(c.unitBody));
  ASSERT_EQ(symbol.units.size(), 1u);
  EXPECT_EQ(symbol.units[0].items, c.items);
  // Both vectors compare element by element, so the mapper's order of items and pins must match
  // the case.
  EXPECT_EQ(symbol.units[0].pins, c.pins);
}

// ValuesIn copies every DrawCase into its own test instance under the Constructs prefix.
INSTANTIATE_TEST_SUITE_P(Constructs, DrawingTable, ::testing::ValuesIn(kDrawCases));

// Several KiCad electrical types fold into one kernel value; for example, passive, unspecified,
// no_connect and free all map to 0.
TEST(KicadSymbolPins, ElectricalTypes) {
  const std::vector<std::pair<const char*, int32_t>> cases = {
      {"passive", 0},       {"unspecified", 0}, {"no_connect", 0},     {"free", 0},
      {"input", 1},         {"output", 2},      {"open_collector", 2}, {"open_emitter", 2},
      {"bidirectional", 3}, {"tri_state", 3},   {"power_in", 4},       {"power_out", 4},
  };
  // Each type is streamed into every assertion so a failure names the type that broke.
  for (const auto& [type, expected] : cases) {
    const KicadSymbol symbol = mapOk(oneUnit(pinText(type, "0 0 0", "P")));
    ASSERT_EQ(symbol.units.size(), 1u) << type;
    ASSERT_EQ(symbol.units[0].pins.size(), 1u) << type;
    EXPECT_EQ(symbol.units[0].pins[0].electrical, expected) << type;
    // The name is checked too, to show that the type word does not shift which value becomes the
    // name.
    EXPECT_EQ(symbol.units[0].pins[0].name, "P") << type;
  }
}

const char* kMultiUnit = R"((symbol "M" (pin_names (offset 0.254)) (in_bom yes) (on_board yes)
  (property "Reference" "U" (id 0) (at 0 5.08 90)
    (effects (font (size 1.27 1.27)) (justify left)))
  (property "Value" "M" (id 1) (at 0 -5.08 0)
    (effects (font (size 1.5 1.5))))
  (property "Footprint" "Package:SO-8" (id 2) (at 0 0 0)
    (effects (font (size 1.27 1.27)) hide))
  (property "ki_keywords" "dual opamp" (id 4) (at 0 0 0)
    (effects (font (size 1.27 1.27)) hide))
  (property "ki_description" "Dual amplifier" (id 5) (at 0 0 0)
    (effects (font (size 1.27 1.27)) hide))
  (symbol "M_0_1"
    (rectangle (start -1 -1) (end 1 1) (stroke (width 0)) (fill (type background)))
    (pin power_in line (at 0 5 270) (length 1) hide (name "V+" (effects (font (size 1 1)))) (number "8" (effects (font (size 1 1))))))
  (symbol "M_1_1"
    (pin input line (at -5 0 0) (length 1) (name "+" (effects (font (size 1 1)))) (number "3" (effects (font (size 1 1))))))
  (symbol "M_1_2"
    (circle (center 0 0) (radius 3) (stroke (width 0)) (fill (type none)))
    (pin input line (at -9 0 0) (length 1) (name "X" (effects (font (size 1 1)))) (number "99" (effects (font (size 1 1))))))
  (symbol "M_2_1"
    (polyline (pts (xy 0 0) (xy 2 0)) (stroke (width 0)) (fill (type none)))
    (pin output line (at 5 0 180) (length 1) (name "~" (effects (font (size 1 1)))) (number "7" (effects (font (size 1 1))))))
))";

TEST(KicadSymbolUnits, SharedItemsFirstAndDeMorganSkipped) {
  const KicadSymbol symbol = mapOk(kMultiUnit);
  EXPECT_EQ(symbol.name, "M");
  // `line` is the source line where the symbol list starts.
  EXPECT_EQ(symbol.line, 1);
  EXPECT_FALSE(symbol.power);
  // Two units, because the highest unit number is 2; the shared unit 0 does not count as one.
  ASSERT_EQ(symbol.units.size(), 2u);

  // The rectangle from M_0_1, expected at the start of every unit.
  const GraphicItem shared = rect(-10000, -10000, 10000, 10000, 0, true);
  // A visible Reference property becomes the text ">NAME" on the names layer, with its position,
  // rotation 900, font height 1.27 (12700) and left justification taken from the property.
  const GraphicItem name = text(">NAME", 0, 50800, 12700, 900, 3, kernel::kLayerSymbolNames);
  // Value becomes ">VALUE" on the values layer; the size (1.5 1.5) gives height 15000, and the
  // missing justify gives centre.
  const GraphicItem value = text(">VALUE", 0, -50800, 15000, 0, kernel::kAlignCentre, kernel::kLayerSymbolValues);
  // The shared pin is kept although marked hide; at (0, 5) with angle 270 it gets orientation 900
  // and length 10000.
  const Pin power = pin("V+", "8", 0, 50000, 10000, 900, 4);

  // Order within a unit: shared items, then the unit's own items (unit 1 has none), then the name
  // and value texts.
  EXPECT_EQ(symbol.units[0].items, (std::vector<GraphicItem>{shared, name, value}));
  // Shared pins come first; pin "99" from style 2 (M_1_2) appears nowhere, because that style is
  // skipped.
  EXPECT_EQ(symbol.units[0].pins, (std::vector<Pin>{power, pin("+", "3", -50000, 0, 10000, 1800, 1)}));
  EXPECT_EQ(symbol.units[1].items, (std::vector<GraphicItem>{shared, line(0, 0, 20000, 0), name, value}));
  EXPECT_EQ(symbol.units[1].pins, (std::vector<Pin>{power, pin("", "7", 50000, 0, 10000, 0, 2)}));

  // The description joins ki_description before ki_keywords.
  const std::string description = kernel::joinFields({"Dual amplifier", "dual opamp"});
  for (const kernel::Symbol& unit : symbol.units) {
    EXPECT_TRUE(unit.name.empty());
    EXPECT_EQ(unit.description, description);
  }
  // Every property is kept in the map, hidden ones included, with no position or style data.
  EXPECT_EQ(symbol.properties, (std::map<std::string, std::string>{{"Reference", "U"},
                                                                   {"Value", "M"},
                                                                   {"Footprint", "Package:SO-8"},
                                                                   {"ki_keywords", "dual opamp"},
                                                                   {"ki_description", "Dual amplifier"}}));
}

// The symbol name itself contains an underscore, so units are matched against the full name "Q_1"
// as a prefix. Units are listed out of order on purpose.
TEST(KicadSymbolUnits, UnitCountIsTheHighestUnitNumber) {
  const KicadSymbol symbol = mapOk(R"((symbol "Q_1"
  (symbol "Q_1_3_1" (pin passive line (at 0 0 0) (length 1) (number "3")))
  (symbol "Q_1_1_1" (pin passive line (at 0 0 0) (length 1) (number "1")))
))");
  ASSERT_EQ(symbol.units.size(), 3u);
  ASSERT_EQ(symbol.units[0].pins.size(), 1u);
  EXPECT_EQ(symbol.units[0].pins[0].number, "1");
  // Unit 2 has no drawing, yet it still exists as an empty unit, because the count follows the
  // highest number, 3.
  EXPECT_TRUE(symbol.units[1].pins.empty());
  ASSERT_EQ(symbol.units[2].pins.size(), 1u);
  EXPECT_EQ(symbol.units[2].pins[0].number, "3");
}

TEST(KicadSymbolUnits, SymbolWithoutDrawingHasOneUnit) {
  const KicadSymbol symbol = mapOk(R"((symbol "Empty" (power)
  (property "Reference" "#PWR" (id 0) (at 0 0 0) (effects (font (size 1.27 1.27)) hide))
  (property "Value" "Empty" (id 1) (at 0 0 0) (effects (font (size 1.27 1.27)) hide))
))");
  // The bare (power) list sets the flag.
  EXPECT_TRUE(symbol.power);
  ASSERT_EQ(symbol.units.size(), 1u);
  EXPECT_TRUE(symbol.units[0].items.empty());  // both property texts hidden
  // Without a description the Value stands in.
  EXPECT_EQ(symbol.units[0].description, kernel::joinFields({"Empty", ""}));
}

// The base for the extends tests: visible Reference and Value texts, a hidden Footprint, and a
// power flag that derived symbols inherit.
const char* kBase = R"((symbol "B" (power)
  (property "Reference" "U" (id 0) (at 1 2 0) (effects (font (size 1 1))))
  (property "Value" "B" (id 1) (at 1 -2 0) (effects (font (size 1 1))))
  (property "Footprint" "Base:FP" (id 2) (at 0 0 0) (effects (font (size 1 1)) hide))
  (property "ki_description" "Base part" (id 3) (at 0 0 0) (effects (font (size 1 1)) hide))
  (symbol "B_1_1"
    (rectangle (start 0 0) (end 1 1) (stroke (width 0)) (fill (type none)))
    (pin passive line (at 0 0 0) (length 1) (number "1")))
))";

TEST(KicadSymbolExtends, TakesBaseDrawingAndOverridesProperties) {
  std::map<std::string, KicadSymbol> earlier;
  // A derived symbol can only refer to names already present in this map, so the base is mapped
  // first.
  earlier["B"] = mapOk(kBase);
  const KicadSymbol derived = mapOk(R"((symbol "D" (extends "B")
  (property "Value" "D" (id 1) (at 3 -4 90) (effects (font (size 2 2)) (justify right)))
  (property "ki_keywords" "derived" (id 4) (at 0 0 0) (effects (font (size 1 1)) hide))
))",
                                    earlier);
  // The power flag comes from the base, since the derived text has no (power).
  EXPECT_TRUE(derived.power);
  // Properties merge: the derived Value and ki_keywords override or add entries, and Reference and
  // Footprint come from the base.
  EXPECT_EQ(derived.properties.at("Value"), "D");
  EXPECT_EQ(derived.properties.at("Reference"), "U");
  EXPECT_EQ(derived.properties.at("Footprint"), "Base:FP");
  EXPECT_EQ(derived.properties.at("ki_keywords"), "derived");
  ASSERT_EQ(derived.units.size(), 1u);
  // The base's drawing is reused. The value text is rebuilt from the derived property: at (3, -4)
  // it becomes (30000, -40000), size 2 gives height 20000, rotation is 900, and justify right
  // gives align 5.
  EXPECT_EQ(
      derived.units[0].items,
      (std::vector<GraphicItem>{rect(0, 0, 10000, 10000, 0, false),
                                text(">NAME", 10000, 20000, 10000, 0, kernel::kAlignCentre, kernel::kLayerSymbolNames),
                                text(">VALUE", 30000, -40000, 20000, 900, 5, kernel::kLayerSymbolValues)}));
  // Pins are taken over from the base unchanged.
  EXPECT_EQ(derived.units[0].pins, earlier["B"].units[0].pins);
  // The derived description uses the base's ki_description and the derived keywords.
  EXPECT_EQ(derived.units[0].description, kernel::joinFields({"Base part", "derived"}));
  // The base is left as it was.
  EXPECT_EQ(earlier["B"].units[0].items.back(),
            text(">VALUE", 10000, -20000, 10000, 0, kernel::kAlignCentre, kernel::kLayerSymbolValues));
}

// Overriding Reference with a hidden property drops the base's ">NAME" text, while the base's
// ">VALUE" stays.
TEST(KicadSymbolExtends, HiddenOverrideRemovesTheBaseText) {
  std::map<std::string, KicadSymbol> earlier;
  earlier["B"] = mapOk(kBase);
  const KicadSymbol derived = mapOk(R"((symbol "D" (extends "B")
  (property "Reference" "R" (id 0) (at 0 0 0) (effects (font (size 1 1)) hide))
))",
                                    earlier);
  ASSERT_EQ(derived.units.size(), 1u);
  EXPECT_EQ(derived.units[0].items, (std::vector<GraphicItem>{rect(0, 0, 10000, 10000, 0, false),
                                                              text(">VALUE", 10000, -20000, 10000, 0,
                                                                   kernel::kAlignCentre, kernel::kLayerSymbolValues)}));
}

// Once the derived symbol has its own unit symbols, the base's drawing and pins are not used, and
// the unit count follows the derived units.
TEST(KicadSymbolExtends, OwnDrawingReplacesTheBase) {
  std::map<std::string, KicadSymbol> earlier;
  earlier["B"] = mapOk(kBase);
  const KicadSymbol derived = mapOk(R"((symbol "D" (extends "B")
  (symbol "D_1_1" (circle (center 0 0) (radius 1) (stroke (width 0)) (fill (type none))))
  (symbol "D_2_1" (pin input line (at 0 0 0) (length 1) (number "2")))
))",
                                    earlier);
  ASSERT_EQ(derived.units.size(), 2u);
  // Unit 1 starts with its own circle, and none of the base pins are carried over.
  EXPECT_EQ(derived.units[0].items[0], circle(0, 0, 10000, 0, false));
  EXPECT_TRUE(derived.units[0].pins.empty());
  ASSERT_EQ(derived.units[1].pins.size(), 1u);
  EXPECT_EQ(derived.units[1].pins[0].number, "2");
  // The base's property texts still label every unit.
  EXPECT_EQ(derived.units[1].items.size(), 2u);
}

// An input that mapSymbol must refuse, with the 1-based line and the exact reason text expected in
// MapError.
struct RefusalCase {
  const char* what;
  std::string text;
  int line;
  std::string reason;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

const std::vector<RefusalCase> kRefusals = {
    {"pin without at", oneUnit("(pin passive line (length 1) (number \"1\"))"), 3, "pin without (at x y angle)"},
    {"pin at without angle", oneUnit("(pin passive line\n (at 0 0) (length 1) (number \"1\"))"), 4,
     "pin without (at x y angle)"},
    {"pin without length", oneUnit("(pin passive line (at 0 0 0) (number \"1\"))"), 3, "pin without (length l)"},
    {"pin with a word for its length", oneUnit("(pin passive line (at 0 0 0)\n (length long) (number \"1\"))"), 4,
     "pin without (length l)"},
    {"pin without number", oneUnit("(pin passive line (at 0 0 0) (length 1) (name \"A\"))"), 3,
     "pin without (number \"n\")"},
    {"rectangle without start", oneUnit("(rectangle (end 1 1) (stroke (width 0)) (fill (type none)))"), 3,
     "rectangle without (start x y)"},
    {"rectangle without end", oneUnit("(rectangle (start 1 1))"), 3, "rectangle without (end x y)"},
    {"circle without radius", oneUnit("(circle (center 0 0))"), 3, "circle without (radius r)"},
    {"circle with a bad centre", oneUnit("(circle\n (center 0 x) (radius 1))"), 4, "circle without (center x y)"},
    {"polyline without points", oneUnit("(polyline (stroke (width 0)))"), 3, "polyline without (pts ...)"},
    {"xy with a non-number", oneUnit("(polyline (pts (xy 0 0)\n (xy 1e3 1)))"), 4, "xy without two numbers"},
    {"xy with one number", oneUnit("(polyline (pts (xy 0 0)\n\n (xy 1)))"), 5, "xy without two numbers"},
    {"stroke width not a number", oneUnit("(circle (center 0 0) (radius 1)\n (stroke\n (width thin)))"), 5,
     "stroke width is not a number"},
    {"arc without mid or radius", oneUnit("(arc (start 0 0) (end 1 1))"), 3, "arc without (mid x y)"},
    {"text without at", oneUnit("(text \"T\" (effects (font (size 1 1))))"), 3, "text without (at x y)"},
    {"unit name without numbers", "(symbol \"S\"\n\n (symbol \"S_a_1\"))", 3, "unit symbol not named S_unit_style"},
    {"unit name of another symbol", "(symbol \"S\"\n (symbol \"T_1_1\"))", 2, "unit symbol not named S_unit_style"},
    {"unit name with one number", "(symbol \"S\"\n (symbol \"S_1\"))", 2, "unit symbol not named S_unit_style"},
    {"unit number out of range", "(symbol \"S\"\n (symbol \"S_5000_1\"))", 2, "unit number 5000 out of range"},
    {"property without value", "(symbol \"S\"\n (property \"Reference\"))", 2, "property without \"key\" \"value\""},
    {"visible Value without position", "(symbol \"S\"\n (property \"Value\" \"S\" (effects (font (size 1 1)))))", 2,
     "property without (at x y angle)"},
    {"extends an unknown symbol", "(symbol \"D\"\n\n (extends \"Nowhere\"))", 3, "extends unknown symbol Nowhere"},
    {"error inside a skipped style is not looked at but the name is",
     "(symbol \"S\"\n (symbol \"S_1_2\" (pin))\n (symbol \"Sx_1_1\"))", 3, "unit symbol not named S_unit_style"},
};

// Parameterised like DrawingTable; PrintTo above labels each instance by its `what` text.
class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NameTheLineAndReason) {
  const RefusalCase& c = GetParam();
  MapError error;
  // No earlier symbols are given, so any (extends ...) fails as unknown; the mapped value must be
  // absent and the error filled in.
  EXPECT_FALSE(mapSymbol(parse(c.text), {}, &error).has_value());
  EXPECT_EQ(error.line, c.line);
  EXPECT_EQ(error.reason, c.reason);
}

// The Constructs prefix is reused; it does not clash, because gtest names instances by both prefix
// and suite.
INSTANTIATE_TEST_SUITE_P(Constructs, Refusals, ::testing::ValuesIn(kRefusals));

}  // namespace
}  // namespace kov::kicad

// KiCad footprints as packages: pads and the padstacks they need (shapes,
// drills, layers, margins, names), graphics with the Y axis turned up, texts,
// the older `module` syntax, and the refusals with their line.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "kernel/Layers.h"
#include "kicad/KicadFootprints.h"

namespace kov::kicad {
namespace {

using kernel::GraphicItem;
using kernel::Pad;
using kernel::PadShape;
using kernel::Padstack;
using kernel::Vertex;
using Shape = PadShape::Shape;

// Maps KiCad footprint text through parseSExpression and mapFootprint into a kernel::Package and a
// PadstackSet, then compares the pads, padstacks, graphics and refusals with hand-built
// expectations. The fixtures are written in millimetres with y pointing down. Expected values use
// 10000 units per millimetre with y pointing up, so (at 1 -2) becomes 10000, 20000. Helpers build
// PadShape and GraphicItem values field by field, and on() repeats shapes layer by layer in the
// order the comparisons require. A PadstackSet can be passed to several mappings, so padstacks
// from an earlier footprint are reused by a later one.
constexpr int32_t kTop = kernel::kLayerTopCopper, kBottom = kernel::kLayerBottomCopper,
                  kInner = kernel::kLayerInnerCopper, kTopMask = kernel::kLayerTopMask,
                  kTopPaste = kernel::kLayerTopPaste, kBottomMask = kernel::kLayerBottomMask,
                  kBottomPaste = kernel::kLayerBottomPaste;

// Fixture text that does not parse is reported as a test failure with its line. That keeps a
// broken fixture apart from a mapping refusal, which comes back through error instead.
std::optional<kernel::Package> mapText(const std::string& text, PadstackSet& set, MapError* error) {
  support::SParseError parseError;
  const std::optional<support::SDocument> root = support::parseSExpression(text, &parseError);
  if (!root) {
    ADD_FAILURE() << "fixture does not parse: line " << parseError.line << ": " << parseError.reason << "\n" << text;
    return std::nullopt;
  }
  // The caller's set is passed straight through, so padstacks gather across calls that share it.
  return mapFootprint(*root, set, error);
}

// A footprint around the given items.
std::string footprint(const std::string& items) { return "(footprint \"T\" (layer \"F.Cu\")\n" + items + "\n)"; }

// Fills one PadShape. radius and the offset x, y default to 0, and layer is left for on() to set.
PadShape shape(Shape s, int32_t w, int32_t h, int32_t radius = 0, int32_t x = 0, int32_t y = 0) {
  PadShape p;
  p.shape = s;
  p.width = w;
  p.height = h;
  p.radius = radius;
  p.x = x;
  p.y = y;
  return p;
}

// Polygon shapes carry their bounding width and height as well as their vertices; for example, a
// trapezoid 1.3 mm wide and 0.3 mm tall gives 13000 by 3000.
PadShape polygon(int32_t w, int32_t h, std::vector<Vertex> points) {
  PadShape p = shape(Shape::Polygon, w, h);
  p.points = std::move(points);
  return p;
}

// The same shapes on every given layer, layer by layer.
std::vector<PadShape> on(const std::vector<int32_t>& layers, const std::vector<PadShape>& shapes) {
  std::vector<PadShape> out;
  // Layer-major order: every shape on the first layer, then every shape on the next. The expected
  // vectors are compared element by element in this order.
  for (int32_t layer : layers) {
    for (PadShape s : shapes) {
      s.layer = layer;
      out.push_back(s);
    }
  }
  return out;
}

// Appends b after a, for example copper shapes followed by mask shapes grown by a margin.
std::vector<PadShape> join(std::vector<PadShape> a, const std::vector<PadShape>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<int32_t> kSmd = {kTop, kTopMask, kTopPaste};
const std::vector<int32_t> kTh = {kTop, kBottom, kInner, kTopMask, kBottomMask};

// One pad fixture together with the Pad and padstack fields it must produce. For an oval hole,
// drill holds the shorter side and drillSlot the longer; a round hole leaves drillSlot at 0.
struct PadCase {
  const char* what;
  std::string items;  // footprint items; the first pad is checked
  Pad pad;            // padstack left empty: the name is checked apart
  std::vector<PadShape> shapes;
  int32_t drill = 0, drillSlot = 0;
  bool plated = true;
  std::string name;
};

// Sizes scale by 10000 per millimetre and rotation by tenths of a degree, so (at -1.27 0.5 90)
// gives x -12700, y -5000 and rotation 900. A roundrect radius is the ratio times the smaller
// side: 0.25 × 0.8 mm = 2000. A trapezoid's delta adds half to one side and takes half from the
// other. Size 1 by 0.3 with delta 0 0.3 gives a 1.3 mm lower edge and a 0.7 mm upper edge, so the
// polygon's bounds are 13000 by 3000.
TEST(KicadFootprintsTest, MapsEveryPadConstructToItsPadAndPadstack) {
  // A mask margin adds twice the margin to each side: 0.05 mm turns 10000 by 20000 into 11000 by
  // 21000. It also grows a roundrect radius by the margin (2000 to 2500) and moves each polygon
  // edge out by it (±5000 to ±6000). A pad's own margin wins over the footprint's, and the
  // footprint's applies even when written after the pad. Paste margin and ratio combine per axis:
  // 10000 − 2×500 − 2×0.1×10000 = 7000 and 20000 − 1000 − 4000 = 15000.
  const std::vector<PadCase> cases = {
      {"circle smd, position flipped",
       R"((pad "1" smd circle (at 1 -2) (size 1.5 1.5) (layers "F.Cu" "F.Paste" "F.Mask")))",
       {"1", "", 10000, 20000, 0},
       on(kSmd, {shape(Shape::Round, 15000, 15000)}),
       0,
       0,
       true,
       "ROUND_1_50"},
      {"rect through-hole, rotation kept",
       R"((pad "1" thru_hole rect (at -1.27 0.5 90) (size 1.5 1.5) (drill 0.9) (layers *.Cu *.Mask)))",
       {"1", "", -12700, -5000, 900},
       on(kTh, {shape(Shape::Rect, 15000, 15000)}),
       9000,
       0,
       true,
       "RECT_1_50x1_50_D0_90"},
      {"round through-hole",
       R"((pad "2" thru_hole circle (at 2.54 0) (size 1.7 1.7) (drill 1) (layers *.Cu *.Mask)))",
       {"2", "", 25400, 0, 0},
       on(kTh, {shape(Shape::Round, 17000, 17000)}),
       10000,
       0,
       true,
       "ROUND_1_70_D1_00"},
      {"oval through-hole",
       R"((pad "3" thru_hole oval (at 0 0) (size 1.7 2.4) (drill 1) (layers *.Cu *.Mask)))",
       {"3", "", 0, 0, 0},
       on(kTh, {shape(Shape::Oblong, 17000, 24000)}),
       10000,
       0,
       true,
       "OVAL_1_70x2_40_D1_00"},
      {"roundrect radius from the ratio of the smaller side",
       R"((pad "1" smd roundrect (at 0 0) (size 0.8 0.95) (layers "F.Cu" "F.Paste" "F.Mask") (roundrect_rratio 0.25)))",
       {"1", "", 0, 0, 0},
       on(kSmd, {shape(Shape::RoundRect, 8000, 9500, 2000)}),
       0,
       0,
       true,
       "ROUNDRECT_0_80x0_95_R0_20"},
      {"trapezoid, bottom side wider as seen",
       R"((pad "11" smd trapezoid (at 0 -1.1) (size 1 0.3) (rect_delta 0 0.3) (layers "F.Cu")))",
       {"11", "", 0, 11000, 0},
       on({kTop}, {polygon(13000, 3000, {{-6500, -1500}, {-3500, 1500}, {3500, 1500}, {6500, -1500}})}),
       0,
       0,
       true,
       "TRAPEZOID_1_30x0_30_CU"},
      {"trapezoid, left side taller",
       R"((pad "1" smd trapezoid (at 0 0) (size 3.6 1.7) (rect_delta 0.6 0) (layers "F.Cu")))",
       {"1", "", 0, 0, 0},
       on({kTop}, {polygon(36000, 23000, {{-18000, -11500}, {-18000, 11500}, {18000, 5500}, {18000, -5500}})}),
       0,
       0,
       true,
       "TRAPEZOID_3_60x2_30_CU"},
      {"chamfered corners top left and bottom right",
       R"((pad "42" smd roundrect (at 0 0) (size 1.2 1) (layers "F.Cu") (roundrect_rratio 0)
           (chamfer_ratio 0.25) (chamfer top_left bottom_right)))",
       {"42", "", 0, 0, 0},
       on({kTop},
          {polygon(12000, 10000,
                   {{-6000, -5000}, {3500, -5000}, {6000, -2500}, {6000, 5000}, {-3500, 5000}, {-6000, 2500}})}),
       0,
       0,
       true,
       "CHAMFER_1_20x1_00_CU"},
      {"custom, anchor covered by its polygon",
       R"((pad "5" smd custom (at 0 0) (size 0.5 0.5) (layers "F.Cu") (options (clearance outline) (anchor circle))
           (primitives (gr_poly (pts (xy -0.5 -1) (xy 1 -1) (xy 1 0.5) (xy -0.5 0.5)) (width 0) (fill yes)))))",
       {"5", "", 0, 0, 0},
       on({kTop}, {polygon(15000, 15000, {{-5000, 10000}, {10000, 10000}, {10000, -5000}, {-5000, -5000}})}),
       0,
       0,
       true,
       "CUSTOM_1_50x1_50_CU"},
      {"custom, anchor beside its polygon",
       R"((pad "6" smd custom (at 0 0) (size 1 1) (layers "F.Cu" "F.Mask") (options (anchor rect))
           (primitives (gr_poly (pts (xy 0 -0.2) (xy 2 -0.2) (xy 2 0.2) (xy 0 0.2))))))",
       {"6", "", 0, 0, 0},
       on({kTop, kTopMask}, {shape(Shape::Rect, 10000, 10000),
                             polygon(20000, 4000, {{0, 2000}, {20000, 2000}, {20000, -2000}, {0, -2000}})}),
       0,
       0,
       true,
       "CUSTOM_2_50x1_00_NOPASTE"},
      {"oval drill along x",
       R"((pad "MP" thru_hole oval (at 0 0) (size 2 1.5) (drill oval 1.2 0.8) (layers *.Cu *.Mask)))",
       {"MP", "", 0, 0, 0},
       on(kTh, {shape(Shape::Oblong, 20000, 15000)}),
       8000,
       12000,
       true,
       "OVAL_2_00x1_50_D1_20X0_80"},
      {"oval drill along y: padstack turned, pad turned back",
       R"((pad "MP" thru_hole roundrect (at 7.5 -2.25) (size 2 3) (drill oval 1.1 1.8) (layers *.Cu *.Mask)
           (roundrect_rratio 0.25)))",
       {"MP", "", 75000, 22500, 900},
       on(kTh, {shape(Shape::RoundRect, 30000, 20000, 5000)}),
       11000,
       18000,
       true,
       "ROUNDRECT_3_00x2_00_R0_50_D1_80X1_10"},
      {"oval drill along y with an offset",
       R"((pad "1" thru_hole oval (at 0 0 90) (size 1.5 2.5) (drill oval 0.8 1.6 (offset 0 0.3)) (layers *.Cu *.Mask)))",
       {"1", "", 0, 0, 1800},
       on(kTh, {shape(Shape::Oblong, 25000, 15000, 0, -3000, 0)}),
       8000,
       16000,
       true,
       "OVAL_2_50x1_50_D1_60X0_80"},
      {"drill offset moves the shapes off the hole",
       R"((pad "1" thru_hole rect (at 0 0) (size 1.1 1.8) (drill 0.75 (offset 0 0.4)) (layers *.Cu *.Mask)))",
       {"1", "", 0, 0, 0},
       on(kTh, {shape(Shape::Rect, 11000, 18000, 0, 0, -4000)}),
       7500,
       0,
       true,
       "RECT_1_10x1_80_D0_75"},
      {"surface pad with only a shape offset",
       R"((pad "6" smd oval (at 0 0) (size 1 0.8) (drill (offset 0.2 -0.1)) (layers "F.Cu")))",
       {"6", "", 0, 0, 0},
       on({kTop}, {shape(Shape::Oblong, 10000, 8000, 0, 2000, 1000)}),
       0,
       0,
       true,
       "OVAL_1_00x0_80_CU"},
      {"np_thru_hole without copper",
       R"((pad "" np_thru_hole circle (at 0 0) (size 3.2 3.2) (drill 3.2) (layers *.Mask)))",
       {"", "", 0, 0, 0},
       on({kTopMask, kBottomMask}, {shape(Shape::Round, 32000, 32000)}),
       32000,
       0,
       false,
       "ROUND_3_20_D3_20_NP_NOCU"},
      {"np_thru_hole on the usual layers",
       R"((pad "" np_thru_hole circle (at 0 0) (size 1 1) (drill 1) (layers *.Cu *.Mask)))",
       {"", "", 0, 0, 0},
       on(kTh, {shape(Shape::Round, 10000, 10000)}),
       10000,
       0,
       false,
       "ROUND_1_00_D1_00_NP"},
      {"smd on the bottom",
       R"((pad "1" smd rect (at 0 0) (size 1 2) (layers "B.Cu" "B.Paste" "B.Mask")))",
       {"1", "", 0, 0, 0},
       on({kBottom, kBottomMask, kBottomPaste}, {shape(Shape::Rect, 10000, 20000)}),
       0,
       0,
       true,
       "RECT_1_00x2_00_B"},
      {"smd without paste",
       R"((pad "1" smd rect (at 0 0) (size 1 2) (layers "F.Cu" "F.Mask")))",
       {"1", "", 0, 0, 0},
       on({kTop, kTopMask}, {shape(Shape::Rect, 10000, 20000)}),
       0,
       0,
       true,
       "RECT_1_00x2_00_NOPASTE"},
      {"connect pad",
       R"((pad "1" connect rect (at 0 0) (size 1 1) (layers "F.Cu" "F.Mask")))",
       {"1", "", 0, 0, 0},
       on({kTop, kTopMask}, {shape(Shape::Rect, 10000, 10000)}),
       0,
       0,
       true,
       "RECT_1_00x1_00_NOPASTE"},
      {"F&B.Cu with both masks",
       R"((pad "1" thru_hole circle (at 0 0) (size 1 1) (drill 0.5) (layers F&B.Cu *.Mask)))",
       {"1", "", 0, 0, 0},
       on({kTop, kBottom, kTopMask, kBottomMask}, {shape(Shape::Round, 10000, 10000)}),
       5000,
       0,
       true,
       "ROUND_1_00_D0_50_FB"},
      {"inner layers by name, no mask",
       R"((pad "1" thru_hole circle (at 0 0) (size 1 1) (drill 0.5) (layers "F.Cu" "In1.Cu" "In2.Cu" "B.Cu")))",
       {"1", "", 0, 0, 0},
       on({kTop, kBottom, kInner}, {shape(Shape::Round, 10000, 10000)}),
       5000,
       0,
       true,
       "ROUND_1_00_D0_50_NOMASK"},
      {"pad mask margin grows the mask only",
       R"((pad "1" smd rect (at 0 0) (size 1 2) (layers "F.Cu" "F.Mask") (solder_mask_margin 0.05)))",
       {"1", "", 0, 0, 0},
       join(on({kTop}, {shape(Shape::Rect, 10000, 20000)}), on({kTopMask}, {shape(Shape::Rect, 11000, 21000)})),
       0,
       0,
       true,
       "RECT_1_00x2_00_NOPASTE"},
      {"footprint mask margin, written after the pad",
       R"((pad "1" smd circle (at 0 0) (size 1 1) (layers "F.Cu" "F.Mask")) (solder_mask_margin 0.1))",
       {"1", "", 0, 0, 0},
       join(on({kTop}, {shape(Shape::Round, 10000, 10000)}), on({kTopMask}, {shape(Shape::Round, 12000, 12000)})),
       0,
       0,
       true,
       "ROUND_1_00_NOPASTE"},
      {"pad mask margin over the footprint's",
       R"((solder_mask_margin 0.1) (pad "1" smd circle (at 0 0) (size 1 1) (layers "F.Cu" "F.Mask") (solder_mask_margin 0.2)))",
       {"1", "", 0, 0, 0},
       join(on({kTop}, {shape(Shape::Round, 10000, 10000)}), on({kTopMask}, {shape(Shape::Round, 14000, 14000)})),
       0,
       0,
       true,
       "ROUND_1_00_NOPASTE"},
      {"roundrect mask margin grows the radius too",
       R"((pad "1" smd roundrect (at 0 0) (size 1 1) (layers "F.Cu" "F.Mask") (roundrect_rratio 0.2) (solder_mask_margin 0.05)))",
       {"1", "", 0, 0, 0},
       join(on({kTop}, {shape(Shape::RoundRect, 10000, 10000, 2000)}),
            on({kTopMask}, {shape(Shape::RoundRect, 11000, 11000, 2500)})),
       0,
       0,
       true,
       "ROUNDRECT_1_00x1_00_R0_20_NOPASTE"},
      {"polygon mask margin moves every edge outwards",
       R"((pad "1" smd trapezoid (at 0 0) (size 1 1) (rect_delta 0 0) (layers "F.Cu" "F.Mask") (solder_mask_margin 0.1)))",
       {"1", "", 0, 0, 0},
       join(on({kTop}, {polygon(10000, 10000, {{-5000, -5000}, {-5000, 5000}, {5000, 5000}, {5000, -5000}})}),
            on({kTopMask}, {polygon(12000, 12000, {{-6000, -6000}, {-6000, 6000}, {6000, 6000}, {6000, -6000}})})),
       0,
       0,
       true,
       "TRAPEZOID_1_00x1_00_NOPASTE"},
      {"paste margin and ratio per axis",
       R"((pad "1" smd rect (at 0 0) (size 1 2) (layers "F.Cu" "F.Paste") (solder_paste_margin -0.05)
           (solder_paste_margin_ratio -0.1)))",
       {"1", "", 0, 0, 0},
       join(on({kTop}, {shape(Shape::Rect, 10000, 20000)}), on({kTopPaste}, {shape(Shape::Rect, 7000, 15000)})),
       0,
       0,
       true,
       "RECT_1_00x2_00_NOMASK"},
  };
  // An oval hole longer in y turns the padstack, so a 2 by 3 mm pad is stored as 30000 by 20000
  // and 900 is added to the pad's rotation. A drill offset becomes the shapes' offset from the
  // hole with y flipped: (offset 0 0.4) gives y -4000. On a turned padstack, (offset 0 0.3) ends
  // up as x -3000.
  for (const PadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh set per case, so the single padstack it holds is the one this pad produced.
    PadstackSet set;
    MapError error;
    const std::optional<kernel::Package> package = mapText(footprint(c.items), set, &error);
    ASSERT_TRUE(package) << error.line << ": " << error.reason;
    ASSERT_EQ(package->pads.size(), 1u);
    // Even when mask or paste differ from copper, the pad yields a single padstack that holds
    // shapes per layer.
    ASSERT_EQ(set.size(), 1u);
    Pad expected = c.pad;
    // The fixture's padstack name is empty, so it is filled from the expected name before whole
    // Pad values are compared.
    expected.padstack = c.name;
    EXPECT_EQ(package->pads[0], expected);
    // Custom pads: an anchor lying inside the polygon adds no shape, leaving the flipped polygon
    // with its 15000 by 15000 bounds. An anchor beside the polygon stays as a shape of its own,
    // and the name takes the union of both: x from -0.5 to 2, that is 2.5 by 1 mm.
    const Padstack& stack = set.padstacks()[0];
    EXPECT_EQ(stack.name, c.name);
    // Chamfers cut ratio × smaller side from each named corner: 0.25 × 1 mm = 2500. After the
    // flip, KiCad's top_left is the cut between (-3500, 5000) and (-6000, 2500).
    EXPECT_EQ(stack.shapes, c.shapes);
    EXPECT_EQ(stack.drill, c.drill);
    EXPECT_EQ(stack.drillSlot, c.drillSlot);
    EXPECT_EQ(stack.plated, c.plated);
    // padstackNameFor must derive the same name from the stack alone, without the set.
    EXPECT_EQ(padstackNameFor(stack), c.name);
  }
}

// Each description joins three parts with joinFields: a sentence in words, a hole type and a shape
// word. A rect with equal sides reads as Square, and the trapezoid's sentence gives its written
// size of 1.00 mm, not its widened bounds.
TEST(KicadFootprintsTest, DescribesPadstacksInWordsTypeAndShape) {
  const struct {
    std::string pad;
    std::vector<std::string> fields;
  } cases[] = {
      {R"((pad "1" thru_hole rect (at 0 0) (size 1.5 1.5) (drill 0.9) (layers *.Cu *.Mask)))",
       {"Square through-hole pad 1.50 mm, drill 0.90 mm", "THT", "Square"}},
      {R"((pad "1" smd rect (at 0 0) (size 1 2) (layers "F.Cu")))",
       {"Rectangular SMD pad 1.00 x 2.00 mm", "SMD", "Rect"}},
      {R"((pad "" np_thru_hole circle (at 0 0) (size 3.2 3.2) (drill 3.2) (layers *.Cu *.Mask)))",
       {"Round non-plated through-hole pad 3.20 mm, drill 3.20 mm", "NPTH", "Round"}},
      {R"((pad "1" thru_hole oval (at 0 0) (size 2 1.5) (drill oval 1.2 0.8) (layers *.Cu *.Mask)))",
       {"Oblong through-hole pad 2.00 x 1.50 mm, drill 1.20 x 0.80 mm", "THT", "Oblong"}},
      {R"((pad "1" smd roundrect (at 0 0) (size 0.8 0.95) (layers "F.Cu") (roundrect_rratio 0.25)))",
       {"Rounded rectangular SMD pad 0.80 x 0.95 mm", "SMD", "RoundRect"}},
      {R"((pad "1" smd trapezoid (at 0 0) (size 1 1) (rect_delta 0 0.2) (layers "F.Cu")))",
       {"Trapezoidal SMD pad 1.00 mm", "SMD", "Trapezoid"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pad);
    PadstackSet set;
    MapError error;
    ASSERT_TRUE(mapText(footprint(c.pad), set, &error)) << error.reason;
    // at(0) throws on an empty set, so a missing padstack fails the case instead of reading past
    // the end.
    EXPECT_EQ(set.padstacks().at(0).description, kernel::joinFields(c.fields));
  }
}

// Builds an expected graphic item from two corner points; any field not set here stays at its
// default.
GraphicItem item(GraphicItem::Type type, int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) {
  GraphicItem g;
  g.type = type;
  g.layer = layer;
  g.x1 = x1, g.y1 = y1, g.x2 = x2, g.y2 = y2;
  g.width = width;
  return g;
}

// Circles and arcs keep their centre in x1, y1 and their angles in tenths of a degree; the cases'
// 1800 is a half turn.
GraphicItem round(GraphicItem::Type type, int32_t layer, int32_t x, int32_t y, int32_t radius, int32_t start,
                  int32_t end, int32_t width) {
  GraphicItem g = item(type, layer, x, y, 0, 0, width);
  g.radius = radius;
  g.startAngle = start;
  g.endAngle = end;
  return g;
}

// Texts default to centre alignment and no rotation. width carries the stroke thickness, so 0.2 mm
// gives 2000.
GraphicItem text(int32_t layer, int32_t x, int32_t y, std::string s, int32_t height, int32_t width,
                 int32_t rotation = 0, int32_t align = kernel::kAlignCentre) {
  GraphicItem g = item(GraphicItem::Type::Text, layer, x, y, 0, 0, width);
  g.text = std::move(s);
  g.height = height;
  g.rotation = rotation;
  g.align = align;
  return g;
}

GraphicItem filled(GraphicItem g) {
  g.filled = true;
  return g;
}

GraphicItem withPoints(GraphicItem g, std::vector<Vertex> points) {
  g.points = std::move(points);
  return g;
}

// A start, mid, end arc is stored counter-clockwise from startAngle to endAngle in y-up terms,
// whichever end is written first. Flipped, mid (0, -1) lies above the axis, so that arc runs from
// 0 to 1800, while mid (0, 1) gives 1800 to 0. The quarter arc's centre (1, 1) becomes (10000,
// -10000) and its end (1, 2) lies below the centre. It is stored from 2700 to 0 so that the sweep
// passes the mid point at 315°.
TEST(KicadFootprintsTest, MapsGraphicsWithTheYAxisUp) {
  using T = GraphicItem::Type;
  // An old-form arc writes its centre as start and its first point as end, and a positive angle
  // sweeps clockwise as seen. So 90 from angle 0 is stored as 2700 to 0, and -45 from 900 as 900
  // to 1350.
  const int32_t silk = kernel::kLayerTopSilk, fab = kernel::kLayerTopAssembly;
  // Reference and value texts become >NAME on the names layer and >VALUE on the values layer.
  // ${REFERENCE} and %R in user text also become >NAME, and any other user text is kept as
  // written. Hidden texts, unknown heads, and items on copper, paste, Edge.Cuts or user drawing
  // layers give no item and no refusal.
  const struct {
    const char* what;
    std::string item;
    std::vector<GraphicItem> expected;
  } cases[] = {
      {"line",
       R"((fp_line (start 1 2) (end 3 -4) (layer "F.SilkS") (width 0.12)))",
       {item(T::Line, silk, 10000, -20000, 30000, 40000, 1200)}},
      {"line with a stroke, bottom silk",
       R"((fp_line (start 0 0) (end 1 0) (stroke (width 0.1) (type solid)) (layer "B.SilkS")))",
       {item(T::Line, kernel::kLayerBottomSilk, 0, 0, 10000, 0, 1000)}},
      {"line on the bottom assembly layer",
       R"((fp_line (start 0 0.5) (end 1 0) (layer B.Fab) (width 0.1)))",
       {item(T::Line, kernel::kLayerBottomAssembly, 0, -5000, 10000, 0, 1000)}},
      {"filled rect on the courtyard",
       R"((fp_rect (start -1 -1) (end 1 2) (layer "F.CrtYd") (width 0.05) (fill solid)))",
       {filled(item(T::Rect, kernel::kLayerTopCourtyard, -10000, 10000, 10000, -20000, 500))}},
      {"open rect on the bottom courtyard",
       R"((fp_rect (start 0 0) (end 1 1) (layer "B.CrtYd") (width 0.05) (fill none)))",
       {item(T::Rect, kernel::kLayerBottomCourtyard, 0, 0, 10000, -10000, 500)}},
      {"circle: centre and a point on it",
       R"((fp_circle (center 1 1) (end 1 3) (layer "F.Fab") (width 0.1) (fill none)))",
       {round(T::Circle, fab, 10000, -10000, 20000, 0, 0, 1000)}},
      {"arc through the top as seen",
       R"((fp_arc (start 1 0) (mid 0 -1) (end -1 0) (layer "F.SilkS") (width 0.12)))",
       {round(T::Arc, silk, 0, 0, 10000, 0, 1800, 1200)}},
      {"the same arc written the other way",
       R"((fp_arc (start -1 0) (mid 0 -1) (end 1 0) (layer "F.SilkS") (width 0.12)))",
       {round(T::Arc, silk, 0, 0, 10000, 0, 1800, 1200)}},
      {"arc through the bottom as seen",
       R"((fp_arc (start 1 0) (mid 0 1) (end -1 0) (layer "F.SilkS") (width 0.12)))",
       {round(T::Arc, silk, 0, 0, 10000, 1800, 0, 1200)}},
      {"quarter arc off the origin",
       R"((fp_arc (start 2 1) (mid 1.707107 1.707107) (end 1 2) (layer "F.Fab") (width 0.1)))",
       {round(T::Arc, fab, 10000, -10000, 10000, 2700, 0, 1000)}},
      {"old arc: positive sweep clockwise as seen",
       R"((fp_arc (start 0 0) (end 1 0) (angle 90) (layer F.SilkS) (width 0.12)))",
       {round(T::Arc, silk, 0, 0, 10000, 2700, 0, 1200)}},
      {"old arc: negative sweep",
       R"((fp_arc (start 1 1) (end 1 0) (angle -45) (layer F.SilkS) (width 0.12)))",
       {round(T::Arc, silk, 10000, -10000, 10000, 900, 1350, 1200)}},
      {"polygon, filled by default",
       R"((fp_poly (pts (xy 0 0) (xy 1 0) (xy 1 1)) (layer "F.SilkS") (width 0)))",
       {filled(withPoints(item(T::Polygon, silk, 0, 0, 0, 0, 0), {{0, 0}, {10000, 0}, {10000, -10000}}))}},
      {"polygon not filled",
       R"((fp_poly (pts (xy 0 0) (xy 1 0) (xy 1 1)) (layer "F.Fab") (width 0.1) (fill none)))",
       {withPoints(item(T::Polygon, fab, 0, 0, 0, 0, 1000), {{0, 0}, {10000, 0}, {10000, -10000}})}},
      {"reference text on the names layer",
       R"((fp_text reference "REF**" (at 0 -1.5) (layer "F.SilkS") (effects (font (size 1.2 1) (thickness 0.2)))))",
       {text(kernel::kLayerTopNames, 0, 15000, ">NAME", 12000, 2000)}},
      {"value text on the bottom values layer",
       R"((fp_text value "R_0603" (at 1 0) (layer "B.Fab") (effects (font (size 1 1) (thickness 0.15)))))",
       {text(kernel::kLayerBottomValues, 10000, 0, ">VALUE", 10000, 1500)}},
      {"user text naming the reference, turned and left-justified",
       R"((fp_text user "${REFERENCE}" (at 1 2 90) (layer "F.Fab")
           (effects (font (size 0.4 0.4) (thickness 0.06)) (justify left))))",
       {text(fab, 10000, -20000, ">NAME", 4000, 600, 900, 3)}},
      {"user text in the older spelling",
       R"((fp_text user %R (at 0 0) (layer F.SilkS) (effects (font (size 1 1)))))",
       {text(silk, 0, 0, ">NAME", 10000, 1500)}},
      {"user text kept as written, bottom right",
       R"((fp_text user "+" (at 0 0 unlocked) (layer "F.SilkS") (effects (font (size 1 1) (thickness 0.1)) (justify right bottom))))",
       {text(silk, 0, 0, "+", 10000, 1000, 0, 2)}},
      {"hidden value", R"((fp_text value "V" (at 0 0) (layer "F.Fab") hide (effects (font (size 1 1)))))", {}},
      {"hidden in its effects",
       R"((fp_text reference "R" (at 0 0) (layer "F.SilkS") (effects (font (size 1 1)) hide)))",
       {}},
      {"hidden, newer spelling",
       R"((fp_text user "x" (at 0 0) (layer "F.SilkS") (hide yes) (effects (font (size 1 1)))))",
       {}},
      {"user text on a drawing layer", R"((fp_text user "KEEPOUT" (at 0 0) (layer "Cmts.User")))", {}},
      {"line on a user layer", R"((fp_line (start 0 0) (end 1 0) (layer "Dwgs.User") (width 0.1)))", {}},
      {"line on copper", R"((fp_line (start 0 0) (end 1 0) (layer "F.Cu") (width 0.1)))", {}},
      {"line on the board edge", R"((fp_line (start 0 0) (end 1 0) (layer "Edge.Cuts") (width 0.1)))", {}},
      {"polygon on paste", R"((fp_poly (pts (xy 0 0) (xy 1 0) (xy 1 1)) (layer "F.Paste")))", {}},
      {"unknown heads", R"((zone (net 0)) (group "" (members a)) (model "x.wrl") (frobnicate 1 2))", {}},
  };
  // Every case must map without refusal and without pads; the whole item list, possibly empty, is
  // compared.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PadstackSet set;
    MapError error;
    const std::optional<kernel::Package> package = mapText(footprint(c.item), set, &error);
    ASSERT_TRUE(package) << error.line << ": " << error.reason;
    // Rect corners and polygon points are flipped one by one and not reordered, so (start -1 -1)
    // (end 1 2) keeps y1 10000 and y2 -20000.
    EXPECT_EQ(package->items, c.expected);
    EXPECT_TRUE(package->pads.empty());
  }
}

// An arc inside a polygon outline becomes a run of points on its circle between the arc's two
// ends.
TEST(KicadFootprintsTest, PolygonArcsBecomeChordsThroughTheirEnds) {
  PadstackSet set;
  MapError error;
  const auto package = mapText(
      footprint(R"((fp_poly (pts (xy -1 0) (arc (start -1 0) (mid 0 -1) (end 1 0)) (xy 1 0)) (layer "F.SilkS")))"), set,
      &error);
  ASSERT_TRUE(package) << error.reason;
  ASSERT_EQ(package->items.size(), 1u);
  const std::vector<Vertex>& pts = package->items[0].points;
  ASSERT_GT(pts.size(), 4u);
  // pts[0] is the preceding (xy -1 0); the arc's own start, the same point, follows at index 1,
  // and its end sits just before the final (xy 1 0).
  EXPECT_EQ(pts[1], (Vertex{-10000, 0}));
  EXPECT_EQ(pts[pts.size() - 2], (Vertex{10000, 0}));
  // Every chord corner on the circle, above the x axis (the arc passes through the top as seen).
  for (std::size_t i = 2; i + 2 < pts.size(); ++i) {
    EXPECT_GT(pts[i].y, 0) << i;
    // One unit of tolerance allows for each corner being rounded to whole units.
    EXPECT_NEAR(std::hypot(double(pts[i].x), double(pts[i].y)), 10000.0, 1.0) << i;
  }
}

// An arc among a custom pad's primitives covers the band its stroke draws:
// the outer edge at radius + width / 2, the inner one at radius - width / 2,
// both within the arc's angles (the older form sweeps clockwise as seen).
TEST(KicadFootprintsTest, CustomPadArcsCoverTheirStrokedBand) {
  // Both spellings describe one quarter arc of radius 1 mm from (1, 0) to (0, 1) in KiCad
  // coordinates, the first by centre and sweep, so the same checks serve both.
  for (const char* arc : {"(gr_arc (start 0 0) (end 1 0) (angle 90) (width 0.2))",
                          "(gr_arc (start 1 0) (mid 0.7071 0.7071) (end 0 1) (width 0.2))"}) {
    PadstackSet set;
    MapError error;
    const auto package = mapText(footprint(std::string(R"((pad "1" smd custom (at 0 0) (size 0.1 0.1) (layers "F.Cu")
           (options (anchor circle)) (primitives )") +
                                           arc + "))"),
                                 set, &error);
    ASSERT_TRUE(package) << arc << ": " << error.reason;
    ASSERT_EQ(set.size(), 1u);
    const std::vector<PadShape>& shapes = set.padstacks()[0].shapes;
    // The band is found by its polygon kind rather than by index, so the anchor's shape may sit
    // anywhere in the list.
    const auto band =
        std::find_if(shapes.begin(), shapes.end(), [](const PadShape& s) { return s.shape == Shape::Polygon; });
    ASSERT_NE(band, shapes.end()) << arc;
    ASSERT_GE(band->points.size(), 8u) << arc;
    std::size_t outer = 0;
    for (const Vertex& v : band->points) {
      const double r = std::hypot(double(v.x), double(v.y));
      // A width of 0.2 mm on a radius of 1 mm puts every vertex at 11000 or 9000 units, within one
      // unit of rounding.
      EXPECT_TRUE(std::fabs(r - 11000) <= 1 || std::fabs(r - 9000) <= 1) << arc << ": " << v.x << "," << v.y;
      outer += std::fabs(r - 11000) <= 1;
      // Below the x axis as seen: KiCad's y down becomes ours up.
      EXPECT_GE(v.x, -1) << arc;
      EXPECT_LE(v.y, 1) << arc;
    }
    // Outer and inner edges have equal vertex counts, so exactly half of the points lie at 11000.
    EXPECT_EQ(outer * 2, band->points.size()) << arc;
  }
}

// The older module head, with an unquoted name and unquoted pad names, maps like the footprint
// form. descr and tags join into the description, while tedit, attr and model add nothing to the
// package.
TEST(KicadFootprintsTest, TakesNameDescriptionAndTheOlderModuleSyntax) {
  PadstackSet set;
  MapError error;
  const auto package = mapText(
      "(module SOT-23_Old (layer F.Cu) (tedit 5A02FF57)\n"
      "  (descr \"SOT-23, standard\")\n"
      "  (tags \"SOT-23\")\n"
      "  (attr smd)\n"
      "  (fp_text reference REF** (at 0 -2.5) (layer F.SilkS) (effects (font (size 1 1) (thickness 0.15))))\n"
      "  (fp_line (start 0.76 1.58) (end -0.7 1.58) (layer F.SilkS) (width 0.12))\n"
      "  (pad 1 smd rect (at -1 -0.95) (size 0.9 0.8) (layers F.Cu F.Paste F.Mask))\n"
      "  (pad 2 smd rect (at -1 0.95) (size 0.9 0.8) (layers F.Cu F.Paste F.Mask))\n"
      "  (model ${KISYS3DMOD}/x.wrl (at (xyz 0 0 0)))\n"
      ")",
      set, &error);
  ASSERT_TRUE(package) << error.line << ": " << error.reason;
  EXPECT_EQ(package->name, "SOT-23_Old");
  EXPECT_EQ(package->description, kernel::joinFields({"SOT-23, standard", "SOT-23"}));
  EXPECT_EQ(package->items, (std::vector<GraphicItem>{text(kernel::kLayerTopNames, 0, 25000, ">NAME", 10000, 1500),
                                                      item(GraphicItem::Type::Line, kernel::kLayerTopSilk, 7600, -15800,
                                                           -7000, -15800, 1200)}));
  // Both pads share one padstack, and their y flips, so -0.95 becomes 9500.
  EXPECT_EQ(package->pads,
            (std::vector<Pad>{{"1", "RECT_0_90x0_80", -10000, 9500, 0}, {"2", "RECT_0_90x0_80", -10000, -9500, 0}}));
  EXPECT_EQ(set.size(), 1u);
}

// Padstacks that differ only in shape offset would get the same name. Each later distinct one is
// numbered -2, -3 in the order it first appears, and an exact repeat reuses the earlier entry and
// its name.
TEST(KicadFootprintsTest, HoldsEachDistinctPadstackOnceAndNumbersNameClashes) {
  PadstackSet set;
  MapError error;
  const auto first = mapText(footprint(R"(
    (pad "1" smd rect (at 0 0) (size 1 1) (layers "F.Cu"))
    (pad "2" smd rect (at 2 0) (size 1 1) (layers "F.Cu"))
    (pad "3" smd rect (at 4 0) (size 1 1) (drill (offset 0.1 0)) (layers "F.Cu"))
    (pad "4" smd rect (at 6 0) (size 1 1) (drill (offset 0.2 0)) (layers "F.Cu"))
    (pad "5" smd rect (at 8 0) (size 1 1) (drill (offset 0.1 0)) (layers "F.Cu")))"),
                             set, &error);
  ASSERT_TRUE(first) << error.reason;
  std::vector<std::string> names;
  for (const Pad& p : first->pads) names.push_back(p.padstack);
  EXPECT_EQ(names, (std::vector<std::string>{"RECT_1_00x1_00_CU", "RECT_1_00x1_00_CU", "RECT_1_00x1_00_CU-2",
                                             "RECT_1_00x1_00_CU-3", "RECT_1_00x1_00_CU-2"}));
  ASSERT_EQ(set.size(), 3u);
  // Entries keep insertion order: index 1 holds the 0.1 mm offset, index 2 the 0.2 mm one.
  EXPECT_EQ(set.padstacks()[1].shapes.at(0).x, 1000);
  EXPECT_EQ(set.padstacks()[2].shapes.at(0).x, 2000);

  // Another footprint of the same library finds the padstacks already held.
  const auto second = mapText(
      footprint(R"((pad "A" smd rect (at 0 0) (size 1 1) (drill (offset 0.2 0)) (layers "F.Cu")))"), set, &error);
  ASSERT_TRUE(second) << error.reason;
  // The second mapping finds the -3 entry in the shared set instead of adding a fourth.
  EXPECT_EQ(second->pads.at(0).padstack, "RECT_1_00x1_00_CU-3");
  EXPECT_EQ(set.size(), 3u);
}

// add() derives the name from the padstack's content and returns it, disregarding any name already
// set on the input.
TEST(KicadFootprintsTest, PadstackSetIgnoresTheNameItIsGiven) {
  PadstackSet set;
  Padstack a;
  a.name = "whatever";
  a.description = kernel::joinFields({"Round SMD pad 1.00 mm", "SMD", "Round"});
  PadShape s = shape(Shape::Round, 10000, 10000);
  s.layer = kTop;
  a.shapes = {s};
  Padstack b = a;
  b.name = "ROUND_1_00_CU";
  EXPECT_EQ(set.add(a), "ROUND_1_00_CU");
  // b equals a except for its name, so it resolves to the same entry.
  EXPECT_EQ(set.add(b), "ROUND_1_00_CU");
  b.plated = false;  // differs only in a field the name shows: a name of its own
  EXPECT_EQ(set.add(b), "ROUND_1_00_NP_CU");
  Padstack c = a;
  c.description += "x";  // differs in its description only: same name, numbered
  EXPECT_EQ(set.add(c), "ROUND_1_00_CU-2");
  EXPECT_EQ(set.size(), 3u);
}

TEST(KicadFootprintsTest, NamesStayWithinTheNameRules) {
  // A shape the description does not name is named by its geometry; huge
  // sizes and an unusual layer set still give a short name without points.
  Padstack p;
  // The octagon is named by its shape, since the description is empty; the layer set adds its own
  // code after the drill.
  PadShape octagon = shape(Shape::Octagon, 21000, 21000);
  for (int32_t layer : {kTop, kBottom, kInner, kTopPaste, kBottomPaste}) {
    octagon.layer = layer;
    p.shapes.push_back(octagon);
  }
  p.drill = 10000;
  EXPECT_EQ(padstackNameFor(p), "OCTAGON_2_10x2_10_D1_00_CTCBCIPTPB");

  // Bounds of 2e9 units would give a long name, yet it must stay at 63 characters or fewer with no
  // '.'.
  p.shapes = {polygon(2000000000, 2000000000, {{-1000000000, -1000000000}, {1000000000, 1000000000}})};
  p.shapes[0].layer = kBottomPaste;
  p.drill = 1234567;
  p.drillSlot = 2134567;
  p.plated = false;
  const std::string name = padstackNameFor(p);
  EXPECT_LE(name.size(), 63u);
  EXPECT_EQ(name.find('.'), std::string::npos) << name;
  // rfind at position 0 tests the prefix only. The drill part reads larger X smaller, so 2134567
  // comes before 1234567.
  EXPECT_EQ(name.rfind("CUSTOM_200000_00x200000_00_D213_4567X123_4567_NP", 0), 0u) << name;
}

TEST(KicadFootprintsTest, RefusesWithTheLineAndAddsNoPadstack) {
  const struct {
    std::string items;  // start on line 2 of the footprint
    int line;
    std::string reason;
  } cases[] = {
      {"(pad \"3\" smd rect (at 0 0) (layers F.Cu))", 2, "pad 3 without (size w h)"},
      {"(pad \"3\" smd rect (size 1 1) (layers F.Cu))", 2, "pad 3 without (at x y)"},
      {"(pad \"3\" smd rect (at 0 0)\n (size 1 abc) (layers F.Cu))", 3, "pad 3: \"abc\" in (size ...) is not a number"},
      {"(pad \"3\" smd rect\n (at 0 x) (size 1 1) (layers F.Cu))", 3, "pad 3 with a non-numeric (at ...)"},
      {"(pad \"3\" smd rect (at 0 0 east) (size 1 1) (layers F.Cu))", 2, "pad 3: \"east\" in (at ...) is not a number"},
      {"(pad \"3\" thru_hole circle (at 0 0) (size 1 1)\n (drill big) (layers F.Cu))", 3,
       "pad 3: \"big\" in (drill ...) is not a number"},
      {"(pad (x) smd rect (at 0 0) (size 1 1) (layers F.Cu))", 2, "pad name is not a string"},
      {"(pad \"3\" smd hexagon (at 0 0) (size 1 1) (layers F.Cu))", 2, "pad 3 of unknown shape \"hexagon\""},
      {"(pad \"3\" glued rect (at 0 0) (size 1 1) (layers F.Cu))", 2, "pad 3 of unknown type \"glued\""},
      {"\n(fp_line (start 0 0) (layer F.SilkS) (width 0.1))", 3, "fp_line without (end x y)"},
      {"(fp_rect (start 0 0)\n (end 1 one) (layer F.SilkS))", 3, "fp_rect with a non-numeric (end ...)"},
      {"(fp_circle (end 1 0) (layer F.SilkS))", 2, "fp_circle without (center x y)"},
      {"(fp_arc (start 0 0) (end 1 0) (layer F.SilkS))", 2, "fp_arc without (mid x y) or (angle a)"},
      {"(fp_poly (layer F.SilkS))", 2, "fp_poly without (pts ...)"},
      {"(fp_text value \"V\" (layer F.Fab))", 2, "fp_text without (at x y)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    PadstackSet set;
    MapError error;
    // The valid pad appended after each bad item ensures the empty set is not simply due to a
    // footprint without pads.
    const std::string text = footprint(c.items + "\n(pad \"1\" smd rect (at 0 0) (size 1 1) (layers F.Cu))");
    EXPECT_FALSE(mapText(text, set, &error));
    // A line break inside the item before the bad field moves the reported line to 3, so the line
    // is that of the field at fault.
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.reason, c.reason);
    EXPECT_EQ(set.size(), 0u);
  }
}

TEST(KicadFootprintsTest, RefusesARootThatIsNoFootprint) {
  const struct {
    std::string text;
    std::string reason;
  } cases[] = {
      {"(footprint (layer F.Cu))", "footprint name is not a string"},
      {"(footprint)", "footprint name is not a string"},
      {"(kicad_symbol_lib (version 1))", "not a footprint: (kicad_symbol_lib ...)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PadstackSet set;
    MapError error;
    EXPECT_FALSE(mapText(c.text, set, &error));
    EXPECT_EQ(error.line, 1);
    EXPECT_EQ(error.reason, c.reason);
  }
}

}  // namespace
}  // namespace kov::kicad

// The kernel's drawing calls: symbols with their pins, packages with their
// pads' padstack shapes, frames and views, contexts and their failures.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <tuple>

#include "KernelTestSupport.h"
#include "kernel/Layers.h"
#include "kernel/LibraryFile.h"
#include "kernel/ObjectDrawing.h"
#include "kernel/RecordingSurface.h"

namespace kov::kernel {
namespace {

using Kind = Primitive::Kind;

// Builds a graphic item from a type, a layer and up to two points, with the second point
// defaulting to the origin. Every other field keeps its default, so callers set stroke width,
// text, height, rotation or points on the result afterwards.
GraphicItem item(GraphicItem::Type type, int32_t layer, int32_t x1, int32_t y1, int32_t x2 = 0, int32_t y2 = 0) {
  GraphicItem g;
  g.type = type;
  g.layer = layer;
  g.x1 = x1;
  g.y1 = y1;
  g.x2 = x2;
  g.y2 = y2;
  return g;
}

// The flag after the drill is true only for a positive drill, so padstacks built with the default
// drill of 0 have no hole. The hole tests rely on this: only P_ROUND and P_OBLONG give holes.
Padstack padstack(const std::string& name, std::vector<PadShape> shapes, int32_t drill = 0, int32_t slot = 0) {
  return Padstack{name, "", std::move(shapes), drill, drill > 0, slot};
}

// A symbol with pins on three sides, a package with one pad per shape, and their padstacks.
DesignData drawingDesign() {
  // Starts from the shared sample design. The tests below also use its C0603 package, which has no
  // items, and its R1K element.
  DesignData d = sampleDesign();
  // The 200 stroke adds half its width, 100, on each side of the ±5000 body. That is where the
  // item frame of ±5100 in the frame tests comes from.
  GraphicItem body = item(GraphicItem::Type::Rect, kLayerSymbolBody, -5000, -5000, 5000, 5000);
  body.width = 200;
  // The placeholder text is kept literally and is expected to be drawn as ">NAME". Its rotation of
  // 900 is a quarter turn: the test units are tenths of a degree.
  GraphicItem name = item(GraphicItem::Type::Text, kLayerSymbolNames, 0, 6000);
  name.text = ">NAME";
  name.height = 1500;
  name.align = kAlignCentre;
  name.rotation = 900;
  // Polygon points are relative to the item's origin, which here is the symbol's origin. The
  // symbol test expects them unchanged at the default placement.
  GraphicItem arrow = item(GraphicItem::Type::Polygon, kLayerSymbolBody, 0, 0);
  arrow.points = {{-1000, -1000}, {1000, 0}, {-1000, 1000}};
  arrow.filled = true;
  // Each pin's given point is its connection end, and its inner end lies 5000 toward the body: A,
  // B and 5 connect at x = ±10000 and EN at y = -10000. Pin 5's name equals its number, so only
  // one "5" text is expected.
  d.symbols.push_back(Symbol{"GATE",
                             "",
                             {body, name, arrow},
                             {Pin{"A", "1", -10000, 2540, 5000, 1800, 1}, Pin{"B", "2", -10000, -2540, 5000, 1800, 1},
                              Pin{"Y", "3", 10000, 0, 5000, 0, 2}, Pin{"EN", "4", 0, -10000, 5000, 2700, 1},
                              Pin{"5", "5", 10000, -5080, 5000, 0, 0}}});
  // The 1500 silk width is thinner than one pixel at 0.0005 pixels per unit (2000 units). This is
  // what the not-true-size test widens.
  GraphicItem silk = item(GraphicItem::Type::Line, kLayerTopSilk, -30000, 10000, 30000, 10000);
  silk.width = 1500;
  // Pads are in the order the other tests index them: pad 2 is turned 900, pad 6 uses the polygon
  // padstack, and pad 7 names a padstack the design lacks, so it gets the warning mark.
  // S_SetPadLocation reports these 7 pads.
  d.packages.push_back(
      Package{"PK",
              "",
              {silk},
              {Pad{"1", "P_ROUND", -20000, 0, 0}, Pad{"2", "P_RECT", -10000, 0, 900}, Pad{"3", "P_OBLONG", 0, 0, 0},
               Pad{"4", "P_OCT", 10000, 0, 0}, Pad{"5", "P_RR", 20000, 0, 0}, Pad{"6", "P_POLY", 30000, 0, 0},
               Pad{"7", "MISSING", 0, 20000, 0}}});
  // The round stack has shapes on four layers. Inner copper is hidden by default and appears only
  // with the all-layers table. The 6500 mask opening at x = -20000 gives the package frame's left
  // edge of -20000 - 3250 = -23250, and the 3000 drill gives the first hole.
  d.padstacks.push_back(padstack("P_ROUND",
                                 {PadShape{kLayerTopCopper, PadShape::Shape::Round, 6000, 6000},
                                  PadShape{kLayerBottomCopper, PadShape::Shape::Round, 6000, 6000},
                                  PadShape{kLayerInnerCopper, PadShape::Shape::Round, 5000, 5000},
                                  PadShape{kLayerTopMask, PadShape::Shape::Round, 6500, 6500}},
                                 3000));
  // The paste shape lies on a layer that is hidden by default. The layer test uses it to check
  // that paste appears only when every entry is visible, and that it is drawn after top copper.
  d.padstacks.push_back(padstack("P_RECT", {PadShape{kLayerTopCopper, PadShape::Shape::Rect, 4000, 2000},
                                            PadShape{kLayerTopPaste, PadShape::Shape::Rect, 3600, 1600}}));
  // An 8000 by 4000 oblong with a 2000 drill and a 5000 slot. It is expected to be drawn as a
  // rounded rectangle with radius 2000, half its shorter side, and with a hole 5000 long and 2000
  // high.
  d.padstacks.push_back(
      padstack("P_OBLONG", {PadShape{kLayerTopCopper, PadShape::Shape::Oblong, 8000, 4000}}, 2000, 5000));
  // The octagon is expected as an 8-corner polygon, with every corner within 3000 (half of 6000)
  // of the pad centre.
  d.padstacks.push_back(padstack("P_OCT", {PadShape{kLayerTopCopper, PadShape::Shape::Octagon, 6000, 6000}}));
  d.padstacks.push_back(padstack("P_RR", {PadShape{kLayerTopCopper, PadShape::Shape::RoundRect, 6000, 3000, 500}}));
  // The polygon's corners are expected shifted by 100 in x on top of the pad position. At x =
  // 30000 the corner (0,0) becomes (30100,0), and in the wrapped-padstack test, at the origin, it
  // becomes (100,0).
  d.padstacks.push_back(
      padstack("P_POLY",
               {PadShape{kLayerTopCopper, PadShape::Shape::Polygon, 0, 0, 0, 100, 0, {{0, 0}, {2000, 0}, {0, 2000}}}}));
  return d;
}

// A fixture that opens the drawing design and binds one drawing context to a recording surface.
// Each test can then draw an object and inspect the primitives it produced.
class DrawingTest : public TempFolderTest {
 protected:
  // The design must be open before a context is requested. G_GetDC answers with a positive handle
  // tied to surface_, which every draw call then writes to.
  void SetUp() override {
    design_ = drawingDesign();
    ASSERT_GT(k_.openDesign(design_), 0);
    dc_ = k_.G_GetDC(&surface_);
    ASSERT_GT(dc_, 0);
  }
  // Finds an object of the masked kind by name, passing the same mask for both mask arguments.
  int32_t object(const std::string& name, int32_t mask) { return findInProject(k_, name, mask, mask); }
  // Draws an object at the origin into a 400 x 300 picture of 0.01 pixels per unit.
  void draw(int32_t obj, int32_t flags = 0, double scale = 0.01) {
    // The surface is cleared first, so after each call it holds one picture only. Tests that draw
    // twice then compare only the latest picture.
    surface_.clear();
    // The view is centred on the origin. Because the ASSERTs sit in a void helper, a failure here
    // ends only this helper, not the calling test.
    ASSERT_GT(k_.G_OpenDC(dc_, 400, 300, 0, 0, scale), 0);
    ASSERT_GT(k_.S_DrawSymbol(dc_, obj, flags), 0);
    ASSERT_GT(k_.G_CloseDC(dc_), 0);
  }
  // The recorded primitive of a kind drawn at a point, or nullptr.
  const Primitive* at(Kind kind, LogicalPoint p) const {
    // Returns the first match only. Primitives without points are skipped before at() reads a
    // position.
    for (const Primitive& x : surface_.primitives())
      if (x.kind == kind && !x.points.empty() && x.at() == p) return &x;
    return nullptr;
  }

  // The kernel under test. Its state, such as placements, layer tables and contexts, lasts for one
  // test.
  RealKernel k_;
  DesignData design_;
  // Receives everything the context draws. The helpers above read it back.
  RecordingSurface surface_;
  // Stays 0 until SetUp obtains a positive handle.
  int32_t dc_ = 0;
};

// Checks that one picture is wrapped in exactly one Begin and one End, and that Begin carries the
// background colour and the exact view passed to G_OpenDC.
TEST_F(DrawingTest, PictureIsFramedByBeginAndEndOnTheContextsBackground) {
  const int32_t gate = object("GATE", kMaskSymbol);
  draw(gate);
  const auto& all = surface_.primitives();
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all.front().kind, Kind::Begin);
  EXPECT_EQ(all.front().colour, kernelColour(kColourPreviewBackground));
  EXPECT_EQ(all.front().view, (ViewTransform{400, 300, 0, 0, 0.01}));
  EXPECT_EQ(all.back().kind, Kind::End);
  EXPECT_EQ(surface_.count(Kind::Begin), 1u);
  EXPECT_EQ(surface_.count(Kind::End), 1u);

  // A changed background must take effect in the next picture drawn through the same context.
  ASSERT_GT(k_.G_ChangeBackgroundColor(dc_, kColourPreviewAllLayersBackground), 0);
  draw(gate);
  EXPECT_EQ(surface_.primitives().front().colour, kernelColour(kColourPreviewAllLayersBackground));
}

TEST_F(DrawingTest, SymbolPinsAreDrawnAtTheirPlacesWithNumbersOutsideAndNamesInside) {
  draw(object("GATE", kMaskSymbol));
  struct PinCase {
    std::string name, number;
    LogicalPoint outer, inner;
  };
  const PinCase pins[] = {
      {"A", "1", {-10000, 2540}, {-5000, 2540}},
      {"B", "2", {-10000, -2540}, {-5000, -2540}},
      {"Y", "3", {10000, 0}, {5000, 0}},
      {"EN", "4", {0, -10000}, {0, -5000}},
  };
  // Lines are collected once. For each pin the check needs a line whose points run from the
  // connection end to the inner end, in that order.
  const auto lines = surface_.of(Kind::Line);
  for (const auto& p : pins) {
    SCOPED_TRACE(p.name);
    // The pin line on the pin layer, from its connection end into the body.
    bool found = false;
    for (const auto& l : lines)
      if (l.points == std::vector<LogicalPoint>{p.outer, p.inner} && l.pen.layer == kLayerPins) found = true;
    EXPECT_TRUE(found);
    // The connection mark is a circle centred on the outer end.
    const Primitive* mark = at(Kind::Circle, p.outer);
    ASSERT_NE(mark, nullptr) << "connection mark";
    EXPECT_EQ(mark->pen.layer, kLayerPins);

    // Exactly one text of each is expected. The numbers 1 to 4 differ from every name, so no other
    // text can match.
    const auto number = surface_.texts(p.number);
    const auto name = surface_.texts(p.name);
    ASSERT_EQ(number.size(), 1u);
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(number[0].pen.layer, kLayerPinNumbers);
    EXPECT_EQ(name[0].pen.layer, kLayerPinNames);
    EXPECT_GT(number[0].height, 0);
    EXPECT_GT(name[0].height, 0);
    // Only EN is vertical: its two ends share x.
    const bool vertical = p.outer.x == p.inner.x;
    EXPECT_EQ(number[0].rotation, vertical ? 900 : 0);
    EXPECT_EQ(name[0].rotation, vertical ? 900 : 0);
    // The number over the middle of the line, outside the body.
    const LogicalPoint n = number[0].at();
    if (vertical) {
      EXPECT_LT(n.x, p.outer.x) << "left of a vertical pin, above its text line";
      EXPECT_GT(n.y, std::min(p.outer.y, p.inner.y));
      EXPECT_LT(n.y, std::max(p.outer.y, p.inner.y));
    } else {
      EXPECT_GT(n.y, p.outer.y) << "above the pin line";
      // For a horizontal pin the number sits over the integer midpoint. For A this is (-10000 +
      // -5000) / 2 = -7500.
      EXPECT_EQ(n.x, (p.outer.x + p.inner.x) / 2);
    }
    EXPECT_EQ(number[0].anchor, (TextAnchor{0, -1}));
    // The name inside the body, beyond the inner end, reading away from the pin.
    const LogicalPoint m = name[0].at();
    // A positive dot product means the name lies past the inner end in the outer-to-inner
    // direction. For A, dx = 5000 and dy = 0, so the name's x must exceed -5000.
    const int32_t dx = p.inner.x - p.outer.x, dy = p.inner.y - p.outer.y;
    EXPECT_GT(int64_t{m.x - p.inner.x} * dx + int64_t{m.y - p.inner.y} * dy, 0);
    EXPECT_EQ(name[0].anchor.vertical, 0);
    // For A and EN the inward direction is positive (dx = 5000, dy = 5000), which expects -1. For
    // Y, dx = -5000, which expects 1.
    EXPECT_EQ(name[0].anchor.horizontal, (dx > 0 || dy > 0) ? -1 : 1);
  }
  // A pin whose name repeats its number shows the number alone.
  const auto five = surface_.texts("5");
  ASSERT_EQ(five.size(), 1u);
  EXPECT_EQ(five[0].pen.layer, kLayerPinNumbers);
}

// Checks that symbol items keep their geometry: the rectangle is recorded by its centre with full
// width and height, the pen takes the item's stroke and layer colour, and the text keeps its
// height and rotation.
TEST_F(DrawingTest, SymbolItemsKeepTheirShapesAndPlaceholdersAreDrawnAsTheyAre) {
  draw(object("GATE", kMaskSymbol));
  const Primitive* body = at(Kind::Rectangle, {0, 0});
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->width, 10000);
  EXPECT_EQ(body->height, 10000);
  EXPECT_EQ(body->pen.width, 200);
  EXPECT_EQ(body->pen.layer, kLayerSymbolBody);
  EXPECT_EQ(body->pen.colour, kernelColour(kColourSymbolBody));
  const auto name = surface_.texts(">NAME");
  ASSERT_EQ(name.size(), 1u);
  EXPECT_EQ(name[0].at(), (LogicalPoint{0, 6000}));
  EXPECT_EQ(name[0].height, 1500);
  // A centred alignment becomes the anchor {0, 0}.
  EXPECT_EQ(name[0].anchor, (TextAnchor{0, 0}));
  EXPECT_EQ(name[0].rotation, 900);
  const auto polygons = surface_.of(Kind::Polygon);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_TRUE(polygons[0].pen.filled);
  EXPECT_EQ(polygons[0].points, (std::vector<LogicalPoint>{{-1000, -1000}, {1000, 0}, {-1000, 1000}}));
}

// Placement turns a quarter counter-clockwise and then moves. A point (x, y) becomes (-y, x) +
// (100000, 50000).
TEST_F(DrawingTest, PlacementMovesAndTurnsTheObject) {
  const int32_t gate = object("GATE", kMaskSymbol);
  ASSERT_GT(k_.S_SetCompLocation(gate, 100000, 50000, 900), 0);
  draw(gate);
  // Pin A from (-10000, 2540) turned a quarter: (-2540, -10000), then moved.
  bool found = false;
  for (const auto& l : surface_.of(Kind::Line))
    if (l.points == std::vector<LogicalPoint>{{97460, 40000}, {97460, 45000}}) found = true;
  EXPECT_TRUE(found);
  const auto name = surface_.texts(">NAME");
  ASSERT_EQ(name.size(), 1u);
  // The name at (0, 6000) turns to (-6000, 0), and 100000 - 6000 gives 94000. Its own rotation of
  // 900 adds to the placement's 900.
  EXPECT_EQ(name[0].at(), (LogicalPoint{94000, 50000}));
  EXPECT_EQ(name[0].rotation, 1800);
  Frame f;
  ASSERT_GT(k_.S_FrameSymbolItems(gate, f), 0);
  // The body turned and moved; the name, now horizontal, sticks out on the left.
  EXPECT_EQ(f.bottom, 50000 - 5100);
  EXPECT_EQ(f.right, 100000 + 5100);
  EXPECT_EQ(f.top, 50000 + 5100);
  // The name is now horizontal, with height 1500. The frame must reach beyond half that height,
  // 750, to the left of the name's anchor.
  EXPECT_LT(f.left, 94000 - 750);
}

// One expected pad primitive: its centre, kind, size, corner or circle radius, and rotation in
// tenths of a degree.
struct PadCase {
  std::string pad;
  LogicalPoint centre;
  Kind kind;
  int32_t width, height, radius, rotation;
};

TEST_F(DrawingTest, PadsAreDrawnByTheirPadstackShapesFilledOrAsFrames) {
  const int32_t pk = object("PK", kMaskPackage);
  // Returns the package's pad count, 7. Every package test calls this before drawing.
  ASSERT_EQ(k_.S_SetPadLocation(pk), 7);
  // The round pad's radius is half its 6000 size. The rectangle takes its pad's 900 turn. The
  // oblong's radius is 2000, half its shorter side.
  const PadCase cases[] = {
      {"round", {-20000, 0}, Kind::Circle, 0, 0, 3000, 0},
      {"rect turned", {-10000, 0}, Kind::Rectangle, 4000, 2000, 0, 900},
      {"oblong", {0, 0}, Kind::RoundedRectangle, 8000, 4000, 2000, 0},
      {"rounded rectangle", {20000, 0}, Kind::RoundedRectangle, 6000, 3000, 500, 0},
  };
  // Each case is drawn twice: flags 0 fills the shapes, and kDrawPadFrames draws outlines only.
  for (int32_t flags : {0, kDrawPadFrames}) {
    draw(pk, flags);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.pad + (flags ? " framed" : " filled"));
      const Primitive* p = nullptr;
      for (const Primitive& x : surface_.primitives())
        if (x.kind == c.kind && x.at() == c.centre && x.pen.layer == kLayerTopCopper) p = &x;
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->width, c.width);
      EXPECT_EQ(p->height, c.height);
      EXPECT_EQ(p->radius, c.radius);
      EXPECT_EQ(p->rotation, c.rotation);
      EXPECT_EQ(p->pen.filled, flags == 0);
      EXPECT_EQ(p->pen.colour, kernelColour(kColourTopCopper));
    }
    // The octagon and the polygon pad are polygons on top copper.
    std::vector<Primitive> polys;
    for (const auto& x : surface_.of(Kind::Polygon))
      if (x.pen.layer == kLayerTopCopper) polys.push_back(x);
    // Exactly two polygons are expected, in pad order: the octagon (pad 4) comes before the
    // polygon pad (pad 6).
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0].points.size(), 8u);
    for (const auto& v : polys[0].points) {
      EXPECT_LE(std::abs(v.x - 10000), 3000);
      EXPECT_LE(std::abs(v.y), 3000);
    }
    EXPECT_EQ(polys[1].points, (std::vector<LogicalPoint>{{30100, 0}, {32100, 0}, {30100, 2000}}));
    EXPECT_EQ(polys[0].pen.filled, flags == 0);
    EXPECT_EQ(polys[1].pen.filled, flags == 0);
  }
}

TEST_F(DrawingTest, PadLayersAreDrawnBottomUpAndHiddenLayersAreLeftOut) {
  const int32_t pk = object("PK", kMaskPackage);
  k_.S_SetPadLocation(pk);
  draw(pk);
  // Gives the index of the first primitive on a layer, or -1. Begin, End and Hole are skipped
  // because their pen layer is not what this check compares.
  auto firstOn = [&](int32_t layer) {
    const auto& all = surface_.primitives();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].kind != Kind::Begin && all[i].kind != Kind::End && all[i].kind != Kind::Hole &&
          all[i].pen.layer == layer)
        return static_cast<int64_t>(i);
    return int64_t{-1};
  };
  ASSERT_GE(firstOn(kLayerBottomCopper), 0);
  // Layers are drawn bottom copper first, then top copper, then top mask.
  EXPECT_LT(firstOn(kLayerBottomCopper), firstOn(kLayerTopCopper));
  EXPECT_LT(firstOn(kLayerTopCopper), firstOn(kLayerTopMask));
  // Inner copper and paste are hidden in a design's default table.
  EXPECT_EQ(firstOn(kLayerInnerCopper), -1);
  EXPECT_EQ(firstOn(kLayerTopPaste), -1);

  // The all-layers pane: every entry on, drawn, then the saved table back.
  LayerTable saved;
  ASSERT_GT(k_.DB_GetLayerTable(saved), 0);
  LayerTable all = saved;
  // Every entry of a copy is made visible. The saved table is restored afterwards, and the
  // following draw confirms that paste is hidden again.
  for (int32_t i = 0; i < all.count; ++i) all.entries[static_cast<size_t>(i)].visible = true;
  ASSERT_GT(k_.DB_SetLayerTable(all), 0);
  draw(pk);
  EXPECT_GE(firstOn(kLayerInnerCopper), 0);
  EXPECT_GE(firstOn(kLayerTopPaste), 0);
  EXPECT_LT(firstOn(kLayerTopCopper), firstOn(kLayerTopPaste));
  ASSERT_GT(k_.DB_SetLayerTable(saved), 0);
  draw(pk);
  EXPECT_EQ(firstOn(kLayerTopPaste), -1);

  // A hidden silkscreen takes the package's outline with it.
  LayerTable noSilk = saved;
  // A one-entry table holding only top silk, marked not visible. The silk line then disappears.
  noSilk.count = 1;
  noSilk.entries[0] = {kLayerTopSilk, "", kColourTopSilk, false};
  ASSERT_GT(k_.DB_SetLayerTable(noSilk), 0);
  draw(pk);
  EXPECT_EQ(firstOn(kLayerTopSilk), -1);
}

// Checks that only the two drilled padstacks give holes, in pad order, with size taken from the
// drill and, for the slot, from the slot length, and that they come after all shapes.
TEST_F(DrawingTest, DrillHolesAreDrawnOnTopRoundOrSlotted) {
  const int32_t pk = object("PK", kMaskPackage);
  k_.S_SetPadLocation(pk);
  draw(pk, kDrawPadFrames);
  const auto holes = surface_.of(Kind::Hole);
  ASSERT_EQ(holes.size(), 2u);
  EXPECT_EQ(holes[0].at(), (LogicalPoint{-20000, 0}));
  EXPECT_EQ(holes[0].width, 3000);
  EXPECT_EQ(holes[0].height, 3000);
  EXPECT_EQ(holes[1].at(), (LogicalPoint{0, 0}));
  EXPECT_EQ(holes[1].width, 5000) << "the slot's length";
  EXPECT_EQ(holes[1].height, 2000);
  EXPECT_EQ(holes[0].colour, kernelColour(kColourHole));
  // Holes come after every pad shape.
  const auto& all = surface_.primitives();
  size_t lastShape = 0, firstHole = all.size();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].kind == Kind::Hole) firstHole = std::min(firstHole, i);
    // Primitives on layers 1 through 7 are counted as pad shapes for this ordering check.
    if (all[i].kind != Kind::Hole && all[i].pen.layer >= 1 && all[i].pen.layer <= 7) lastShape = i;
  }
  EXPECT_LT(lastShape, firstHole);
}

// Checks that pad 7, whose padstack is unknown, gets an unfilled warning-coloured rectangle and
// exactly two warning lines crossing at its centre (0, 20000).
TEST_F(DrawingTest, PadWithoutPadstackIsMarkedNotLeftOut) {
  const int32_t pk = object("PK", kMaskPackage);
  k_.S_SetPadLocation(pk);
  draw(pk);
  const Primitive* mark = at(Kind::Rectangle, {0, 20000});
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->pen.colour, kernelColour(kColourWarning));
  EXPECT_FALSE(mark->pen.filled);
  int crosses = 0;
  for (const auto& l : surface_.of(Kind::Line))
    if (l.pen.colour == kernelColour(kColourWarning)) {
      ++crosses;
      EXPECT_EQ((l.points[0].x + l.points[1].x) / 2, 0);
      EXPECT_EQ((l.points[0].y + l.points[1].y) / 2, 20000);
    }
  EXPECT_EQ(crosses, 2);
}

// Checks that the round pad's name is centred on it and is no taller than its 3000 radius, and
// that the turned rectangle's name follows its 900 turn.
TEST_F(DrawingTest, PadNamesAreCentredOnPadsWhenTheyFit) {
  const int32_t pk = object("PK", kMaskPackage);
  k_.S_SetPadLocation(pk);
  draw(pk);
  const auto one = surface_.texts("1");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].at(), (LogicalPoint{-20000, 0}));
  EXPECT_EQ(one[0].anchor, (TextAnchor{0, 0}));
  EXPECT_LE(one[0].height, 3000);
  EXPECT_EQ(one[0].pen.layer, kLayerPadNames);
  // The turned rectangle's name runs along its long side.
  const auto two = surface_.texts("2");
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].rotation, 900);
  // A pad drawn only as a warning mark carries no name.
  EXPECT_TRUE(surface_.texts("7").empty()) << "no name on a pad that is not known";
}

// Pads on the far side of a package are turned half round: their names still read upright.
TEST(PadNameDrawing, NamesOfTurnedPadsAreNeverUpsideDown) {
  // The lookup answers every name with the same 20000 by 8000 rectangle.
  const Padstack rect = padstack("R", {PadShape{kLayerTopCopper, PadShape::Shape::Rect, 20000, 8000}});
  const PadstackLookup lookup = [&](const std::string&) { return &rect; };
  const ViewTransform view = fitView(Frame{-50000, -50000, 50000, 50000, false}, 800, 800);
  // Each expected value is the pad's turn, less a half turn when it lies past a quarter turn and
  // up to three quarters. So 1800 gives 0, 2700 gives 900 and 1350 gives 3150, while 3150 stays.
  for (const auto& [rotation, expected] : std::vector<std::pair<int32_t, int32_t>>{
           {0, 0}, {900, 900}, {1800, 0}, {2700, 900}, {1350, 3150}, {3150, 3150}}) {
    Package pk;
    pk.name = "P";
    pk.pads = {Pad{"12", "R", 0, 0, rotation}};
    RecordingSurface surface;
    surface.begin(view, Rgb{});
    drawObject(surface, pk, Placement{}, lookup, defaultLayerTable(), 0, view);
    const auto names = surface.texts("12");
    ASSERT_EQ(names.size(), 1u) << rotation;
    EXPECT_EQ(names[0].rotation, expected) << rotation;
  }
}

// Through-hole pads carry their names inside the hole, across the pad, sized to it.
TEST(PadNameDrawing, DrilledPadsNameThemselvesInsideTheHole) {
  // The pad is taller (24000) than wide (16000), with an 8000 drill.
  const Padstack oblong = padstack("O", {PadShape{kLayerTopCopper, PadShape::Shape::Oblong, 16000, 24000}}, 8000);
  const PadstackLookup lookup = [&](const std::string&) { return &oblong; };
  const ViewTransform view = fitView(Frame{-20000, -20000, 20000, 20000, false}, 800, 800);
  Package pk;
  pk.name = "P";
  pk.pads = {Pad{"14", "O", 0, 0, 0}};
  RecordingSurface surface;
  surface.begin(view, Rgb{});
  drawObject(surface, pk, Placement{}, lookup, defaultLayerTable(), 0, view);
  const auto names = surface.texts("14");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rotation, 0) << "across the tall pad, not along it";
  // The height is capped at 55% of the drill, so at most 4400 here.
  EXPECT_LE(names[0].height, 8000 * 55 / 100);
  // Two characters at about 0.62 of the height each must fit within the 8000 hole.
  EXPECT_LE(0.62 * names[0].height * 2, 8000.0) << "as wide as the hole at most";
}

// Arcs run counter-clockwise from their start to their end angle: the round
// side of an AND gate (270 to 90) faces right, an OR gate's back (326 to 34)
// is the short arc across 0 degrees; equal angles give a whole circle.
TEST(ArcDrawing, ArcsRunCounterClockwiseFromStartToEnd) {
  const ViewTransform view = fitView(Frame{-50000, -50000, 50000, 50000, false}, 400, 400);
  // Sweep is end minus start, wrapped into one turn. Examples: 340 - 3260 + 3600 = 680, and 0 -
  // 900 + 3600 = 2700. Equal angles give the full 3600.
  for (const auto& [start, end, sweep] : std::vector<std::tuple<int32_t, int32_t, int32_t>>{
           {2700, 900, 1800}, {3260, 340, 680}, {0, 900, 900}, {900, 0, 2700}, {450, 450, 3600}}) {
    Symbol s;
    s.name = "S";
    GraphicItem a = item(GraphicItem::Type::Arc, kLayerSymbolBody, 0, 0);
    a.radius = 20000;
    a.startAngle = start;
    a.endAngle = end;
    s.items = {a};
    RecordingSurface surface;
    surface.begin(view, Rgb{});
    drawObject(surface, s, Placement{}, nullptr, defaultLayerTable(), 0, view);
    const auto arcs = surface.of(Kind::Arc);
    ASSERT_EQ(arcs.size(), 1u) << start << " " << end;
    EXPECT_EQ(arcs[0].startAngle, start) << start << " " << end;
    EXPECT_EQ(arcs[0].sweepAngle, sweep) << start << " " << end;
  }
  // The frame holds the arc as drawn, not its whole circle: the back of an OR gate.
  GraphicItem back = item(GraphicItem::Type::Arc, kLayerSymbolBody, -50000, 0);
  back.radius = 36000;
  back.startAngle = 3260;
  back.endAngle = 340;
  Symbol s;
  s.name = "OR";
  s.items = {back};
  const Frame f = frameItems(s, Placement{});
  // The arc centred at x = -50000 with radius 36000 crosses 0 degrees, so its rightmost point is
  // -50000 + 36000 = -14000. Its left edge and top come from the end points at ±34 degrees, about
  // 20131 high.
  EXPECT_EQ(f.right, -14000);
  EXPECT_NEAR(f.left, -50000 + 36000 * std::cos(34 * 3.14159265358979 / 180), 2);
  EXPECT_NEAR(f.top, 36000 * std::sin(34 * 3.14159265358979 / 180), 2);
}

// A power symbol: VCC above, GND below a body barely longer than a pin.
TEST(PinNameDrawing, NamesOfFacingPinsDoNotRunIntoEachOther) {
  Symbol power;
  power.name = "PWR";
  // VCC connects at y = 50800 and reaches 25400 down to y = 25400. GND mirrors it below, so both
  // names must fit between y = ±25400.
  power.pins = {Pin{"VCC", "14", 0, 50800, 25400, 900, 4}, Pin{"GND", "7", 0, -50800, 25400, 2700, 4}};
  const ViewTransform view = fitView(Frame{-60000, -60000, 60000, 60000, false}, 600, 600);
  RecordingSurface surface;
  surface.begin(view, Rgb{});
  drawObject(surface, power, Placement{}, nullptr, defaultLayerTable(), 0, view);
  const auto vcc = surface.texts("VCC"), gnd = surface.texts("GND");
  ASSERT_EQ(vcc.size(), 1u);
  ASSERT_EQ(gnd.size(), 1u);
  // Turned upright texts: VCC ends at its anchor and runs down, GND starts at its anchor and runs up.
  const double advance = 0.62;
  // Each name is three characters at about 0.62 of the height. The check estimates the lowest
  // point of VCC and the highest point of GND.
  const double vccLowest = vcc[0].at().y - advance * vcc[0].height * 3;
  const double gndHighest = gnd[0].at().y + advance * gnd[0].height * 3;
  EXPECT_GT(vccLowest, gndHighest);
  EXPECT_LT(vcc[0].at().y, 25400) << "inside the body";
  EXPECT_GT(gnd[0].at().y, -25400) << "inside the body";
}

TEST_F(DrawingTest, NotTrueSizeWidensHairlinesAndSkipsUnreadableTexts) {
  const int32_t pk = object("PK", kMaskPackage);
  k_.S_SetPadLocation(pk);
  // 0.0005 pixels per unit: a pixel is 2000 units; the 1500 silk line is thinner.
  draw(pk, 0, 0.0005);
  auto silk = [&] {
    for (const auto& l : surface_.of(Kind::Line))
      if (l.pen.layer == kLayerTopSilk) return l.pen.width;
    return -1;
  };
  // Without kDrawNotTrueSize the width stays as designed, even below one pixel.
  EXPECT_EQ(silk(), 1500);
  EXPECT_FALSE(surface_.texts("1").empty());
  draw(pk, kDrawNotTrueSize, 0.0005);
  // With the flag the line is widened to one pixel, 2000 units. The pad name "1" is dropped.
  EXPECT_EQ(silk(), 2000);
  EXPECT_TRUE(surface_.texts("1").empty()) << "a name of about one pixel";
  // At a readable scale the name stays.
  draw(pk, kDrawNotTrueSize, 0.05);
  EXPECT_FALSE(surface_.texts("1").empty());
  EXPECT_EQ(silk(), 1500);
}

// Checks two kinds of frame. The item frame covers graphic items only. The entry frame also covers
// pins or pads, including warning marks.
TEST_F(DrawingTest, FramesCoverItemsAndEntriesAndFitTheView) {
  const int32_t gate = object("GATE", kMaskSymbol);
  Frame items, entries;
  ASSERT_GT(k_.S_FrameSymbolItems(gate, items), 0);
  ASSERT_GT(k_.S_FrameSymbolEntries(gate, entries), 0);
  // The body with half its stroke; the name text sticks out above.
  EXPECT_EQ(items.left, -5100);
  EXPECT_EQ(items.bottom, -5100);
  EXPECT_EQ(items.right, 5100);
  EXPECT_GT(items.top, 6000);
  // Pins reach their connection ends (plus their marks).
  EXPECT_LE(entries.left, -10000);
  EXPECT_GE(entries.right, 10000);
  EXPECT_LE(entries.bottom, -10000);

  const int32_t pk = object("PK", kMaskPackage);
  k_.S_SetPadLocation(pk);
  Frame pads;
  ASSERT_GT(k_.S_FrameSymbolEntries(pk, pads), 0);
  // -20000 - 6500 / 2 = -23250.
  EXPECT_EQ(pads.left, -23250) << "the round pad's mask opening";
  // The polygon pad's corner at 32100 is the rightmost point.
  EXPECT_EQ(pads.right, 32100);
  EXPECT_EQ(pads.top, 25000) << "the marked pad is part of the frame";

  // Objects without items give an empty frame and 0.
  Frame none;
  const int32_t c0603 = object("C0603", kMaskPackage);
  // A package without items answers 0 and leaves the frame marked empty.
  EXPECT_EQ(k_.S_FrameSymbolItems(c0603, none), 0);
  EXPECT_TRUE(none.empty);
}

// Checks that fitView centres on the frame and sizes it to the pixels, including empty and
// zero-size frames, and checks unite.
TEST(FitViewTest, FitsTheFrameWithAMarginAroundItsCentre) {
  struct Case {
    Frame frame;
    int32_t width, height;
    double centreX, centreY;
    int32_t limitingPixels;  // the side that limits the scale
    double limitingExtent;
  };
  // The first case: 10000 over 200 pixels and 5000 over 100 pixels both give 50 units per pixel,
  // and width is taken as limiting. The second case: 8000 over 100 pixels limits the height. The
  // third case: 20000 over 300 pixels limits the width.
  const Case cases[] = {
      {{0, 0, 10000, 5000, false}, 200, 100, 5000, 2500, 200, 10000},
      {{-100, -4000, 100, 4000, false}, 200, 100, 0, 0, 100, 8000},
      {{-30000, 10, -10000, 20, false}, 300, 300, -20000, 15, 300, 20000},
  };
  for (const auto& c : cases) {
    ViewTransform v = fitView(c.frame, c.width, c.height);
    EXPECT_EQ(v.width, c.width);
    EXPECT_EQ(v.height, c.height);
    EXPECT_DOUBLE_EQ(v.centreX, c.centreX);
    EXPECT_DOUBLE_EQ(v.centreY, c.centreY);
    // The frame fills the limiting side but for a margin of a few per cent on each side.
    const double used = c.limitingExtent * v.scale / c.limitingPixels;
    EXPECT_GT(used, 0.75);
    EXPECT_LT(used, 0.95);
    // And fits the other side.
    EXPECT_LE((c.frame.right - c.frame.left) * v.scale, c.width);
    EXPECT_LE((c.frame.top - c.frame.bottom) * v.scale, c.height);
  }
  // An empty frame gives a centre at 0 and a positive scale. A single-point frame must still give
  // a finite, positive scale.
  ViewTransform empty = fitView(Frame{}, 200, 100);
  EXPECT_EQ(empty.centreX, 0);
  EXPECT_EQ(empty.centreY, 0);
  EXPECT_GT(empty.scale, 0);
  ViewTransform point = fitView(Frame{5, 5, 5, 5, false}, 200, 100);
  EXPECT_GT(point.scale, 0);
  EXPECT_TRUE(std::isfinite(point.scale));
  // An empty frame leaves the other unchanged. Otherwise each side takes the outer value:
  // {0,0,1,1} with {-1,2,3,4} gives {-1,0,3,4}.
  EXPECT_EQ(unite(Frame{}, Frame{1, 2, 3, 4, false}), (Frame{1, 2, 3, 4, false}));
  EXPECT_EQ(unite(Frame{0, 0, 1, 1, false}, Frame{-1, 2, 3, 4, false}), (Frame{-1, 0, 3, 4, false}));
}

TEST_F(DrawingTest, PixelsConvertToLogicalUnitsWithYGrowingDownwards) {
  int32_t x = 0, y = 0;
  EXPECT_LE(k_.G_DPtoLP(dc_, x, y), 0) << "no picture opened yet";
  // A 200 by 100 picture centred on (5000, 2500) at 0.02 pixels per unit, so one pixel is 50
  // units.
  ASSERT_GT(k_.G_OpenDC(dc_, 200, 100, 5000, 2500, 0.02), 0);
  struct Case {
    int32_t px, py, x, y;
  };
  // x is 5000 plus the offset from pixel 100 divided by 0.02. Worked for (120, 40): 5000 + 20 /
  // 0.02 = 6000. The upward distance is 2500 + 10 / 0.02 = 3000, and y is returned negated as
  // -3000.
  const Case cases[] = {
      {100, 50, 5000, -2500},  // the centre
      {120, 40, 6000, -3000},  // right and up on the screen
      {0, 100, 0, 0},          // bottom left
      {200, 0, 10000, -5000},  // top right
      {101, 50, 5050, -2500},
  };
  for (const auto& c : cases) {
    x = c.px;
    y = c.py;
    ASSERT_GT(k_.G_DPtoLP(dc_, x, y), 0);
    EXPECT_EQ(x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(y, c.y) << c.px << "," << c.py;
    // And back: the pixel of that logical point under the view.
    EXPECT_NEAR((x - 5000) * 0.02 + 100, c.px, 1e-9);
    EXPECT_NEAR(50 - (-y - 2500) * 0.02, c.py, 1e-9);
  }
  ASSERT_GT(k_.G_CloseDC(dc_), 0);
  x = 120;
  y = 40;
  // After closing, conversion still uses the last opened view.
  EXPECT_GT(k_.G_DPtoLP(dc_, x, y), 0) << "the last picture's view stays";
  EXPECT_EQ(x, 6000);
}

// Checks that bad handles, sizes, scales, colours and object numbers are refused with 0, and that
// refused calls leave the context usable or record nothing.
TEST_F(DrawingTest, CallsWithBadNumbersFail) {
  const int32_t gate = object("GATE", kMaskSymbol);
  const int32_t element = findInProject(k_, "R1K");
  ASSERT_GT(element, 0);
  int32_t x = 0, y = 0;
  Frame f;
  EXPECT_EQ(k_.G_GetDC(nullptr), 0);
  EXPECT_EQ(k_.G_OpenDC(999, 10, 10, 0, 0, 1), 0);
  EXPECT_EQ(k_.G_OpenDC(dc_, 0, 10, 0, 0, 1), 0);
  EXPECT_EQ(k_.G_OpenDC(dc_, 10, -1, 0, 0, 1), 0);
  EXPECT_EQ(k_.G_OpenDC(dc_, 10, 10, 0, 0, 0), 0);
  // A NaN scale is refused just like a zero scale.
  EXPECT_EQ(k_.G_OpenDC(dc_, 10, 10, 0, 0, std::nan("")), 0);
  EXPECT_TRUE(surface_.primitives().empty()) << "a refused open begins nothing";
  EXPECT_EQ(k_.G_CloseDC(dc_), 0) << "not open";
  EXPECT_EQ(k_.S_DrawSymbol(dc_, gate, 0), 0) << "no open picture";
  EXPECT_EQ(k_.G_DPtoLP(999, x, y), 0);
  EXPECT_EQ(k_.G_ChangeBackgroundColor(999, 63), 0);
  // On a valid context the test treats 128 and -1 as colour indices out of range.
  EXPECT_EQ(k_.G_ChangeBackgroundColor(dc_, 128), 0);
  EXPECT_EQ(k_.G_ChangeBackgroundColor(dc_, -1), 0);
  EXPECT_EQ(k_.S_SetCompLocation(12345, 0, 0, 0), 0);
  // R1K is an element, not a symbol or package, so placement, pad location, framing and drawing
  // all refuse it.
  EXPECT_EQ(k_.S_SetCompLocation(element, 0, 0, 0), 0);
  EXPECT_EQ(k_.S_SetPadLocation(element), 0);
  EXPECT_EQ(k_.S_SetPadLocation(gate), 0) << "a symbol has no pads";
  EXPECT_EQ(k_.S_FrameSymbolItems(12345, f), 0);
  EXPECT_EQ(k_.S_FrameSymbolEntries(element, f), 0);
  ASSERT_GT(k_.G_OpenDC(dc_, 10, 10, 0, 0, 1), 0);
  EXPECT_EQ(k_.S_DrawSymbol(dc_, 12345, 0), 0);
  EXPECT_EQ(k_.S_DrawSymbol(dc_, element, 0), 0);
  EXPECT_EQ(k_.S_DrawSymbol(999, gate, 0), 0);
  // Failed draw calls leave the picture open, so closing it still succeeds.
  EXPECT_GT(k_.G_CloseDC(dc_), 0);
  EXPECT_GT(k_.G_DeleteDC(dc_), 0);
  // A context can be deleted only once, and it cannot be opened after deletion.
  EXPECT_EQ(k_.G_DeleteDC(dc_), 0);
  EXPECT_EQ(k_.G_OpenDC(dc_, 10, 10, 0, 0, 1), 0) << "a deleted context";
  // Contexts are told apart.
  RecordingSurface other;
  // Two contexts on the same surface get different handles.
  const int32_t a = k_.G_GetDC(&other), b = k_.G_GetDC(&other);
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
}

TEST_F(DrawingTest, WrappedPadstackDrawsItsRealShapesThroughTheTemporarySymbol) {
  // A reserved temporary number is answered with itself.
  const int32_t tmp = k_.S_CreateSymbol(kTempObject0, "P_OBLONG");
  ASSERT_EQ(tmp, kTempObject0);
  // Copies the design's oblong padstack into the temporary symbol as one pad at the origin.
  ASSERT_GT(k_.S_MakePadStack(tmp, object("P_OBLONG", kMaskPadstack)), 0);
  SymbolRecord r;
  ASSERT_GT(k_.S_ReadSymbol(tmp, r), 0);
  EXPECT_STREQ(r.kindName, "PADSTACK");
  // The read-back record counts the pad shape and its hole as two items.
  EXPECT_EQ(r.itemCount, 1 + 1) << "its shape and its hole";
  EXPECT_EQ(k_.S_SetPadLocation(tmp), 1);
  draw(tmp);
  const Primitive* pad = at(Kind::RoundedRectangle, {0, 0});
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->width, 8000);
  EXPECT_EQ(pad->height, 4000);
  EXPECT_EQ(pad->radius, 2000);
  EXPECT_EQ(pad->pen.layer, kLayerTopCopper);
  EXPECT_TRUE(pad->pen.filled);
  ASSERT_EQ(surface_.count(Kind::Hole), 1u);
  EXPECT_EQ(surface_.of(Kind::Hole)[0].width, 5000);
  Frame f;
  ASSERT_GT(k_.S_FrameSymbolEntries(tmp, f), 0);
  // The entry frame is half the oblong's 8000 by 4000 each way. The 5000 slot stays inside it.
  EXPECT_EQ(f, (Frame{-4000, -2000, 4000, 2000, false}));

  // A polygon padstack keeps its corners.
  const int32_t poly = k_.S_CreateSymbol(kTempObject1, "P_POLY");
  ASSERT_GT(k_.S_MakePadStack(poly, object("P_POLY", kMaskPadstack)), 0);
  draw(poly);
  ASSERT_EQ(surface_.count(Kind::Polygon), 1u);
  // At the origin only the 100 x offset remains on the polygon's corners.
  EXPECT_EQ(surface_.of(Kind::Polygon)[0].points, (std::vector<LogicalPoint>{{100, 0}, {2100, 0}, {100, 2000}}));
  // A padstack drawn as itself gives the same picture as its wrapping symbol.
  const int32_t oblong = object("P_OBLONG", kMaskPadstack);
  // Temporary object 0 still holds the oblong. Its picture must match the padstack's own picture
  // primitive by primitive, in kind and points.
  draw(tmp);
  const auto wrapped = surface_.primitives();
  draw(oblong);
  ASSERT_EQ(wrapped.size(), surface_.primitives().size());
  for (size_t i = 0; i < wrapped.size(); ++i) {
    EXPECT_EQ(wrapped[i].kind, surface_.primitives()[i].kind);
    EXPECT_EQ(wrapped[i].points, surface_.primitives()[i].points);
  }
}

TEST_F(DrawingTest, FurtherReservedNumbersTakeTemporarySymbols) {
  struct Case {
    int32_t number;
    bool reserved;
  };
  // The numbers listed as reserved must be answered with themselves. The others must give 0 or
  // less.
  const Case cases[] = {{kTempSymbol0, true}, {-73003, true},       {-73050, true},       {kTempSymbolFurthest, true},
                        {kTempObject0, true}, {kTempObject1, true}, {kTempObject2, true}, {-72999, false},
                        {-73101, false},      {-73202, false},      {-73199, false}};
  for (const auto& c : cases) {
    const int32_t got = k_.S_CreateSymbol(c.number, "T");
    if (c.reserved)
      EXPECT_EQ(got, c.number) << c.number;
    else
      EXPECT_LE(got, 0) << c.number;
  }
}

// --- padstacks from the libraries the host lists

class PadstackLibrariesTest : public DrawingTest {
 protected:
  // A symbol library holding the given padstacks.
  std::string library(const std::string& file, const std::vector<Padstack>& stacks) {
    // The file is opened for writing and each padstack is saved under its own name. EXPECT rather
    // than ASSERT lets the path be returned even when saving fails.
    const std::string p = path(file);
    auto lib = LibraryFile::open(p, LibType::Symbol, LibraryFile::Mode::Write);
    EXPECT_TRUE(lib);
    for (const Padstack& ps : stacks) EXPECT_TRUE(lib && lib->save(ps.name, ps));
    return p;
  }
  // Counts the entries of /proc/self/fd. Only the difference between two counts is compared, so
  // the directory's own entries cancel out.
  static size_t openFiles() {
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
      while (readdir(d)) ++n;
      closedir(d);
    }
    return n;
  }
  // The width of the top copper shape drawn for pad 7 (padstack "MISSING"), 0 when marked as unknown.
  int32_t missingPadWidth(int32_t pk) {
    // Draws the package and takes the first top copper primitive at pad 7's place. The warning
    // mark is not on top copper, so an unresolved pad gives 0.
    draw(pk);
    for (const Primitive& p : surface_.primitives())
      if (p.at() == LogicalPoint{0, 20000} && p.pen.layer == kLayerTopCopper) return p.width;
    return 0;
  }
  static Padstack missing(int32_t width) {
    // Named in lower case, while pad 7 asks for MISSING. The library tests expect this padstack to
    // answer that pad.
    return padstack("missing", {PadShape{kLayerTopCopper, PadShape::Shape::Rect, width, 1000}});
  }
};

TEST_F(PadstackLibrariesTest, PadstacksAreSearchedInTheListedLibrariesInOrder) {
  const int32_t pk = object("PK", kMaskPackage);
  const std::string first = library("First.PADSTACK", {missing(1111)});
  const std::string second = library("Second.PADSTACK", {missing(2222), padstack("P_ROUND", {})});
  ASSERT_EQ(k_.S_SetPadLocation(pk), 7);
  // With no libraries listed, pad 7 stays unresolved.
  EXPECT_EQ(missingPadWidth(pk), 0) << "no libraries listed";

  // The list mixes \n and \r\n separators and begins with a file that does not exist. That file is
  // passed over and the next library answers first.
  k_.E_SetString(kPadstackLibrariesKey, path("Absent.PADSTACK") + "\n" + second + "\r\n" + first + "\n");
  const size_t before = openFiles();
  // Libraries are consulted during pad location, so each change to the list is followed by this
  // call before drawing.
  ASSERT_EQ(k_.S_SetPadLocation(pk), 7);
  EXPECT_EQ(openFiles(), before) << "no library stays open after the call";
  EXPECT_EQ(missingPadWidth(pk), 2222);
  // The design's own padstack wins over a library's of the same name.
  EXPECT_NE(at(Kind::Circle, {-20000, 0}), nullptr);

  // With the order reversed, the first library answers instead.
  k_.E_SetString(kPadstackLibrariesKey, first + "\n" + second);
  ASSERT_EQ(k_.S_SetPadLocation(pk), 7);
  EXPECT_EQ(missingPadWidth(pk), 1111);
}

TEST_F(PadstackLibrariesTest, ChangedLibrariesAreReadAgain) {
  const int32_t pk = object("PK", kMaskPackage);
  const std::string lib = library("Pads.PADSTACK", {padstack("OTHER", {})});
  k_.E_SetString(kPadstackLibrariesKey, lib);
  ASSERT_EQ(k_.S_SetPadLocation(pk), 7);
  EXPECT_EQ(missingPadWidth(pk), 0);
  // Saved into the library afterwards: the next placement finds it.
  library("Pads.PADSTACK", {missing(3333)});
  ASSERT_EQ(k_.S_SetPadLocation(pk), 7);
  EXPECT_EQ(missingPadWidth(pk), 3333);
  library("Pads.PADSTACK", {missing(4444)});
  ASSERT_EQ(k_.S_SetPadLocation(pk), 7);
  EXPECT_EQ(missingPadWidth(pk), 4444);
  // A library that is gone gives nothing any more.
  ASSERT_TRUE(std::filesystem::remove(lib));
  ASSERT_EQ(k_.S_SetPadLocation(pk), 7);
  EXPECT_EQ(missingPadWidth(pk), 0) << "the library is gone";
}

}  // namespace
}  // namespace kov::kernel

/*
 * Draws library objects (symbols, packages, lone padstacks) onto a DrawSurface and computes the
 * frames that fitted views are built from. drawObject creates a Drawer holding the placement (Xf),
 * the layer table and the flags. It draws graphic items first, then pins or pads, so these sit on
 * top. frameItems and frameEntries reuse the same placement, pin metrics and pin layout, so frames
 * match what is drawn. fitView turns a frame into a centre and scale. Angles throughout are in
 * tenths of a degree, counter-clockwise.
 */
#include "kernel/ObjectDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "kernel/Layers.h"

namespace kov::kernel {
namespace {

constexpr double kPi = 3.14159265358979323846;
// A fitted view leaves this share of the picture free on every side.
constexpr double kFitMargin = 0.08;
// What an empty frame shows: a few grid steps around the origin.
constexpr double kEmptyExtent = 4 * 25400;
// Texts lower than this (pixels) are skipped in fitted pictures: unreadable anyway.
constexpr double kMinTextPixels = 3;
// Average advance of a character relative to the text height, for frames and fitting.
constexpr double kCharAdvance = 0.62;
// Size of the mark of a pad whose padstack is unknown (1 mm).
constexpr int32_t kUnknownPadSize = 10000;
// Copper, mask and paste drawn from the bottom side up.
constexpr int32_t kPadLayerOrder[] = {kLayerBottomPaste, kLayerBottomMask, kLayerBottomCopper, kLayerInnerCopper,
                                      kLayerTopCopper,   kLayerTopMask,    kLayerTopPaste};

// NaN, the only value unequal to itself, gives 0. Values beyond the int32 range saturate, so a
// huge coordinate lands at the edge instead of overflowing the cast.
int32_t clampRound(double v) {
  if (!(v == v)) return 0;
  v = std::round(v);
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Reduces to 0..3599. C++ % keeps the sign of the dividend, so -900 % 3600 is -900, which then
// becomes 2700.
int32_t normAngle(int64_t a) {
  a %= 3600;
  if (a < 0) a += 3600;
  return static_cast<int32_t>(a);
}

struct Vec {
  double x = 0, y = 0;
};

// Unit vector of an angle in tenths of a degree, exact at the right angles.
Vec direction(int32_t angle) {
  // The switch sees the normalised angle, so -900 also takes the exact 2700 case. The general case
  // uses the raw angle, which is equal modulo a full turn.
  switch (normAngle(angle)) {
    case 0: return {1, 0};
    case 900: return {0, 1};
    case 1800: return {-1, 0};
    case 2700: return {0, -1};
    default: {
      double a = angle * kPi / 1800.0;
      return {std::cos(a), std::sin(a)};
    }
  }
}

// Counter-clockwise turn: (1, 0) turned by 900 gives (0·0 − 0·1, 1·1 + 0·0) = (0, 1).
Vec rotate(Vec v, int32_t angle) {
  Vec d = direction(angle);
  return {v.x * d.x - v.y * d.y, v.x * d.y + v.y * d.x};
}

// The placement: object coordinates to logical ones.
struct Xf {
  Placement place;
  // Turns about the object's origin first, then shifts by the placement, rounding to logical
  // units.
  LogicalPoint operator()(Vec v) const {
    Vec r = rotate(v, place.rotation);
    return {clampRound(place.x + r.x), clampRound(place.y + r.y)};
  }
  LogicalPoint operator()(double x, double y) const { return (*this)({x, y}); }
  // The int64 sum cannot overflow before it is normalised.
  int32_t angle(int32_t a) const { return normAngle(int64_t{a} + place.rotation); }
};

// The first point turns an empty frame into a zero-size box at that point; later points only widen
// it. y grows upward, so bottom is the minimum and top the maximum.
void addPoint(Frame& f, double x, double y) {
  const int32_t ix = clampRound(x), iy = clampRound(y);
  if (f.empty) {
    f = {ix, iy, ix, iy, false};
    return;
  }
  f.left = std::min(f.left, ix);
  f.right = std::max(f.right, ix);
  f.bottom = std::min(f.bottom, iy);
  f.top = std::max(f.top, iy);
}
void addPoint(Frame& f, LogicalPoint p) { addPoint(f, p.x, p.y); }

// A box of w x h around a point, grown by `grow` on every side.
void addBox(Frame& f, LogicalPoint c, double w, double h, double grow = 0) {
  // With w = h = 0 this adds a square of half-side `grow` around the point, which is how points
  // are widened by a stroke or a mark.
  addPoint(f, c.x - w / 2 - grow, c.y - h / 2 - grow);
  addPoint(f, c.x + w / 2 + grow, c.y + h / 2 + grow);
}

// Corners of a w x h rectangle centred at `centre` (object coordinates), turned by `rotation`.
std::vector<Vec> rectCorners(Vec centre, double w, double h, int32_t rotation) {
  // Corners run counter-clockwise from the lower left, so entries 0 and 2, and 1 and 3, are
  // diagonals (unknownPad relies on this).
  std::vector<Vec> out;
  for (Vec c : {Vec{-w / 2, -h / 2}, Vec{w / 2, -h / 2}, Vec{w / 2, h / 2}, Vec{-w / 2, h / 2}}) {
    Vec r = rotate(c, rotation);
    out.push_back({centre.x + r.x, centre.y + r.y});
  }
  return out;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "Ω1" is 3 bytes but 2
// characters. Text widths are estimated from this count.
size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Alignments 0..8 form a 3 × 3 grid read row by row. The column (align % 3) and row (align / 3)
// each map to -1, 0 or 1, so align 5 gives {1, 0}. Out-of-range values fall back to bottom-left.
TextAnchor anchorOf(int32_t align) {
  if (align < 0 || align > 8) align = kAlignBottomLeft;
  return {static_cast<int8_t>(align % 3 - 1), static_cast<int8_t>(align / 3 - 1)};
}

// The box a text covers, as corners in object coordinates.
std::vector<Vec> textCorners(Vec at, const std::string& text, double height, TextAnchor anchor, int32_t rotation) {
  // The width is estimated, not measured: 5 characters at height 1000 give 0.62 × 1000 × 5 = 3100.
  const double w = kCharAdvance * height * static_cast<double>(codePoints(text));
  // Offset of the box centre from the anchor, before turning.
  Vec centre{-anchor.horizontal * w / 2, -anchor.vertical * height / 2};
  Vec r = rotate(centre, rotation);
  return rectCorners({at.x + r.x, at.y + r.y}, w, height, rotation);
}

// How a symbol's pins are lettered: sizes follow the pin spacing.
struct PinMetrics {
  double nameHeight = 0, numberHeight = 0, gap = 0, stroke = 0, mark = 0;
};

// Spacing is the smallest non-zero distance between pin connection points, found by comparing
// every pair. Pins at the same position are ignored.
PinMetrics pinMetrics(const std::vector<Pin>& pins) {
  double spacing = std::numeric_limits<double>::max();
  double longest = 0;
  for (size_t i = 0; i < pins.size(); ++i) {
    longest = std::max(longest, static_cast<double>(pins[i].length));
    for (size_t j = i + 1; j < pins.size(); ++j) {
      double d = std::hypot(double(pins[i].x) - pins[j].x, double(pins[i].y) - pins[j].y);
      if (d > 0) spacing = std::min(spacing, d);
    }
  }
  // Without two distinct pin positions, the longest pin sets the scale, or 25400 when every pin
  // has zero length.
  if (spacing == std::numeric_limits<double>::max()) spacing = longest > 0 ? longest : 25400;
  // Spacing is capped at the longest pin length.
  if (longest > 0) spacing = std::min(spacing, longest);
  PinMetrics m;
  // For example, spacing 25400 gives names of height 12700 before the facing-pin limit below.
  m.nameHeight = 0.5 * spacing;
  // Names of pins facing each other across the body share the room between
  // their inner ends.
  for (size_t i = 0; i < pins.size(); ++i) {
    // ai is the inner end of pin i: its connection point moved back along the orientation by the
    // pin length.
    const Vec a = direction(pins[i].orientation);
    const Vec ai{pins[i].x - a.x * pins[i].length, pins[i].y - a.y * pins[i].length};
    for (size_t j = i + 1; j < pins.size(); ++j) {
      const Vec b = direction(pins[j].orientation);
      if (std::abs(a.x + b.x) > 1e-9 || std::abs(a.y + b.y) > 1e-9) continue;  // not opposite
      const Vec bi{pins[j].x - b.x * pins[j].length, pins[j].y - b.y * pins[j].length};
      // Cross product with the unit vector a: the distance of bj's inner end from the line through
      // pin i's inner end.
      const double across = std::abs((bi.x - ai.x) * a.y - (bi.y - ai.y) * a.x);
      if (across > 1) continue;  // not on one line
      const double room = std::hypot(bi.x - ai.x, bi.y - ai.y);
      const double chars = static_cast<double>(std::max(codePoints(pins[i].name), codePoints(pins[j].name)));
      // Each name takes its gap from the pin (half a height) and its letters.
      if (room > 0) m.nameHeight = std::min(m.nameHeight, 0.38 * room / (kCharAdvance * chars + 0.5));
    }
  }
  // Numbers follow the spacing only, not the facing-pin limit. Gap, stroke and mark derive from
  // the name height; the stroke is at least 1 unit, and the mark at least the stroke.
  m.numberHeight = 0.42 * spacing;
  m.gap = 0.25 * m.nameHeight;
  m.stroke = std::max(1.0, m.nameHeight / 8);
  m.mark = std::max(m.stroke, m.nameHeight / 7);
  return m;
}

// Where a pin's texts go: the number over the line outside the body, the name
// inside the body beyond the pin's inner end.
struct PinLayout {
  Vec outer, inner;
  Vec numberAt;
  TextAnchor numberAnchor{0, -1};
  Vec nameAt;
  TextAnchor nameAnchor{-1, 0};
  int32_t textRotation = 0;
};

// Example: a pin at (0, 0) with orientation 1800 and length 2540 has dir (1, 0) and inner end
// (2540, 0). Its number sits at (1270, gap), centred above the line. Its name starts at (2540 +
// 2·gap, 0), anchored on its left so it runs into the body.
PinLayout pinLayout(const Pin& pin, const PinMetrics& m) {
  PinLayout l;
  // The orientation points from the body out to the connection end (x, y).
  const Vec out = direction(pin.orientation);
  const Vec dir{-out.x, -out.y};  // into the body
  const bool vertical = std::abs(dir.y) > std::abs(dir.x);
  // Vertical pins turn both texts by 900. For such text "above the baseline" is −x, hence `up`.
  l.textRotation = vertical ? 900 : 0;
  const Vec up = vertical ? Vec{-1, 0} : Vec{0, 1};  // "above" the text's baseline
  const bool forward = vertical ? dir.y > 0 : dir.x > 0;
  l.outer = {double(pin.x), double(pin.y)};
  l.inner = {pin.x + dir.x * pin.length, pin.y + dir.y * pin.length};
  l.numberAt = {(l.outer.x + l.inner.x) / 2 + up.x * m.gap, (l.outer.y + l.inner.y) / 2 + up.y * m.gap};
  l.nameAt = {l.inner.x + dir.x * m.gap * 2, l.inner.y + dir.y * m.gap * 2};
  // A name anchored at its near end runs away from the pin into the body, whichever side the pin
  // enters from.
  l.nameAnchor = {static_cast<int8_t>(forward ? -1 : 1), 0};
  return l;
}

struct LayerStyle {
  bool visible = true;
  Rgb colour;
};

// Only the first count entries are searched, never more than kMaxLayers; the first entry with the
// layer number wins.
LayerStyle styleOf(const LayerTable& table, int32_t layer) {
  for (int32_t i = 0; i < std::min(table.count, kMaxLayers); ++i) {
    const LayerEntry& e = table.entries[static_cast<size_t>(i)];
    if (e.number == layer) return {e.visible, kernelColour(e.colour)};
  }
  return {true, kernelColour(kColourOtherLayer)};  // layers the table does not know are shown
}

// The shape's bounding corners in object coordinates for a pad at `at` turned by `rotation`.
std::vector<Vec> shapeCorners(const PadShape& s, Vec at, int32_t rotation) {
  Vec off = rotate({double(s.x), double(s.y)}, rotation);
  Vec c{at.x + off.x, at.y + off.y};
  if (s.shape == PadShape::Shape::Polygon && !s.points.empty()) {
    std::vector<Vec> out;
    for (const Vertex& v : s.points) {
      Vec r = rotate({double(v.x), double(v.y)}, rotation);
      out.push_back({c.x + r.x, c.y + r.y});
    }
    return out;
  }
  return rectCorners(c, s.width, s.height, rotation);
}

class Drawer {
 public:
  // A non-positive scale is treated as 1, so stroke and textShown never divide by zero or compare
  // against it.
  Drawer(DrawSurface& surface, const LayerTable& layers, int32_t flags, const ViewTransform& view,
         const Placement& place)
      : surface_(surface),
        layers_(layers),
        xf_{place},
        notTrueSize_((flags & kDrawNotTrueSize) != 0),
        frames_((flags & kDrawPadFrames) != 0),
        scale_(view.scale > 0 ? view.scale : 1) {}

  void items(const std::vector<GraphicItem>& items) {
    for (const GraphicItem& g : items) item(g);
  }

  void pins(const std::vector<Pin>& pins) {
    const PinMetrics m = pinMetrics(pins);
    // Lines and marks share the pins layer, so markPen exists exactly when pinPen does. The mark
    // is drawn at half the line stroke.
    auto pinPen = pen(kLayerPins, clampRound(m.stroke), false);
    auto markPen = pen(kLayerPins, clampRound(m.stroke / 2), false);
    auto namePen = pen(kLayerPinNames, 0, true);
    auto numberPen = pen(kLayerPinNumbers, 0, true);
    for (const Pin& pin : pins) {
      const PinLayout l = pinLayout(pin, m);
      if (pinPen) {
        if (pin.length != 0) surface_.line(xf_(l.outer), xf_(l.inner), *pinPen);
        // Every pin gets a circle of radius `mark` at its connection end, even one of zero length.
        surface_.circle(xf_(l.outer), clampRound(m.mark), *markPen);
      }
      if (numberPen && !pin.number.empty() && textShown(m.numberHeight))
        surface_.text(xf_(l.numberAt), pin.number, clampRound(m.numberHeight), l.numberAnchor,
                      xf_.angle(l.textRotation), *numberPen);
      // A name that only repeats the number (passive parts) is left out, as schematics do.
      if (namePen && !pin.name.empty() && pin.name != pin.number && textShown(m.nameHeight))
        surface_.text(xf_(l.nameAt), pin.name, clampRound(m.nameHeight), l.nameAnchor, xf_.angle(l.textRotation),
                      *namePen);
    }
  }

  // The first pass resolves each pad's padstack once and collects the distinct layers used.
  // Drawing then goes layer by layer across all pads, so every pad's bottom paste lies under every
  // pad's top copper.
  void pads(const std::vector<Pad>& pads, const PadstackLookup& padstacks) {
    std::vector<const Padstack*> stacks;
    std::vector<int32_t> layers;
    for (const Pad& pad : pads) {
      const Padstack* ps = padstacks ? padstacks(pad.padstack) : nullptr;
      stacks.push_back(ps);
      if (!ps) continue;
      for (const PadShape& s : ps->shapes)
        if (std::find(layers.begin(), layers.end(), s.layer) == layers.end()) layers.push_back(s.layer);
    }
    auto rank = [](int32_t layer) {
      const auto* it = std::find(std::begin(kPadLayerOrder), std::end(kPadLayerOrder), layer);
      // Layers in kPadLayerOrder rank by position (0..6); any other layer ranks 100 + its number,
      // after those and in number order.
      return it == std::end(kPadLayerOrder) ? 100 + layer : static_cast<int32_t>(it - std::begin(kPadLayerOrder));
    };
    std::sort(layers.begin(), layers.end(), [&](int32_t a, int32_t b) { return rank(a) < rank(b); });
    for (int32_t layer : layers) {
      // Shapes are filled unless kDrawPadFrames asks for outlines.
      auto p = pen(layer, 0, !frames_);
      if (!p) continue;
      for (size_t i = 0; i < pads.size(); ++i) {
        if (!stacks[i]) continue;
        for (const PadShape& s : stacks[i]->shapes)
          if (s.layer == layer) shape(s, pads[i], *p);
      }
    }
    // Holes are drawn over all copper, only while the drill layer is visible. They are filled with
    // that layer's colour and ringed in the fixed hole-ring colour.
    const LayerStyle drill = styleOf(layers_, kLayerDrill);
    if (drill.visible) {
      const Pen ring{kLayerDrill, kernelColour(kColourHoleRing), stroke(0), false};
      for (size_t i = 0; i < pads.size(); ++i)
        if (stacks[i] && stacks[i]->drill > 0) hole(*stacks[i], pads[i], drill.colour, ring);
    }
    // Unknown-pad marks and then names come last, so they stay on top.
    for (size_t i = 0; i < pads.size(); ++i)
      if (!stacks[i]) unknownPad(pads[i]);
    if (auto namePen = pen(kLayerPadNames, 0, true)) {
      for (size_t i = 0; i < pads.size(); ++i)
        if (stacks[i]) padName(*stacks[i], pads[i], *namePen);
    }
  }

 private:
  // A pen for a visible layer; nothing for a hidden one.
  std::optional<Pen> pen(int32_t layer, int32_t width, bool filled) const {
    LayerStyle st = styleOf(layers_, layer);
    if (!st.visible) return std::nullopt;
    return Pen{layer, st.colour, stroke(width), filled};
  }

  // True size keeps widths; a fitted picture draws no stroke thinner than a pixel.
  int32_t stroke(int32_t width) const {
    if (!notTrueSize_) return width;
    const double pixel = 1.0 / scale_;
    return width < pixel ? static_cast<int32_t>(std::min(std::ceil(pixel), 2.0e9)) : width;
  }

  // At scale 0.01, a text of height 200 covers 2 pixels and is skipped in a fitted picture;
  // true-size pictures draw every text.
  bool textShown(double height) const { return !notTrueSize_ || height * scale_ >= kMinTextPixels; }

  void item(const GraphicItem& g) {
    // Only closed shapes can be filled; a filled line, arc or text item is drawn with an unfilled
    // pen.
    const bool closed = g.type == GraphicItem::Type::Rect || g.type == GraphicItem::Type::Circle ||
                        g.type == GraphicItem::Type::Polygon;
    auto p = pen(g.layer, g.width, closed && g.filled);
    if (!p) return;
    switch (g.type) {
      case GraphicItem::Type::Line: surface_.line(xf_(g.x1, g.y1), xf_(g.x2, g.y2), *p); break;
      case GraphicItem::Type::Rect: {
        // The two corners may come in either order; the rectangle turns only with the placement.
        const int32_t w = clampRound(std::abs(double(g.x2) - g.x1)), h = clampRound(std::abs(double(g.y2) - g.y1));
        const LogicalPoint c = xf_((double(g.x1) + g.x2) / 2, (double(g.y1) + g.y2) / 2);
        // The corner radius is clamped to half the smaller side (integer halving).
        if (g.radius > 0)
          surface_.roundedRectangle(c, w, h, std::min(g.radius, std::min(w, h) / 2), xf_.angle(0), *p);
        else
          surface_.rectangle(c, w, h, xf_.angle(0), *p);
        break;
      }
      case GraphicItem::Type::Circle: surface_.circle(xf_(g.x1, g.y1), g.radius, *p); break;
      case GraphicItem::Type::Arc: {
        // Arcs run counter-clockwise from start to end, also across 0 degrees.
        int32_t sweep = normAngle(int64_t{g.endAngle} - g.startAngle);
        if (sweep == 0) sweep = 3600;
        surface_.arc(xf_(g.x1, g.y1), g.radius, xf_.angle(g.startAngle), sweep, *p);
        break;
      }
      case GraphicItem::Type::Text:
        if (!g.text.empty() && textShown(g.height))
          surface_.text(xf_(g.x1, g.y1), g.text, g.height, anchorOf(g.align), xf_.angle(g.rotation), *p);
        break;
      case GraphicItem::Type::Polygon: {
        // Fewer than two points draw nothing.
        if (g.points.size() < 2) break;
        std::vector<LogicalPoint> pts;
        for (const Vertex& v : g.points) pts.push_back(xf_(v.x, v.y));
        surface_.polygon(pts, *p);
        break;
      }
    }
  }

  // Centre of a shape (object coordinates) of a pad.
  static Vec shapeCentre(const PadShape& s, const Pad& pad) {
    // The shape offset turns with the pad, in object coordinates; the placement is applied
    // afterwards through xf_.
    Vec off = rotate({double(s.x), double(s.y)}, pad.rotation);
    return {pad.x + off.x, pad.y + off.y};
  }

  void shape(const PadShape& s, const Pad& pad, const Pen& p) {
    const Vec c = shapeCentre(s, pad);
    const LogicalPoint at = xf_(c);
    const int32_t rot = xf_.angle(pad.rotation);
    const int32_t w = s.width, h = s.height;
    switch (s.shape) {
      case PadShape::Shape::Round:
        // Round with unequal sides becomes a stadium; a zero side makes a circle from the other
        // side.
        if (w == h || w == 0 || h == 0)
          surface_.circle(at, std::max(w, h) / 2, p);
        else
          surface_.roundedRectangle(at, w, h, std::min(w, h) / 2, rot, p);
        break;
      case PadShape::Shape::Rect: surface_.rectangle(at, w, h, rot, p); break;
      case PadShape::Shape::Oblong: surface_.roundedRectangle(at, w, h, std::min(w, h) / 2, rot, p); break;
      case PadShape::Shape::RoundRect:
        // The stored radius is clamped to 0..half the smaller side.
        surface_.roundedRectangle(at, w, h, std::clamp(s.radius, 0, std::min(w, h) / 2), rot, p);
        break;
      case PadShape::Shape::Octagon: {
        // A regular octagon for a square pad: corners cut at 1 / (2 + sqrt 2) of the smaller side.
        const double cut = std::min(w, h) / (2 + std::sqrt(2.0)), hw = w / 2.0, hh = h / 2.0;
        const Vec corners[8] = {{-hw + cut, -hh}, {hw - cut, -hh}, {hw, -hh + cut}, {hw, hh - cut},
                                {hw - cut, hh},   {-hw + cut, hh}, {-hw, hh - cut}, {-hw, -hh + cut}};
        std::vector<LogicalPoint> pts;
        for (Vec v : corners) {
          // Each corner turns with the pad, then xf_ adds the placement turn, so the two rotations
          // compose.
          Vec r = rotate(v, pad.rotation);
          pts.push_back(xf_(c.x + r.x, c.y + r.y));
        }
        surface_.polygon(pts, p);
        break;
      }
      case PadShape::Shape::Polygon: {
        if (s.points.size() < 2) break;
        std::vector<LogicalPoint> pts;
        for (const Vertex& v : s.points) {
          Vec r = rotate({double(v.x), double(v.y)}, pad.rotation);
          pts.push_back(xf_(c.x + r.x, c.y + r.y));
        }
        surface_.polygon(pts, p);
        break;
      }
    }
  }

  void hole(const Padstack& ps, const Pad& pad, Rgb colour, const Pen& ring) {
    const LogicalPoint at = xf_(double(pad.x), double(pad.y));
    const int32_t rot = xf_.angle(pad.rotation);
    // A slot (drillSlot longer than drill) is drillSlot long and drill wide with round ends;
    // otherwise the hole is round with diameter drill.
    if (ps.drillSlot > ps.drill) {
      surface_.hole(at, ps.drillSlot, ps.drill, rot, colour);
      surface_.roundedRectangle(at, ps.drillSlot, ps.drill, ps.drill / 2, rot, ring);
    } else {
      surface_.hole(at, ps.drill, ps.drill, rot, colour);
      surface_.circle(at, ps.drill / 2, ring);
    }
  }

  // A crossed square in the warning colour: the pad is there, its padstack is not.
  void unknownPad(const Pad& pad) {
    // Layer 0 with a fixed colour, so the mark ignores layer visibility. The stroke is 10000 / 12
    // = 833 before the fitted-picture minimum.
    const Pen p{0, kernelColour(kColourWarning), stroke(kUnknownPadSize / 12), false};
    const int32_t rot = xf_.angle(pad.rotation);
    const Vec c{double(pad.x), double(pad.y)};
    surface_.rectangle(xf_(c), kUnknownPadSize, kUnknownPadSize, rot, p);
    auto corners = rectCorners(c, kUnknownPadSize, kUnknownPadSize, pad.rotation);
    surface_.line(xf_(corners[0]), xf_(corners[2]), p);
    surface_.line(xf_(corners[1]), xf_(corners[3]), p);
  }

  // The pad's name centred on its copper, along the longer side, when it fits.
  void padName(const Padstack& ps, const Pad& pad, const Pen& p) {
    if (pad.name.empty() || ps.shapes.empty()) return;
    // The first top-copper shape wins. Until one is met, the largest area seen so far is kept, so
    // without top copper the largest shape (earliest on ties) is used.
    const PadShape* s = &ps.shapes.front();
    for (const PadShape& x : ps.shapes) {
      if (x.layer == kLayerTopCopper) {
        s = &x;
        break;
      }
      if (double(x.width) * x.height > double(s->width) * s->height) s = &x;
    }
    double w = s->width, h = s->height;
    // A polygon's size is taken from the bounding box of its points.
    if (s->shape == PadShape::Shape::Polygon && !s->points.empty()) {
      Frame f;
      for (const Vertex& v : s->points) addPoint(f, v.x, v.y);
      w = double(f.right) - f.left;
      h = double(f.top) - f.bottom;
    }
    const double shortSide = std::min(w, h), longSide = std::max(w, h);
    if (shortSide <= 0) return;
    const double chars = static_cast<double>(codePoints(pad.name));
    // Example: a 1500 × 600 pad named "12" gets min(300, 0.85 × 1500 / 1.24 ≈ 1028) = 300, laid
    // along x since w > h.
    double height = std::min(0.5 * shortSide, 0.85 * longSide / (kCharAdvance * chars));
    int32_t along = h > w ? 900 : 0;
    // A drilled pad carries its name inside the hole, across the pad.
    if (ps.drill > 0) {
      const double hole = std::min(ps.drill, std::max(ps.drill, ps.drillSlot));
      height = std::min(0.55 * hole, 0.8 * hole / (kCharAdvance * chars));
      along = 0;
      if (height < 0.15 * shortSide || !textShown(height)) return;
    } else if (height < 0.2 * shortSide || !textShown(height)) {
      return;
    }
    // Names read from the left or from below, never upside down.
    int32_t angle = xf_.angle(normAngle(int64_t{pad.rotation} + along));
    // Angles in (900, 2700] are turned half round: 1800 becomes 0 and 2700 becomes 900, while 900
    // stays.
    if (angle > 900 && angle <= 2700) angle = normAngle(int64_t{angle} - 1800);
    surface_.text(xf_(shapeCentre(*s, pad)), pad.name, clampRound(height), {0, 0}, angle, p);
  }

  DrawSurface& surface_;
  const LayerTable& layers_;
  Xf xf_;
  bool notTrueSize_;
  bool frames_;
  double scale_;
};

void frameItem(Frame& f, const GraphicItem& g, const Xf& xf) {
  // Every point of a stroked item is widened by half the stroke width; text corners are added
  // without it.
  const double grow = g.width / 2.0;
  auto add = [&](Vec v) {
    LogicalPoint p = xf(v);
    addBox(f, p, 0, 0, grow);
  };
  switch (g.type) {
    case GraphicItem::Type::Line:
      add({double(g.x1), double(g.y1)});
      add({double(g.x2), double(g.y2)});
      break;
    case GraphicItem::Type::Rect:
      add({double(g.x1), double(g.y1)});
      add({double(g.x2), double(g.y1)});
      add({double(g.x2), double(g.y2)});
      add({double(g.x1), double(g.y2)});
      break;
    case GraphicItem::Type::Circle: addBox(f, xf(g.x1, g.y1), 2.0 * g.radius, 2.0 * g.radius, grow); break;
    case GraphicItem::Type::Arc: {
      // Its two ends and the quarter points it passes (counter-clockwise, as drawn).
      int32_t sweep = normAngle(int64_t{g.endAngle} - g.startAngle);
      if (sweep == 0) sweep = 3600;
      // Points are computed in object coordinates around the arc centre, then placed through xf.
      auto at = [&](double tenths) {
        const double a = tenths * kPi / 1800.0;
        add({g.x1 + g.radius * std::cos(a), g.y1 + g.radius * std::sin(a)});
      };
      at(g.startAngle);
      at(double(g.startAngle) + sweep);
      for (int32_t quarter = 0; quarter < 3600; quarter += 900)
        if (normAngle(int64_t{quarter} - g.startAngle) <= sweep) at(quarter);
      break;
    }
    case GraphicItem::Type::Text:
      if (g.text.empty()) break;
      for (Vec v : textCorners({double(g.x1), double(g.y1)}, g.text, g.height, anchorOf(g.align), g.rotation))
        addPoint(f, xf(v));
      break;
    case GraphicItem::Type::Polygon:
      for (const Vertex& v : g.points) add({double(v.x), double(v.y)});
      break;
  }
}

void framePads(Frame& f, const std::vector<Pad>& pads, const PadstackLookup& padstacks, const Xf& xf) {
  for (const Pad& pad : pads) {
    const Padstack* ps = padstacks ? padstacks(pad.padstack) : nullptr;
    const Vec at{double(pad.x), double(pad.y)};
    // A pad without a padstack is framed as the same 1 mm square its warning mark occupies.
    if (!ps) {
      for (Vec v : rectCorners(at, kUnknownPadSize, kUnknownPadSize, pad.rotation)) addPoint(f, xf(v));
      continue;
    }
    for (const PadShape& s : ps->shapes)
      for (Vec v : shapeCorners(s, at, pad.rotation)) addPoint(f, xf(v));
    // The drill box is the longer of drill and drillSlot by drill wide, matching the slot drawn by
    // hole().
    if (ps->drill > 0)
      for (Vec v : rectCorners(at, std::max(ps->drill, ps->drillSlot), ps->drill, pad.rotation)) addPoint(f, xf(v));
  }
}

}  // namespace

// An empty frame is the identity, so frames can be folded together from an empty start.
Frame unite(const Frame& a, const Frame& b) {
  if (a.empty) return b;
  if (b.empty) return a;
  return {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right), std::max(a.top, b.top),
          false};
}

// Only graphic items count: pins and pads are left to frameEntries, and a padstack gives an empty
// frame.
Frame frameItems(const LibObject& object, const Placement& place) {
  Frame f;
  const Xf xf{place};
  if (const auto* s = std::get_if<Symbol>(&object))
    for (const GraphicItem& g : s->items) frameItem(f, g, xf);
  if (const auto* p = std::get_if<Package>(&object))
    for (const GraphicItem& g : p->items) frameItem(f, g, xf);
  return f;
}

Frame frameEntries(const LibObject& object, const Placement& place, const PadstackLookup& padstacks) {
  Frame f;
  const Xf xf{place};
  if (const auto* s = std::get_if<Symbol>(&object)) {
    // Uses the same metrics and layout as drawing. Each connection end is widened by the mark
    // radius, and the number's text box is added; pin names are not framed.
    const PinMetrics m = pinMetrics(s->pins);
    for (const Pin& pin : s->pins) {
      const PinLayout l = pinLayout(pin, m);
      addBox(f, xf(l.outer), 0, 0, m.mark);
      addPoint(f, xf(l.inner));
      if (!pin.number.empty())
        for (Vec v : textCorners(l.numberAt, pin.number, m.numberHeight, l.numberAnchor, l.textRotation))
          addPoint(f, xf(v));
    }
  } else if (const auto* p = std::get_if<Package>(&object)) {
    framePads(f, p->pads, padstacks, xf);
  } else if (const auto* ps = std::get_if<Padstack>(&object)) {
    // A lone padstack is framed as one unnamed pad at the origin, with a lookup that returns it
    // for any name.
    framePads(
        f, {Pad{"", ps->name, 0, 0, 0}}, [ps](const std::string&) { return ps; }, xf);
  }
  return f;
}

ViewTransform fitView(const Frame& frame, int32_t width, int32_t height) {
  ViewTransform v;
  v.width = width;
  v.height = height;
  // An empty frame, or a single point, shows kEmptyExtent around the centre. A zero-width line is
  // given width 1, so the division stays finite and the other side decides the scale.
  double fw = kEmptyExtent, fh = kEmptyExtent;
  if (!frame.empty) {
    v.centreX = (double(frame.left) + frame.right) / 2;
    v.centreY = (double(frame.bottom) + frame.top) / 2;
    fw = double(frame.right) - frame.left;
    fh = double(frame.top) - frame.bottom;
    if (fw <= 0 && fh <= 0) fw = fh = kEmptyExtent;  // a single point
    fw = std::max(fw, 1.0);
    fh = std::max(fh, 1.0);
  }
  // A non-positive picture size keeps the centre and the default scale.
  if (width <= 0 || height <= 0) return v;
  const double usable = 1 - 2 * kFitMargin;
  // Example: a 100000 × 50000 frame in 800 × 600 pixels gives min(800·0.84/100000, 600·0.84/50000)
  // = min(0.00672, 0.01008) = 0.00672 pixels per unit.
  v.scale = std::min(width * usable / fw, height * usable / fh);
  return v;
}

void drawObject(DrawSurface& surface, const LibObject& object, const Placement& place, const PadstackLookup& padstacks,
                const LayerTable& layers, int32_t flags, const ViewTransform& view) {
  // Graphic items are drawn first, then pins or pads on top.
  Drawer d(surface, layers, flags, view, place);
  if (const auto* s = std::get_if<Symbol>(&object)) {
    d.items(s->items);
    d.pins(s->pins);
  } else if (const auto* p = std::get_if<Package>(&object)) {
    d.items(p->items);
    d.pads(p->pads, padstacks);
  } else if (const auto* ps = std::get_if<Padstack>(&object)) {
    // A lone padstack is drawn as an unnamed pad at the origin, so padName skips it.
    d.pads({Pad{"", ps->name, 0, 0, 0}}, [ps](const std::string&) { return ps; });
  }
}

}  // namespace kov::kernel

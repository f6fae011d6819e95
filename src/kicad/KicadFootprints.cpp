/*
 * Turns a parsed KiCad footprint tree into a kernel package and its padstacks, and names the
 * padstacks so that identical ones are shared. FootprintMapper walks the root's items once.
 * Graphics on silkscreen, fabrication and courtyard layers become GraphicItems with Y negated.
 * Texts become name or value placeholders, or plain text. Pads are only collected during the walk,
 * and are built after the footprint-wide margins are known. Each pad becomes a Pad plus a Padstack
 * whose shapes repeat for every copper, mask and paste layer it names, with margins applied.
 * mapFootprint then passes each padstack to a PadstackSet, which reuses an equal one or gives it a
 * new unique name. Any refusal records the line and reason in MapError and drops the whole
 * footprint.
 */
#include "kicad/KicadFootprints.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <utility>

#include "kernel/Layers.h"

namespace kov::kicad {

namespace {

using kernel::GraphicItem;
using kernel::PadShape;
using kernel::Vertex;
using support::SNode;
using Shape = PadShape::Shape;

// Pad layers as bits, in the order of the kernel's layer numbers 1..7.
constexpr unsigned kTopCu = 1u << 0, kBottomCu = 1u << 1, kInnerCu = 1u << 2, kTopMask = 1u << 3, kTopPaste = 1u << 4,
                   kBottomMask = 1u << 5, kBottomPaste = 1u << 6;
// Index i of this table is the layer of bit 1 << i. padstackNameFor turns a shape's layer back
// into a bit as 1 << (layer - 1), which only holds while this table lists layers 1..7 in order.
constexpr int32_t kLayerOfBit[7] = {kernel::kLayerTopCopper,  kernel::kLayerBottomCopper, kernel::kLayerInnerCopper,
                                    kernel::kLayerTopMask,    kernel::kLayerTopPaste,     kernel::kLayerBottomMask,
                                    kernel::kLayerBottomPaste};
// kSmdLayers is the usual SMD set, and kThLayers the usual through-hole set (copper on all three
// levels, mask on both sides, no paste). Pads on exactly these sets get no layer suffix in their
// names.
constexpr unsigned kSmdLayers = kTopCu | kTopPaste | kTopMask;
constexpr unsigned kThLayers = kTopCu | kBottomCu | kInnerCu | kTopMask | kBottomMask;

// Names are compared exactly. "*.Cu" sets all three copper bits. "In1.Cu", "In12.Cu" and the like
// all map to the one inner bit, and the size test rejects "In.Cu" itself.
unsigned padLayerBits(std::string_view name) {
  if (name == "F.Cu") return kTopCu;
  if (name == "B.Cu") return kBottomCu;
  if (name == "*.Cu") return kTopCu | kBottomCu | kInnerCu;
  if (name == "F&B.Cu") return kTopCu | kBottomCu;
  if (name.size() > 5 && name.starts_with("In") && name.ends_with(".Cu")) return kInnerCu;
  if (name == "F.Mask") return kTopMask;
  if (name == "B.Mask") return kBottomMask;
  if (name == "*.Mask" || name == "F&B.Mask") return kTopMask | kBottomMask;
  if (name == "F.Paste") return kTopPaste;
  if (name == "B.Paste") return kBottomPaste;
  if (name == "*.Paste" || name == "F&B.Paste") return kTopPaste | kBottomPaste;
  return 0;  // silkscreen, fabrication and user layers carry no pad shape
}

// Drawing layers of graphics; 0 for the layers that are not taken. Copper
// graphics (F.Cu / B.Cu) are skipped too: a package's copper is its pads'.
int32_t graphicLayer(std::string_view name) {
  // Every other layer yields 0, and callers then drop the graphic without a refusal.
  if (name == "F.SilkS") return kernel::kLayerTopSilk;
  if (name == "B.SilkS") return kernel::kLayerBottomSilk;
  if (name == "F.Fab") return kernel::kLayerTopAssembly;
  if (name == "B.Fab") return kernel::kLayerBottomAssembly;
  if (name == "F.CrtYd") return kernel::kLayerTopCourtyard;
  if (name == "B.CrtYd") return kernel::kLayerBottomCourtyard;
  return 0;
}

// lround rounds halves away from zero (2.5 gives 3, -2.5 gives -3). The clamp keeps the result
// within ±2147483647.
int32_t roundUnits(double v) { return static_cast<int32_t>(std::clamp(std::lround(v), -2147483647L, 2147483647L)); }

// Tenths of a degree, 0..3599, of the direction from (cx,cy) to (x,y).
int32_t directionOf(double cx, double cy, double x, double y) {
  // atan2 gives -π..π, which becomes -1800..1800 tenths, and negatives are moved up by a full
  // turn. Example: centre (0,0), point (0,-5): atan2 is -π/2, giving -900, which becomes 2700.
  int32_t a = roundUnits(std::atan2(y - cy, x - cx) * 1800.0 / std::numbers::pi);
  a %= 3600;
  return a < 0 ? a + 3600 : a;
}

// An atom is text; a list or a missing node is not.
bool isText(const SNode* n) { return n != nullptr && !n->isList(); }

struct Point {
  int32_t x = 0, y = 0;
};

// Shape vocabulary shared by descriptions and names.
enum class PadKind { Round, Rect, Oval, RoundRect, Trapezoid, Chamfer, Custom };

struct KindWords {
  const char* word;       // last description field
  const char* nameShape;  // first part of the generated name
};
// The table is indexed by the PadKind value, so its order has to follow the enum. nameShapeOf
// reads the word back from a description to choose the name's shape part.
constexpr KindWords kKindWords[] = {{"Round", "ROUND"},         {"Rect", "RECT"},           {"Oblong", "OVAL"},
                                    {"RoundRect", "ROUNDRECT"}, {"Trapezoid", "TRAPEZOID"}, {"Chamfered", "CHAMFER"},
                                    {"Custom", "CUSTOM"}};

// Gives the adjective of the readable pad description. A Rect whose sides are equal is called
// "Square".
const char* adjectiveOf(PadKind kind, int32_t w, int32_t h) {
  switch (kind) {
    case PadKind::Round: return "Round";
    case PadKind::Rect: return w == h ? "Square" : "Rectangular";
    case PadKind::Oval: return "Oblong";
    case PadKind::RoundRect: return "Rounded rectangular";
    case PadKind::Trapezoid: return "Trapezoidal";
    case PadKind::Chamfer: return "Chamfered";
    case PadKind::Custom: return "Custom";
  }
  return "";
}

std::string sizeText(int32_t w, int32_t h) {
  // One size is given when the sides are equal; otherwise width x height, each formatted by
  // millimetreText.
  return w == h ? millimetreText(w) + " mm" : millimetreText(w) + " x " + millimetreText(h) + " mm";
}

// A millimetre text as a name part: the decimal point and sign are not allowed in names.
std::string namePart(int32_t units) {
  // For example, a text of -0.5 becomes M0_5.
  std::string t = millimetreText(units);
  for (char& c : t)
    if (c == '.') c = '_';
  if (!t.empty() && t[0] == '-') t[0] = 'M';
  return t;
}

// The running extremes are only widened, so a caller starts from INT64_MAX and INT64_MIN and can
// add several shapes. int64 keeps a coordinate plus its offset from overflowing.
void boundsOf(const std::vector<Vertex>& pts, int32_t dx, int32_t dy, int64_t& left, int64_t& bottom, int64_t& right,
              int64_t& top) {
  for (const Vertex& v : pts) {
    left = std::min<int64_t>(left, int64_t{v.x} + dx);
    right = std::max<int64_t>(right, int64_t{v.x} + dx);
    bottom = std::min<int64_t>(bottom, int64_t{v.y} + dy);
    top = std::max<int64_t>(top, int64_t{v.y} + dy);
  }
}

// width and height are the bounding box of the points, capped at INT32_MAX, while x and y are left
// as constructed. With no points, width and height keep their defaults.
PadShape polygonShape(std::vector<Vertex> points) {
  PadShape s;
  s.shape = Shape::Polygon;
  int64_t l = INT64_MAX, b = INT64_MAX, r = INT64_MIN, t = INT64_MIN;
  boundsOf(points, 0, 0, l, b, r, t);
  if (!points.empty()) {
    s.width = static_cast<int32_t>(std::min<int64_t>(r - l, INT32_MAX));
    s.height = static_cast<int32_t>(std::min<int64_t>(t - b, INT32_MAX));
  }
  s.points = std::move(points);
  return s;
}

// Moves every edge of a polygon outwards by d (inwards for d < 0), corners mitred.
std::vector<Vertex> offsetPolygon(const std::vector<Vertex>& in, double d) {
  std::vector<Vertex> pts;
  // Consecutive repeats and a closing point equal to the first are removed before the corners are
  // computed. With fewer than three distinct corners, the input is returned unchanged.
  for (const Vertex& v : in)
    if (pts.empty() || !(pts.back() == v)) pts.push_back(v);
  while (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  const std::size_t n = pts.size();
  if (n < 3) return in;
  // The shoelace sum gives twice the signed area. Its sign tells the winding, so the normals can
  // point outward for both orders of corners.
  double area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vertex& a = pts[i];
    const Vertex& b = pts[(i + 1) % n];
    area += double(a.x) * b.y - double(b.x) * a.y;
  }
  const double sign = area >= 0 ? 1.0 : -1.0;  // outward is to the right of a counter-clockwise edge
  std::vector<Vertex> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vertex& p = pts[(i + n - 1) % n];
    const Vertex& c = pts[i];
    const Vertex& q = pts[(i + 1) % n];
    double e1x = double(c.x) - p.x, e1y = double(c.y) - p.y, e2x = double(q.x) - c.x, e2y = double(q.y) - c.y;
    const double l1 = std::hypot(e1x, e1y), l2 = std::hypot(e2x, e2y);
    const double n1x = sign * e1y / l1, n1y = -sign * e1x / l1, n2x = sign * e2y / l2, n2y = -sign * e2x / l2;
    // k is 1 plus the cosine between the two edge normals. The mitre vector (n1+n2)/k projects to
    // exactly 1 on both normals, so both neighbouring edges move by d. Example: a square corner
    // with n1=(1,0) and n2=(0,1) gives k=1 and m=(1,1), so the corner moves by (d,d). When the
    // edge turns almost straight back, k approaches 0 and the mitre would run away, so the first
    // edge's normal is used alone.
    const double k = 1.0 + n1x * n2x + n1y * n2y;
    double mx = n1x, my = n1y;
    if (k > 1e-6) mx = (n1x + n2x) / k, my = (n1y + n2y) / k;
    out.push_back({roundUnits(c.x + d * mx), roundUnits(c.y + d * my)});
  }
  return out;
}

// Grows a shape by dx on each side along x and dy along y (shrinks when negative).
PadShape inflated(PadShape s, int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return s;
  switch (s.shape) {
    case Shape::Polygon: {
      // offsetPolygon takes a single distance, so a polygon grows by the smaller of dx and dy on
      // every side. Its bounding size is recomputed, and its layer and position are carried over.
      PadShape g = polygonShape(offsetPolygon(s.points, std::min(dx, dy)));
      g.layer = s.layer, g.x = s.x, g.y = s.y;
      return g;
    }
    // A rounded rectangle's corner radius follows the smaller growth and stops at 0, and then its
    // sides grow like any other shape's.
    case Shape::RoundRect: s.radius = std::max(0, s.radius + std::min(dx, dy)); [[fallthrough]];
    default:
      // Each side moves by the margin, so the size changes by twice that, never below 0. Example:
      // 1000x500 with dx=dy=50 gives 1100x600.
      s.width = static_cast<int32_t>(std::max<int64_t>(0, int64_t{s.width} + 2 * int64_t{dx}));
      s.height = static_cast<int32_t>(std::max<int64_t>(0, int64_t{s.height} + 2 * int64_t{dy}));
      break;
  }
  return s;
}

// Whether (x,y) lies inside the polygon (even-odd rule).
bool inside(const std::vector<Vertex>& poly, double x, double y) {
  bool in = false;
  // Counts the edges crossed by a ray from the point toward +x. The straddle test skips horizontal
  // edges, so the division never has a zero denominator. An empty polygon runs no round and
  // returns false.
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Centre of the circle through three points; false when they lie on a line.
bool circleThrough(double ax, double ay, double bx, double by, double cx, double cy, double& ox, double& oy) {
  // d is four times the signed area of the triangle. A value near 0 means the points lie on one
  // line or coincide.
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  if (std::fabs(d) < 1e-9) return false;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  // Example: (1,0), (0,1) and (-1,0) give d=4, and every squared length is 1, so ox=(1+0-1)/4=0
  // and oy=(-1+2-1)/4=0: the centre is (0,0).
  ox = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  oy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  return true;
}

// One mapper serves one footprint. pads_ points into the root tree, so the root has to outlive
// map(). stacks_ is filled in the same order as package.pads.
class FootprintMapper {
 public:
  FootprintMapper(MapError* error) : error_(error) {}

  std::optional<kernel::Package> map(const SNode& root) {
    const std::string_view rootHead = root.head();
    // Both the current "footprint" head and the older "module" head are taken.
    if (rootHead != "footprint" && rootHead != "module")
      return fail(root.line, "not a footprint: (" + std::string(rootHead) + " ...)"), std::nullopt;
    const SNode* name = root.at(1);
    if (!isText(name)) return fail(root.line, "footprint name is not a string"), std::nullopt;
    kernel::Package package;
    package.name = name->text;
    std::string_view descr, tags;
    const SNode* maskMargin = nullptr;
    const SNode* pasteMargin = nullptr;
    const SNode* pasteRatio = nullptr;
    // Items start after the head and the name. Unknown heads are ignored. The graphic handlers
    // return false only after recording a refusal, and return true for layers that are skipped.
    for (std::size_t i = 2; i < root.items.size(); ++i) {
      const SNode& item = root.items[i];
      const std::string_view head = item.head();
      bool ok = true;
      if (head == "pad") {
        pads_.push_back(&item);
      } else if (head == "fp_line" || head == "fp_rect") {
        ok = lineOrRect(item, head == "fp_rect", package.items);
      } else if (head == "fp_circle") {
        ok = circle(item, package.items);
      } else if (head == "fp_arc") {
        ok = arc(item, package.items);
      } else if (head == "fp_poly") {
        ok = poly(item, package.items);
      } else if (head == "fp_text") {
        ok = text(item, package.items);
      } else if (head == "descr") {
        // A description or tag list that is not an atom is ignored, and a later occurrence
        // replaces an earlier one.
        if (isText(item.at(1))) descr = item.items[1].text;
      } else if (head == "tags") {
        if (isText(item.at(1))) tags = item.items[1].text;
      } else if (head == "solder_mask_margin") {
        // Only the value node is kept here; it is parsed after the loop. A list with no value
        // leaves a null node, which is then treated as absent.
        maskMargin = item.at(1);
      } else if (head == "solder_paste_margin") {
        pasteMargin = item.at(1);
      } else if (head == "solder_paste_ratio" || head == "solder_paste_margin_ratio") {
        pasteRatio = item.at(1);
      }
      if (!ok) return std::nullopt;
    }
    if (!readMargin(maskMargin, defaults_.mask) || !readMargin(pasteMargin, defaults_.paste) ||
        !readRatio(pasteRatio, defaults_.pasteRatio))
      return std::nullopt;
    // The description is set only when descr or tags has text, and then holds both as two fields,
    // the missing one as "".
    if (!descr.empty() || !tags.empty())
      package.description = kernel::joinFields({std::string(descr), std::string(tags)});
    // Pads last, so that the footprint's own margins are known whatever their place in the file.
    package.pads.reserve(pads_.size());
    // stacks_[i] belongs to package.pads[i]; mapFootprint relies on that pairing.
    stacks_.reserve(pads_.size());
    for (const SNode* p : pads_) {
      kernel::Pad pad;
      kernel::Padstack stack;
      if (!padOf(*p, pad, stack)) return std::nullopt;
      package.pads.push_back(std::move(pad));
      stacks_.push_back(std::move(stack));
    }
    return package;
  }

  // Returned by reference so that mapFootprint can move each padstack out.
  std::vector<kernel::Padstack>& stacks() { return stacks_; }

 private:
  // The footprint's own margins and paste ratio. Each pad starts from these, and a zero means no
  // change.
  struct Margins {
    int32_t mask = 0, paste = 0;
    double pasteRatio = 0;
  };

  void fail(int line, std::string reason) {
    // With no error target the reason is dropped, but the caller still gets false.
    if (error_ != nullptr) *error_ = MapError{line, std::move(reason)};
  }

  bool readMargin(const SNode* n, int32_t& out) {
    if (n == nullptr) return true;
    // n is the value node itself, not its list, which is why the refusal quotes n->text.
    const std::optional<int32_t> v = lengthOf(n);
    if (!v) return fail(n->line, "\"" + std::string(n->text) + "\" is not a length"), false;
    out = *v;
    return true;
  }
  bool readRatio(const SNode* n, double& out) {
    if (n == nullptr) return true;
    const std::optional<double> v = n->number();
    if (!v) return fail(n->line, "\"" + std::string(n->text) + "\" is not a number"), false;
    out = *v;
    return true;
  }

  // (head x y ...) as a point with Y flipped; `what` names the owner for the refusal.
  bool point(const SNode* list, const std::string& what, std::string_view head, Point& out) {
    // A missing list has no line of its own, so the refusal uses lineOf_, which every caller sets
    // to its item's line before asking for points.
    if (list == nullptr) return fail(lineOf_, what + " without (" + std::string(head) + " x y)"), false;
    const std::optional<int32_t> x = lengthOf(list->at(1)), y = lengthOf(list->at(2));
    if (!x || !y) return fail(list->line, what + " with a non-numeric (" + std::string(head) + " ...)"), false;
    // Y is negated: (start 1 2) gives the point (x of 1, y of -2).
    out = {*x, -*y};
    return true;
  }

  // The stroke width of a graphic: (width w) or (stroke (width w)).
  bool strokeWidth(const SNode* width, const SNode* stroke, const std::string& what, int32_t& out) {
    // A direct (width w) wins over (stroke (width w)). With neither present, out keeps the value
    // it had.
    if (width == nullptr && stroke != nullptr) width = stroke->find("width");
    if (width == nullptr) return true;
    const std::optional<int32_t> w = lengthOf(width->at(1));
    if (!w) return fail(width->line, what + " with a non-numeric (width ...)"), false;
    out = *w;
    return true;
  }

  static bool filledBy(const SNode* fill) {
    if (fill == nullptr) return false;
    // Only "solid" or "yes" counts as filled; (fill none), a (fill) with no value and no fill at
    // all are unfilled.
    const std::string_view v = fill->at(1) != nullptr ? fill->at(1)->value() : std::string_view();
    return v == "solid" || v == "yes";
  }

  // The parts of a graphic, found in one pass.
  struct Parts {
    const SNode *start = nullptr, *mid = nullptr, *end = nullptr, *center = nullptr, *angle = nullptr, *width = nullptr,
                *stroke = nullptr, *fill = nullptr, *layer = nullptr, *pts = nullptr;
    int32_t layerNumber = 0;
  };
  // The last child with a given head wins. layerNumber stays 0 when the layer is missing or not
  // taken, which tells the callers to skip the graphic.
  static Parts partsOf(const SNode& n) {
    Parts p;
    for (const SNode& c : n.items) {
      const std::string_view h = c.head();
      if (h.empty()) continue;
      if (h == "start")
        p.start = &c;
      else if (h == "end")
        p.end = &c;
      else if (h == "mid")
        p.mid = &c;
      else if (h == "center")
        p.center = &c;
      else if (h == "angle")
        p.angle = &c;
      else if (h == "width")
        p.width = &c;
      else if (h == "stroke")
        p.stroke = &c;
      else if (h == "fill")
        p.fill = &c;
      else if (h == "layer")
        p.layer = &c;
      else if (h == "pts")
        p.pts = &c;
    }
    if (p.layer != nullptr && p.layer->at(1) != nullptr) p.layerNumber = graphicLayer(p.layer->at(1)->value());
    return p;
  }

  bool lineOrRect(const SNode& n, bool rect, std::vector<GraphicItem>& out) {
    const Parts p = partsOf(n);
    if (p.layerNumber == 0) return true;
    lineOf_ = n.line;
    const std::string what(n.head());
    GraphicItem g;
    g.type = rect ? GraphicItem::Type::Rect : GraphicItem::Type::Line;
    g.layer = p.layerNumber;
    Point a, b;
    if (!point(p.start, what, "start", a) || !point(p.end, what, "end", b) ||
        !strokeWidth(p.width, p.stroke, what, g.width))
      return false;
    // An fp_rect keeps its two opposite corners in x1,y1 and x2,y2. Only a rectangle can be filled
    // here.
    g.x1 = a.x, g.y1 = a.y, g.x2 = b.x, g.y2 = b.y;
    g.filled = rect && filledBy(p.fill);
    out.push_back(std::move(g));
    return true;
  }

  bool circle(const SNode& n, std::vector<GraphicItem>& out) {
    const Parts p = partsOf(n);
    if (p.layerNumber == 0) return true;
    lineOf_ = n.line;
    GraphicItem g;
    g.type = GraphicItem::Type::Circle;
    g.layer = p.layerNumber;
    Point c, e;
    if (!point(p.center, "fp_circle", "center", c) || !point(p.end, "fp_circle", "end", e) ||
        !strokeWidth(p.width, p.stroke, "fp_circle", g.width))
      return false;
    g.x1 = c.x, g.y1 = c.y;
    // The radius is the distance from the centre to the end point: centre (0,0) and end (3,4) give
    // 5.
    g.radius = roundUnits(std::hypot(double(e.x) - c.x, double(e.y) - c.y));
    g.filled = filledBy(p.fill);
    out.push_back(std::move(g));
    return true;
  }

  bool arc(const SNode& n, std::vector<GraphicItem>& out) {
    const Parts p = partsOf(n);
    if (p.layerNumber == 0) return true;
    lineOf_ = n.line;
    GraphicItem g;
    g.layer = p.layerNumber;
    if (!strokeWidth(p.width, p.stroke, "fp_arc", g.width) || !arcGeometry(n, p, "fp_arc", g)) return false;
    out.push_back(std::move(g));
    return true;
  }

  // The shape of (fp_arc ...) or of a pad's (gr_arc ...) in g: an Arc, a
  // Circle when it closes, a Line when its points lie on one line.
  bool arcGeometry(const SNode& n, const Parts& p, const std::string& what, GraphicItem& g) {
    g.type = GraphicItem::Type::Arc;
    Point s, e;
    if (!point(p.start, what, "start", s) || !point(p.end, what, "end", e)) return false;
    if (p.mid != nullptr) {
      // Start, a point on the arc, end.
      Point m;
      if (!point(p.mid, what, "mid", m)) return false;
      // The mid point must differ from the start, or the closed-circle case is not taken.
      if (s.x == e.x && s.y == e.y && (m.x != s.x || m.y != s.y)) {
        // Back where it started: a whole circle with the middle point opposite.
        g.type = GraphicItem::Type::Circle;
        g.x1 = roundUnits((double(s.x) + m.x) / 2), g.y1 = roundUnits((double(s.y) + m.y) / 2);
        g.radius = roundUnits(std::hypot(double(m.x) - s.x, double(m.y) - s.y) / 2);
        return true;
      }
      double cx, cy;
      // On three points in a line, the mid point is dropped and only the start and end are kept.
      if (!circleThrough(s.x, s.y, m.x, m.y, e.x, e.y, cx, cy)) {
        g.type = GraphicItem::Type::Line;  // a straight "arc"
        g.x1 = s.x, g.y1 = s.y, g.x2 = e.x, g.y2 = e.y;
        return true;
      }
      // The cross product of start→mid and mid→end tells the turning sense. Angles are stored
      // counter-clockwise from startAngle to endAngle, so a clockwise arc swaps its ends. Example:
      // s=(1,0), m=(0,1), e=(-1,0) gives a cross product of 2, so the arc is counter-clockwise,
      // with start 0 and end 1800.
      const bool ccw = (double(m.x) - s.x) * (double(e.y) - m.y) - (double(m.y) - s.y) * (double(e.x) - m.x) > 0;
      const int32_t a = directionOf(cx, cy, s.x, s.y), b = directionOf(cx, cy, e.x, e.y);
      g.x1 = roundUnits(cx), g.y1 = roundUnits(cy);
      g.radius = roundUnits(std::hypot(s.x - cx, s.y - cy));
      g.startAngle = ccw ? a : b;
      g.endAngle = ccw ? b : a;
    } else {
      // The older form: start is the centre, end the arc's first point, angle
      // the sweep, positive clockwise as seen on screen (in either Y sense).
      if (p.angle == nullptr) return fail(n.line, what + " without (mid x y) or (angle a)"), false;
      const std::optional<double> sweep = p.angle->at(1) != nullptr ? p.angle->at(1)->number() : std::nullopt;
      if (!sweep) return fail(p.angle->line, what + " with a non-numeric (angle ...)"), false;
      const int32_t a = directionOf(s.x, s.y, e.x, e.y);
      int32_t tenths = roundUnits(*sweep * 10.0);
      g.x1 = s.x, g.y1 = s.y;
      g.radius = roundUnits(std::hypot(double(e.x) - s.x, double(e.y) - s.y));
      // A sweep of a full turn or more, in either sense, becomes a Circle with no angles.
      if (tenths >= 3600 || tenths <= -3600) {
        g.type = GraphicItem::Type::Circle;
      } else {
        // other is the far end of the sweep, reduced to 0..3599. Example: a=0 and a sweep of 90°
        // give tenths 900 and other 2700, so the arc runs from 2700 to 0. A sweep of -90° gives
        // other 900, so the arc runs from 0 to 900.
        const int32_t other = ((a - tenths) % 3600 + 3600) % 3600;
        g.startAngle = tenths >= 0 ? other : a;
        g.endAngle = tenths >= 0 ? a : other;
      }
    }
    return true;
  }

  // The corners of (pts (xy x y) ... (arc (start) (mid) (end))), Y flipped;
  // arcs become short chords.
  bool corners(const SNode& pts, const std::string& what, std::vector<Vertex>& out) {
    out.reserve(pts.items.size());
    // Children other than xy and arc, such as the head atom itself, add no corners.
    for (const SNode& c : pts.items) {
      const std::string_view h = c.head();
      Point q;
      if (h == "xy") {
        if (!point(&c, what, "xy", q)) return false;
        out.push_back({q.x, q.y});
      } else if (h == "arc") {
        Point s, m, e;
        if (!point(c.find("start"), what, "start", s) || !point(c.find("mid"), what, "mid", m) ||
            !point(c.find("end"), what, "end", e))
          return false;
        out.push_back({s.x, s.y});
        double cx, cy;
        if (circleThrough(s.x, s.y, m.x, m.y, e.x, e.y, cx, cy)) {
          const double r = std::hypot(s.x - cx, s.y - cy);
          const double a0 = std::atan2(s.y - cy, s.x - cx);
          // The mid and end angles are measured from the start and folded into 0..2π. If the mid
          // point comes first going counter-clockwise, the sweep is positive; otherwise it is the
          // clockwise remainder, taken as negative.
          double am = std::atan2(m.y - cy, m.x - cx) - a0, a1 = std::atan2(e.y - cy, e.x - cx) - a0;
          const double turn = 2 * std::numbers::pi;
          am = std::fmod(am + 2 * turn, turn);
          a1 = std::fmod(a1 + 2 * turn, turn);
          const double sweep = am <= a1 ? a1 : a1 - turn;  // through the middle point
          // One chord per 15° of sweep, at least 1 and at most 24. Example: a quarter turn gives 6
          // steps, so 5 points are added between the start and the end.
          const int steps = std::clamp(static_cast<int>(std::fabs(sweep) / (std::numbers::pi / 12)), 1, 24);
          for (int k = 1; k < steps; ++k) {
            const double t = a0 + sweep * k / steps;
            out.push_back({roundUnits(cx + r * std::cos(t)), roundUnits(cy + r * std::sin(t))});
          }
        } else {
          out.push_back({m.x, m.y});
        }
        out.push_back({e.x, e.y});
      }
    }
    return true;
  }

  bool poly(const SNode& n, std::vector<GraphicItem>& out) {
    const Parts p = partsOf(n);
    if (p.layerNumber == 0) return true;
    lineOf_ = n.line;
    GraphicItem g;
    g.type = GraphicItem::Type::Polygon;
    g.layer = p.layerNumber;
    if (p.pts == nullptr) return fail(n.line, "fp_poly without (pts ...)"), false;
    if (!corners(*p.pts, "fp_poly", g.points) || !strokeWidth(p.width, p.stroke, "fp_poly", g.width)) return false;
    // One corner is refused. Two are accepted, giving a line.
    if (g.points.size() < 2) return fail(p.pts->line, "fp_poly with fewer than two points"), false;
    // Unlike filledBy, a missing fill counts as filled. Only (fill none), or a (fill) with no
    // value, leaves the polygon open.
    g.filled = p.fill == nullptr || (p.fill->at(1) != nullptr && p.fill->at(1)->value() != "none");
    out.push_back(std::move(g));
    return true;
  }

  static void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    // The search goes on after the inserted text, so a replacement is never scanned again.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
      s.replace(at, from.size(), to);
  }

  bool text(const SNode& n, std::vector<GraphicItem>& out) {
    const SNode* kindNode = n.at(1);
    const SNode* textNode = n.at(2);
    if (!isText(kindNode) || !isText(textNode)) return fail(n.line, "fp_text without its kind and text"), false;
    const std::string_view kind = kindNode->text;
    const SNode *at = nullptr, *layer = nullptr, *effects = nullptr;
    bool hidden = false;
    // Hiding is found in two forms: a (hide yes) list, and a bare "hide" atom. Both are looked for
    // at the top level and inside (effects ...).
    for (std::size_t i = 3; i < n.items.size(); ++i) {
      const SNode& c = n.items[i];
      const std::string_view h = c.head();
      if (h == "at")
        at = &c;
      else if (h == "layer")
        layer = &c;
      else if (h == "effects")
        effects = &c;
      else if (h == "hide")
        hidden = hidden || (c.at(1) != nullptr && c.at(1)->value() == "yes");
      else if (c.type == SNode::Type::Atom && c.text == "hide")
        hidden = true;
    }
    const SNode *font = nullptr, *justify = nullptr;
    if (effects != nullptr) {
      for (const SNode& c : effects->items) {
        const std::string_view h = c.head();
        if (h == "font")
          font = &c;
        else if (h == "justify")
          justify = &c;
        else if (h == "hide")
          hidden = hidden || (c.at(1) != nullptr && c.at(1)->value() == "yes");
        else if (c.type == SNode::Type::Atom && c.text == "hide")
          hidden = true;
      }
    }
    // Hidden text is dropped before its position is read, so a hidden text with a malformed (at
    // ...) is not refused.
    if (hidden) return true;
    const std::string_view layerName = layer != nullptr && layer->at(1) != nullptr ? layer->at(1)->value() : "";
    // Only a layer name starting with "B." puts the name or value placeholder on the bottom side;
    // the rest of the name does not matter for those two kinds.
    const bool bottom = layerName.starts_with("B.");
    GraphicItem g;
    g.type = GraphicItem::Type::Text;
    if (kind == "reference") {
      g.layer = bottom ? kernel::kLayerBottomNames : kernel::kLayerTopNames;
      g.text = ">NAME";
    } else if (kind == "value") {
      g.layer = bottom ? kernel::kLayerBottomValues : kernel::kLayerTopValues;
      g.text = ">VALUE";
    } else {
      g.layer = graphicLayer(layerName);
      // A user text on a layer that is not taken is dropped without a refusal.
      if (g.layer == 0) return true;
      g.text = textNode->text;
      replaceAll(g.text, "${REFERENCE}", ">NAME");
      replaceAll(g.text, "%R", ">NAME");
      replaceAll(g.text, "${VALUE}", ">VALUE");
      replaceAll(g.text, "%V", ">VALUE");
    }
    lineOf_ = n.line;
    Point a;
    if (!point(at, "fp_text", "at", a)) return false;
    g.x1 = a.x, g.y1 = a.y;
    // The third value of (at x y r) is the rotation; the word "unlocked" in that place is not read
    // as one.
    if (const SNode* r = at->at(3); r != nullptr && r->text != "unlocked") {
      const std::optional<int32_t> rot = angleOf(r);
      if (!rot) return fail(at->line, "fp_text with a non-numeric (at ...)"), false;
      g.rotation = *rot;
    }
    g.height = 10000;  // 1 mm, 0.15 mm strokes unless the font says otherwise
    g.width = 1500;
    if (font != nullptr) {
      for (const SNode& c : font->items) {
        const std::string_view h = c.head();
        // Only the first value of (size h w) is read, as the text height; the character width is
        // not used.
        if (h == "size") {
          const std::optional<int32_t> height = lengthOf(c.at(1));
          if (!height) return fail(c.line, "fp_text with a non-numeric (size ...)"), false;
          g.height = *height;
        } else if (h == "thickness") {
          const std::optional<int32_t> t = lengthOf(c.at(1));
          if (!t) return fail(c.line, "fp_text with a non-numeric (thickness ...)"), false;
          g.width = *t;
        }
      }
    }
    int horizontal = 0, vertical = 0;
    if (justify != nullptr) {
      for (const SNode& c : justify->items) {
        const std::string_view v = c.value();
        if (v == "left")
          horizontal = -1;
        else if (v == "right")
          horizontal = 1;
        else if (v == "top")
          vertical = 1;
        else if (v == "bottom")
          vertical = -1;
      }
    }
    // align is 0..8: the horizontal position plus three times the vertical one. Examples: left
    // bottom gives 0, centred gives 4, right top gives 8.
    g.align = (horizontal + 1) + 3 * (vertical + 1);
    out.push_back(std::move(g));
    return true;
  }

  // ---- pads ----

  bool number(const SNode* list, std::size_t i, const std::string& what, int32_t& out) {
    // Reads the length at index i of any list, and tells a missing value apart from one that is
    // not a number in its refusal.
    const SNode* v = list->at(i);
    const std::optional<int32_t> n = lengthOf(v);
    if (!n) {
      if (v == nullptr)
        return fail(list->line, what + " with an incomplete (" + std::string(list->head()) + " ...)"), false;
      return fail(list->line, what + ": \"" + std::string(v->text) + "\" in (" + std::string(list->head()) +
                                  " ...) is not a number"),
             false;
    }
    out = *n;
    return true;
  }

  bool ratio(const SNode* list, const std::string& what, double& out) {
    // A plain number, with no unit conversion, for ratios such as roundrect_rratio.
    const std::optional<double> v = list->at(1) != nullptr ? list->at(1)->number() : std::nullopt;
    if (!v) return fail(list->line, what + " with a non-numeric (" + std::string(list->head()) + " ...)"), false;
    out = *v;
    return true;
  }

  // Shapes of a custom pad's primitives around the pad's centre, Y flipped.
  // Approximated: stroked outlines of polygons and circles count as filled,
  // lines and arcs become the bands their strokes cover, without round ends.
  bool primitiveShapes(const SNode& prims, const std::string& what, std::vector<PadShape>& out) {
    // Each primitive becomes its own shape in the pad's frame. A gr_poly with fewer than three
    // corners, and a zero-width or zero-length line, are dropped without a refusal. Other heads
    // are ignored.
    for (const SNode& c : prims.items) {
      const std::string_view h = c.head();
      if (h == "gr_poly") {
        const SNode* pts = c.find("pts");
        if (pts == nullptr) return fail(c.line, what + ": gr_poly without (pts ...)"), false;
        lineOf_ = c.line;
        std::vector<Vertex> points;
        if (!corners(*pts, what, points)) return false;
        if (points.size() >= 3) out.push_back(polygonShape(std::move(points)));
      } else if (h == "gr_arc") {
        // A stroked arc: the band between its two edges as a polygon.
        const Parts p = partsOf(c);
        lineOf_ = c.line;
        GraphicItem g;
        if (!strokeWidth(p.width, p.stroke, what, g.width) || !arcGeometry(c, p, what + ": gr_arc", g)) return false;
        if (std::optional<PadShape> band = strokeBand(g)) out.push_back(std::move(*band));
      } else if (h == "gr_circle" || h == "gr_rect" || h == "gr_line") {
        const Parts p = partsOf(c);
        Point a, b;
        int32_t w = 0;
        lineOf_ = c.line;
        const bool isCircle = h == "gr_circle";
        if (!point(isCircle ? p.center : p.start, what, isCircle ? "center" : "start", a) ||
            !point(p.end, what, "end", b) || !strokeWidth(p.width, p.stroke, what, w))
          return false;
        PadShape s;
        if (isCircle) {
          s.shape = Shape::Round;
          // The disc reaches the stroke's outer edge: radius 500 with width 100 gives a diameter
          // of 1100.
          s.width = s.height = roundUnits(2 * std::hypot(double(b.x) - a.x, double(b.y) - a.y) + w);
          s.x = a.x, s.y = a.y;
        } else if (h == "gr_rect") {
          s.shape = Shape::Rect;
          // Half the stroke width is added on each side, and the shape sits at the middle of its
          // two corners.
          s.width = std::abs(b.x - a.x) + w, s.height = std::abs(b.y - a.y) + w;
          s.x = roundUnits((double(a.x) + b.x) / 2), s.y = roundUnits((double(a.y) + b.y) / 2);
        } else {
          GraphicItem line;
          line.type = GraphicItem::Type::Line;
          line.x1 = a.x, line.y1 = a.y, line.x2 = b.x, line.y2 = b.y, line.width = w;
          std::optional<PadShape> band = strokeBand(line);
          if (!band) continue;
          s = std::move(*band);
        }
        out.push_back(std::move(s));
      }
    }
    return true;
  }

  // The area a line or an arc stroked with its width covers: for an arc the
  // outer edge from start to end and the inner edge back, in steps of at most
  // 15 degrees (a closed arc covers its outer disc).
  static std::optional<PadShape> strokeBand(const GraphicItem& g) {
    const double half = g.width / 2.0;
    if (g.type == GraphicItem::Type::Circle) {
      PadShape s;
      s.shape = Shape::Round;
      // A closed arc covers its whole disc out to the stroke's outer edge, even with a stroke
      // width of 0.
      s.width = s.height = roundUnits(2 * (g.radius + half));
      s.x = g.x1, s.y = g.y1;
      return s;
    }
    if (g.width == 0) return std::nullopt;
    std::vector<Vertex> points;
    if (g.type == GraphicItem::Type::Line) {
      const double len = std::hypot(double(g.x2) - g.x1, double(g.y2) - g.y1);
      if (len == 0) return std::nullopt;
      // The perpendicular has length half the width, and the ends are left square. Example: (0,0)
      // to (1000,0) with width 200 gives corners (0,100), (1000,100), (1000,-100) and (0,-100).
      const double nx = -(double(g.y2) - g.y1) / len * half, ny = (double(g.x2) - g.x1) / len * half;
      points = {{roundUnits(g.x1 + nx), roundUnits(g.y1 + ny)},
                {roundUnits(g.x2 + nx), roundUnits(g.y2 + ny)},
                {roundUnits(g.x2 - nx), roundUnits(g.y2 - ny)},
                {roundUnits(g.x1 - nx), roundUnits(g.y1 - ny)}};
      return polygonShape(std::move(points));
    }
    const int32_t sweep = ((g.endAngle - g.startAngle) % 3600 + 3600) % 3600;
    // The sweep is taken counter-clockwise from startAngle and divided into steps of at most 150
    // tenths. Example: 900 tenths gives 6 steps, so each edge has 7 points and the band has 14.
    const int steps = std::clamp((sweep + 149) / 150, 1, 24);
    const double a0 = g.startAngle * std::numbers::pi / 1800, da = sweep * std::numbers::pi / 1800 / steps;
    for (const double r : {g.radius + half, std::max(0.0, g.radius - half)})
      for (int k = 0; k <= steps; ++k) {
        // The outer edge runs from start to end and the inner edge back, so the points go round
        // the band once. The inner radius stops at 0.
        const double t = r == g.radius + half ? a0 + da * k : a0 + da * (steps - k);
        points.push_back({roundUnits(g.x1 + r * std::cos(t)), roundUnits(g.y1 + r * std::sin(t))});
      }
    return polygonShape(std::move(points));
  }

  bool padOf(const SNode& n, kernel::Pad& pad, kernel::Padstack& stack) {
    const SNode* nameNode = n.at(1);
    if (!isText(nameNode)) return fail(n.line, "pad name is not a string"), false;
    pad.name = nameNode->text;
    // A pad with an empty name is shown as "" in refusals.
    const std::string what = "pad " + (pad.name.empty() ? std::string("\"\"") : pad.name);
    const SNode* typeNode = n.at(2);
    const SNode* shapeNode = n.at(3);
    const std::string_view type = typeNode != nullptr ? typeNode->value() : std::string_view();
    const std::string_view shape = shapeNode != nullptr ? shapeNode->value() : std::string_view();
    // "connect" pads pass here and are later handled like plated SMD pads.
    if (type != "thru_hole" && type != "np_thru_hole" && type != "smd" && type != "connect")
      return fail(n.line, what + " of unknown type \"" + std::string(type) + "\""), false;
    const SNode *at = nullptr, *size = nullptr, *drill = nullptr, *layers = nullptr, *rratio = nullptr,
                *delta = nullptr, *chamferRatio = nullptr, *chamfer = nullptr, *prims = nullptr, *options = nullptr,
                *mask = nullptr, *paste = nullptr, *pasteRatio = nullptr;
    // Children start after the name, type and shape, and the last occurrence of each head wins.
    for (std::size_t i = 4; i < n.items.size(); ++i) {
      const SNode& c = n.items[i];
      const std::string_view h = c.head();
      if (h.empty()) continue;
      if (h == "at")
        at = &c;
      else if (h == "size")
        size = &c;
      else if (h == "drill")
        drill = &c;
      else if (h == "layers")
        layers = &c;
      else if (h == "roundrect_rratio")
        rratio = &c;
      else if (h == "rect_delta")
        delta = &c;
      else if (h == "chamfer_ratio")
        chamferRatio = &c;
      else if (h == "chamfer")
        chamfer = &c;
      else if (h == "primitives")
        prims = &c;
      else if (h == "options")
        options = &c;
      else if (h == "solder_mask_margin")
        mask = &c;
      else if (h == "solder_paste_margin")
        paste = &c;
      else if (h == "solder_paste_margin_ratio" || h == "solder_paste_ratio")
        pasteRatio = &c;
    }
    lineOf_ = n.line;
    Point pos;
    if (!point(at, what, "at", pos)) return false;
    pad.x = pos.x, pad.y = pos.y;
    if (const SNode* r = at->at(3); r != nullptr && r->text != "unlocked") {
      const std::optional<int32_t> rot = angleOf(r);
      if (!rot) return fail(at->line, what + ": \"" + std::string(r->text) + "\" in (at ...) is not a number"), false;
      pad.rotation = *rot;
    }
    if (size == nullptr) return fail(n.line, what + " without (size w h)"), false;
    int32_t w = 0, h = 0;
    if (!number(size, 1, what, w)) return false;
    // (size w) alone makes a square pad.
    if (size->at(2) != nullptr) {
      if (!number(size, 2, what, h)) return false;
    } else {
      h = w;
    }

    // The drill: (drill d), (drill oval w h), either with (offset x y), or only an offset.
    int32_t drillW = 0, drillH = 0;
    Point offset;
    if (drill != nullptr) {
      int count = 0;
      // Atoms other than "oval" are taken as sizes, two at most. A single size is a round hole. An
      // (offset x y) alone leaves a drill of 0 but still moves the shapes.
      for (std::size_t i = 1; i < drill->items.size(); ++i) {
        const SNode& c = drill->items[i];
        if (c.head() == "offset") {
          if (!point(&c, what, "offset", offset)) return false;
        } else if (c.type == SNode::Type::Atom && c.text != "oval") {
          if (count == 2) return fail(drill->line, what + " with too many sizes in (drill ...)"), false;
          if (!number(drill, i, what, count == 0 ? drillW : drillH)) return false;
          ++count;
        }
      }
      if (count == 1) drillH = drillW;
    }

    // Layer names that are not known add no bits, so a pad with no known layer gets no shapes.
    unsigned bits = 0;
    if (layers != nullptr)
      for (std::size_t i = 1; i < layers->items.size(); ++i) bits |= padLayerBits(layers->items[i].value());

    // The copper outline in the pad's frame.
    PadKind kind;
    std::vector<PadShape> base;
    PadShape s;
    s.width = w, s.height = h;
    // The halves are truncated, so an odd width loses one unit in chamfered and trapezoid
    // outlines.
    const int32_t hw = w / 2, hh = h / 2;
    double chamferSize = 0;
    unsigned chamferCorners = 0;  // 1 top left, 2 top right, 4 bottom left, 8 bottom right (as seen)
    // A chamfer needs both (chamfer ...) and (chamfer_ratio ...). Its size is the ratio times the
    // shorter side: 1000x600 with 0.25 gives 150.
    if (chamfer != nullptr && chamferRatio != nullptr) {
      double r = 0;
      if (!ratio(chamferRatio, what, r)) return false;
      chamferSize = r * std::min(w, h);
      for (std::size_t i = 1; i < chamfer->items.size(); ++i) {
        const std::string_view c = chamfer->items[i].value();
        chamferCorners |= c == "top_left"       ? 1u
                          : c == "top_right"    ? 2u
                          : c == "bottom_left"  ? 4u
                          : c == "bottom_right" ? 8u
                                                : 0u;
      }
    }
    if (shape == "circle") {
      kind = PadKind::Round;
      s.shape = Shape::Round;
      // A circle pad uses its width for both sides and ignores a second size.
      s.height = s.width;
      base.push_back(s);
    } else if ((shape == "rect" || shape == "roundrect") && chamferCorners != 0 && chamferSize > 0) {
      // Corners that are not cut stay square (a rounding is not kept).
      kind = PadKind::Chamfer;
      const int32_t c = roundUnits(chamferSize);
      std::vector<Vertex> pts;
      auto corner = [&](bool cut, Vertex at, Vertex first, Vertex second) {
        if (cut) {
          pts.push_back(first);
          pts.push_back(second);
        } else {
          pts.push_back(at);
        }
      };
      // The corners go bottom left, bottom right, top right, top left in the Y-negated frame,
      // which is counter-clockwise. A cut corner adds two points, each c along one of its sides.
      corner(chamferCorners & 4u, {-hw, -hh}, {-hw, -hh + c}, {-hw + c, -hh});
      corner(chamferCorners & 8u, {hw, -hh}, {hw - c, -hh}, {hw, -hh + c});
      corner(chamferCorners & 2u, {hw, hh}, {hw, hh - c}, {hw - c, hh});
      corner(chamferCorners & 1u, {-hw, hh}, {-hw + c, hh}, {-hw, hh - c});
      base.push_back(polygonShape(std::move(pts)));
    } else if (shape == "rect") {
      kind = PadKind::Rect;
      s.shape = Shape::Rect;
      base.push_back(s);
    } else if (shape == "oval") {
      kind = PadKind::Oval;
      s.shape = Shape::Oblong;
      base.push_back(s);
    } else if (shape == "roundrect") {
      kind = PadKind::RoundRect;
      // 0.25 is used when roundrect_rratio is absent. The radius is the ratio times the shorter
      // side: 1000x600 gives 150.
      double r = 0.25;
      if (rratio != nullptr && !ratio(rratio, what, r)) return false;
      s.shape = Shape::RoundRect;
      s.radius = roundUnits(r * std::min(w, h));
      base.push_back(s);
    } else if (shape == "trapezoid") {
      // rect_delta (dx dy): the left side is dx taller than the right, the
      // bottom side (as seen) dy wider than the top.
      kind = PadKind::Trapezoid;
      int32_t dx = 0, dy = 0;
      if (delta != nullptr && (!number(delta, 1, what, dx) || !number(delta, 2, what, dy))) return false;
      // Example: dx=200 gives ddx=100, so the left side spans hh+100 above and below the centre
      // and the right side hh-100: the left side is 200 taller.
      const int32_t ddx = dx / 2, ddy = dy / 2;
      // As seen: bottom left, top left, top right, bottom right; Y flipped.
      base.push_back(polygonShape(
          {{-hw - ddy, -(hh + ddx)}, {-hw + ddy, -(-hh - ddx)}, {hw - ddy, -(-hh + ddx)}, {hw + ddy, -(hh - ddx)}}));
    } else if (shape == "custom") {
      // The anchor (a rect or circle of the pad's size) and the primitives,
      // each its own shape on every layer; the anchor is left out where one
      // polygon covers it.
      kind = PadKind::Custom;
      const SNode* anchor = options != nullptr ? options->find("anchor") : nullptr;
      // The anchor is a rectangle unless (options (anchor circle)) says otherwise.
      const bool roundAnchor = anchor != nullptr && anchor->at(1) != nullptr && anchor->at(1)->value() == "circle";
      s.shape = roundAnchor ? Shape::Round : Shape::Rect;
      if (roundAnchor) s.height = s.width;
      std::vector<PadShape> primitives;
      if (prims != nullptr && !primitiveShapes(*prims, what, primitives)) return false;
      bool covered = false;
      // The test points lie 1 unit inside the anchor's corners. Only polygon primitives are
      // tested, and one polygon has to contain all four points.
      const double ax = s.width / 2.0 - 1, ay = s.height / 2.0 - 1;
      for (const PadShape& p : primitives) {
        if (p.shape == Shape::Polygon && inside(p.points, -ax, -ay) && inside(p.points, ax, -ay) &&
            inside(p.points, ax, ay) && inside(p.points, -ax, ay)) {
          covered = true;
          break;
        }
      }
      if (!covered) base.push_back(s);
      for (PadShape& p : primitives) base.push_back(std::move(p));
    } else {
      return fail(n.line, what + " of unknown shape \"" + std::string(shape) + "\""), false;
    }

    // Shapes sit off the hole by the drill offset.
    for (PadShape& b : base) b.x += offset.x, b.y += offset.y;

    // A slot is held along x: a vertical one turns the padstack a quarter
    // clockwise and the pad a quarter back.
    stack.drill = std::min(drillW, drillH);
    // A round hole has no slot. Otherwise the hole's smaller side is the drill and its larger side
    // the slot length: oval 1 by 2 gives drill 1 and slot 2.
    stack.drillSlot = drillW == drillH ? 0 : std::max(drillW, drillH);
    int32_t nameW = w, nameH = h;
    // Each shape is turned a quarter clockwise, so (x,y) becomes (y,-x) with width and height
    // swapped. The pad is turned back by 900 tenths, so the placed copper looks as before: 2700
    // plus 900 becomes 0. nameW and nameH follow the turned stack.
    if (drillH > drillW) {
      for (PadShape& b : base) {
        std::swap(b.width, b.height);
        const int32_t x = b.x;
        b.x = b.y, b.y = -x;
        for (Vertex& v : b.points) v = {v.y, -v.x};
      }
      std::swap(nameW, nameH);
      pad.rotation = (pad.rotation + 900) % 3600;
    }
    // Every type except np_thru_hole is plated, including smd and connect.
    stack.plated = type != "np_thru_hole";

    // Margins: the pad's own, else the footprint's.
    int32_t maskMargin = defaults_.mask, pasteMargin = defaults_.paste;
    double pasteShare = defaults_.pasteRatio;
    {
      int32_t v = 0;
      double r = 0;
      // A pad's zero margin or ratio leaves the footprint's value in force.
      if (mask != nullptr) {
        if (!number(mask, 1, what, v)) return false;
        if (v != 0) maskMargin = v;
      }
      if (paste != nullptr) {
        if (!number(paste, 1, what, v)) return false;
        if (v != 0) pasteMargin = v;
      }
      if (pasteRatio != nullptr) {
        if (!ratio(pasteRatio, what, r)) return false;
        if (r != 0) pasteShare = r;
      }
    }
    // Paste changes on each side by the margin plus the ratio times the size on that axis.
    // Example: margin 0 and ratio -0.1 on 1000x600 give -100 and -60, so the paste is 800x480.
    const int32_t pasteX = pasteMargin + roundUnits(pasteShare * nameW);
    const int32_t pasteY = pasteMargin + roundUnits(pasteShare * nameH);
    stack.shapes.reserve(base.size() * 5);
    // Shapes are listed layer by layer in bit order, with every base shape on each layer. Mask
    // shapes grow by the mask margin, paste shapes by the paste change, and copper is copied as it
    // is.
    for (int bit = 0; bit < 7; ++bit) {
      if ((bits & (1u << bit)) == 0) continue;
      const unsigned b = 1u << bit;
      for (const PadShape& one : base) {
        PadShape t = b == kTopMask || b == kBottomMask     ? inflated(one, maskMargin, maskMargin)
                     : b == kTopPaste || b == kBottomPaste ? inflated(one, pasteX, pasteY)
                                                           : one;
        t.layer = kLayerOfBit[bit];
        stack.shapes.push_back(std::move(t));
      }
    }

    // "connect" and "smd" pads both get the word SMD.
    const char* typeWord = !stack.plated ? "NPTH" : type == "thru_hole" ? "THT" : "SMD";
    std::string readable = std::string(adjectiveOf(kind, nameW, nameH)) +
                           (!stack.plated         ? " non-plated through-hole pad "
                            : type == "thru_hole" ? " through-hole pad "
                                                  : " SMD pad ") +
                           sizeText(nameW, nameH);
    if (stack.drill > 0) {
      readable += ", drill " + (stack.drillSlot > 0 ? millimetreText(stack.drillSlot) + " x " : std::string()) +
                  millimetreText(stack.drill) + " mm";
    }
    // The third field is the shape word, which nameShapeOf reads back when naming the padstack. A
    // square Rect uses "Square".
    const char* word = kKindWords[static_cast<int>(kind)].word;
    if (kind == PadKind::Rect && nameW == nameH) word = "Square";
    stack.description = kernel::joinFields({readable, typeWord, word});
    return true;
  }

  MapError* error_;
  int lineOf_ = 0;  // the item whose point is read, for "without (...)"
  Margins defaults_;
  // Points into the root handed to map(); these nodes are read only after all items have been
  // seen.
  std::vector<const SNode*> pads_;
  std::vector<kernel::Padstack> stacks_;
};

// The shape part of a name from the description's last field, else from the geometry.
std::string_view nameShapeOf(const kernel::Padstack& p, const PadShape* primary) {
  const std::string_view d = p.description;
  const std::size_t sep = d.rfind(kernel::kFieldSep);
  // The word after the last separator, whose length is 2 here. With no separator, the word is
  // empty and the shape comes from the geometry.
  const std::string_view word = sep == std::string_view::npos ? std::string_view() : d.substr(sep + 2);
  if (word == "Square") return "RECT";
  for (const KindWords& k : kKindWords)
    if (word == k.word) return k.nameShape;
  // A padstack with no shapes has no geometry to go by.
  if (primary == nullptr) return "NONE";
  switch (primary->shape) {
    case Shape::Round: return "ROUND";
    case Shape::Rect: return "RECT";
    case Shape::Oblong: return "OVAL";
    case Shape::RoundRect: return "ROUNDRECT";
    case Shape::Octagon: return "OCTAGON";
    case Shape::Polygon: return "CUSTOM";
  }
  return "CUSTOM";
}

std::string genericLayers(unsigned bits) {
  static constexpr const char* kTokens[7] = {"CT", "CB", "CI", "MT", "PT", "MB", "PB"};
  // Tokens follow the bit order: copper top and mask top give "_CTMT", and no bits at all give
  // "_NONE".
  std::string s = "_";
  for (int i = 0; i < 7; ++i)
    if (bits & (1u << i)) s += kTokens[i];
  return bits == 0 ? "_NONE" : s;
}

std::string layerSuffix(unsigned bits, bool drilled) {
  if (drilled) {
    // Drilled pads on the usual through-hole set get no suffix; the other sets listed have names
    // of their own.
    if (bits == kThLayers) return "";
    if (bits == (kTopCu | kBottomCu | kInnerCu)) return "_NOMASK";
    if (bits == (kTopCu | kBottomCu | kTopMask | kBottomMask)) return "_FB";
    if (bits == (kTopMask | kBottomMask)) return "_NOCU";
    if (bits == (kThLayers | kTopPaste)) return "_PASTE";
    return genericLayers(bits);
  }
  std::string prefix;
  unsigned top = bits;
  constexpr unsigned kBottomSide = kBottomCu | kBottomMask | kBottomPaste;
  // A pad only on bottom-side layers is named like its top-side counterpart with "_B" in front:
  // B.Cu, B.Mask and B.Paste give "_B". Mixed sides fall through to the generic tokens.
  if ((bits & kSmdLayers) == 0 && (bits & kBottomSide) != 0 && (bits & ~kBottomSide) == 0) {
    prefix = "_B";
    top = ((bits & kBottomCu) ? kTopCu : 0) | ((bits & kBottomMask) ? kTopMask : 0) |
          ((bits & kBottomPaste) ? kTopPaste : 0);
  }
  if (top == kSmdLayers) return prefix;
  if (top == (kTopCu | kTopMask)) return prefix + "_NOPASTE";
  if (top == (kTopCu | kTopPaste)) return prefix + "_NOMASK";
  if (top == kTopCu) return prefix + "_CU";
  if (top == kTopPaste) return prefix + "_PASTE";
  if (top == kTopMask) return prefix + "_MASK";
  if (top == (kTopPaste | kTopMask)) return prefix + "_NOCU";
  // The generic tokens use the original bits, with no "_B" in front.
  return genericLayers(bits);
}

bool sameContent(const kernel::Padstack& a, const kernel::Padstack& b) {
  // The name is left out, so a stack that has not been named yet can match one that has.
  return a.drill == b.drill && a.plated == b.plated && a.drillSlot == b.drillSlot && a.description == b.description &&
         a.shapes == b.shapes;
}

std::string upper(std::string s) {
  // Only ASCII letters change; names count as taken regardless of their case.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

std::string padstackNameFor(const kernel::Padstack& padstack) {
  // The outline on the first layer that has one: its size, or for polygons
  // and several shapes the size of what they cover.
  const PadShape* primary = nullptr;
  unsigned bits = 0;
  for (const PadShape& s : padstack.shapes) {
    if (s.layer >= 1 && s.layer <= 7) bits |= 1u << (s.layer - 1);
    // primary is the first shape on the lowest layer number, which is top copper when the pad has
    // any.
    if (primary == nullptr || s.layer < primary->layer) primary = &s;
  }
  std::string name(nameShapeOf(padstack, primary));
  if (primary != nullptr) {
    int64_t l = INT64_MAX, b = INT64_MAX, r = INT64_MIN, t = INT64_MIN;
    int count = 0;
    for (const PadShape& s : padstack.shapes) {
      if (s.layer != primary->layer) continue;
      ++count;
      if (s.shape == Shape::Polygon && !s.points.empty()) {
        boundsOf(s.points, s.x, s.y, l, b, r, t);
      } else {
        l = std::min<int64_t>(l, int64_t{s.x} - s.width / 2), r = std::max<int64_t>(r, int64_t{s.x} + s.width / 2);
        b = std::min<int64_t>(b, int64_t{s.y} - s.height / 2), t = std::max<int64_t>(t, int64_t{s.y} + s.height / 2);
      }
    }
    // A single non-polygon shape gives its own size. Otherwise the box around every shape on that
    // layer is used, offsets included, with half-sizes truncated.
    const bool single = count == 1 && primary->shape != Shape::Polygon;
    const int32_t w = single ? primary->width : static_cast<int32_t>(std::min<int64_t>(r - l, INT32_MAX));
    const int32_t h = single ? primary->height : static_cast<int32_t>(std::min<int64_t>(t - b, INT32_MAX));
    name += "_" + namePart(w);
    // The name is built as shape, _width, xheight (left out for a single round shape with equal
    // sides), _R and the radius for a single rounded rectangle, then _D with an optional slot and
    // X before the drill, _NP when not plated, and the layer suffix.
    if (!(single && primary->shape == Shape::Round && w == h)) name += "x" + namePart(h);
    if (single && primary->shape == Shape::RoundRect) name += "_R" + namePart(primary->radius);
  }
  if (padstack.drill > 0) {
    name += "_D";
    if (padstack.drillSlot > 0) name += namePart(padstack.drillSlot) + "X";
    name += namePart(padstack.drill);
  }
  if (!padstack.plated) name += "_NP";
  name += layerSuffix(bits, padstack.drill > 0);
  // Room for "-N" within the 63 characters names may have.
  if (name.size() > 60) name.resize(60);
  return name;
}

std::string PadstackSet::add(kernel::Padstack padstack) {
  // Only stacks with the same base name are compared. One with equal content gives back its
  // existing name, and nothing is added.
  const std::string base = padstackNameFor(padstack);
  const auto [first, last] = byBaseName_.equal_range(base);
  for (auto it = first; it != last; ++it)
    if (sameContent(padstacks_[it->second], padstack)) return padstacks_[it->second].name;
  std::string name = base;
  // The first free name is base, then base-2, base-3 and so on, compared without regard to case.
  // Example: a second, different stack with the same base name becomes base-2.
  for (int n = 2; namesTaken_.count(upper(name)) != 0; ++n) name = base + "-" + std::to_string(n);
  namesTaken_.insert(upper(name));
  byBaseName_.emplace(base, padstacks_.size());
  padstack.name = name;
  padstacks_.push_back(std::move(padstack));
  return name;
}

std::optional<kernel::Package> mapFootprint(const support::SNode& root, PadstackSet& padstacks, MapError* error) {
  FootprintMapper mapper(error);
  std::optional<kernel::Package> package = mapper.map(root);
  // After a refusal nothing has been added to the set, because padstacks are added only once the
  // whole footprint has been mapped.
  if (!package) return std::nullopt;
  std::vector<kernel::Padstack>& stacks = mapper.stacks();
  // Each stack is moved into the set, and pad i is given the name of stack i, which may be the
  // name of an equal stack added earlier.
  for (std::size_t i = 0; i < stacks.size(); ++i) package->pads[i].padstack = padstacks.add(std::move(stacks[i]));
  return package;
}

}  // namespace kov::kicad

/*
 * Maps one KiCad symbol-library `(symbol ...)` list to a KicadSymbol whose units are kernel
 * symbols. mapSymbol collects the symbol's properties, `power`, `extends` and unit children. It
 * resolves `extends` against symbols already mapped and passed in `earlier`, so a base must be
 * mapped before any symbol that extends it. A Mapper turns each unit child's pins and graphics
 * into a Drawing and records the failure that refuses the symbol in the caller's MapError. Unit
 * 0's drawing is then copied into every numbered unit, and the >NAME and >VALUE texts and the
 * description are added to each unit.
 */
#include "kicad/KicadSymbols.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "kernel/Layers.h"

namespace kov::kicad {

namespace {

using kernel::GraphicItem;
using kernel::Pin;
using kernel::Vertex;
using support::SNode;

// More units than any real part has; bounds what a bad unit number could allocate.
constexpr int kMaxUnits = 1024;
// KiCad's default text size when a text carries no font size.
constexpr int32_t kDefaultTextHeight = 12700;

// The drawing and pins of one unit (or of unit 0, shared by all).
struct Drawing {
  std::vector<GraphicItem> items;
  std::vector<Pin> pins;
};

// Pointers to the first child list of `node` with each of the heads, found
// in one pass over the children.
template <std::size_t N>
std::array<const SNode*, N> pick(const SNode& node, const std::array<std::string_view, N>& heads) {
  // Value-initialised, so a head that never appears stays nullptr. Only the first child with a
  // given head fills its slot, and later duplicates are ignored.
  std::array<const SNode*, N> found{};
  for (const SNode& child : node.items) {
    if (!child.isList()) continue;
    const std::string_view head = child.head();
    if (head.empty()) continue;
    for (std::size_t i = 0; i < N; ++i)
      if (found[i] == nullptr && heads[i] == head) {
        found[i] = &child;
        break;
      }
  }
  return found;
}

// An atom child `word` (like `hide`) or a `(word yes)` list.
bool hasFlag(const SNode& node, std::string_view word) {
  // The first matching child decides: an atom `hide` gives true, `(hide)` and `(hide yes)` give
  // true, and `(hide no)` gives false.
  for (const SNode& child : node.items) {
    if (child.type == SNode::Type::Atom && child.text == word) return true;
    if (child.isList() && child.head() == word) {
      const SNode* v = child.at(1);
      return v == nullptr || v->value() != "no";
    }
  }
  return false;
}

// C++ `%` keeps the sign of the dividend, so a negative remainder is moved up into 0..3599. For
// example -900 gives 2700 and 3700 gives 100.
int32_t normaliseTenths(int64_t tenths) {
  int64_t a = tenths % 3600;
  if (a < 0) a += 3600;
  return static_cast<int32_t>(a);
}

class Mapper {
 public:
  // `error` may be null; failures still return false.
  explicit Mapper(MapError* error) : error_(error) {}

  // Returns false so a caller can write `return fail(...)`. Each call overwrites *error_, and
  // every caller stops at its first false, so the stored error is the one that refused the symbol.
  bool fail(int line, std::string reason) {
    if (error_ != nullptr) *error_ = MapError{line, std::move(reason)};
    return false;
  }

  // Items `first` and `first + 1` of `node` as a point; refuses naming `what`.
  bool point(const SNode* node, std::size_t first, std::string_view what, int line, Vertex* out) {
    // A missing node is reported at the caller's line, and a node that is present but not numeric
    // is reported at its own line.
    if (node == nullptr) return fail(line, std::string(what));
    const std::optional<int32_t> x = lengthOf(node->at(first));
    const std::optional<int32_t> y = lengthOf(node->at(first + 1));
    if (!x || !y) return fail(node->line, std::string(what));
    *out = Vertex{*x, *y};
    return true;
  }

  // Reads `(head value)`, whose length is item 1, with the same line rule as point.
  bool length(const SNode* node, std::string_view what, int line, int32_t* out) {
    if (node == nullptr) return fail(line, std::string(what));
    const std::optional<int32_t> v = lengthOf(node->at(1));
    if (!v) return fail(node->line, std::string(what));
    *out = *v;
    return true;
  }

  // Stroke width (0 when absent) and whether the fill type fills.
  bool style(const SNode* stroke, const SNode* fill, GraphicItem* item) {
    // Every styled item goes on the symbol body layer. Any fill type other than "none" (for
    // example outline or background) counts as filled, and a `(type)` with no value leaves the
    // item unfilled.
    item->layer = kernel::kLayerSymbolBody;
    if (stroke != nullptr) {
      if (const SNode* width = stroke->find("width")) {
        const std::optional<int32_t> w = lengthOf(width->at(1));
        if (!w) return fail(width->line, "stroke width is not a number");
        item->width = *w;
      }
    }
    if (fill != nullptr) {
      if (const SNode* type = fill->find("type"))
        item->filled = type->at(1) != nullptr && type->at(1)->value() != "none";
    }
    return true;
  }

  // Height, alignment and visibility from `(effects (font (size h w)) (justify ...) hide)`.
  bool effects(const SNode* node, int32_t* height, int32_t* align, bool* hidden) {
    *height = kDefaultTextHeight;
    *align = kernel::kAlignCentre;
    *hidden = false;
    // Without effects the text keeps the defaults set above: default height, centred and visible.
    if (node == nullptr) return true;
    const auto [font, justify] = pick<2>(*node, {"font", "justify"});
    if (font != nullptr) {
      if (const SNode* size = font->find("size")) {
        // Only the first size value, the height, is read. The width is ignored.
        const std::optional<int32_t> h = lengthOf(size->at(1));
        if (!h) return fail(size->line, "font size is not a number");
        *height = *h;
      }
    }
    if (justify != nullptr) {
      // h and v run from -1 to 1, with 0 meaning centred, and `align` becomes (h+1)+3(v+1) in
      // 0..8. "left bottom" gives 0, "right top" gives 8 and no words give 4. A later word
      // overrides an earlier one, so "left right" means right.
      int h = 0, v = 0;
      for (const SNode& word : justify->items) {
        const std::string_view w = word.value();
        if (w == "left") h = -1;
        if (w == "right") h = 1;
        if (w == "bottom") v = -1;
        if (w == "top") v = 1;
      }
      *align = (h + 1) + 3 * (v + 1);
    }
    *hidden = hasFlag(*node, "hide");
    return true;
  }

  // The item keeps the style's layer and width but is always unfilled. Always returns true so
  // callers can return its result.
  bool line(const Vertex& a, const Vertex& b, const GraphicItem& style, std::vector<GraphicItem>* out) {
    GraphicItem item = style;
    item.type = GraphicItem::Type::Line;
    item.filled = false;
    item.x1 = a.x;
    item.y1 = a.y;
    item.x2 = b.x;
    item.y2 = b.y;
    out->push_back(std::move(item));
    return true;
  }

  // Item 0 is the `pts` head, so the scan starts at 1. Children other than `xy` are skipped, and
  // one malformed `xy` refuses the whole shape.
  bool points(const SNode* pts, int line, std::string_view owner, std::vector<Vertex>* out) {
    if (pts == nullptr) return fail(line, std::string(owner) + " without (pts ...)");
    out->reserve(pts->items.size());
    for (std::size_t i = 1; i < pts->items.size(); ++i) {
      const SNode& xy = pts->items[i];
      if (xy.head() != "xy") continue;
      Vertex v;
      if (!point(&xy, 1, "xy without two numbers", xy.line, &v)) return false;
      out->push_back(v);
    }
    return true;
  }

  // The stroke, fill and points of a polyline or a Bézier curve.
  bool strokedPoints(const SNode& node, const char* what, GraphicItem* base, std::vector<Vertex>* corners) {
    const auto [pts, stroke, fill] = pick<3>(node, {"pts", "stroke", "fill"});
    // The style is read before the points, so a bad stroke width is reported even when `pts` is
    // also missing.
    return style(stroke, fill, base) && points(pts, node.line, what, corners);
  }

  bool polyline(const SNode& node, std::vector<GraphicItem>* out) {
    GraphicItem base;
    std::vector<Vertex> corners;
    if (!strokedPoints(node, "polyline", &base, &corners)) return false;
    // Fewer than two points draw nothing.
    if (corners.size() < 2) return true;
    // Only a filled shape of three or more points becomes a polygon. Otherwise n points give n-1
    // segments with the fill dropped, so 3 unfilled points give 2 lines and 2 filled points give 1
    // line.
    if (corners.size() > 2 && base.filled) {
      base.type = GraphicItem::Type::Polygon;
      base.points = std::move(corners);
      out->push_back(std::move(base));
      return true;
    }
    for (std::size_t i = 1; i < corners.size(); ++i) line(corners[i - 1], corners[i], base, out);
    return true;
  }

  // The curve is drawn as its control polygon: segments through the four
  // points, close enough for a symbol body.
  bool bezier(const SNode& node, std::vector<GraphicItem>* out) {
    GraphicItem base;
    std::vector<Vertex> corners;
    if (!strokedPoints(node, "bezier", &base, &corners)) return false;
    // Four control points give three segments, and fewer than two give nothing.
    for (std::size_t i = 1; i < corners.size(); ++i) line(corners[i - 1], corners[i], base, out);
    return true;
  }

  bool rectangle(const SNode& node, std::vector<GraphicItem>* out) {
    const auto [start, end, stroke, fill] = pick<4>(node, {"start", "end", "stroke", "fill"});
    GraphicItem item;
    if (!style(stroke, fill, &item)) return false;
    Vertex a, b;
    if (!point(start, 1, "rectangle without (start x y)", node.line, &a)) return false;
    if (!point(end, 1, "rectangle without (end x y)", node.line, &b)) return false;
    // The corners are kept as written, not reordered into min and max.
    item.type = GraphicItem::Type::Rect;
    item.x1 = a.x;
    item.y1 = a.y;
    item.x2 = b.x;
    item.y2 = b.y;
    out->push_back(std::move(item));
    return true;
  }

  bool circle(const SNode& node, std::vector<GraphicItem>* out) {
    const auto [center, radius, stroke, fill] = pick<4>(node, {"center", "radius", "stroke", "fill"});
    GraphicItem item;
    if (!style(stroke, fill, &item)) return false;
    Vertex c;
    if (!point(center, 1, "circle without (center x y)", node.line, &c)) return false;
    if (!length(radius, "circle without (radius r)", node.line, &item.radius)) return false;
    item.type = GraphicItem::Type::Circle;
    item.x1 = c.x;
    item.y1 = c.y;
    out->push_back(std::move(item));
    return true;
  }

  // atan2 gives -180..180 degrees in our Y-up axes, and the result is normalised into tenths. A
  // point straight below the centre gives -90°, which is -900 and then 2700.
  static int32_t tenthsAround(double cx, double cy, const Vertex& p) {
    const double degrees = std::atan2(p.y - cy, p.x - cx) * 180.0 / std::numbers::pi;
    return normaliseTenths(std::llround(degrees * 10.0));
  }

  static bool fitsInt32(double v) {
    // Rejects NaN and infinity as well as magnitudes at or beyond INT32_MAX, so the later llround
    // and cast stay in range.
    return std::isfinite(v) && std::fabs(v) < static_cast<double>(std::numeric_limits<int32_t>::max());
  }

  bool arc(const SNode& node, std::vector<GraphicItem>* out) {
    const auto [start, mid, end, radius, stroke, fill] =
        pick<6>(node, {"start", "mid", "end", "radius", "stroke", "fill"});
    GraphicItem item;
    if (!style(stroke, fill, &item)) return false;
    item.type = GraphicItem::Type::Arc;
    // The three-point form is used whenever there is a `mid`, or when there is no `radius`. An arc
    // with only start and end therefore fails as "arc without (mid x y)".
    if (mid != nullptr || radius == nullptr) {
      // Three points on the circle: start, a point between, end.
      Vertex s, m, e;
      if (!point(start, 1, "arc without (start x y)", node.line, &s)) return false;
      if (!point(mid, 1, "arc without (mid x y)", node.line, &m)) return false;
      if (!point(end, 1, "arc without (end x y)", node.line, &e)) return false;
      // Vectors are taken relative to the start and kept in doubles, so the squared lengths and
      // products below cannot overflow int32.
      const double bx = static_cast<double>(m.x) - s.x, by = static_cast<double>(m.y) - s.y;
      const double ex = static_cast<double>(e.x) - s.x, ey = static_cast<double>(e.y) - s.y;
      const double cross = bx * ey - by * ex;
      // A zero cross product means the three points are collinear and no circle passes through
      // them, so a straight line from start to end is drawn.
      if (cross == 0) return line(s, e, item, out);
      const double b2 = bx * bx + by * by, e2 = ex * ex + ey * ey;
      // Circumcentre relative to s. For example s=(0,0), m=(1,1), e=(2,0) gives bx=1, by=1, ex=2,
      // ey=0, cross=-2, b2=2 and e2=4. That yields centre (1,0) and r=1.
      const double cx = s.x + (ey * b2 - by * e2) / (2 * cross);
      const double cy = s.y + (bx * e2 - ex * b2) / (2 * cross);
      const double r = std::hypot(s.x - cx, s.y - cy);
      // Nearly collinear points can put the centre far outside int32, so such an arc also falls
      // back to a line.
      if (!fitsInt32(cx) || !fitsInt32(cy) || !fitsInt32(r)) return line(s, e, item, out);
      item.x1 = static_cast<int32_t>(std::llround(cx));
      item.y1 = static_cast<int32_t>(std::llround(cy));
      item.radius = static_cast<int32_t>(std::llround(r));
      // Ours run counter-clockwise: a clockwise turn is the same arc from end to start.
      const bool clockwise = cross < 0;
      item.startAngle = tenthsAround(cx, cy, clockwise ? e : s);
      item.endAngle = tenthsAround(cx, cy, clockwise ? s : e);
      out->push_back(std::move(item));
      return true;
    }
    // The older form: (radius (at cx cy) (length r) (angles a1 a2)) beside (start)(end).
    const auto [at, len, angles] = pick<3>(*radius, {"at", "length", "angles"});
    Vertex c;
    if (!point(at, 1, "arc radius without (at x y)", radius->line, &c)) return false;
    if (!length(len, "arc radius without (length r)", radius->line, &item.radius)) return false;
    int32_t a1 = 0, a2 = 0;
    if (start != nullptr || end != nullptr) {
      Vertex s, e;
      if (!point(start, 1, "arc without (start x y)", node.line, &s)) return false;
      if (!point(end, 1, "arc without (end x y)", node.line, &e)) return false;
      // A zero radius or coincident ends give no usable arc, so a line is drawn instead.
      if (item.radius == 0 || s == e) return line(s, e, item, out);
      a1 = tenthsAround(c.x, c.y, s);
      a2 = tenthsAround(c.x, c.y, e);
    } else {
      // The angles come from angleOf. If either is missing or not numeric, the arc is refused with
      // the same message as a missing start.
      const std::optional<int32_t> from = angles != nullptr ? angleOf(angles->at(1)) : std::nullopt;
      const std::optional<int32_t> to = angles != nullptr ? angleOf(angles->at(2)) : std::nullopt;
      if (!from || !to) return fail(angles != nullptr ? angles->line : node.line, "arc without (start x y)");
      a1 = *from;
      a2 = *to;
    }
    // These arcs take the short way between their ends.
    if (normaliseTenths(int64_t{a2} - a1) > 1800) std::swap(a1, a2);
    // After the swap above, the counter-clockwise sweep from start to end is at most 180°. For
    // example a1=0 and a2=2700 differ by 2700, so they swap to 2700 and 0, a 90° sweep.
    item.x1 = c.x;
    item.y1 = c.y;
    item.startAngle = a1;
    item.endAngle = a2;
    out->push_back(std::move(item));
    return true;
  }

  bool text(const SNode& node, std::vector<GraphicItem>* out) {
    const auto [at, fx] = pick<2>(node, {"at", "effects"});
    GraphicItem item;
    item.type = GraphicItem::Type::Text;
    item.layer = kernel::kLayerSymbolBody;
    Vertex p;
    // Position, angle and effects are checked before visibility, so a malformed hidden text still
    // refuses the symbol.
    if (!point(at, 1, "text without (at x y)", node.line, &p)) return false;
    item.x1 = p.x;
    item.y1 = p.y;
    // Body texts carry their angle in tenths of a degree.
    if (const SNode* angle = at->at(3)) {
      const std::optional<double> tenths = angle->number();
      if (!tenths) return fail(at->line, "text angle is not a number");
      // The raw tenths are rounded and normalised: 2700 stays 2700 and -900 becomes 2700.
      item.rotation = normaliseTenths(std::llround(*tenths));
    }
    bool hidden = false;
    if (!effects(fx, &item.height, &item.align, &hidden)) return false;
    // Hidden texts are dropped without an item.
    if (hidden) return true;
    const SNode* t = node.at(1);
    if (t == nullptr || t->isList()) return fail(node.line, "text without its text");
    item.text = t->text;
    out->push_back(std::move(item));
    return true;
  }

  // Groups KiCad pin types into the codes 0 to 4, with outputs, bidirectionals and powers each
  // sharing a code.
  static int32_t electricalOf(std::string_view type) {
    if (type == "input") return 1;
    if (type == "output" || type == "open_collector" || type == "open_emitter") return 2;
    if (type == "bidirectional" || type == "tri_state") return 3;
    if (type == "power_in" || type == "power_out") return 4;
    // passive, unspecified, no_connect, free and types yet unknown.
    return 0;
  }

  bool pin(const SNode& node, std::vector<Pin>* out) {
    const auto [at, len, name, number] = pick<4>(node, {"at", "length", "name", "number"});
    Pin p;
    Vertex end;
    if (!point(at, 1, "pin without (at x y angle)", node.line, &end)) return false;
    // The angle (item 3 of `at`) is required for a pin, unlike for texts.
    const std::optional<int32_t> angle = angleOf(at->at(3));
    if (!angle) return fail(at->line, "pin without (at x y angle)");
    if (!length(len, "pin without (length l)", node.line, &p.length)) return false;
    const SNode* numberText = number != nullptr ? number->at(1) : nullptr;
    if (numberText == nullptr || numberText->isList()) return fail(node.line, "pin without (number \"n\")");
    p.number = numberText->text;
    // A name of "~" means no name, and the pin's name is then left as default-constructed.
    if (name != nullptr && name->at(1) != nullptr && name->at(1)->value() != "~") p.name = name->at(1)->value();
    // The point in `at` is kept as the pin's position. The orientation flips by 180°, so 0 becomes
    // 1800 and 2700 becomes 900.
    p.x = end.x;
    p.y = end.y;
    // KiCad's angle points into the body; ours from the body out.
    p.orientation = (*angle + 1800) % 3600;
    // The electrical type is the atom right after `pin`, as in `(pin input line ...)`, and a
    // missing one maps to 0.
    const SNode* type = node.at(1);
    p.electrical = electricalOf(type != nullptr ? type->value() : std::string_view());
    out->push_back(std::move(p));
    return true;
  }

  // The items and pins of one `(symbol "NAME_U_S" ...)` child.
  bool drawing(const SNode& unit, Drawing* out) {
    // Items 0 and 1 are the `symbol` head and the unit name. Unknown heads are skipped, and the
    // first failure stops the scan with `out` partly filled, which the caller then discards.
    for (std::size_t i = 2; i < unit.items.size(); ++i) {
      const SNode& node = unit.items[i];
      const std::string_view head = node.head();
      bool ok = true;
      if (head == "pin") {
        ok = pin(node, &out->pins);
      } else if (head == "polyline") {
        ok = polyline(node, &out->items);
      } else if (head == "rectangle") {
        ok = rectangle(node, &out->items);
      } else if (head == "circle") {
        ok = circle(node, &out->items);
      } else if (head == "arc") {
        ok = arc(node, &out->items);
      } else if (head == "text") {
        ok = text(node, &out->items);
      } else if (head == "bezier") {
        ok = bezier(node, &out->items);
      }
      if (!ok) return false;
    }
    return true;
  }

  // The ">NAME" or ">VALUE" text of a Reference or Value property; nullopt
  // when the property is hidden.
  bool propertyText(const SNode& property, const char* text, int32_t layer, std::optional<GraphicItem>* out) {
    // Reset first so a hidden property leaves nullopt behind.
    out->reset();
    const auto [at, fx] = pick<2>(property, {"at", "effects"});
    GraphicItem item;
    bool hidden = false;
    // Effects are read before `at`, so a hidden property needs no valid position.
    if (!effects(fx, &item.height, &item.align, &hidden)) return false;
    if (hidden) return true;
    Vertex p;
    if (!point(at, 1, "property without (at x y angle)", property.line, &p)) return false;
    item.type = GraphicItem::Type::Text;
    item.layer = layer;
    item.text = text;
    item.x1 = p.x;
    item.y1 = p.y;
    // Properties write their angle in degrees.
    if (const SNode* angle = at->at(3)) {
      // angleOf turns the degrees into tenths.
      const std::optional<int32_t> tenths = angleOf(angle);
      if (!tenths) return fail(at->line, "property angle is not a number");
      item.rotation = *tenths;
    }
    *out = std::move(item);
    return true;
  }

 private:
  MapError* error_;
};

// Unit and body style of a child named `parent`_U_S.
bool unitAndStyle(std::string_view child, std::string_view parent, int* unit, int* style) {
  // The child must be at least `parent` plus "_U_S". For example parent "R" with "R_1_1" gives
  // unit 1 and style 1, and "R_0_1" gives shared unit 0.
  if (child.size() < parent.size() + 4 || child.substr(0, parent.size()) != parent || child[parent.size()] != '_')
    return false;
  const std::string_view rest = child.substr(parent.size() + 1);
  const std::size_t sep = rest.find('_');
  if (sep == std::string_view::npos || sep == 0 || sep + 1 >= rest.size()) return false;
  const char* first = rest.data();
  // from_chars must consume each part whole, so "R_a_1" and "R_1_2_3" are refused. A "-1" parses
  // and is then rejected by the final sign check.
  auto [uEnd, uErr] = std::from_chars(first, first + sep, *unit);
  if (uErr != std::errc() || uEnd != first + sep) return false;
  const char* second = first + sep + 1;
  auto [sEnd, sErr] = std::from_chars(second, rest.data() + rest.size(), *style);
  if (sErr != std::errc() || sEnd != rest.data() + rest.size()) return false;
  return *unit >= 0 && *style >= 0;
}

}  // namespace

std::optional<KicadSymbol> mapSymbol(const support::SNode& symbol, const std::map<std::string, KicadSymbol>& earlier,
                                     MapError* error) {
  Mapper mapper(error);
  const SNode* nameNode = symbol.at(1);
  // Refuses any list whose head is not `symbol`, and any symbol whose item 1 is missing or a list.
  if (symbol.head() != "symbol" || nameNode == nullptr || nameNode->isList()) {
    mapper.fail(symbol.line, "symbol without its name");
    return std::nullopt;
  }
  KicadSymbol result;
  result.name = nameNode->text;
  result.line = symbol.line;

  const SNode* extends = nullptr;
  const SNode* reference = nullptr;
  const SNode* value = nullptr;
  std::vector<std::pair<std::string, std::string>> own;
  std::vector<const SNode*> children;
  // Children after the head and name are scanned. For repeated properties the last Reference or
  // Value node wins, and a repeated key keeps the last text through insert_or_assign.
  for (std::size_t i = 2; i < symbol.items.size(); ++i) {
    const SNode& node = symbol.items[i];
    const std::string_view head = node.head();
    if (head == "property") {
      const SNode* key = node.at(1);
      const SNode* text = node.at(2);
      if (key == nullptr || key->isList() || text == nullptr || text->isList()) {
        mapper.fail(node.line, "property without \"key\" \"value\"");
        return std::nullopt;
      }
      if (key->text == "Reference") reference = &node;
      if (key->text == "Value") value = &node;
      own.emplace_back(key->text, text->text);
    } else if (head == "power") {
      result.power = true;
    } else if (head == "extends") {
      extends = &node;
    } else if (head == "symbol") {
      children.push_back(&node);
    }
  }

  const KicadSymbol* base = nullptr;
  // The base must already be in `earlier`. Its properties are copied, and the power flag is set if
  // either symbol has it.
  if (extends != nullptr) {
    const SNode* baseName = extends->at(1);
    if (baseName == nullptr || baseName->isList()) {
      mapper.fail(extends->line, "extends without a symbol name");
      return std::nullopt;
    }
    const auto found = earlier.find(std::string(baseName->text));
    if (found == earlier.end()) {
      mapper.fail(extends->line, "extends unknown symbol " + std::string(baseName->text));
      return std::nullopt;
    }
    base = &found->second;
    result.properties = base->properties;
    result.power = result.power || base->power;
  }
  // Own properties are applied after the copy, so they override the base's.
  for (auto& [key, text] : own) result.properties.insert_or_assign(std::move(key), std::move(text));

  // The property texts, from this symbol's own properties or else the base's.
  std::optional<GraphicItem> nameText, valueText;
  if (reference != nullptr && !mapper.propertyText(*reference, ">NAME", kernel::kLayerSymbolNames, &nameText))
    return std::nullopt;
  if (value != nullptr && !mapper.propertyText(*value, ">VALUE", kernel::kLayerSymbolValues, &valueText))
    return std::nullopt;

  const auto isPropertyText = [](const GraphicItem& item) {
    return item.type == GraphicItem::Type::Text &&
           (item.layer == kernel::kLayerSymbolNames || item.layer == kernel::kLayerSymbolValues);
  };
  // Property texts this symbol does not set itself stay as the base placed them.
  if (base != nullptr && !base->units.empty()) {
    // Only the base's first unit is searched. Because a mapped unit carries its property texts at
    // the end, the last matching one is taken.
    for (const GraphicItem& item : base->units.front().items) {
      if (!isPropertyText(item)) continue;
      if (item.layer == kernel::kLayerSymbolNames && reference == nullptr) nameText = item;
      if (item.layer == kernel::kLayerSymbolValues && value == nullptr) valueText = item;
    }
  }

  std::vector<kernel::Symbol> drawn;
  // With no unit children of its own, the symbol reuses the base's units, stripped of property
  // texts because they are appended again below. Once the symbol has any unit child, the base's
  // drawing is not used.
  if (base != nullptr && children.empty()) {
    drawn = base->units;
    for (kernel::Symbol& unit : drawn) std::erase_if(unit.items, isPropertyText);
  } else {
    Drawing shared;
    std::map<int, Drawing> byUnit;
    // Starts at 1, so a symbol with only unit 0 or no unit children still gets one unit.
    int units = 1;
    for (const SNode* child : children) {
      int unit = 0, style = 0;
      const SNode* childName = child->at(1);
      if (childName == nullptr || childName->isList() || !unitAndStyle(childName->text, result.name, &unit, &style)) {
        mapper.fail(child->line, "unit symbol not named " + result.name + "_unit_style");
        return std::nullopt;
      }
      // The bound on the unit number also bounds the resize below.
      if (unit > kMaxUnits) {
        mapper.fail(child->line, "unit number " + std::to_string(unit) + " out of range");
        return std::nullopt;
      }
      if (unit > units) units = unit;
      // Body style 2 is the De Morgan alternative, not taken.
      if (style > 1) continue;
      // Only body styles 0 and 1 are drawn. Unit 0 goes into `shared`, and each other unit into
      // its own Drawing.
      if (!mapper.drawing(*child, unit == 0 ? &shared : &byUnit[unit])) return std::nullopt;
    }
    // Units run from 1 to the highest number seen. Any gap holds only the shared drawing, so
    // children R_0_1 and R_3_1 give three units, and units 1 and 2 carry only the shared content.
    drawn.resize(units);
    for (int u = 1; u <= units; ++u) {
      kernel::Symbol& s = drawn[u - 1];
      const auto it = byUnit.find(u);
      const std::size_t ownItems = it != byUnit.end() ? it->second.items.size() : 0;
      const std::size_t ownPins = it != byUnit.end() ? it->second.pins.size() : 0;
      // The extra 2 leaves room for the name and value texts appended below.
      s.items.reserve(shared.items.size() + ownItems + 2);
      s.pins.reserve(shared.pins.size() + ownPins);
      // The shared items and pins come first, then the unit's own.
      s.items = shared.items;
      s.pins = shared.pins;
      if (it != byUnit.end()) {
        for (GraphicItem& item : it->second.items) s.items.push_back(std::move(item));
        for (Pin& p : it->second.pins) s.pins.push_back(std::move(p));
      }
    }
  }

  // A missing key yields an empty string.
  const auto field = [&result](const char* key) -> std::string {
    const auto it = result.properties.find(key);
    return it != result.properties.end() ? it->second : std::string();
  };
  // The description falls back to the Value property when ki_description is empty.
  std::string description = field("ki_description");
  if (description.empty()) description = field("Value");
  const std::string joined = kernel::joinFields({description, field("ki_keywords")});
  for (kernel::Symbol& unit : drawn) {
    // The >NAME and >VALUE texts go last in each unit, which is where the base lookup above finds
    // them for a symbol that extends this one.
    if (nameText) unit.items.push_back(*nameText);
    if (valueText) unit.items.push_back(*valueText);
    // Unit names are cleared, and every unit gets the same joined description.
    unit.name.clear();
    unit.description = joined;
  }
  result.units = std::move(drawn);
  return result;
}

}  // namespace kov::kicad

/*
 * Records each drawing call as one Primitive appended to primitives_ in call order, filling only
 * the fields that kind uses and leaving the rest at their defaults. The query methods scan that
 * list and return copies of the matching entries, so clearing the surface later leaves earlier
 * results intact.
 */
#include "kernel/RecordingSurface.h"

namespace kov::kernel {

using Kind = Primitive::Kind;

// Begin has no pen: the background goes into colour and the view into view.
void RecordingSurface::begin(const ViewTransform& view, Rgb background) {
  Primitive p;
  p.kind = Kind::Begin;
  p.view = view;
  p.colour = background;
  primitives_.push_back(std::move(p));
}

void RecordingSurface::line(LogicalPoint a, LogicalPoint b, const Pen& pen) {
  Primitive p;
  p.kind = Kind::Line;
  p.points = {a, b};
  p.pen = pen;
  primitives_.push_back(std::move(p));
}

void RecordingSurface::polyline(const std::vector<LogicalPoint>& points, const Pen& pen) {
  Primitive p;
  p.kind = Kind::Polyline;
  p.points = points;
  p.pen = pen;
  primitives_.push_back(std::move(p));
}

void RecordingSurface::polygon(const std::vector<LogicalPoint>& points, const Pen& pen) {
  Primitive p;
  p.kind = Kind::Polygon;
  p.points = points;
  p.pen = pen;
  primitives_.push_back(std::move(p));
}

// The centred shapes store their centre as the only point, so Primitive::at() returns it.
void RecordingSurface::rectangle(LogicalPoint centre, int32_t width, int32_t height, int32_t rotation, const Pen& pen) {
  Primitive p;
  p.kind = Kind::Rectangle;
  p.points = {centre};
  p.width = width;
  p.height = height;
  p.rotation = rotation;
  p.pen = pen;
  primitives_.push_back(std::move(p));
}

void RecordingSurface::roundedRectangle(LogicalPoint centre, int32_t width, int32_t height, int32_t radius,
                                        int32_t rotation, const Pen& pen) {
  Primitive p;
  p.kind = Kind::RoundedRectangle;
  p.points = {centre};
  p.width = width;
  p.height = height;
  p.radius = radius;
  p.rotation = rotation;
  p.pen = pen;
  primitives_.push_back(std::move(p));
}

void RecordingSurface::circle(LogicalPoint centre, int32_t radius, const Pen& pen) {
  Primitive p;
  p.kind = Kind::Circle;
  p.points = {centre};
  p.radius = radius;
  p.pen = pen;
  primitives_.push_back(std::move(p));
}

void RecordingSurface::arc(LogicalPoint centre, int32_t radius, int32_t startAngle, int32_t sweepAngle,
                           const Pen& pen) {
  Primitive p;
  p.kind = Kind::Arc;
  p.points = {centre};
  p.radius = radius;
  p.startAngle = startAngle;
  p.sweepAngle = sweepAngle;
  p.pen = pen;
  primitives_.push_back(std::move(p));
}

// The text height shares the height field with rectangles; width stays 0.
void RecordingSurface::text(LogicalPoint at, const std::string& text, int32_t height, TextAnchor anchor,
                            int32_t rotation, const Pen& pen) {
  Primitive p;
  p.kind = Kind::Text;
  p.points = {at};
  p.text = text;
  p.height = height;
  p.anchor = anchor;
  p.rotation = rotation;
  p.pen = pen;
  primitives_.push_back(std::move(p));
}

// A hole is filled with colour instead of a pen, so its pen keeps its default.
void RecordingSurface::hole(LogicalPoint centre, int32_t width, int32_t height, int32_t rotation, Rgb colour) {
  Primitive p;
  p.kind = Kind::Hole;
  p.points = {centre};
  p.width = width;
  p.height = height;
  p.rotation = rotation;
  p.colour = colour;
  primitives_.push_back(std::move(p));
}

// End carries nothing but its kind and marks the close of one begin() pass.
void RecordingSurface::end() {
  Primitive p;
  p.kind = Kind::End;
  primitives_.push_back(std::move(p));
}

// Returns copies, so count() builds and discards a whole vector just to size it.
std::vector<Primitive> RecordingSurface::of(Primitive::Kind kind) const {
  std::vector<Primitive> out;
  for (const Primitive& p : primitives_)
    if (p.kind == kind) out.push_back(p);
  return out;
}

std::vector<Primitive> RecordingSurface::onLayer(int32_t layer) const {
  std::vector<Primitive> out;
  // Begin, End and Hole entries carry only a default pen, so they are skipped rather than matched
  // on whatever layer that default holds.
  for (const Primitive& p : primitives_)
    if (p.kind != Kind::Begin && p.kind != Kind::End && p.kind != Kind::Hole && p.pen.layer == layer) out.push_back(p);
  return out;
}

// Plain std::string equality: case and spaces must match exactly.
std::vector<Primitive> RecordingSurface::texts(const std::string& content) const {
  std::vector<Primitive> out;
  for (const Primitive& p : primitives_)
    if (p.kind == Kind::Text && p.text == content) out.push_back(p);
  return out;
}

}  // namespace kov::kernel

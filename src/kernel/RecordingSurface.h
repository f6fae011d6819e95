#pragma once
// A drawing surface that keeps every call with its arguments, in order: what
// a picture is made of, for tests and for anyone who wants the primitives.
#include <cstddef>
#include <string>
#include <vector>

#include "kovexplr/Drawing.h"

namespace kov::kernel {

struct Primitive {
  enum class Kind { Begin, Line, Polyline, Polygon, Rectangle, RoundedRectangle, Circle, Arc, Text, Hole, End };
  Kind kind = Kind::Begin;
  // Line: both ends; polyline, polygon: the corners; the centred shapes,
  // arcs, texts and holes: their centre or anchor as the only point.
  std::vector<LogicalPoint> points;
  int32_t width = 0, height = 0;  // rectangles, holes; text height in height
  int32_t radius = 0;             // rounded rectangle, circle, arc
  int32_t rotation = 0;           // rectangles, texts, holes
  int32_t startAngle = 0, sweepAngle = 0;
  std::string text;
  TextAnchor anchor;
  Pen pen;             // not for Begin, End, Hole
  Rgb colour;          // Begin: the background; Hole: its colour
  ViewTransform view;  // Begin
  LogicalPoint at() const { return points.empty() ? LogicalPoint{} : points.front(); }
};

class RecordingSurface final : public DrawSurface {
 public:
  void begin(const ViewTransform& view, Rgb background) override;
  void line(LogicalPoint a, LogicalPoint b, const Pen& pen) override;
  void polyline(const std::vector<LogicalPoint>& points, const Pen& pen) override;
  void polygon(const std::vector<LogicalPoint>& points, const Pen& pen) override;
  void rectangle(LogicalPoint centre, int32_t width, int32_t height, int32_t rotation, const Pen& pen) override;
  void roundedRectangle(LogicalPoint centre, int32_t width, int32_t height, int32_t radius, int32_t rotation,
                        const Pen& pen) override;
  void circle(LogicalPoint centre, int32_t radius, const Pen& pen) override;
  void arc(LogicalPoint centre, int32_t radius, int32_t startAngle, int32_t sweepAngle, const Pen& pen) override;
  void text(LogicalPoint at, const std::string& text, int32_t height, TextAnchor anchor, int32_t rotation,
            const Pen& pen) override;
  void hole(LogicalPoint centre, int32_t width, int32_t height, int32_t rotation, Rgb colour) override;
  void end() override;

  const std::vector<Primitive>& primitives() const { return primitives_; }
  void clear() { primitives_.clear(); }
  // The recorded calls of one kind, in order.
  std::vector<Primitive> of(Primitive::Kind kind) const;
  // Calls drawn on a layer (Begin, End and holes have none).
  std::vector<Primitive> onLayer(int32_t layer) const;
  // Texts with exactly this content.
  std::vector<Primitive> texts(const std::string& content) const;
  size_t count(Primitive::Kind kind) const { return of(kind).size(); }

 private:
  std::vector<Primitive> primitives_;
};

}  // namespace kov::kernel

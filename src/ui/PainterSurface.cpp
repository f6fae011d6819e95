/*
 * Draws kernel shapes given in logical coordinates onto a Qt paint device. begin opens a QPainter,
 * stores the view transform and the picture rectangle, and fills the background. Each drawing call
 * first checks painting(), maps points through toPixels (y up on the page, y down on screen) and
 * drops shapes whose box misses the picture. Shapes reaching beyond kFarPixels are clipped by hand
 * before drawing. applyPen caches the last pen so that runs of equal pens skip painter state
 * changes; text resets that cache because it sets the pen itself. end closes the painter and
 * counts the picture.
 */
#include "ui/PainterSurface.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace kov::ui {

namespace {

// Shapes reaching further than this beyond the picture (pixels) are clipped
// by hand: the rasteriser's fixed-point coordinates would overflow.
constexpr double kFarPixels = 8000.0;
// Clipped shapes keep this much beyond the picture, so that clip edges and
// stroke ends stay out of sight.
constexpr double kClipMargin = 64.0;

// Keeps the colour's alpha; only the background fill in begin forces it opaque.
QColor qColour(kernel::Rgb colour) { return QColor(colour.r, colour.g, colour.b, colour.a); }

// Angles arrive in tenths of a degree, so 900 becomes 90° and then π/2.
double radians(int32_t tenths) { return tenths / 10.0 * std::numbers::pi / 180.0; }

// Liang-Barsky: the part of segment a-b inside the rectangle; false when none.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& rect) {
  // t0 and t1 bound the visible part as fractions along a-b, and each p[i], q[i] pair tightens one
  // of them against one edge.
  double t0 = 0.0, t1 = 1.0;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(), rect.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: the segment is wholly outside when q is negative, otherwise this edge
    // cannot cut it.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // Negative p enters across the edge and positive p leaves it. Example: from x = -10 to x = 10
    // against left edge 0 gives p = -20, q = -10 and t = 0.5, so a moves to x = 0.
    if (p[i] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  // start is copied because a is overwritten before b is computed from it.
  const QPointF start = a;
  a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  return true;
}

QRectF pointsBox(const QPolygonF& points) { return points.boundingRect(); }

}  // namespace

PainterSurface::PainterSurface(QPaintDevice& device) : device_(device) {}

PainterSurface::~PainterSurface() {
  // A painter left open without end() is closed here.
  if (painter_) painter_->end();
}

QPointF PainterSurface::toPixels(double x, double y) const {
  // The logical centre lands in the middle of the view, and y is negated because logical y grows
  // upward. With scale 2, centre (100, 50) and an 800x600 view, logical (110, 60) maps to (420,
  // 280).
  return QPointF((x - view_.centreX) * view_.scale + view_.width / 2.0,
                 view_.height / 2.0 - (y - view_.centreY) * view_.scale);
}

void PainterSurface::begin(const kernel::ViewTransform& view, kernel::Rgb background) {
  // A new picture may begin without end(); the old painter is closed first.
  if (painter_) painter_->end();
  view_ = view;
  painter_ = std::make_unique<QPainter>();
  // If the device refuses a painter, painter_ stays empty, and end() then returns without counting
  // a picture.
  if (!painter_->begin(&device_)) {
    painter_.reset();
    return;
  }
  painter_->setRenderHint(QPainter::Antialiasing, true);
  painter_->setRenderHint(QPainter::TextAntialiasing, true);
  // A fresh painter holds none of the cached state, so the applyPen cache is invalidated.
  penSet_ = false;
  // The whole device: a pane a pixel larger than the view shows no seam.
  const double ratio = device_.devicePixelRatioF() > 0 ? device_.devicePixelRatioF() : 1.0;
  const QRectF device(0, 0, device_.width() / ratio, device_.height() / ratio);
  picture_ = device.united(QRectF(0, 0, view.width, view.height));
  // The background is always painted opaque so that nothing from an earlier picture shows through.
  background.a = 255;
  painter_->fillRect(device, qColour(background));
}

void PainterSurface::end() {
  if (!painter_) return;
  painter_->end();
  painter_.reset();
  ++pictures_;
}

double PainterSurface::strokePixels(const kernel::Pen& pen) const {
  // Converts the logical width to pixels; zero or negative widths fall to the kMinStrokePixels
  // floor, so thin lines still show.
  return std::max(kMinStrokePixels, pen.width > 0 ? pen.width * view_.scale : 0.0);
}

void PainterSurface::applyPen(const kernel::Pen& pen) {
  // Pads and pins come in long runs of one pen: the painter keeps its state.
  const double stroke = pen.filled ? 0.0 : strokePixels(pen);
  // Filled pens compare with stroke 0, so a width change alone does not alter their painter state.
  if (penSet_ && pen.filled == lastFilled_ && pen.colour == lastColour_ && stroke == lastStroke_) return;
  penSet_ = true;
  lastFilled_ = pen.filled;
  lastColour_ = pen.colour;
  lastStroke_ = stroke;
  if (pen.filled) {
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(qColour(pen.colour));
    return;
  }
  painter_->setPen(QPen(qColour(pen.colour), stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter_->setBrush(Qt::NoBrush);
}

// margin widens the box by the stroke, so a line just outside the picture whose stroke reaches in
// is still drawn.
bool PainterSurface::visible(const QRectF& box, double margin) const {
  return box.adjusted(-margin, -margin, margin, margin).intersects(picture_) ||
         // A line along one axis has an empty box: test it by its extent.
         (box.left() <= picture_.right() + margin && box.right() >= picture_.left() - margin &&
          box.top() <= picture_.bottom() + margin && box.bottom() >= picture_.top() - margin);
}

bool PainterSurface::huge(const QRectF& box) const {
  // True when the box is not wholly inside the picture grown by kFarPixels on every side.
  return !picture_.adjusted(-kFarPixels, -kFarPixels, kFarPixels, kFarPixels).contains(box);
}

void PainterSurface::drawOpen(const QPolygonF& points, const kernel::Pen& pen) {
  // A single point draws nothing.
  if (points.size() < 2) return;
  const QRectF box = pointsBox(points);
  const double margin = strokePixels(pen);
  if (!visible(box, margin)) return;
  // drawOpen always strokes, even for a filled pen; the copy leaves the caller's pen unchanged.
  kernel::Pen stroke = pen;
  stroke.filled = false;
  applyPen(stroke);
  if (!huge(box)) {
    painter_->drawPolyline(points);
    return;
  }
  const QRectF clip =
      picture_.adjusted(-kClipMargin - margin, -kClipMargin - margin, kClipMargin + margin, kClipMargin + margin);
  // Segments are clipped and drawn one at a time, so each cut segment gets its own round caps
  // rather than joins.
  for (qsizetype i = 1; i < points.size(); ++i) {
    QPointF a = points[i - 1], b = points[i];
    if (clipSegment(a, b, clip)) painter_->drawLine(a, b);
  }
}

void PainterSurface::drawOutline(const QPolygonF& outline, const kernel::Pen& pen) {
  if (outline.size() < 2) return;
  // An unfilled outline becomes a closed polyline so it passes through the same clipping as open
  // lines.
  if (!pen.filled) {
    QPolygonF closed = outline;
    closed.append(outline.first());
    drawOpen(closed, pen);
    return;
  }
  const QRectF box = pointsBox(outline);
  if (!visible(box, 1.0)) return;
  applyPen(pen);
  if (!huge(box)) {
    painter_->drawPolygon(outline);
    return;
  }
  const QRectF clip = picture_.adjusted(-kClipMargin, -kClipMargin, kClipMargin, kClipMargin);
  // The polygon's intersection with the enlarged picture replaces the far-reaching polygon; when
  // nothing is left, nothing is drawn.
  const QPolygonF clipped = outline.intersected(QPolygonF(clip));
  if (!clipped.isEmpty()) painter_->drawPolygon(clipped);
}

QPolygonF PainterSurface::turnedBox(kernel::LogicalPoint centre, double width, double height, double radius,
                                    int32_t rotation) const {
  const double c = std::cos(radians(rotation)), s = std::sin(radians(rotation));
  // (u, v) are offsets along the box's own axes; at() turns them by the rotation and maps them to
  // pixels.
  auto at = [&](double u, double v) { return toPixels(centre.x + u * c - v * s, centre.y + u * s + v * c); };
  QPolygonF points;
  const double hw = width / 2.0, hh = height / 2.0;
  // The radius is clamped to half the shorter side, and zero gives the plain four corners.
  radius = std::clamp(radius, 0.0, std::min(hw, hh));
  if (radius <= 0.0) {
    points << at(-hw, -hh) << at(hw, -hh) << at(hw, hh) << at(-hw, hh);
    return points;
  }
  // Corner arcs, counter-clockwise from the lower right corner.
  // Chords within a quarter pixel of the true corner.
  const double pixelRadius = std::max(1.0, radius * view_.scale);
  // A chord over angle θ on radius R bows out about Rθ²/8, so a step of 2√(0.5/R) keeps that near
  // a quarter pixel, clamped to 4..4096 steps. For R = 50 px the step is 0.2 rad and ceil(1.571 /
  // 0.2) gives 8 steps.
  const int steps =
      std::clamp(static_cast<int>(std::ceil(std::numbers::pi / 2 / (2.0 * std::sqrt(0.5 / pixelRadius)))), 4, 4096);
  // Each row holds a corner centre (u, v) and its arc start in degrees; each arc sweeps 90°.
  const double corners[4][3] = {{hw - radius, -hh + radius, -90.0},
                                {hw - radius, hh - radius, 0.0},
                                {-hw + radius, hh - radius, 90.0},
                                {-hw + radius, -hh + radius, 180.0}};
  for (const auto& corner : corners) {
    // Inclusive, so each arc's end point is emitted, and the straight sides are the joins between
    // consecutive arcs.
    for (int i = 0; i <= steps; ++i) {
      const double a = (corner[2] + 90.0 * i / steps) * std::numbers::pi / 180.0;
      points << at(corner[0] + radius * std::cos(a), corner[1] + radius * std::sin(a));
    }
  }
  return points;
}

void PainterSurface::line(kernel::LogicalPoint a, kernel::LogicalPoint b, const kernel::Pen& pen) {
  if (!painting()) return;
  QPolygonF points;
  points << toPixels(a.x, a.y) << toPixels(b.x, b.y);
  drawOpen(points, pen);
}

void PainterSurface::polyline(const std::vector<kernel::LogicalPoint>& points, const kernel::Pen& pen) {
  if (!painting()) return;
  QPolygonF pixels;
  pixels.reserve(static_cast<qsizetype>(points.size()));
  for (const kernel::LogicalPoint& p : points) pixels << toPixels(p.x, p.y);
  drawOpen(pixels, pen);
}

void PainterSurface::polygon(const std::vector<kernel::LogicalPoint>& points, const kernel::Pen& pen) {
  if (!painting()) return;
  QPolygonF pixels;
  pixels.reserve(static_cast<qsizetype>(points.size()));
  for (const kernel::LogicalPoint& p : points) pixels << toPixels(p.x, p.y);
  drawOutline(pixels, pen);
}

void PainterSurface::rectangle(kernel::LogicalPoint centre, int32_t width, int32_t height, int32_t rotation,
                               const kernel::Pen& pen) {
  if (!painting()) return;
  // A rectangle is the zero-radius turned box, so rotation and far clipping go through
  // drawOutline.
  drawOutline(turnedBox(centre, width, height, 0.0, rotation), pen);
}

void PainterSurface::roundedRectangle(kernel::LogicalPoint centre, int32_t width, int32_t height, int32_t radius,
                                      int32_t rotation, const kernel::Pen& pen) {
  if (!painting()) return;
  const double w = toPixels(width), h = toPixels(height);
  const double r = std::clamp(toPixels(radius), 0.0, std::min(w, h) / 2.0);
  const QPointF c = toPixels(centre.x, centre.y);
  // Half the diagonal bounds the box at any rotation, so visibility is tested without turning the
  // corners.
  const double reach = std::hypot(w, h) / 2.0;
  const QRectF box(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach);
  if (!visible(box, strokePixels(pen))) return;
  // A far-reaching box falls back to the polygon path so that hand clipping applies.
  if (huge(box)) {
    drawOutline(turnedBox(centre, width, height, radius, rotation), pen);
    return;
  }
  applyPen(pen);
  painter_->save();
  painter_->translate(c);
  // Counter-clockwise on the page is clockwise in Qt's downward y.
  painter_->rotate(-rotation / 10.0);
  painter_->drawRoundedRect(QRectF(-w / 2.0, -h / 2.0, w, h), r, r);
  painter_->restore();
}

void PainterSurface::circle(kernel::LogicalPoint centre, int32_t radius, const kernel::Pen& pen) {
  if (!painting()) return;
  const QPointF c = toPixels(centre.x, centre.y);
  const double r = toPixels(radius);
  const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
  // A filled circle has no stroke, so a 1 pixel margin is enough.
  const double margin = pen.filled ? 1.0 : strokePixels(pen);
  if (!visible(box, margin)) return;
  if (!pen.filled) {
    // The whole picture inside the ring: nothing of it shows.
    const double far = std::max({std::hypot(c.x() - picture_.left(), c.y() - picture_.top()),
                                 std::hypot(c.x() - picture_.right(), c.y() - picture_.top()),
                                 std::hypot(c.x() - picture_.left(), c.y() - picture_.bottom()),
                                 std::hypot(c.x() - picture_.right(), c.y() - picture_.bottom())});
    // When even the farthest picture corner lies inside the ring's inner edge, the ring passes
    // outside the whole picture.
    if (far < r - margin) return;
  }
  if (!huge(box)) {
    applyPen(pen);
    painter_->drawEllipse(c, r, r);
    return;
  }
  drawHugeArc(c, r, 0.0, 2 * std::numbers::pi, pen);
}

void PainterSurface::arc(kernel::LogicalPoint centre, int32_t radius, int32_t startAngle, int32_t sweepAngle,
                         const kernel::Pen& pen) {
  if (!painting()) return;
  const QPointF c = toPixels(centre.x, centre.y);
  const double r = toPixels(radius);
  const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
  if (!visible(box, strokePixels(pen))) return;
  if (huge(box)) {
    double from = radians(startAngle), sweep = radians(sweepAngle);
    // A negative sweep is normalised to start at its far end and run forward; sweeps over a full
    // turn are capped.
    if (sweep < 0) {
      from += sweep;
      sweep = -sweep;
    }
    drawHugeArc(c, r, from, std::min(sweep, 2 * std::numbers::pi), pen);
    return;
  }
  // Qt's angles turn counter-clockwise on the screen, as the page's do.
  QPainterPath path;
  path.arcMoveTo(box, startAngle / 10.0);
  path.arcTo(box, startAngle / 10.0, sweepAngle / 10.0);
  applyPen(pen);
  // A filled arc is closed by a chord back to its start.
  if (pen.filled) path.closeSubpath();
  painter_->drawPath(path);
}

void PainterSurface::drawHugeArc(QPointF c, double r, double from, double sweep, const kernel::Pen& pen) {
  const double margin = (pen.filled ? 1.0 : strokePixels(pen)) + kClipMargin;
  const QRectF clip = picture_.adjusted(-margin, -margin, margin, margin);
  if (clip.contains(c)) {
    // The circle reaches far beyond the picture on every side: a filled
    // disc covers all of it, its rim shows nowhere.
    if (pen.filled && sweep >= 2 * std::numbers::pi) painter_->fillRect(picture_, qColour(pen.colour));
    return;
  }
  // Page angles (counter-clockwise, y up) under which the clip area lies.
  auto pageAngle = [&](QPointF p) { return std::atan2(c.y() - p.y(), p.x() - c.x()); };
  const double middle = pageAngle(clip.center());
  double low = 0.0, high = 0.0;
  for (QPointF corner : {clip.topLeft(), clip.topRight(), clip.bottomLeft(), clip.bottomRight()}) {
    // Corner angles are taken relative to the clip's middle angle and wrapped into [−π, π], so
    // low..high is the window the clip spans without a jump at ±π.
    const double delta = std::remainder(pageAngle(corner) - middle, 2 * std::numbers::pi);
    low = std::min(low, delta);
    high = std::max(high, delta);
  }
  low += middle;
  high += middle;
  // Chords within a quarter pixel of the true circle.
  const double step = 2.0 * std::sqrt(0.5 / std::max(r, 1.0));
  // The arc's range is tried shifted by whole turns from −2 to +2, so an arc given at any winding
  // still meets the window.
  for (int turn = -2; turn <= 2; ++turn) {
    const double a = std::max(low, from + turn * 2 * std::numbers::pi);
    const double b = std::min(high, from + sweep + turn * 2 * std::numbers::pi);
    if (a >= b) continue;
    // Clamped so a tiny span still gets one chord and a vast radius cannot produce an unbounded
    // number of points.
    const int count = std::clamp(static_cast<int>(std::ceil((b - a) / step)), 1, 20000);
    QPolygonF points;
    points.reserve(count + 2);
    for (int i = 0; i <= count; ++i) {
      const double angle = a + (b - a) * i / count;
      // y is subtracted because page angles turn counter-clockwise with y up.
      points << QPointF(c.x() + r * std::cos(angle), c.y() - r * std::sin(angle));
    }
    if (pen.filled) {
      // A filled arc closes through the centre, which makes a sector that drawOutline clips.
      points << c;
      drawOutline(points, pen);
    } else {
      drawOpen(points, pen);
    }
  }
}

void PainterSurface::text(kernel::LogicalPoint at, const std::string& text, int32_t height, kernel::TextAnchor anchor,
                          int32_t rotation, const kernel::Pen& pen) {
  if (!painting() || text.empty()) return;
  const double pixels = toPixels(height);
  // Text smaller than kMinTextPixels is skipped.
  if (pixels < kMinTextPixels) return;
  // Larger than the whole picture: no longer a text one reads.
  const double diagonal = std::hypot(picture_.width(), picture_.height());
  if (pixels > 3.0 * diagonal) return;
  const QString shown = QString::fromStdString(text);
  const QPointF origin = toPixels(at.x, at.y);
  // A generous reach before measuring: the text cannot extend further.
  const double reach = pixels * (1.0 + 0.8 * static_cast<double>(shown.size()));
  if (!visible(QRectF(origin.x() - reach, origin.y() - reach, 2 * reach, 2 * reach), 0.0)) return;

  const int fontPixels = std::max(1, static_cast<int>(std::lround(pixels)));
  // Font and metrics are rebuilt only when the rounded pixel size changes or no metrics exist yet.
  if (fontPixels != fontPixels_ || !metrics_) {
    font_ = fontFamily_.isEmpty() ? painter_->font() : QFont(fontFamily_);
    font_.setPixelSize(fontPixels);
    font_.setStyleStrategy(QFont::PreferAntialias);
    metrics_ = std::make_unique<QFontMetricsF>(font_, &device_);
    fontPixels_ = fontPixels;
  }
  const QFont& font = font_;
  const QFontMetricsF& metrics = *metrics_;
  const double width = metrics.horizontalAdvance(shown);
  // Vertical anchoring uses the cap height, or 70% of the ascent when the font reports none.
  const double cap = metrics.capHeight() > 0 ? metrics.capHeight() : metrics.ascent() * 0.7;
  // A negative anchor puts the text's left edge or its baseline at the origin, zero centres it,
  // and a positive anchor puts its right edge or cap top there. Centred text 40 px wide shifts 20
  // px left.
  const double dx = anchor.horizontal < 0 ? 0.0 : (anchor.horizontal == 0 ? -width / 2.0 : -width);
  const double dy = anchor.vertical < 0 ? 0.0 : (anchor.vertical == 0 ? cap / 2.0 : cap);

  painter_->save();
  painter_->translate(origin);
  painter_->rotate(-rotation / 10.0);
  painter_->setFont(font);
  painter_->setPen(qColour(pen.colour));
  painter_->setBrush(Qt::NoBrush);
  painter_->drawText(QPointF(dx, dy), shown);
  painter_->restore();
  // The text pen replaced whatever applyPen had set, so the cache is marked stale.
  penSet_ = false;
}

void PainterSurface::hole(kernel::LogicalPoint centre, int32_t width, int32_t height, int32_t rotation,
                          kernel::Rgb colour) {
  if (!painting()) return;
  kernel::Pen fill;
  fill.colour = colour;
  fill.filled = true;
  // Equal sides give a round hole; otherwise a slot with fully rounded ends whose radius is half
  // the shorter side.
  const int32_t size = std::min(width, height);
  if (width == height)
    circle(centre, width / 2, fill);
  else
    roundedRectangle(centre, width, height, size / 2, rotation, fill);
  // A thin lighter rim makes the hole read as a hole, not as a dark pad.
  if (toPixels(size) < 6.0) return;
  // Moves each channel halfway towards 176: 0 becomes 88 and 255 becomes 215.
  auto towardsGrey = [](uint8_t c) { return static_cast<uint8_t>((c + 176) / 2); };
  kernel::Pen ring;
  ring.colour = kernel::Rgb{towardsGrey(colour.r), towardsGrey(colour.g), towardsGrey(colour.b), 150};
  // A width of 0 gets the minimum stroke from strokePixels.
  ring.width = 0;
  if (width == height)
    circle(centre, width / 2, ring);
  else
    roundedRectangle(centre, width, height, size / 2, rotation, ring);
}

}  // namespace kov::ui

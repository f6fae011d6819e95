#pragma once
// The kernel's drawing surface painted with QPainter onto any paint device (a
// QImage for pictures written to files, a pane's pixmap in the preview). It
// works without Qt Widgets, so that command-line pictures use the same code.
//
// The view is applied by hand in double precision: logical coordinates reach
// 1e8 and a zoomed view puts far shapes millions of pixels away, so shapes
// wholly outside the picture are skipped and very large ones are clipped to
// the picture before they reach the rasteriser.
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <memory>

#include "kovexplr/Drawing.h"

class QPaintDevice;

namespace kov::ui {

class PainterSurface : public kernel::DrawSurface {
 public:
  // Texts smaller than this (pixels) cannot be read and are left out.
  static constexpr double kMinTextPixels = 5.0;
  // The thinnest stroke (pixels).
  static constexpr double kMinStrokePixels = 1.0;

  // The device must outlive the surface.
  explicit PainterSurface(QPaintDevice& device);
  ~PainterSurface() override;
  PainterSurface(const PainterSurface&) = delete;
  PainterSurface& operator=(const PainterSurface&) = delete;

  // The font family texts use ("" for the application's default).
  void setFontFamily(const QString& family) {
    fontFamily_ = family;
    fontPixels_ = 0;
  }
  // Pictures completed with end().
  int pictures() const { return pictures_; }
  const kernel::ViewTransform& view() const { return view_; }

  void begin(const kernel::ViewTransform& view, kernel::Rgb background) override;
  void line(kernel::LogicalPoint a, kernel::LogicalPoint b, const kernel::Pen& pen) override;
  void polyline(const std::vector<kernel::LogicalPoint>& points, const kernel::Pen& pen) override;
  void polygon(const std::vector<kernel::LogicalPoint>& points, const kernel::Pen& pen) override;
  void rectangle(kernel::LogicalPoint centre, int32_t width, int32_t height, int32_t rotation,
                 const kernel::Pen& pen) override;
  void roundedRectangle(kernel::LogicalPoint centre, int32_t width, int32_t height, int32_t radius, int32_t rotation,
                        const kernel::Pen& pen) override;
  void circle(kernel::LogicalPoint centre, int32_t radius, const kernel::Pen& pen) override;
  void arc(kernel::LogicalPoint centre, int32_t radius, int32_t startAngle, int32_t sweepAngle,
           const kernel::Pen& pen) override;
  void text(kernel::LogicalPoint at, const std::string& text, int32_t height, kernel::TextAnchor anchor,
            int32_t rotation, const kernel::Pen& pen) override;
  void hole(kernel::LogicalPoint centre, int32_t width, int32_t height, int32_t rotation, kernel::Rgb colour) override;
  void end() override;

  // Logical units to pixels of the current view.
  QPointF toPixels(double x, double y) const;
  double toPixels(double length) const { return length * view_.scale; }

 private:
  bool painting() const { return painter_ != nullptr; }
  double strokePixels(const kernel::Pen& pen) const;
  // Pen and brush for an outline or a filled shape of the pen.
  void applyPen(const kernel::Pen& pen);
  // Whether a pixel box (grown by margin) touches the picture.
  bool visible(const QRectF& box, double margin) const;
  // Whether a pixel box is too large to hand to the rasteriser as it is.
  bool huge(const QRectF& box) const;
  // A closed outline in pixels, filled or stroked, clipped when huge.
  void drawOutline(const QPolygonF& outline, const kernel::Pen& pen);
  // An open line in pixels, clipped segment by segment when huge.
  void drawOpen(const QPolygonF& points, const kernel::Pen& pen);
  // The part of a circle's arc (page angles in radians) near the picture,
  // for circles far larger than the picture.
  void drawHugeArc(QPointF centre, double radius, double from, double sweep, const kernel::Pen& pen);
  // The corners of a turned rectangle (or the points of a turned rounded
  // rectangle) in pixels.
  QPolygonF turnedBox(kernel::LogicalPoint centre, double width, double height, double radius, int32_t rotation) const;

  QPaintDevice& device_;
  std::unique_ptr<QPainter> painter_;
  kernel::ViewTransform view_;
  QRectF picture_;
  QString fontFamily_;
  // The font of the last text and its measures: texts of a picture mostly share a size.
  int fontPixels_ = 0;
  QFont font_;
  std::unique_ptr<QFontMetricsF> metrics_;
  int pictures_ = 0;
  // The pen and brush the painter holds now.
  bool penSet_ = false;
  bool lastFilled_ = false;
  kernel::Rgb lastColour_;
  double lastStroke_ = 0;
};

}  // namespace kov::ui

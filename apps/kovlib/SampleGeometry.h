/*
 * Helpers that turn millimetre figures into kernel GraphicItems on fixed layer numbers for the
 * sample drawings. Every length passes through mm(), which rounds to the nearest kernel unit, so
 * 0.254 becomes 2540. rect and arc build on line and circle and change only the type and the
 * angles.
 */
#pragma once
// Units and drawing layers shared by the sample symbol and package builders.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kernel/Objects.h"

namespace kovlib {

// Kernel units are 1/10000 mm.
inline int32_t mm(double v) { return static_cast<int32_t>(std::lround(v * 10000.0)); }

// Layers of the sample drawings (symbols: body, names, values; packages: silkscreen,
// names, assembly outline, courtyard).
inline constexpr int32_t kLayerSymbolBody = 94;
inline constexpr int32_t kLayerSymbolNames = 95;
inline constexpr int32_t kLayerSymbolValues = 96;
inline constexpr int32_t kLayerSilkTop = 21;
inline constexpr int32_t kLayerNamesTop = 25;
inline constexpr int32_t kLayerAssembly = 51;
inline constexpr int32_t kLayerCourtyard = 41;

inline kov::kernel::GraphicItem line(int32_t layer, double x1, double y1, double x2, double y2, double width) {
  kov::kernel::GraphicItem g;
  g.type = kov::kernel::GraphicItem::Type::Line;
  g.layer = layer;
  g.x1 = mm(x1), g.y1 = mm(y1), g.x2 = mm(x2), g.y2 = mm(y2);
  g.width = mm(width);
  return g;
}

inline kov::kernel::GraphicItem rect(int32_t layer, double x1, double y1, double x2, double y2, double width) {
  // A rectangle keeps its two opposite corners in the same x1, y1, x2, y2 fields a line uses for
  // its ends.
  kov::kernel::GraphicItem g = line(layer, x1, y1, x2, y2, width);
  g.type = kov::kernel::GraphicItem::Type::Rect;
  return g;
}

inline kov::kernel::GraphicItem circle(int32_t layer, double x, double y, double radius, double width) {
  kov::kernel::GraphicItem g;
  g.type = kov::kernel::GraphicItem::Type::Circle;
  g.layer = layer;
  g.x1 = mm(x), g.y1 = mm(y);
  g.radius = mm(radius);
  g.width = mm(width);
  return g;
}

// Angles in degrees, stored in tenths.
inline kov::kernel::GraphicItem arc(int32_t layer, double x, double y, double radius, int startDeg, int endDeg,
                                    double width) {
  kov::kernel::GraphicItem g = circle(layer, x, y, radius, width);
  g.type = kov::kernel::GraphicItem::Type::Arc;
  // No normalising is done: 270 to 90 is stored as 2700 and 900, with the start above the end.
  g.startAngle = startDeg * 10;
  g.endAngle = endDeg * 10;
  return g;
}

inline kov::kernel::GraphicItem text(int32_t layer, double x, double y, double height, std::string s) {
  kov::kernel::GraphicItem g;
  g.type = kov::kernel::GraphicItem::Type::Text;
  g.layer = layer;
  g.x1 = mm(x), g.y1 = mm(y);
  g.height = mm(height);
  // The stroke is one eighth of the height, so 1.78 mm gives mm(0.2225) = 2225.
  g.width = mm(height / 8);
  g.text = std::move(s);
  return g;
}

// "0.90": millimetres with two decimals.
inline std::string mmText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace kovlib

#pragma once
// Pixel checks for pictures the tests paint: no golden images, only counts of
// pixels that differ from a colour or from another picture.
#include <QImage>
#include <cstdlib>

#include "kovexplr/Drawing.h"

namespace kov::test {

// Pixels that differ from a colour by more than a little (anti-aliased edges).
inline int pixelsOff(const QImage& image, kernel::Rgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - colour.r) + std::abs(qGreen(p) - colour.g) + std::abs(qBlue(p) - colour.b) > 24) ++count;
    }
  }
  return count;
}

// Pixels in which two pictures differ; every pixel when their sizes differ.
inline int pixelsDiffering(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return count;
}

}  // namespace kov::test

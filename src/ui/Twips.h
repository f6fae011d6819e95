#pragma once
// Twips (1/1440 inch) are the unit of every placement in the form models; the
// views convert with the screen's factor, twips per pixel = 1440 / logical DPI.

namespace kov::ui {

inline constexpr double kTwipsPerInch = 1440.0;

// The factor for a logical DPI (15 at 96 DPI); a DPI of 0 or less counts as 96.
double twipsPerPixelForDpi(double logicalDpi);
// Pixels for a length in twips, rounded to the nearest pixel.
int twipsToPixels(double twips, double twipsPerPixel);
double pixelsToTwips(int pixels, double twipsPerPixel);

// The conversion of one screen.
struct TwipsScale {
  double x = 15.0;
  double y = 15.0;
  int toPixelsX(double twips) const { return twipsToPixels(twips, x); }
  int toPixelsY(double twips) const { return twipsToPixels(twips, y); }
  double toTwipsX(int pixels) const { return pixelsToTwips(pixels, x); }
  double toTwipsY(int pixels) const { return pixelsToTwips(pixels, y); }
};

}  // namespace kov::ui

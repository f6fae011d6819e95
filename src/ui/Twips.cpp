/*
 * Converts lengths between twips and pixels using a per-screen twips-per-pixel factor.
 */
#include "ui/Twips.h"

#include <cmath>

namespace kov::ui {

double twipsPerPixelForDpi(double logicalDpi) {
  if (!(logicalDpi > 0)) logicalDpi = 96.0;
  return kTwipsPerInch / logicalDpi;
}

int twipsToPixels(double twips, double twipsPerPixel) {
  // A zero, negative or NaN factor counts as 15; 300 twips then gives 20 pixels.
  if (!(twipsPerPixel > 0)) twipsPerPixel = 15.0;
  return static_cast<int>(std::lround(twips / twipsPerPixel));
}

double pixelsToTwips(int pixels, double twipsPerPixel) { return pixels * twipsPerPixel; }

}  // namespace kov::ui

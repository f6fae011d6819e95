// The kernel's drawing surface on QPainter: each primitive lands where the
// view puts it (y up on the page, down on the screen), outlines stay hollow,
// translucent colours blend, texts too small to read are left out, and
// shapes at the far ends of the logical range neither vanish nor break the
// rasteriser.
#include <gtest/gtest.h>
#include <QImage>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ui/PainterSurface.h"

namespace kov::ui {
namespace {

using kernel::LogicalPoint;
using kernel::Pen;
using kernel::Rgb;

// The colour begin() lays under every picture. Points listed as bare must match it within 8 per
// channel, so even a faint antialiased fringe at such a point fails.
constexpr Rgb kBackground{20, 24, 30, 255};
// The drawing colour for most cases. Coloured points match it within the default 40 per channel,
// which leaves room for edge shading.
constexpr Rgb kRed{230, 40, 40, 255};

// 100 x 100 pixels, one logical unit per pixel: logical (x, y) is pixel (x, 100 - y).
kernel::ViewTransform unitView() { return kernel::ViewTransform{100, 100, 50.0, 50.0, 1.0}; }

// Paints one picture the size of the view: a white image, begin() with the backdrop, the caller's
// drawing, then end(). Any pixel that begin() leaves uncovered stays white and fails the
// background checks.
QImage paint(const std::function<void(PainterSurface&)>& draw, const kernel::ViewTransform& view = unitView()) {
  // ARGB32 keeps a per-pixel alpha, which the background test reads back.
  QImage image(view.width, view.height, QImage::Format_ARGB32);
  image.fill(Qt::white);
  PainterSurface surface(image);
  surface.begin(view, kBackground);
  draw(surface);
  surface.end();
  // One begin/end pair must count as one picture; a surface that never began reports 0, as the
  // last test shows.
  EXPECT_EQ(surface.pictures(), 1);
  return image;
}

// Outline pens give the stroke width and false for filling; width 0 still draws a visible line, as
// the thin-stroke test checks. Filled pens give width 0 and true.
Pen outline(Rgb colour, int32_t width = 0) { return Pen{1, colour, width, false}; }
Pen filled(Rgb colour) { return Pen{1, colour, 0, true}; }

// Compares red, green and blue only, ignoring alpha, each within the tolerance. Example: pixel
// (200, 60, 40) against kRed is off by 30, 20 and 0, so it passes at 40 but fails at 8.
bool near(QRgb pixel, Rgb colour, int tolerance = 40) {
  return std::abs(qRed(pixel) - colour.r) <= tolerance && std::abs(qGreen(pixel) - colour.g) <= tolerance &&
         std::abs(qBlue(pixel) - colour.b) <= tolerance;
}

// Pixels (screen coordinates) that must show the colour, and that must show the background.
struct PrimitiveCase {
  // Shown in failure messages and, with spaces turned to underscores, used as the test's name.
  const char* name;
  std::function<void(PainterSurface&)> draw;
  // Screen pixels, with y counted down from the top, that must lie within 40 of kRed.
  std::vector<QPoint> coloured;
  // Screen pixels that must lie within 8 of kBackground.
  std::vector<QPoint> bare;
};

// Holds no state; each PrimitiveCase below becomes one instance of the test.
class PainterSurfacePrimitives : public testing::TestWithParam<PrimitiveCase> {};

// Each case is painted on the unit view; failures report the point and its pixel in hexadecimal.
TEST_P(PainterSurfacePrimitives, LandWhereTheViewPutsThem) {
  const PrimitiveCase& c = GetParam();
  const QImage image = paint(c.draw);
  for (const QPoint& p : c.coloured)
    EXPECT_TRUE(near(image.pixel(p), kRed))
        << c.name << " at " << p.x() << "," << p.y() << " is " << std::hex << image.pixel(p);
  for (const QPoint& p : c.bare)
    EXPECT_TRUE(near(image.pixel(p), kBackground, 8))
        << c.name << " at " << p.x() << "," << p.y() << " is " << std::hex << image.pixel(p);
}

// Every case below gives logical coordinates on the unit view, so a logical point (x, y) is
// checked at pixel (x, 100 - y).
INSTANTIATE_TEST_SUITE_P(Cases, PainterSurfacePrimitives,
                         testing::Values(
                             // Logical y 80 lies near the top of the picture.
                             PrimitiveCase{"line",
                                           [](PainterSurface& s) {
                                             // Logical y 80 becomes row 20; row 30 lies 10 pixels
                                             // away, well beyond a 3-wide stroke.
                                             s.line({10, 80}, {90, 80}, outline(kRed, 3));
                                           },
                                           {{50, 20}, {15, 20}},
                                           {{50, 80}, {50, 30}}},
                             PrimitiveCase{"wide line",
                                           [](PainterSurface& s) {
                                             // At one pixel per unit a width of 12 spans about
                                             // rows 44 to 56, so rows 45 and 55 are inside and
                                             // rows 40 and 60 are outside.
                                             s.line({10, 50}, {90, 50}, outline(kRed, 12));
                                           },
                                           {{50, 45}, {50, 55}},
                                           {{50, 40}, {50, 60}}},
                             PrimitiveCase{"polyline",
                                           [](PainterSurface& s) {
                                             // Open path: on screen it runs from (10, 90) up to
                                             // (10, 10) and across to (90, 10). The bare pixel
                                             // (90, 90) is where a closing segment would pass.
                                             s.polyline({{10, 10}, {10, 90}, {90, 90}}, outline(kRed, 3));
                                           },
                                           {{10, 50}, {50, 10}},
                                           {{50, 50}, {90, 90}}},
                             PrimitiveCase{"filled polygon",
                                           [](PainterSurface& s) {
                                             // On screen the triangle fills the lower left below
                                             // the line x + y = 100, so (20, 80) is inside and its
                                             // mirror (80, 20) is not.
                                             s.polygon({{10, 10}, {90, 10}, {10, 90}}, filled(kRed));
                                           },
                                           {{20, 80}, {30, 70}},
                                           {{80, 20}, {70, 30}}},
                             PrimitiveCase{"outlined polygon",
                                           [](PainterSurface& s) {
                                             // The square's edges sit at pixels 10 and 90 in each
                                             // direction; a bare centre proves the outline is not
                                             // filled.
                                             s.polygon({{10, 10}, {90, 10}, {90, 90}, {10, 90}}, outline(kRed, 3));
                                           },
                                           {{10, 50}, {90, 50}, {50, 10}, {50, 90}},
                                           {{50, 50}}},
                             PrimitiveCase{"filled rectangle",
                                           [](PainterSurface& s) {
                                             // Width 60 and height 20 around the centre cover x 20
                                             // to 80 and y 40 to 60.
                                             s.rectangle({50, 50}, 60, 20, 0, filled(kRed));
                                           },
                                           {{50, 50}, {25, 50}, {75, 50}},
                                           {{50, 30}, {50, 70}, {10, 50}}},
                             // Turned a quarter: 20 wide, 60 tall.
                             PrimitiveCase{"turned rectangle",
                                           [](PainterSurface& s) {
                                             // Angles are in tenths of a degree, so 900 turns the
                                             // same rectangle to cover x 40 to 60 and y 20 to 80.
                                             s.rectangle({50, 50}, 60, 20, 900, filled(kRed));
                                           },
                                           {{50, 50}, {50, 25}, {50, 75}},
                                           {{30, 50}, {70, 50}}},
                             PrimitiveCase{"outlined rectangle",
                                           [](PainterSurface& s) {
                                             // Edges fall at x 20 and 80 and at rows 30 and 70;
                                             // the centre stays bare.
                                             s.rectangle({50, 50}, 60, 40, 0, outline(kRed, 3));
                                           },
                                           {{20, 50}, {80, 50}, {50, 30}, {50, 70}},
                                           {{50, 50}}},
                             // An obround: the corners of its box stay bare.
                             PrimitiveCase{"obround",
                                           [](PainterSurface& s) {
                                             // Radius 15 is half the height, so each end is a
                                             // semicircle around x 25 or 75. Pixel (11, 36) lies
                                             // in the 80 by 30 box but about 19.8 from (25, 50),
                                             // beyond the radius; (14, 50) is 11 away and filled.
                                             s.roundedRectangle({50, 50}, 80, 30, 15, 0, filled(kRed));
                                           },
                                           {{50, 50}, {14, 50}, {86, 50}},
                                           {{11, 36}, {89, 64}}},
                             PrimitiveCase{"turned obround",
                                           [](PainterSurface& s) {
                                             // Turned upright, the ends reach rows 10 and 90 and
                                             // the shape is only 30 wide, so x 14 and 86 on the
                                             // centre row are bare.
                                             s.roundedRectangle({50, 50}, 80, 30, 15, 900, filled(kRed));
                                           },
                                           {{50, 14}, {50, 86}},
                                           {{14, 50}, {86, 50}}},
                             PrimitiveCase{"filled circle",
                                           [](PainterSurface& s) {
                                             // (50, 33) and (67, 50) are 17 from the centre,
                                             // inside radius 20; (35, 35) is about 21.2 away, just
                                             // outside.
                                             s.circle({50, 50}, 20, filled(kRed));
                                           },
                                           {{50, 50}, {50, 33}, {67, 50}},
                                           {{35, 35}, {80, 50}}},
                             PrimitiveCase{"ring",
                                           [](PainterSurface& s) {
                                             // The rim points are 30 from the centre; the bare
                                             // centre shows the circle is drawn as a ring, not a
                                             // disc.
                                             s.circle({50, 50}, 30, outline(kRed, 3));
                                           },
                                           {{20, 50}, {80, 50}, {50, 20}, {50, 80}},
                                           {{50, 50}}},
                             // Counter-clockwise from 0 over 90 degrees: the upper right quarter.
                             PrimitiveCase{"arc",
                                           [](PainterSurface& s) {
                                             // Screen y runs down, so the logical upper right
                                             // quarter is the screen's upper right; (71, 29) is
                                             // about 29.7 from the centre, on the rim.
                                             s.arc({50, 50}, 30, 0, 900, outline(kRed, 3));
                                           },
                                           {{71, 29}, {80, 49}, {51, 20}},
                                           {{29, 71}, {20, 50}, {50, 80}}},
                             PrimitiveCase{"arc going clockwise",
                                           [](PainterSurface& s) {
                                             // A negative sweep turns clockwise from 0, into the
                                             // screen's lower right.
                                             s.arc({50, 50}, 30, 0, -900, outline(kRed, 3));
                                           },
                                           {{71, 71}},
                                           {{71, 29}}},
                             // Far outside the picture: nothing, and no failure.
                             PrimitiveCase{"beyond the picture",
                                           [](PainterSurface& s) {
                                             // Both shapes lie thousands of pixels outside the
                                             // picture; the corners and the centre must keep the
                                             // backdrop.
                                             s.circle({5000, 5000}, 20, filled(kRed));
                                             s.line({-5000, 20}, {-4000, 20}, outline(kRed, 3));
                                           },
                                           {},
                                           {{50, 50}, {0, 0}, {99, 99}}}),
                         [](const testing::TestParamInfo<PrimitiveCase>& info) {
                           // Test parameter names may hold only letters, digits and underscores,
                           // so "filled polygon" becomes "filled_polygon".
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

TEST(PainterSurfaceTest, FillsTheWholePictureWithTheOpaqueBackground) {
  // A translucent background number still gives an opaque picture.
  QImage image(40, 30, QImage::Format_ARGB32);
  image.fill(Qt::white);
  PainterSurface surface(image);
  // The backdrop has alpha 90, with a 40 by 30 view centred on the origin.
  surface.begin(kernel::ViewTransform{40, 30, 0, 0, 1}, Rgb{10, 200, 10, 90});
  surface.end();
  for (QPoint p : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)}) {
    // The pixel is opaque even though the colour given was translucent and the image started
    // white.
    EXPECT_EQ(qAlpha(image.pixel(p)), 255);
    // The pixel is within 2 of the same colour at full alpha, so the backdrop was not blended with
    // the white fill.
    EXPECT_TRUE(near(image.pixel(p), Rgb{10, 200, 10, 255}, 2));
  }
}

TEST(PainterSurfaceTest, ViewCentreAndScaleMoveTheDrawing) {
  // Logical (1000, 2000) at the centre of the picture, 0.01 pixels per unit:
  // a circle of radius 1000 at (1000, 2000 + 2000) lies 20 pixels above the centre.
  const kernel::ViewTransform view{100, 100, 1000.0, 2000.0, 0.01};
  // Pixel row is 50 - (y - 2000) * 0.01: the centre at y 4000 lands on row 30, and the radius of
  // 500 units is 5 pixels, so the centre row 50 and row 70 stay bare.
  const QImage image = paint([](PainterSurface& s) { s.circle({1000, 4000}, 500, filled(kRed)); }, view);
  EXPECT_TRUE(near(image.pixel(50, 30), kRed));
  EXPECT_TRUE(near(image.pixel(50, 70), kBackground, 8));
  EXPECT_TRUE(near(image.pixel(50, 50), kBackground, 8));
}

TEST(PainterSurfaceTest, TranslucentColoursBlendWithWhatLiesBelow) {
  const Rgb translucent{0, 0, 255, 128};
  const QImage image = paint([&](PainterSurface& s) {
    s.rectangle({50, 50}, 80, 80, 0, filled(kRed));
    s.rectangle({50, 50}, 20, 20, 0, filled(translucent));
  });
  // Half-opaque blue over red gives roughly 115 red and 128 blue, so both channels fall in the
  // middle band.
  const QRgb mixed = image.pixel(50, 50);
  EXPECT_GT(qRed(mixed), 80);
  EXPECT_LT(qRed(mixed), 180);
  EXPECT_GT(qBlue(mixed), 80);
  // (20, 50) lies inside the 80-wide red square but outside the 20-wide blue one.
  EXPECT_TRUE(near(image.pixel(20, 50), kRed));
}

TEST(PainterSurfaceTest, ThinStrokesKeepOnePixelAndEdgesAreAntialiased) {
  // A stroke of 0.1 pixel would vanish; a diagonal shows in-between shades.
  const QImage image = paint([](PainterSurface& s) {
    s.line({10, 50}, {90, 50}, outline(kRed, 0));
    s.line({10, 10}, {90, 40}, Pen{1, kRed, 0, false});
    s.circle({70, 80}, 10, filled(kRed));
  });
  // A width-0 pen must still light the centre row well above the backdrop.
  EXPECT_GT(qRed(image.pixel(50, 50)), 120);
  int shades = 0;
  // Scans logical x 55 to 84 and y 60 to 94, the area around the circle's edge, converting y to
  // row 100 - y.
  for (int x = 55; x < 85; ++x) {
    for (int y = 60; y < 95; ++y) {
      const int r = qRed(image.pixel(x, 100 - y));
      // Counts pixels whose red is more than 30 above the backdrop and more than 30 below kRed,
      // that is, in-between shades.
      if (r > kBackground.r + 30 && r < kRed.r - 30) ++shades;
    }
  }
  EXPECT_GT(shades, 4);
}

TEST(PainterSurfaceTest, FarCoordinatesAreClippedNotLost) {
  // Half a pixel per unit around x 1e8: the shapes reach tens of millions of
  // pixels beyond the picture.
  const kernel::ViewTransform view{100, 100, 1e8, 0.0, 0.5};
  // Pixel x is 50 + (x - 1e8) * 0.5 and pixel row is 50 - y * 0.5, so the line's ends fall tens of
  // millions of pixels left and right of the picture. In pixels the ring's centre lies 3e7 right
  // of and below the picture centre, and its radius is about 3e7 times the square root of 2. The
  // rim therefore passes through (50, 50) and is almost straight there.
  const QImage image = paint(
      [](PainterSurface& s) {
        s.line({-200000000, 0}, {200000000, 0}, outline(kRed, 4));
        // Its top edge runs along pixel row 60.
        s.polygon({{80000000, -20}, {120000000, -20}, {100000000, -20000000}}, filled(kRed));
        // Its lowest point lies at pixel row 35.
        s.circle({100000000, 150000000}, 149999970, filled(kRed));
        // A ring whose rim passes through the picture's lower right.
        s.circle({100000000 + 60000000, -60000000}, 84852814, outline(Rgb{40, 220, 40, 255}, 10));
      },
      view);
  EXPECT_TRUE(near(image.pixel(15, 50), kRed));  // the line through the centre
  EXPECT_TRUE(near(image.pixel(50, 99), kRed));  // inside the polygon
  // Rows 0 to 35 lie inside the huge circle, so both (50, 0) and (50, 30) are red.
  EXPECT_TRUE(near(image.pixel(50, 0), kRed));   // inside the circle
  EXPECT_TRUE(near(image.pixel(50, 30), kRed));
  // The ring's rim: the pixels where x + y = 100.
  for (QPoint rim : {QPoint(30, 70), QPoint(90, 10), QPoint(10, 90)})
    EXPECT_TRUE(near(image.pixel(rim), Rgb{40, 220, 40, 255})) << rim.x() << "," << rim.y();
  // These points lie between the circle's lowest row 35, the line at row 50 and the polygon's top
  // at row 60, on the side of the ring's rim where x + y is below 100.
  for (QPoint bare : {QPoint(50, 40), QPoint(35, 56), QPoint(20, 45)})
    EXPECT_TRUE(near(image.pixel(bare), kBackground, 8)) << bare.x() << "," << bare.y();
}

TEST(PainterSurfaceTest, ARingAroundThePictureShowsNothing) {
  // Radius 200000 puts the rim far outside the picture, which lies wholly inside the hollow ring.
  const QImage image = paint([](PainterSurface& s) { s.circle({50, 50}, 200000, outline(kRed, 3)); });
  for (QPoint p : {QPoint(0, 0), QPoint(99, 99), QPoint(50, 50)}) EXPECT_TRUE(near(image.pixel(p), kBackground, 8));
}

// Counts pixels of the area within 90 of the colour, so shaded glyph edges count too. bottom() and
// right() are the last row and column inside the rectangle, hence the <= bounds.
int colouredPixels(const QImage& image, Rgb colour, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += near(image.pixel(x, y), colour, 90) ? 1 : 0;
  }
  return count;
}

TEST(PainterSurfaceTest, TextsFollowTheirAnchorAndSkipWhenTooSmall) {
  // Columns 0 to 49 and 50 to 99 of the 100-pixel picture.
  const QRect left(0, 0, 50, 100), right(50, 0, 50, 100);
  // Anchor x -1 puts the text's start at x 50, so all of it lies in the right half.
  const QImage leftAnchored = paint([](PainterSurface& s) { s.text({50, 50}, "WWW", 20, {-1, 0}, 0, outline(kRed)); });
  EXPECT_GT(colouredPixels(leftAnchored, kRed, right), 10);
  EXPECT_EQ(colouredPixels(leftAnchored, kRed, left), 0);

  // Anchor x 1 puts the text's end at x 50, so all of it lies in the left half.
  const QImage rightAnchored = paint([](PainterSurface& s) { s.text({50, 50}, "WWW", 20, {1, 0}, 0, outline(kRed)); });
  EXPECT_GT(colouredPixels(rightAnchored, kRed, left), 10);
  EXPECT_EQ(colouredPixels(rightAnchored, kRed, right), 0);

  // Turned a quarter counter-clockwise: the text runs upwards from the anchor.
  const QImage turned = paint([](PainterSurface& s) { s.text({50, 50}, "WWW", 20, {-1, 0}, 900, outline(kRed)); });
  // Rows 48 to 51 around the anchor are left out of both checks.
  EXPECT_GT(colouredPixels(turned, kRed, QRect(0, 0, 100, 48)), 10);
  EXPECT_EQ(colouredPixels(turned, kRed, QRect(0, 52, 100, 48)), 0);

  // Size 2 is too small to read, so not a single pixel may be drawn.
  const QImage tiny = paint([](PainterSurface& s) { s.text({50, 50}, "WWW", 2, {0, 0}, 0, outline(kRed)); });
  EXPECT_EQ(colouredPixels(tiny, kRed, QRect(0, 0, 100, 100)), 0);
}

TEST(PainterSurfaceTest, HolesAreDarkDiscsAndSlots) {
  const Rgb dark{8, 8, 10, 255};
  const QImage image = paint([&](PainterSurface& s) {
    s.rectangle({50, 50}, 90, 90, 0, filled(kRed));
    // Holes paint their own colour over what lies below, here the red square.
    s.hole({30, 50}, 20, 20, 0, dark);
    // The slot spans x 65 to 75 and y 30 to 70, so (70, 35) and (70, 65) are dark while (60, 50),
    // 10 off its centre, keeps the red.
    s.hole({70, 50}, 10, 40, 0, dark);  // a slot standing upright
  });
  EXPECT_TRUE(near(image.pixel(30, 50), dark, 20));
  EXPECT_TRUE(near(image.pixel(70, 35), dark, 20));
  EXPECT_TRUE(near(image.pixel(70, 65), dark, 20));
  EXPECT_TRUE(near(image.pixel(60, 50), kRed));  // beside the slot
  EXPECT_TRUE(near(image.pixel(30, 30), kRed));  // beside the disc
}

// Draws without begin(): nothing is painted and no picture is counted.
TEST(PainterSurfaceTest, PrimitivesOutsideAPictureAreIgnored) {
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(Qt::white);
  PainterSurface surface(image);
  surface.line({0, 0}, {20, 20}, outline(kRed, 5));
  surface.end();
  EXPECT_EQ(surface.pictures(), 0);
  // The pixel must be exactly white, not merely near it, so the fill is untouched.
  EXPECT_EQ(image.pixel(10, 10), QColor(Qt::white).rgba());
}

}  // namespace
}  // namespace kov::ui

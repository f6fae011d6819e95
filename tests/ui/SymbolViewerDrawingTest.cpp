// The symbol viewer draws its symbol as the preview does: fitted, on the
// preview's background, and a different symbol gives a different picture.
#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "PixelChecks.h"
#include "kovexplr/Drawing.h"
#include "ui/SymbolViewerWindow.h"

namespace kov::ui {
namespace {

using kov::test::pixelsOff;

// Builds a symbol centred on the origin: a rectangle on layer 94, 40000 wide and pins*20000 tall,
// with pins every 20000 at x -40000. For pins=2 the rectangle spans y -20000 to 20000 and the pins
// sit at 10000 and -10000.
kernel::Symbol box(const std::string& name, int pins) {
  kernel::Symbol s;
  s.name = name;
  kernel::GraphicItem body;
  body.type = kernel::GraphicItem::Type::Rect;
  body.layer = 94;
  body.x1 = -20000;
  body.y1 = -pins * 10000;
  body.x2 = 20000;
  body.y2 = pins * 10000;
  body.width = 1000;
  s.items.push_back(body);
  for (int i = 0; i < pins; ++i)
    s.pins.push_back({"P" + std::to_string(i), std::to_string(i + 1), -40000, (pins - 1 - 2 * i) * 10000, 20000, 0, 0});
  return s;
}

TEST(SymbolViewerDrawingTest, DrawsTheSymbolFittedOnThePreviewBackground) {
  SymbolViewerWindow viewer;
  viewer.setSymbol(box("TWO", 2));
  QWidget& drawing = viewer.drawing();
  ASSERT_GT(drawing.width(), 50);
  ASSERT_GT(drawing.height(), 50);
  const QImage two = drawing.grab().toImage();
  const kernel::Rgb background = kernel::kernelColour(kernel::kColourPreviewBackground);
  // More than 100 pixels off the background shows something was drawn, while the corner pixel at
  // (1,1) must keep the background colour.
  EXPECT_GT(pixelsOff(two, background), 100);
  const QRgb corner = two.pixel(1, 1);
  EXPECT_EQ(qRed(corner), background.r);
  EXPECT_EQ(qGreen(corner), background.g);
  EXPECT_EQ(qBlue(corner), background.b);

  // SIX is three times as tall as TWO, so the same drawing widget, grabbed again, must differ in
  // over 200 pixels once it is refitted.
  viewer.setSymbol(box("SIX", 6));
  const QImage six = drawing.grab().toImage();
  int differing = 0;
  for (int y = 0; y < six.height(); ++y) {
    for (int x = 0; x < six.width(); ++x) differing += six.pixel(x, y) != two.pixel(x, y);
  }
  EXPECT_GT(differing, 200);
  // The labels keep showing what they showed.
  EXPECT_EQ(viewer.nameLabel().text(), "SIX");
}

}  // namespace
}  // namespace kov::ui

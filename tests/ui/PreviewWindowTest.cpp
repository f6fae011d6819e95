// The preview's window on the Qt desktop: it follows the form (entries,
// caption, topmost, tool window), its panes show real pictures that differ
// between objects and are painted again only when the form asks, and the
// pointer, wheel, zoom keys, combo box and splitter reach the form.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PixelChecks.h"
#include "catalogue/ProjectUsage.h"
#include "kernel/RealKernel.h"
#include "preview/frmPreview.h"
#include "testsupport/ExplorerParts.h"
#include "testsupport/TempFolder.h"
#include "ui/PreviewWindow.h"
#include "ui/QtDesktop.h"

namespace kov::ui {
namespace {

using kov::test::pixelsDiffering;
using kov::test::pixelsOff;

constexpr int kSymbolKind = 1;
constexpr int kPackageKind = 2;

// Builds a padstack with one round shape on layer 1, its width and height both set to the
// diameter; SetUp adds one named "P" with diameter 8000, and every pad in twoPads and grid names
// "P".
kernel::Padstack roundPad(const std::string& name, int32_t diameter) {
  kernel::Padstack pad;
  pad.name = name;
  kernel::PadShape top;
  top.layer = 1;
  top.shape = kernel::PadShape::Shape::Round;
  top.width = top.height = diameter;
  pad.shapes = {top};
  return pad;
}

// Builds one straight line item from (x1, y1) to (x2, y2); both packages use it on layer 21 for
// their silkscreen.
kernel::GraphicItem line(int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) {
  kernel::GraphicItem item;
  item.type = kernel::GraphicItem::Type::Line;
  item.layer = layer;
  item.x1 = x1;
  item.y1 = y1;
  item.x2 = x2;
  item.y2 = y2;
  item.width = width;
  return item;
}

// Two pads side by side with a silkscreen bar above them.
kernel::Package twoPads() {
  kernel::Package p;
  p.name = "TWO";
  // The bar runs from x -30000 to 30000 at y 15000, so it spans both pads, which sit at x -20000
  // and 20000 on y 0.
  p.items.push_back(line(21, -30000, 15000, 30000, 15000, 1500));
  p.pads.push_back({"1", "P", -20000, 0, 0});
  p.pads.push_back({"2", "P", 20000, 0, 0});
  return p;
}

// A grid of 6 x 6 pads in a silkscreen square.
kernel::Package grid() {
  kernel::Package p;
  p.name = "GRID";
  // The square runs from -40000 to 40000 on both axes, and each of the four lines starts where the
  // previous one ends.
  const int32_t edge = 40000;
  p.items.push_back(line(21, -edge, -edge, edge, -edge, 1000));
  p.items.push_back(line(21, edge, -edge, edge, edge, 1000));
  p.items.push_back(line(21, edge, edge, -edge, edge, 1000));
  p.items.push_back(line(21, -edge, edge, -edge, -edge, 1000));
  // Pads are spaced 12500 apart starting at -31250, so column 5 lands at 31250 and the grid is
  // centred on 0, inside the square. Names count row by row from 1: row 1, column 2 becomes "9".
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 6; ++column)
      p.pads.push_back({std::to_string(row * 6 + column + 1), "P", -31250 + column * 12500, -31250 + row * 12500, 0});
  }
  return p;
}

// Three symbols are built from this, differing only by name, so the combo box test tells them
// apart only by their entries' texts.
kernel::Symbol gate(const std::string& name) {
  kernel::Symbol s;
  s.name = name;
  kernel::GraphicItem body;
  body.type = kernel::GraphicItem::Type::Rect;
  body.layer = 94;
  body.x1 = -20000;
  body.y1 = -10000;
  body.x2 = 20000;
  body.y2 = 10000;
  body.width = 1000;
  s.items.push_back(body);
  s.pins.push_back({"A", "1", -40000, 0, 20000, 0, 1});
  s.pins.push_back({"Y", "2", 40000, 0, 20000, 1800, 2});
  return s;
}

// Both overloads force alpha to 255, so comparisons check the colour channels only and ignore the
// alpha of a grabbed pixel or of a kernel colour.
kernel::Rgb opaque(QRgb pixel) {
  return kernel::Rgb{static_cast<uint8_t>(qRed(pixel)), static_cast<uint8_t>(qGreen(pixel)),
                     static_cast<uint8_t>(qBlue(pixel)), 255};
}

kernel::Rgb opaque(kernel::Rgb colour) {
  colour.a = 255;
  return colour;
}

class PreviewWindowTest : public testing::Test {
 protected:
  // ASSERT_GT stops the test at once if the design cannot be opened. Every later lookup by name
  // relies on these three symbols, two packages and one padstack.
  void SetUp() override {
    kernel::DesignData design;
    design.name = "board";
    design.sheets = {kernel::Sheet{"TOP", -1, {"Page1"}, {}}};
    design.symbols = {gate("G1"), gate("G2"), gate("G3")};
    design.packages = {twoPads(), grid()};
    design.padstacks = {roundPad("P", 8000)};
    ASSERT_GT(kernel_.openDesign(design), 0);
    ctx_ = std::make_unique<test::ExplorerParts>(kernel_, desktop_, support::UserSettings(dir_ / "user"));
    preview::PreviewOwner owner;
    owner.explorerPlacement = [](double& left, double& top, double& width, double& height) {
      left = 1500;
      top = 1500;
      width = 6000;
      height = 6000;
    };
    owner.trueSize = [] { return false; };
    owner.padFrames = [] { return false; };
    // The callback captures this and reads onTop_ when it is called, so a test must set onTop_
    // before showPackage.
    owner.alwaysOnTop = [this] { return onTop_; };
    owner.previewUnloaded = [] {};
    // Only the Element kind gets texts, and the combo box test's caption check relies on "TRIPLE"
    // from here; every other kind gets empty texts.
    owner.itemTexts = [](preview::PreviewKind kind, int32_t) {
      preview::PreviewItemTexts texts;
      if (kind == preview::PreviewKind::Element) {
        texts.name = "TRIPLE";
        texts.symbol = "G1,G2,G3";
        texts.package = "GRID";
      }
      return texts;
    };
    form_ = std::make_unique<preview::frmPreview>(ctx_->services, ctx_->presentation, std::move(owner));
  }

  // Queued deletions are flushed while ctx_ still exists, so windows released by the unload are
  // destroyed before the parts they were built from.
  void TearDown() override {
    if (form_ && form_->loaded()) form_->Unload();
    form_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ctx_.reset();
  }

  int32_t number(int kind, const std::string& name) { return catalogue::findInProject(kernel_, kind, name); }

  // The form loaded and shown with one package.
  PreviewWindow& showPackage(const std::string& name) {
    // EXPECT rather than ASSERT is used here, because gtest's ASSERT macros only work in functions
    // that return void. The final processEvents runs pending show and layout events, so pane sizes
    // are real by the time a test reads them.
    form_->Load();
    const int32_t object = number(kPackageKind, name);
    EXPECT_NE(object, 0) << name;
    form_->ShowSymsPreview(1, preview::PreviewKind::Package, {object}, object);
    form_->Show();
    auto* view = dynamic_cast<PreviewWindow*>(desktop_.viewFor(*form_));
    EXPECT_NE(view, nullptr);
    QApplication::processEvents();
    return *view;
  }

  // What the pane shows now (painted when pending).
  static QImage shown(PreviewPane& pane) { return pane.grab().toImage(); }

  // Members are destroyed in reverse order: form_ and ctx_ go before desktop_ and kernel_, which
  // they were given at construction, and the temp folder goes last.
  test::TempFolder dir_;
  kernel::RealKernel kernel_;
  QtDesktop desktop_;
  std::unique_ptr<test::ExplorerParts> ctx_;
  std::unique_ptr<preview::frmPreview> form_;
  bool onTop_ = false;
};

// The size checks make sure the pane was really laid out before its pixels are counted. Drawn
// pixels must be more than 100 but less than half the pane, and the pixel at (1, 1) must be
// background.
TEST_F(PreviewWindowTest, PanesShowThePackageOnTheirBackgroundsAndDifferBetweenPackages) {
  PreviewWindow& view = showPackage("TWO");
  ASSERT_GT(view.pane(0).width(), 50);
  ASSERT_GT(view.pane(0).height(), 50);
  const QImage two = shown(view.pane(0));
  const kernel::Rgb background = kernel::kernelColour(kernel::kColourPreviewBackground);
  // Mostly background, with the pads and the silkscreen drawn on it.
  const int drawn = pixelsOff(two, background);
  EXPECT_GT(drawn, 100);
  EXPECT_LT(drawn, two.width() * two.height() / 2);
  EXPECT_EQ(opaque(two.pixel(1, 1)), opaque(background));
  // Pane 1 on its own background colour.
  const QImage all = shown(view.pane(1));
  const kernel::Rgb allBackground = kernel::kernelColour(kernel::kColourPreviewAllLayersBackground);
  EXPECT_EQ(opaque(all.pixel(1, 1)), opaque(allBackground));
  EXPECT_GT(pixelsOff(all, allBackground), 100);

  const int32_t gridNumber = number(kPackageKind, "GRID");
  form_->ShowSymsPreview(2, preview::PreviewKind::Package, {gridNumber}, gridNumber);
  const QImage gridPicture = shown(view.pane(0));
  EXPECT_GT(pixelsDiffering(two, gridPicture), 500);
  // The grid draws 36 pads and four lines, against two pads and one bar, so it has more pixels off
  // the background.
  EXPECT_GT(pixelsOff(gridPicture, background), drawn);  // 36 pads cover more than 2
}

// Grabbing a pane paints it only while a repaint is pending. Two extra grabs leave the paint count
// unchanged. A zoom key sets the pending flag, and exactly one paint follows on the next grab.
TEST_F(PreviewWindowTest, PanesPaintAgainOnlyWhenTheFormAsks) {
  PreviewWindow& view = showPackage("TWO");
  PreviewPane& pane = view.pane(0);
  shown(pane);
  const int paints = pane.paints();
  EXPECT_GE(paints, 1);
  EXPECT_FALSE(form_->repaintPending(0));
  shown(pane);
  shown(pane);
  EXPECT_EQ(pane.paints(), paints);
  QTest::keyClick(&pane, Qt::Key_Plus);
  EXPECT_TRUE(form_->repaintPending(0));
  shown(pane);
  EXPECT_EQ(pane.paints(), paints + 1);
  EXPECT_FALSE(form_->repaintPending(0));
}

TEST_F(PreviewWindowTest, ComboBoxAndCaptionFollowTheFormAndAChoiceReachesIt) {
  form_->Load();
  const std::vector<int32_t> symbols = {number(kSymbolKind, "G1"), number(kSymbolKind, "G2"),
                                        number(kSymbolKind, "G3")};
  const int32_t package = number(kPackageKind, "GRID");
  form_->ShowSymsPreview(1, preview::PreviewKind::Element, symbols, package);
  form_->Show();
  auto* view = dynamic_cast<PreviewWindow*>(desktop_.viewFor(*form_));
  ASSERT_NE(view, nullptr);
  QComboBox& combo = view->comboBox();
  ASSERT_EQ(combo.count(), 3);
  // Entries read "(n) name" with n counting from 1, so the third symbol reads "(3) G3".
  EXPECT_EQ(combo.itemText(0).toStdString(), "(1) G1");
  EXPECT_EQ(combo.itemText(2).toStdString(), "(3) G3");
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(view->window().windowTitle().toStdString(), form_->caption());
  EXPECT_NE(form_->caption().find("TRIPLE"), std::string::npos);

  const QImage first = shown(view->pane(0));
  // The user picks the second symbol.
  emit combo.activated(1);
  EXPECT_EQ(form_->currentObject(), symbols[1]);
  EXPECT_EQ(form_->cboSyms.listIndex(), 1);
  // The form chooses again: the combo box follows.
  form_->cboSyms.setListIndex(2);
  EXPECT_EQ(combo.currentIndex(), 2);
  // Pane 1 keeps the package whichever symbol is shown.
  EXPECT_EQ(form_->secondObject(), package);
  EXPECT_GT(pixelsOff(shown(view->pane(1)), kernel::kernelColour(kernel::kColourPreviewAllLayersBackground)), 100);
  EXPECT_GT(pixelsOff(first, kernel::kernelColour(kernel::kColourPreviewBackground)), 100);
}

// onTop_ is set before the window is shown, so the window starts out topmost. Clearing the topmost
// state drops the stay-on-top hint, but the window keeps its Tool type and stays visible.
TEST_F(PreviewWindowTest, IsAToolWindowAndFollowsTheTopmostState) {
  onTop_ = true;
  PreviewWindow& view = showPackage("TWO");
  EXPECT_EQ(view.window().windowType(), Qt::Tool);
  EXPECT_TRUE(view.window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  form_->setTopmost(false);
  EXPECT_FALSE(view.window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(view.window().windowType(), Qt::Tool);
  EXPECT_TRUE(view.window().isVisible());
}

// Keys typed into a pane and what they do to its zoom (steps of 635).
struct KeyCase {
  // name becomes the test's name, keys are sent to pane 1 in order, and zoom is pane 1's expected
  // zoom afterwards.
  const char* name;
  std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
  int32_t zoom;
};

class PreviewWindowKeys : public PreviewWindowTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(PreviewWindowKeys, ZoomThePaneWithTheFocus) {
  PreviewWindow& view = showPackage("GRID");
  // The deepest case reaches two steps, so a limit of four steps or more means no case is cut
  // short by the limit.
  ASSERT_GE(form_->zoomLimit(1), 4 * preview::frmPreview::kZoomStep);
  PreviewPane& pane = view.pane(1);
  for (const auto& [key, modifiers] : GetParam().keys) QTest::keyClick(&pane, key, modifiers);
  EXPECT_EQ(form_->zoom(1), GetParam().zoom);
  EXPECT_EQ(form_->zoom(0), 0);  // the other pane keeps its own
}

// Traces: plus gives 635. Equal then plus gives 635 + 635 = 1270. Plus, plus, minus gives 1270 -
// 635 = 635. Minus at 0 stays 0. Ctrl+Home after two pluses goes back to 0. Home without Ctrl
// leaves 635.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewWindowKeys,
    testing::Values(
        KeyCase{"plus", {{Qt::Key_Plus, Qt::NoModifier}}, 635},
        // The '=' key carries '+' on most keyboards.
        KeyCase{"equal", {{Qt::Key_Equal, Qt::NoModifier}, {Qt::Key_Plus, Qt::NoModifier}}, 1270},
        KeyCase{"plus_then_minus",
                {{Qt::Key_Plus, Qt::NoModifier}, {Qt::Key_Plus, Qt::NoModifier}, {Qt::Key_Minus, Qt::NoModifier}},
                635},
        KeyCase{"minus_stops_at_zero", {{Qt::Key_Minus, Qt::NoModifier}}, 0},
        KeyCase{"ctrl_home_fits",
                {{Qt::Key_Plus, Qt::NoModifier}, {Qt::Key_Plus, Qt::NoModifier}, {Qt::Key_Home, Qt::ControlModifier}},
                0},
        KeyCase{"home_alone_does_nothing", {{Qt::Key_Plus, Qt::NoModifier}, {Qt::Key_Home, Qt::NoModifier}}, 635}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Sends a vertical wheel turn with angleDelta delta and no pixel delta; 120 is one notch.
void sendWheel(QWidget& widget, QPoint at, int delta) {
  QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &event);
}

// Sends a move with no buttons held, so it counts as hovering and not as dragging.
void sendMove(QWidget& widget, QPoint at) {
  QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// Traces: 120 gives 1 step. 240 adds 2, giving 3 × 635. 60 alone adds nothing, but a second 60
// brings the sum to 120, giving 4 × 635. -120 goes back to 3 × 635. The pointer sits left of the
// fitted centre, and zooming keeps its place, so the zoomed centre moves left as well.
TEST_F(PreviewWindowTest, TheWheelZoomsLikeTheKeysAroundThePointer) {
  PreviewWindow& view = showPackage("GRID");
  PreviewPane& pane = view.pane(0);
  shown(pane);
  const kernel::ViewTransform fitted = form_->paneView(0);
  // Over the pane's upper left quarter: the pointer's place is kept.
  const QPoint at(pane.width() / 4, pane.height() / 4);
  sendMove(pane, at);
  const kernel::LogicalPoint pointer = form_->lastPointer(0);
  EXPECT_LT(pointer.x, fitted.centreX);
  sendWheel(pane, at, 120);
  EXPECT_EQ(form_->zoom(0), 635);
  sendWheel(pane, at, 240);
  EXPECT_EQ(form_->zoom(0), 3 * 635);
  // Half notches add up.
  sendWheel(pane, at, 60);
  EXPECT_EQ(form_->zoom(0), 3 * 635);
  sendWheel(pane, at, 60);
  EXPECT_EQ(form_->zoom(0), 4 * 635);
  sendWheel(pane, at, -120);
  EXPECT_EQ(form_->zoom(0), 3 * 635);
  shown(pane);
  const kernel::ViewTransform zoomed = form_->paneView(0);
  EXPECT_GT(zoomed.scale, fitted.scale * 1.5);
  EXPECT_LT(zoomed.centreX, fitted.centreX);
  EXPECT_EQ(form_->zoom(1), 0);
}

// An Enter event gives pane 1 the keys, and a later move over pane 0 takes them back to pane 0.
TEST_F(PreviewWindowTest, HoveringAPaneGivesItTheKeys) {
  PreviewWindow& view = showPackage("GRID");
  QApplication::setActiveWindow(&view.window());
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(&view.pane(1), &enter);
  EXPECT_EQ(form_->focusedControl(), &form_->ViewPicture[1]);
  sendMove(view.pane(0), QPoint(10, 10));
  EXPECT_EQ(form_->focusedControl(), &form_->ViewPicture[0]);
}

// The press is at y 2 and the move goes to y -38, which is 40 pixels up. The form's top is in
// twips, so the expected value converts the 40 pixels through the desktop's scale, with 1 twip of
// rounding allowed.
TEST_F(PreviewWindowTest, TheSplitterMovesWhereItIsDroppedAndARightClickCentresIt) {
  PreviewWindow& view = showPackage("TWO");
  QWidget& bar = view.splitter();
  const double before = form_->imgSplitterHoriz.top();
  const int paneBefore = view.pane(0).height();
  const int barBefore = bar.y();
  QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 2));
  // The left button is marked as held in the move, so the bar treats it as a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(10, -38), bar.mapToGlobal(QPointF(10, -38)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&bar, &move);
  // The bar followed the pointer: it lies under the pointer as at the press.
  EXPECT_EQ(bar.y(), barBefore - 40);
  QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(10, 2));
  // 40 pixels up.
  EXPECT_NEAR(form_->imgSplitterHoriz.top(), before - desktop_.scale().toTwipsY(40), 1.0);
  EXPECT_EQ(view.pane(0).height(), paneBefore - 40);
  EXPECT_EQ(bar.y(), desktop_.scale().toPixelsY(form_->imgSplitterHoriz.top()));

  QTest::mouseClick(&bar, Qt::RightButton, Qt::NoModifier, QPoint(10, 2));
  // A right click puts the bar's top at half the form's height.
  EXPECT_NEAR(form_->imgSplitterHoriz.top(), form_->height() / 2, 1.0);
}

// 40 dpi is about 1.57 pixels per millimetre and 1200 dpi is about 47.2, so any reported measure
// must fall between the two.
TEST_F(PreviewWindowTest, TrueSizeUsesAPlausibleScreenMeasure) {
  // Between 40 and 1200 dots per inch, whatever the screen reports.
  const double perMillimetre = desktop_.pixelsPerMillimetre();
  EXPECT_GE(perMillimetre, 40.0 / 25.4);
  EXPECT_LE(perMillimetre, 1200.0 / 25.4);
}

// Unloading the form removes its view from the desktop at once. The flush then destroys the window
// queued for deletion before TearDown runs.
TEST_F(PreviewWindowTest, TheWindowGoesWithTheForm) {
  showPackage("TWO");
  ASSERT_NE(desktop_.viewFor(*form_), nullptr);
  form_->Unload();
  EXPECT_EQ(desktop_.viewFor(*form_), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace kov::ui

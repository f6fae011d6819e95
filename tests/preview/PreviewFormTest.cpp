// The preview window alone: entries and captions, drawing flags, the panes'
// zoom, pointer, fit and splitter, placement, load and unload, and what the
// kernel draws into each pane.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PreviewTestSupport.h"
#include "catalogue/ProjectUsage.h"
#include "host/Settings.h"
#include "kernel/RecordingSurface.h"
#include "preview/PreviewObjects.h"
#include "preview/frmPreview.h"

namespace kov::test {
namespace {

using kernel::Primitive;
using preview::PreviewKind;

// Key codes for the main and numeric-keypad plus and minus. The zoom test alternates them to show
// both step alike.
constexpr int kPlus = 43;
constexpr int kMinus = 45;
constexpr int kNumpadPlus = 107;
constexpr int kNumpadMinus = 109;

class PreviewFormTest : public PreviewTest {
 protected:
  // Gives the form its own ExplorerParts and builds a fresh frmPreview for each test.
  void SetUp() override {
    PreviewTest::SetUp();
    parts = std::make_unique<ExplorerParts>(kernel, desktop, support::UserSettings(dir / "user"));
    makeForm();
  }
  void TearDown() override {
    form.reset();
    parts.reset();
  }

  // The owner callbacks read this fixture's fields at call time, so a test can change the explorer
  // placement or toggles before Load or ShowSymsPreview. itemTexts records the index it was asked
  // for and returns texts. form is reset before a new one is built so the old form unloads first.
  void makeForm() {
    preview::PreviewOwner owner;
    owner.explorerPlacement = [this](double& left, double& top, double& width, double& height) {
      left = explorer.left;
      top = explorer.top;
      width = explorer.width;
      height = explorer.height;
    };
    owner.trueSize = [this] { return trueSize; };
    owner.padFrames = [this] { return padFrames; };
    owner.alwaysOnTop = [this] { return alwaysOnTop; };
    owner.previewUnloaded = [this] { ++unloads; };
    owner.itemTexts = [this](PreviewKind, int32_t index) {
      lastIndex = index;
      return texts;
    };
    form.reset();
    form = std::make_unique<preview::frmPreview>(parts->services, parts->presentation, std::move(owner));
  }

  // Finds a design object by kind and name, and fails the test if it is absent.
  int32_t design(int kind, const std::string& name) {
    const int32_t n = catalogue::findInProject(kernel, kind, name);
    EXPECT_GT(n, 0) << name;
    return n;
  }
  // The design's symbol in both panes, loaded and painted once.
  void showDesignSymbol() {
    const int32_t symbol = design(1, "DSYM");
    texts = {"DSYM", "", ""};
    form->Load();
    form->ShowSymsPreview(1, PreviewKind::Symbol, {symbol}, symbol);
    paint(0);
    paint(1);
  }
  // Clears the pane's recording surface and forces a paint. A reference to that surface is
  // returned so a test can inspect what the kernel drew.
  kernel::RecordingSurface& paint(int pane) {
    surfaces[static_cast<std::size_t>(pane)].clear();
    form->PaintPane(pane, surfaces[static_cast<std::size_t>(pane)], true);
    return surfaces[static_cast<std::size_t>(pane)];
  }
  void key(int pane, int code, int shift = 0) {
    controls::KeyEvent event{code, shift};
    form->ViewPicture_KeyDown(pane, event);
  }
  // The pane's smaller side in pixels, at 15 twips per pixel.
  int32_t panePixelsMin(int pane) const {
    const auto& picture = form->ViewPicture[static_cast<std::size_t>(pane)];
    return static_cast<int32_t>(std::min(std::lround(picture.width() / 15), std::lround(picture.height() / 15)));
  }

  // Where the owner reports the explorer to be. The defaults put its right edge at 8800 twips.
  struct Placement {
    double left = 1500, top = 900, width = 7300, height = 4100;
  } explorer;
  bool trueSize = false;
  bool padFrames = false;
  bool alwaysOnTop = false;
  int unloads = 0;
  int32_t lastIndex = 0;
  preview::PreviewItemTexts texts;
  std::unique_ptr<ExplorerParts> parts;
  std::unique_ptr<preview::frmPreview> form;
  std::array<kernel::RecordingSurface, 2> surfaces;
};

// For an Element the second text is split at commas into "(n) name" entries. Other kinds give one
// entry, the name. The index 7 and the second object -73100 are passed through unchanged, and both
// panes become pending.
TEST_F(PreviewFormTest, EntriesAndCaptionFollowTheKind) {
  struct Case {
    PreviewKind kind;
    preview::PreviewItemTexts texts;
    std::vector<int32_t> numbers;
    std::vector<std::string> entries;
    std::string caption;
  };
  const std::vector<Case> cases = {
      {PreviewKind::Element,
       {"QUAD", "U1A,U1B,U1C", "0603"},
       {-73000, -73001, -73002},
       {"(1) U1A", "(2) U1B", "(3) U1C"},
       "Element : QUAD (U1A,U1B,U1C : 0603)"},
      {PreviewKind::Symbol, {"RES", "", ""}, {-73000}, {"RES"}, "Symbol : RES"},
      {PreviewKind::Package, {"0603", "", ""}, {-73100}, {"0603"}, "Package : 0603"},
      {PreviewKind::Padstack, {"VIA", "", ""}, {-73201}, {"VIA"}, "Padstack : VIA"},
  };
  form->Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    texts = c.texts;
    form->ShowSymsPreview(7, c.kind, c.numbers, -73100);
    EXPECT_EQ(lastIndex, 7);
    EXPECT_EQ(form->kind(), c.kind);
    EXPECT_EQ(form->cboSyms.entries(), c.entries);
    EXPECT_EQ(form->cboSyms.listIndex(), 0);
    EXPECT_EQ(form->caption(), c.caption);
    EXPECT_EQ(form->objectNumbers(), c.numbers);
    EXPECT_EQ(form->currentObject(), c.numbers.front());
    EXPECT_EQ(form->secondObject(), -73100);
    EXPECT_TRUE(form->repaintPending(0));
    EXPECT_TRUE(form->repaintPending(1));
  }
}

// Selecting combo index 2 makes numbers[2] current, keeps the second object and marks both panes
// for repaint.
TEST_F(PreviewFormTest, ChoosingAnEntryMakesItsNumberCurrentAndRedrawsBothPanes) {
  texts = {"QUAD", "U1A,U1B,U1C", "0603"};
  form->Load();
  form->ShowSymsPreview(1, PreviewKind::Element, {-73000, -73001, -73002}, -73100);
  paint(0);
  paint(1);
  ASSERT_FALSE(form->repaintPending(0));
  form->cboSyms.userSelect(2);
  EXPECT_EQ(form->currentObject(), -73002);
  EXPECT_EQ(form->secondObject(), -73100);
  EXPECT_TRUE(form->repaintPending(0));
  EXPECT_TRUE(form->repaintPending(1));
}

TEST_F(PreviewFormTest, DrawingFlagsComeFromTheExplorersToggles) {
  struct Case {
    bool trueSize, padFrames;
    int32_t flags;
  };
  // Across the four combinations, padFrames adds 128 and trueSize clears 32: false/false 32,
  // true/false 0, false/true 160, true/true 128.
  const std::vector<Case> cases = {{false, false, 32}, {true, false, 0}, {false, true, 160}, {true, true, 128}};
  form->Load();
  for (const Case& c : cases) {
    trueSize = c.trueSize;
    padFrames = c.padFrames;
    form->ShowSymsPreview(1, PreviewKind::Symbol, {-73000}, -73000);
    EXPECT_EQ(form->drawingFlags(), c.flags) << c.trueSize << c.padFrames;
  }
}

// Each key step adds 635, and four steps (2540) double the scale, so the scale is the base times
// 2^(zoom/2540). The limit is the zoom where the smaller pane side would span 2540 units, floored.
// It is checked both for the fitted base scale and for the fixed true-size one.
TEST_F(PreviewFormTest, ZoomStepsUpToTheLimitAndDownToZero) {
  for (const bool fitted : {true, false}) {
    SCOPED_TRACE(fitted ? "fitted" : "true size");
    trueSize = !fitted;
    showDesignSymbol();
    const kernel::ViewTransform base = form->paneView(0);
    const double baseScale = fitted ? base.scale : (96.0 / 25.4) / 10000;
    EXPECT_NEAR(base.scale, baseScale, baseScale * 1e-9);
    // The limit: the zoom at which the smaller side would show 2540 units.
    const int32_t limit = form->zoomLimit(0);
    const double expected = std::floor(2540 * std::log2(panePixelsMin(0) / (2540 * baseScale)));
    EXPECT_NEAR(limit, expected, 1);
    ASSERT_GT(limit, 4 * 635);

    int32_t previous = 0;
    // Presses alternate the two plus keys. Each adds 635 until the last step is clamped to the
    // limit, and 100 presses bound the loop.
    for (int press = 0; press < 100 && form->zoom(0) < limit; ++press) {
      key(0, press % 2 == 0 ? kPlus : kNumpadPlus);
      EXPECT_EQ(form->zoom(0), std::min(previous + 635, limit));
      previous = form->zoom(0);
    }
    EXPECT_EQ(form->zoom(0), limit);
    // At the limit a further plus changes nothing. Zoom is kept per pane, so pane 1 stays at 0.
    key(0, kPlus);
    EXPECT_EQ(form->zoom(0), limit);
    EXPECT_EQ(form->zoom(1), 0);  // the other pane keeps its own

    // Down by single steps from the limit.
    key(0, kNumpadMinus);
    EXPECT_EQ(form->zoom(0), limit - 635);
    key(0, kMinus);
    EXPECT_EQ(form->zoom(0), limit - 2 * 635);

    // Four steps double the magnification.
    key(0, controls::kKeyHome, controls::kCtrlMask);
    for (int press = 0; press < 4; ++press) key(0, kPlus);
    ASSERT_EQ(form->zoom(0), 4 * 635);
    paint(0);
    EXPECT_NEAR(form->paneView(0).scale, 2 * baseScale, baseScale * 1e-9);
    // Ten minus presses from 2540 stop at 0, not below.
    for (int press = 0; press < 10; ++press) key(0, kMinus);
    EXPECT_EQ(form->zoom(0), 0);
  }
}

// A pointer move stores logical coordinates with y negated. The pane centre pixel maps to
// (centreX, -centreY). Far outside pixels are clamped to ±220000000, and the moved pane takes
// focus.
TEST_F(PreviewFormTest, ThePointerIsStoredInLogicalUnitsWithYDownAndLimited) {
  trueSize = true;
  showDesignSymbol();
  const kernel::ViewTransform view = form->paneView(1);
  struct Case {
    int32_t x, y;
    kernel::LogicalPoint expected;
  };
  const double cx = view.centreX, cy = view.centreY;
  const std::vector<Case> cases = {
      {view.width / 2,
       view.height / 2,
       {static_cast<int32_t>(std::lround(cx)), static_cast<int32_t>(-std::lround(cy))}},
      {100000, -100000, {220000000, -220000000}},
      {-100000, 100000, {-220000000, 220000000}},
  };
  for (const Case& c : cases) {
    form->ViewPicture_MouseMove(1, c.x, c.y);
    EXPECT_EQ(form->lastPointer(1), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(form->focusedControl(), &form->ViewPicture[1]);
  }
  EXPECT_EQ(form->lastPointer(0), kernel::LogicalPoint{});
  // Minimised: focus, but no new position.
  form->setWindowState(controls::WindowState::Minimized);
  form->ViewPicture_MouseMove(0, 10, 10);
  EXPECT_EQ(form->focusedControl(), &form->ViewPicture[0]);
  EXPECT_EQ(form->lastPointer(0), kernel::LogicalPoint{});
}

// After two pluses the next paint centres on the stored pointer, with y negated back, and the
// scale grows. Home without Ctrl is ignored. Ctrl+Home returns the zoom to 0 and repaints to the
// identical fitted view.
TEST_F(PreviewFormTest, ZoomCentresOnTheLastPointerAndCtrlHomeFitsAgain) {
  showDesignSymbol();
  const kernel::ViewTransform fitted = form->paneView(0);
  form->ViewPicture_MouseMove(0, 20, 30);
  const kernel::LogicalPoint pointer = form->lastPointer(0);
  key(0, kPlus);
  key(0, kPlus);
  EXPECT_TRUE(form->repaintPending(0));
  paint(0);
  EXPECT_EQ(form->paneView(0).centreX, pointer.x);
  EXPECT_EQ(form->paneView(0).centreY, -pointer.y);
  EXPECT_GT(form->paneView(0).scale, fitted.scale);

  // Home alone does nothing; Ctrl+Home fits.
  key(0, controls::kKeyHome);
  EXPECT_EQ(form->zoom(0), 2 * 635);
  key(0, controls::kKeyHome, controls::kCtrlMask);
  EXPECT_EQ(form->zoom(0), 0);
  EXPECT_TRUE(form->repaintPending(0));
  paint(0);
  EXPECT_EQ(form->paneView(0), fitted);
}

// A wheel delta of 2 steps the zoom twice and records the pointer at the given pixel, which
// becomes the centre. A delta of -5 goes below zero and is clamped at 0.
TEST_F(PreviewFormTest, TheWheelZoomsAtThePointer) {
  showDesignSymbol();
  form->ViewPicture_Wheel(1, 2, 40, 50);
  EXPECT_EQ(form->zoom(1), 2 * 635);
  const kernel::LogicalPoint pointer = form->lastPointer(1);
  paint(1);
  EXPECT_EQ(form->paneView(1).centreX, pointer.x);
  form->ViewPicture_Wheel(1, -5, 40, 50);
  EXPECT_EQ(form->zoom(1), 0);
}

// The splitter starts at half the form's height. The upper pane ends at its top, and the lower
// pane begins below it and reaches the form's bottom.
TEST_F(PreviewFormTest, TheSplitterMovesByDragAndCentresOnARightClick) {
  form->Load();
  const double height = form->height();
  EXPECT_DOUBLE_EQ(form->imgSplitterHoriz.top(), height / 2);
  form->MoveSplitter(3000);
  EXPECT_DOUBLE_EQ(form->imgSplitterHoriz.top(), 3000);
  EXPECT_DOUBLE_EQ(form->ViewPicture[0].top() + form->ViewPicture[0].height(), 3000);
  EXPECT_DOUBLE_EQ(form->ViewPicture[1].top(), 3000 + form->imgSplitterHoriz.height());
  EXPECT_DOUBLE_EQ(form->ViewPicture[1].top() + form->ViewPicture[1].height(), height);

  // Dropped over the lower pane, at 200 twips into it.
  form->ViewPicture[1].userDragDrop(form->imgSplitterHoriz, 100, 200);
  EXPECT_DOUBLE_EQ(form->imgSplitterHoriz.top(), 3000 + form->imgSplitterHoriz.height() + 200);
  // Another control dropped there moves nothing.
  const double before = form->imgSplitterHoriz.top();
  form->ViewPicture[0].userDragDrop(form->cboSyms, 0, 10);
  EXPECT_DOUBLE_EQ(form->imgSplitterHoriz.top(), before);

  // The left button leaves it; the right one centres it.
  form->imgSplitterHoriz.userMouseUp({1, 0, 10, 10});
  EXPECT_DOUBLE_EQ(form->imgSplitterHoriz.top(), before);
  form->imgSplitterHoriz.userMouseUp({controls::kRightButton, 0, 10, 10});
  EXPECT_DOUBLE_EQ(form->imgSplitterHoriz.top(), height / 2);
  // Never above the combo box nor below the window.
  form->MoveSplitter(-500);
  EXPECT_GE(form->imgSplitterHoriz.top(), form->cboSyms.height());
  form->MoveSplitter(height * 3);
  EXPECT_LE(form->imgSplitterHoriz.top() + form->imgSplitterHoriz.height(), height);
}

// The panes take the new width, and the lower pane ends at the new height. After the repaint the
// view is 400 pixels wide (6000 twips / 15).
TEST_F(PreviewFormTest, ResizingLaysThePanesOutAndRedraws) {
  showDesignSymbol();
  const kernel::ViewTransform before = form->paneView(0);
  form->userResize(6000, 8000);
  EXPECT_DOUBLE_EQ(form->ViewPicture[0].width(), 6000);
  EXPECT_DOUBLE_EQ(form->ViewPicture[1].top() + form->ViewPicture[1].height(), 8000);
  EXPECT_TRUE(form->repaintPending(0));
  EXPECT_TRUE(form->repaintPending(1));
  paint(0);
  EXPECT_EQ(form->paneView(0).width, 400);
  EXPECT_NE(form->paneView(0), before);
}

TEST_F(PreviewFormTest, WithoutASavedPlacementThePreviewOpensBesideTheExplorer) {
  // Work area: 40..1040 pixels wide at 15 twips a pixel, right edge 15600.
  struct Case {
    double explorerLeft;
    double expectedLeft;
  };
  // The work area's right edge is 15600 twips, and the explorer is 7300 wide. At left 8299 the
  // right edge 15599 is still inside, so the preview goes beside it. At 8300 the right edge
  // reaches 15600, so the preview takes the explorer's left.
  const std::vector<Case> cases = {{1500, 1500 + 7300}, {8299, 8299 + 7300}, {8300, 8300}, {9000, 9000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.explorerLeft);
    explorer.left = c.explorerLeft;
    makeForm();
    form->Load();
    EXPECT_DOUBLE_EQ(form->left(), c.expectedLeft);
    EXPECT_DOUBLE_EQ(form->top(), explorer.top);
    EXPECT_DOUBLE_EQ(form->height(), explorer.height);
    EXPECT_DOUBLE_EQ(form->width(), preview::frmPreview::kDesignWidth);
    // Destroying the form here writes nothing, so the next case has no saved placement.
    form.reset();  // no unload: nothing saved
  }
}

// Unload saves the moved placement, and a new form loads it back. A form left at 15500 is almost
// outside the 15600 work area, so it reverts to beside the explorer.
TEST_F(PreviewFormTest, ASavedPlacementIsUsedUnlessItLiesOutsideTheWorkArea) {
  form->Load();
  form->move(2000, 1200, 5000, 7000);
  form->Unload();
  makeForm();
  form->Load();
  EXPECT_DOUBLE_EQ(form->left(), 2000);
  EXPECT_DOUBLE_EQ(form->top(), 1200);
  EXPECT_DOUBLE_EQ(form->width(), 5000);
  EXPECT_DOUBLE_EQ(form->height(), 7000);
  // Almost outside: the default beside the explorer.
  form->move(15500, 1200, 5000, 7000);
  form->Unload();
  makeForm();
  form->Load();
  EXPECT_DOUBLE_EQ(form->left(), explorer.left + explorer.width);
  EXPECT_DOUBLE_EQ(form->top(), explorer.top);
}

// Show loads once and gets one device context per pane. A second Show adds none. Unload deletes
// both contexts, calls previewUnloaded once and saves the placement. A second Unload is a no-op.
TEST_F(PreviewFormTest, LoadAndUnloadHoldOneContextPerPane) {
  alwaysOnTop = true;
  form->Show();
  EXPECT_TRUE(form->loaded());
  EXPECT_TRUE(form->visible());
  EXPECT_TRUE(form->topmost());
  EXPECT_EQ(form->caption(), "Preview");
  EXPECT_EQ(kernel.calls("G_GetDC"), 2);
  EXPECT_EQ(desktop.logCount("load frmPreview"), 1);
  form->Show();  // loaded once
  EXPECT_EQ(kernel.calls("G_GetDC"), 2);

  form->Unload();
  EXPECT_FALSE(form->loaded());
  EXPECT_FALSE(form->visible());
  EXPECT_EQ(unloads, 1);
  EXPECT_EQ(kernel.calls("G_DeleteDC"), 2);
  EXPECT_EQ(kernel.failures("G_DeleteDC"), 0);
  EXPECT_EQ(desktop.logCount("unload frmPreview"), 1);
  EXPECT_FALSE(host::getUserSetting(parts->services, "frmPreview_TOP", "").empty());
  // Nothing is painted without a context.
  EXPECT_FALSE(form->PaintPane(0, surfaces[0], true));
  form->Unload();
  EXPECT_EQ(unloads, 1);
}

TEST_F(PreviewFormTest, AUserCloseUnloadsAndADroppedFormLetsGoOfItsWindow) {
  form->Show();
  EXPECT_TRUE(form->userRequestClose());
  EXPECT_FALSE(form->loaded());
  EXPECT_EQ(unloads, 1);

  // Destroying a shown form unloads it too: a second unload log and two more context deletions,
  // four in all.
  form->Show();
  form.reset();
  EXPECT_EQ(desktop.logCount("unload frmPreview"), 2);
  EXPECT_EQ(kernel.calls("G_DeleteDC"), 4);
}

TEST_F(PreviewFormTest, PanesPaintOnlyWhenPendingUnlessForced) {
  showDesignSymbol();
  kernel::RecordingSurface surface;
  // Without a pending repaint and without force, PaintPane draws nothing and returns false. A key
  // press makes it pending, and one paint clears that. Force paints again. Pane index 2 is out of
  // range and returns false.
  EXPECT_FALSE(form->PaintPane(0, surface));
  EXPECT_TRUE(surface.primitives().empty());
  key(0, kPlus);
  EXPECT_TRUE(form->PaintPane(0, surface));
  EXPECT_FALSE(form->repaintPending(0));
  EXPECT_EQ(surface.count(Primitive::Kind::Begin), 1u);
  EXPECT_TRUE(form->PaintPane(0, surface, true));
  EXPECT_EQ(surface.count(Primitive::Kind::Begin), 2u);
  EXPECT_FALSE(form->PaintPane(2, surface, true));
}

TEST_F(PreviewFormTest, PaneOneDrawsEveryLayerOnItsOwnBackgroundAndRestoresTheLayers) {
  // Inner copper hidden in the design.
  kernel::LayerTable table;
  ASSERT_GT(real.DB_GetLayerTable(table), 0);
  bool found = false;
  for (int32_t i = 0; i < table.count; ++i) {
    if (table.entries[static_cast<std::size_t>(i)].number == kInnerCopper) {
      table.entries[static_cast<std::size_t>(i)].visible = false;
      found = true;
    }
  }
  ASSERT_TRUE(found);
  ASSERT_GT(real.DB_SetLayerTable(table), 0);
  kernel::LayerTable saved;
  real.DB_GetLayerTable(saved);

  const int32_t package = design(2, "DPKG");
  texts = {"DPKG", "", ""};
  form->Load();
  form->ShowSymsPreview(1, PreviewKind::Package, {package}, package);
  // Pane 0 follows the design's layer visibility on the normal preview background. Pane 1 draws
  // every layer, inner copper included, on its own background. The layer table afterwards equals
  // the saved one.
  const kernel::RecordingSurface& top = paint(0);
  const kernel::RecordingSurface& all = paint(1);

  ASSERT_FALSE(top.primitives().empty());
  ASSERT_FALSE(all.primitives().empty());
  EXPECT_EQ(top.primitives().front().colour, kernel::kernelColour(kernel::kColourPreviewBackground));
  EXPECT_EQ(all.primitives().front().colour, kernel::kernelColour(kernel::kColourPreviewAllLayersBackground));
  EXPECT_EQ(top.primitives().back().kind, Primitive::Kind::End);
  EXPECT_FALSE(top.onLayer(kTopCopper).empty());
  EXPECT_TRUE(top.onLayer(kInnerCopper).empty());
  EXPECT_FALSE(all.onLayer(kInnerCopper).empty());
  kernel::LayerTable after;
  real.DB_GetLayerTable(after);
  EXPECT_EQ(after, saved);
}

TEST_F(PreviewFormTest, NoObjectPaintsTheBackgroundAlone) {
  form->Load();
  // Object number 0 gives each pane only its Begin and End primitives.
  form->ShowSymsPreview(1, PreviewKind::Symbol, {0}, 0);
  for (int pane = 0; pane < 2; ++pane) {
    const kernel::RecordingSurface& surface = paint(pane);
    ASSERT_EQ(surface.primitives().size(), 2u) << pane;
    EXPECT_EQ(surface.primitives()[0].kind, Primitive::Kind::Begin);
    EXPECT_EQ(surface.primitives()[1].kind, Primitive::Kind::End);
  }
}

TEST_F(PreviewFormTest, APadstackIsDrawnThroughItsTemporarySymbol) {
  preview::PreviewSources sources;
  // The padstack library is placed in search slot 3. collect wraps VIA into kTempObject2, which is
  // then drawn with top-copper primitives and one hole.
  sources.search[3] = {libPath("PADS.PADSTACK")};
  preview::PreviewRequest request;
  request.kind = PreviewKind::Padstack;
  request.name = "VIA";
  const preview::PreviewObjectsResult objects = preview::PreviewObjects(kernel).collect(request, sources);
  ASSERT_EQ(objects.numbers, std::vector<int32_t>{kernel::kTempObject2});
  texts = {"VIA", "", ""};
  form->Load();
  form->ShowSymsPreview(1, PreviewKind::Padstack, objects.numbers, objects.second);
  const kernel::RecordingSurface& surface = paint(1);
  // Its rectangle on top copper and its drill hole.
  EXPECT_FALSE(surface.onLayer(kTopCopper).empty());
  EXPECT_EQ(surface.count(Primitive::Kind::Hole), 1u);
}

}  // namespace
}  // namespace kov::test

/*
 * Runs the preview form. ShowSymsPreview stores the object numbers and the second object, fills
 * cboSyms and the caption, and marks both panes pending; a later PaintPane draws a pane's object
 * through that pane's PaneSurface into the caller's surface. Each Pane keeps its own kernel
 * context, a cached fit and zoom limit, zoom and centre, and the last pointer in logical units.
 * The fit is dropped on resize, layout change or resetView and rebuilt lazily by ensureFit. Load
 * must come first: it creates the contexts, and PaintPane paints nothing while the form is
 * unloaded.
 */
#include "preview/frmPreview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/Localise.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "host/Settings.h"
#include "kernel/Kernel.h"
#include "preview/PreviewPainting.h"

namespace kov::preview {

namespace {

// Layout in twips.
constexpr double kComboHeight = 315;
// The splitter bar's height; LayoutPanes keeps the bar between the combo box's bottom and this far
// above the inner bottom.
constexpr double kSplitterHeight = 75;

// Four zoom steps double the magnification.
constexpr double kZoomDoubling = 2540;
// The deepest zoom still shows this many logical units across the pane's smaller side.
constexpr double kLeastVisible = 2540;
// Logical units per millimetre.
constexpr double kUnitsPerMillimetre = 10000;

constexpr int kKeyPlus = 43;
constexpr int kKeyMinus = 45;
constexpr int kKeyNumpadPlus = 107;
constexpr int kKeyNumpadMinus = 109;

// Clamps to ±kPointerLimit before rounding, so the cast to int32_t cannot overflow; 3e9 becomes
// 220000000.
int32_t clampPointer(double value) {
  const double limited = std::clamp(value, -static_cast<double>(frmPreview::kPointerLimit),
                                    static_cast<double>(frmPreview::kPointerLimit));
  return static_cast<int32_t>(std::lround(limited));
}

}  // namespace

// Splits at every comma and trims only spaces: " A, ,B ," gives {"A", "B"}, and an empty field
// gives an empty vector.
std::vector<std::string> splitSymbolField(std::string_view field) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= field.size()) {
    const std::size_t comma = field.find(',', start);
    std::string_view part =
        field.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty()) names.emplace_back(part);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return names;
}

// Each pane's kernel context is bound to one of these in Load; PaintPane sets target only for the
// length of a paint, so primitives arriving at any other time are dropped.
class frmPreview::PaneSurface final : public kernel::DrawSurface {
 public:
  kernel::DrawSurface* target = nullptr;

  void begin(const kernel::ViewTransform& view, kernel::Rgb background) override {
    if (target != nullptr) target->begin(view, background);
  }
  void line(kernel::LogicalPoint a, kernel::LogicalPoint b, const kernel::Pen& pen) override {
    if (target != nullptr) target->line(a, b, pen);
  }
  void polyline(const std::vector<kernel::LogicalPoint>& points, const kernel::Pen& pen) override {
    if (target != nullptr) target->polyline(points, pen);
  }
  void polygon(const std::vector<kernel::LogicalPoint>& points, const kernel::Pen& pen) override {
    if (target != nullptr) target->polygon(points, pen);
  }
  void rectangle(kernel::LogicalPoint centre, int32_t width, int32_t height, int32_t rotation,
                 const kernel::Pen& pen) override {
    if (target != nullptr) target->rectangle(centre, width, height, rotation, pen);
  }
  void roundedRectangle(kernel::LogicalPoint centre, int32_t width, int32_t height, int32_t radius, int32_t rotation,
                        const kernel::Pen& pen) override {
    if (target != nullptr) target->roundedRectangle(centre, width, height, radius, rotation, pen);
  }
  void circle(kernel::LogicalPoint centre, int32_t radius, const kernel::Pen& pen) override {
    if (target != nullptr) target->circle(centre, radius, pen);
  }
  void arc(kernel::LogicalPoint centre, int32_t radius, int32_t startAngle, int32_t sweepAngle,
           const kernel::Pen& pen) override {
    if (target != nullptr) target->arc(centre, radius, startAngle, sweepAngle, pen);
  }
  void text(kernel::LogicalPoint at, const std::string& text, int32_t height, kernel::TextAnchor anchor,
            int32_t rotation, const kernel::Pen& pen) override {
    if (target != nullptr) target->text(at, text, height, anchor, rotation, pen);
  }
  void hole(kernel::LogicalPoint centre, int32_t width, int32_t height, int32_t rotation, kernel::Rgb colour) override {
    if (target != nullptr) target->hole(centre, width, height, rotation, colour);
  }
  void end() override {
    if (target != nullptr) target->end();
  }
};

frmPreview::frmPreview(host::Services& services, const host::Presentation& presentation, PreviewOwner owner)
    : controls::Form("frmPreview"),
      cboSyms("cboSyms"),
      ViewPicture{{controls::PictureBox("ViewPicture", 0), controls::PictureBox("ViewPicture", 1)}},
      imgSplitterHoriz("imgSplitterHoriz"),
      services_(services),
      presentation_(presentation),
      owner_(std::move(owner)) {
  // The slots exist from construction, before Load hands their addresses to G_GetDC, and they
  // outlive every context, which releaseContexts deletes first.
  slots_[0] = std::make_unique<PaneSurface>();
  slots_[1] = std::make_unique<PaneSurface>();
  createControls();
  wireEvents();
}

// A window still showing the form lets go of it before its controls go; the
// kernel keeps no context over the pane surfaces.
frmPreview::~frmPreview() {
  // An unloaded form holds no contexts and is not registered with the desktop, so there is nothing
  // to release.
  if (!loaded_) return;
  releaseContexts();
  services_.desktop.formUnloaded(*this);
}

void frmPreview::createControls() {
  addControl(cboSyms);
  addControl(ViewPicture[0]);
  addControl(ViewPicture[1]);
  addControl(imgSplitterHoriz);
  setCaption("Preview");
  setTag(kCaptionId);
  setVisible(false);
  move(0, 0, kDesignWidth, kDesignHeight);
}

void frmPreview::wireEvents() {
  // LayoutPanes drops the fit of, and redraws, each pane whose rectangle changed.
  onResize = [this] { LayoutPanes(); };
  // A user close unloads: the explorer's toggle goes off.
  onQueryUnload = [this](bool& cancel) {
    cancel = false;
    Unload();
  };
  cboSyms.onClick = [this] { cboSyms_Click(); };
  imgSplitterHoriz.onMouseUp = [this](const controls::MouseEvent& event) { imgSplitterHoriz_MouseUp(event); };
  for (int pane = 0; pane < 2; ++pane) {
    controls::PictureBox& picture = ViewPicture[static_cast<std::size_t>(pane)];
    // Only a drop from the splitter moves it; y is relative to the picture, so adding its top
    // gives form coordinates. The reference captures an element of the member array, which lives
    // as long as the form.
    picture.onDragDrop = [this, &picture](controls::Control& source, double /*x*/, double y) {
      if (&source == &imgSplitterHoriz) MoveSplitter(picture.top() + y);
    };
    picture.onResize = [this, pane] {
      // The fit and zoom limit depend on the pane's pixel size.
      panes_[static_cast<std::size_t>(pane)].fitValid = false;
      redraw(pane);
    };
  }
}

// --- lifecycle

void frmPreview::Load() {
  // Repeated calls do nothing, so a context is never fetched twice for a pane.
  if (loaded_) return;
  loaded_ = true;
  services_.desktop.formLoaded(*this);
  host::LocaliseForm(services_, presentation_, *this);
  for (std::size_t pane = 0; pane < 2; ++pane) {
    // The slot forwards nothing until PaintPane binds a surface.
    slots_[pane]->target = nullptr;
    panes_[pane].dc = services_.kernel.G_GetDC(slots_[pane].get());
  }
  int32_t savedTop = 0, savedLeft = 0, savedWidth = 0, savedHeight = 0;
  if (host::GetWindowPlacement(services_, *this, savedTop, savedLeft, savedWidth, savedHeight)) {
    move(savedLeft, savedTop, savedWidth, savedHeight);
  } else {
    placeBesideExplorer();
  }
  // The splitter starts at half the form height on every load; LayoutPanes then clamps it.
  splitterTop_ = height() / 2;
  LayoutPanes();
  for (controls::PictureBox& picture : ViewPicture) picture.setMousePointer(controls::MousePointer::Arrow);
  // Topmost only when the owner supplies the callback and it returns true.
  setTopmost(owner_.alwaysOnTop && owner_.alwaysOnTop());
}

// At the explorer's top and height, right beside it, or over its left edge
// when its right edge is at or beyond the work area's.
void frmPreview::placeBesideExplorer() {
  // Without an owner callback the form goes to the top left at its design width and height.
  double explorerLeft = 0, explorerTop = 0, explorerWidth = 0, explorerHeight = kDesignHeight;
  if (owner_.explorerPlacement) owner_.explorerPlacement(explorerLeft, explorerTop, explorerWidth, explorerHeight);
  const host::PixelRect work = services_.desktop.workArea();
  // The work area is in pixels and the explorer in twips. At 15 twips per pixel a right edge of
  // 1920 is 28800; an explorer at left 24000 with width 4800 gives beside 28800, so the form is
  // placed at 24000, over the explorer.
  const double workRight = work.right * services_.desktop.twipsPerPixelX();
  const double beside = explorerLeft + explorerWidth;
  move(beside >= workRight ? explorerLeft : beside, explorerTop, kDesignWidth, explorerHeight);
}

void frmPreview::Unload() {
  if (!loaded_) return;
  host::SaveWindowPlacement(services_, *this);
  setVisible(false);
  if (owner_.previewUnloaded) owner_.previewUnloaded();
  releaseContexts();
  // Cleared only after the contexts are released, so a second Unload or the destructor returns
  // early instead of releasing or unregistering twice.
  loaded_ = false;
  services_.desktop.formUnloaded(*this);
}

void frmPreview::releaseContexts() {
  for (std::size_t pane = 0; pane < 2; ++pane) {
    // A zero context was never obtained and is not deleted.
    if (panes_[pane].dc != 0) services_.kernel.G_DeleteDC(panes_[pane].dc);
    panes_[pane].dc = 0;
    slots_[pane]->target = nullptr;
  }
}

void frmPreview::Show() {
  if (!loaded_) Load();
  setVisible(true);
}

void frmPreview::Hide() { setVisible(false); }

// --- the objects

void frmPreview::ShowSymsPreview(int32_t elementIndex, PreviewKind kind, const std::vector<int32_t>& numbers,
                                 int32_t secondObject) {
  // Rebuilt from the owner's toggles on every call; a missing trueSize callback counts as false,
  // so kDrawNotTrueSize is set.
  flags_ = 0;
  if (owner_.padFrames && owner_.padFrames()) flags_ |= kernel::kDrawPadFrames;
  if (!(owner_.trueSize && owner_.trueSize())) flags_ |= kernel::kDrawNotTrueSize;
  cboSyms.clear();
  kind_ = kind;
  numbers_ = numbers;
  second_ = secondObject;
  // An empty list makes the current object 0, which PaintPane shows as background alone.
  current_ = numbers_.empty() ? 0 : numbers_.front();

  PreviewItemTexts texts;
  if (owner_.itemTexts) texts = owner_.itemTexts(kind, elementIndex);
  // Non-element kinds with no name from the owner use the kernel's name of the current object;
  // elements keep what the owner gave.
  if (texts.name.empty() && kind != PreviewKind::Element && current_ != 0) {
    if (const char* name = services_.kernel.O_GetName(current_); name != nullptr) texts.name = name;
  }
  switch (kind) {
    case PreviewKind::Element: {
      const std::vector<std::string> names = splitSymbolField(texts.symbol);
      // Entries are numbered from 1, as "(1) A". They come from the Symbol text, not from numbers,
      // so the two lists can differ in length; cboSyms_Click ignores indices past numbers_.
      for (std::size_t n = 0; n < names.size(); ++n) cboSyms.add("(" + std::to_string(n + 1) + ") " + names[n]);
      setCaption(services_.message("Element : ", "34116") + texts.name + " (" + texts.symbol + " : " + texts.package +
                 ")");
      break;
    }
    case PreviewKind::Symbol:
      cboSyms.add(texts.name);
      setCaption(services_.message("Symbol : ", "4586") + texts.name);
      break;
    case PreviewKind::Package:
      cboSyms.add(texts.name);
      setCaption(services_.message("Package : ", "99802") + texts.name);
      break;
    case PreviewKind::Padstack:
      cboSyms.add(texts.name);
      setCaption(services_.message("Padstack : ", "991005") + texts.name);
      break;
  }
  cboSyms.setListIndex(cboSyms.count() > 0 ? 0 : -1);
  // Both panes return to the fit with the pointer forgotten, so the next zoom centres on the
  // view's centre rather than an old object's pointer.
  for (int pane = 0; pane < 2; ++pane) {
    resetView(pane);
    panes_[static_cast<std::size_t>(pane)].pointerSet = false;
    redraw(pane);
  }
}

void frmPreview::cboSyms_Click() {
  const int index = cboSyms.listIndex();
  if (index < 0 || index >= static_cast<int>(numbers_.size())) return;
  current_ = numbers_[static_cast<std::size_t>(index)];
  // Only pane 0 loses its zoom; pane 1 keeps its view but is redrawn as well.
  resetView(0);
  panes_[0].pointerSet = false;
  redraw(0);
  redraw(1);
}

// --- state

int32_t frmPreview::zoom(int pane) const { return validPane(pane) ? panes_[static_cast<std::size_t>(pane)].zoom : 0; }

int32_t frmPreview::zoomLimit(int pane) const {
  return validPane(pane) ? panes_[static_cast<std::size_t>(pane)].limit : 0;
}

kernel::LogicalPoint frmPreview::lastPointer(int pane) const {
  return validPane(pane) ? panes_[static_cast<std::size_t>(pane)].pointer : kernel::LogicalPoint{};
}

bool frmPreview::repaintPending(int pane) const {
  return validPane(pane) && panes_[static_cast<std::size_t>(pane)].pending;
}

kernel::ViewTransform frmPreview::paneView(int pane) const {
  return validPane(pane) ? panes_[static_cast<std::size_t>(pane)].view : kernel::ViewTransform{};
}

// --- views and zoom

void frmPreview::panePixels(int pane, int32_t& width, int32_t& height) const {
  const controls::PictureBox& picture = ViewPicture[static_cast<std::size_t>(pane)];
  const double tppX = services_.desktop.twipsPerPixelX();
  const double tppY = services_.desktop.twipsPerPixelY();
  // A non-positive twips-per-pixel falls back to 15, and the result is at least 1 pixel, which
  // keeps the divisions in ensureFit and storePointer away from zero; 4800 twips at 15 gives 320.
  width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(picture.width() / (tppX > 0 ? tppX : 15))));
  height = std::max<int32_t>(1, static_cast<int32_t>(std::lround(picture.height() / (tppY > 0 ? tppY : 15))));
}

void frmPreview::ensureFit(int pane) {
  Pane& p = panes_[static_cast<std::size_t>(pane)];
  // Stays cached until resetView, a picture resize or a layout change clears fitValid.
  if (p.fitValid) return;
  int32_t width = 0, height = 0;
  panePixels(pane, width, height);
  p.fit = fitObjectView(services_.kernel, paneObject(pane), width, height);
  // Fit mode uses the fitted scale; true size uses pixels per millimetre / 10000, so 3.78 px/mm
  // gives 0.000378 pixels per unit.
  p.baseScale = (flags_ & kernel::kDrawNotTrueSize) != 0
                    ? p.fit.scale
                    : services_.desktop.pixelsPerMillimetre() / kUnitsPerMillimetre;
  // The negated comparison also catches NaN.
  if (!(p.baseScale > 0)) p.baseScale = p.fit.scale > 0 ? p.fit.scale : 1;
  // The zoom at which the smaller side would show kLeastVisible units.
  const double ratio = std::min(width, height) / (kLeastVisible * p.baseScale);
  // With a 320 × 400 pane and base scale 0.000378, ratio = 320 / 0.96 ≈ 333.3, log2 ≈ 8.381 and
  // the limit is floor(2540 × 8.381) ≈ 21288; at that zoom 320 pixels show 2540 units. A ratio of
  // 1 or less allows no zoom in.
  const double limit = ratio > 1 ? std::floor(kZoomDoubling * std::log2(ratio)) : 0;
  p.limit = static_cast<int32_t>(std::min(limit, static_cast<double>(std::numeric_limits<int32_t>::max())));
  // A zoom kept from before is cut to the new limit.
  p.zoom = std::min(p.zoom, p.limit);
  p.fitValid = true;
}

kernel::ViewTransform frmPreview::currentView(int pane) {
  ensureFit(pane);
  const Pane& p = panes_[static_cast<std::size_t>(pane)];
  // Centre from the fit unless a zoom chose one; the pixel size is read afresh on each call.
  kernel::ViewTransform view = p.fit;
  panePixels(pane, view.width, view.height);
  if (p.centred) {
    view.centreX = p.centreX;
    view.centreY = p.centreY;
  }
  view.scale = p.baseScale * std::exp2(p.zoom / kZoomDoubling);
  return view;
}

void frmPreview::resetView(int pane) {
  Pane& p = panes_[static_cast<std::size_t>(pane)];
  p.zoom = 0;
  p.centred = false;
  p.fitValid = false;
}

void frmPreview::redraw(int pane) {
  panes_[static_cast<std::size_t>(pane)].pending = true;
  ViewPicture[static_cast<std::size_t>(pane)].requestRepaint();
}

void frmPreview::zoomBy(int pane, int steps) {
  ensureFit(pane);
  Pane& p = panes_[static_cast<std::size_t>(pane)];
  // Taken before the zoom changes, so a zoom without a pointer keeps the centre the view already
  // had.
  const kernel::ViewTransform before = currentView(pane);
  // Computed in 64 bits so a large step count cannot overflow; the clamp to 0..limit never lets
  // the view shrink below the base scale.
  const int64_t wanted = static_cast<int64_t>(p.zoom) + static_cast<int64_t>(steps) * kZoomStep;
  p.zoom = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, p.limit));
  // Centred on the last pointer position; its vertical coordinate grows downwards.
  if (p.pointerSet) {
    p.centreX = p.pointer.x;
    // The stored y is the negated logical y, so negating it again gives the view's centre
    // coordinate.
    p.centreY = -static_cast<double>(p.pointer.y);
  } else {
    p.centreX = before.centreX;
    p.centreY = before.centreY;
  }
  p.centred = true;
  redraw(pane);
}

void frmPreview::storePointer(int pane, int32_t x, int32_t y) {
  Pane& p = panes_[static_cast<std::size_t>(pane)];
  double lx = 0, ly = 0;
  int32_t kx = x, ky = y;
  // The kernel converts in place, but only once the pane has a context and a picture, since p.view
  // is set by PaintPane.
  if (p.dc != 0 && p.view.width > 0 && services_.kernel.G_DPtoLP(p.dc, kx, ky) > 0) {
    lx = kx;
    ly = ky;
  } else {
    // No picture in the kernel yet: the pane's own view, y growing downwards too.
    const kernel::ViewTransform view = p.view.width > 0 ? p.view : currentView(pane);
    // With centre 0, width 320 and scale 0.1, x = 260 gives (260 − 160) / 0.1 = 1000.
    lx = view.centreX + (x - view.width / 2.0) / view.scale;
    ly = -(view.centreY + (view.height / 2.0 - y) / view.scale);
  }
  p.pointer = {clampPointer(lx), clampPointer(ly)};
  p.pointerSet = true;
}

// --- user actions

void frmPreview::ViewPicture_MouseMove(int pane, int32_t x, int32_t y) {
  if (!validPane(pane)) return;
  // Focus follows the pointer so keys reach the pane under it; a minimised window stores no
  // pointer.
  setFocus(&ViewPicture[static_cast<std::size_t>(pane)]);
  if (windowState() == controls::WindowState::Minimized) return;
  storePointer(pane, x, y);
}

void frmPreview::ViewPicture_KeyDown(int pane, controls::KeyEvent& event) {
  if (!validPane(pane)) return;
  const bool ctrl = (event.shift & controls::kCtrlMask) != 0;
  switch (event.keyCode) {
    case kKeyPlus:
    case kKeyNumpadPlus: zoomBy(pane, 1); break;
    case kKeyMinus:
    case kKeyNumpadMinus: zoomBy(pane, -1); break;
    case controls::kKeyHome:
      // Home without Ctrl leaves the key code untouched.
      if (!ctrl) return;
      resetView(pane);
      redraw(pane);
      break;
    default: return;
  }
  // A handled key's code is zeroed; unhandled keys return above with their code intact.
  event.keyCode = 0;
}

void frmPreview::ViewPicture_Wheel(int pane, int steps, int32_t x, int32_t y) {
  if (!validPane(pane) || steps == 0) return;
  // The pointer is stored first, so the wheel zooms about its own position.
  ViewPicture_MouseMove(pane, x, y);
  zoomBy(pane, steps);
}

void frmPreview::MoveSplitter(double y) {
  splitterTop_ = y;
  LayoutPanes();
}

void frmPreview::imgSplitterHoriz_MouseUp(const controls::MouseEvent& event) {
  // Only the right button resets the splitter.
  if (event.button != controls::kRightButton) return;
  MoveSplitter(height() / 2);
}

void frmPreview::LayoutPanes() {
  const double innerWidth = std::max(0.0, width());
  const double innerHeight = std::max(0.0, height());
  const double lowest = kComboHeight;
  // Never below lowest, so the clamp has a valid range even when the form is shorter than the
  // combo box and splitter.
  const double highest = std::max(lowest, innerHeight - kSplitterHeight);
  splitterTop_ = std::clamp(splitterTop_, lowest, highest);
  cboSyms.move(0, 0, innerWidth, kComboHeight);
  imgSplitterHoriz.move(0, splitterTop_, innerWidth, kSplitterHeight);
  const std::array<std::pair<double, double>, 2> spans = {
      {{kComboHeight, splitterTop_ - kComboHeight},
       {splitterTop_ + kSplitterHeight, std::max(0.0, innerHeight - splitterTop_ - kSplitterHeight)}}};
  for (std::size_t pane = 0; pane < 2; ++pane) {
    controls::PictureBox& picture = ViewPicture[pane];
    // Only panes whose rectangle changes lose their fit and are redrawn.
    const bool changed =
        picture.top() != spans[pane].first || picture.height() != spans[pane].second || picture.width() != innerWidth;
    picture.move(0, spans[pane].first, innerWidth, spans[pane].second);
    if (changed) {
      panes_[pane].fitValid = false;
      redraw(static_cast<int>(pane));
    }
  }
}

// --- painting

bool frmPreview::PaintPane(int pane, kernel::DrawSurface& surface, bool force) {
  if (!loaded_ || !validPane(pane)) return false;
  Pane& p = panes_[static_cast<std::size_t>(pane)];
  // A pane that is not pending is skipped unless forced.
  if (!p.pending && !force) return false;
  kernel::Kernel& kernel = services_.kernel;
  const kernel::ViewTransform view = currentView(pane);
  const int32_t object = paneObject(pane);
  const int32_t background = pane == 0 ? kernel::kColourPreviewBackground : kernel::kColourPreviewAllLayersBackground;
  PaneSurface& slot = *slots_[static_cast<std::size_t>(pane)];
  // The kernel's primitives reach the caller's surface only between here and the reset below.
  slot.target = &surface;
  if (object != 0 && kernel.S_Symbol(object) != 0) {
    // Pane 1 draws with every layer on; a refused step still counts as painted and clears pending.
    paintObject(kernel, p.dc, object, view, flags_, background, pane == 1);
  } else {
    // Nothing to show: the background alone.
    kernel.G_ChangeBackgroundColor(p.dc, background);
    if (kernel.G_OpenDC(p.dc, view.width, view.height, view.centreX, view.centreY, view.scale) > 0)
      kernel.G_CloseDC(p.dc);
  }
  slot.target = nullptr;
  // Kept for storePointer's fallback and paneView.
  p.view = view;
  p.pending = false;
  return true;
}

}  // namespace kov::preview

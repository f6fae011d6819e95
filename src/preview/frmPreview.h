#pragma once
// The preview window: draws the object selected in the explorer's list (an
// element with its symbols and package, a symbol, a package or a padstack)
// through the kernel's drawing calls into two picture panes stacked
// vertically with a splitter between them. Pane 0 shows the current entry of
// cboSyms with the design's layers, pane 1 the second object with every layer on.
//
// Painting: a redraw marks a pane pending and asks its view to repaint; the
// view calls PaintPane with a surface of its own (QPainter in the window, a
// recording in tests), which draws only what is pending unless forced.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/ComboBox.h"
#include "controls/Form.h"
#include "controls/PictureBox.h"
#include "kovexplr/Drawing.h"

namespace kov::host {
class Services;
struct Presentation;
}  // namespace kov::host

namespace kov::preview {

enum class PreviewKind { Element = 0, Symbol = 1, Package = 2, Padstack = 3 };

// The names of the listed object the captions and entries show.
struct PreviewItemTexts {
  std::string name;
  std::string symbol;   // elements: the Symbol field ("," between symbols)
  std::string package;  // elements: the package
};

// The names of an element's Symbol field: split at ",", blanks trimmed, empty ones left out.
std::vector<std::string> splitSymbolField(std::string_view field);

// What the preview asks of the explorer.
struct PreviewOwner {
  // The explorer's placement in twips (for the default placement beside it).
  std::function<void(double& left, double& top, double& width, double& height)> explorerPlacement;
  // The explorer's toggles: true size, pad frames, always on top.
  std::function<bool()> trueSize;
  std::function<bool()> padFrames;
  std::function<bool()> alwaysOnTop;
  // The preview unloads: the explorer switches its preview toggle off.
  std::function<void()> previewUnloaded;
  // The texts of entry `index` of the kind's listing (the element's record).
  std::function<PreviewItemTexts(PreviewKind kind, int32_t index)> itemTexts;
};

class frmPreview : public controls::Form {
 public:
  static constexpr const char* kCaptionId = "991075";
  static constexpr int32_t kZoomStep = 635;  // 2540 / 4 logical units
  static constexpr int32_t kPointerLimit = 220000000;
  // Design size in twips.
  static constexpr double kDesignWidth = 4800;
  static constexpr double kDesignHeight = 6000;

  frmPreview(host::Services& services, const host::Presentation& presentation, PreviewOwner owner);
  ~frmPreview() override;

  controls::ComboBox cboSyms;
  std::array<controls::PictureBox, 2> ViewPicture;  // ViewPicture(0), ViewPicture(1)
  controls::PictureBox imgSplitterHoriz;

  bool loaded() const { return loaded_; }
  // Font, localisation, a kernel drawing context per pane, the placement
  // (saved, or beside the explorer), splitter at half height, layout, topmost.
  void Load();
  // Saves the placement, switches the explorer's toggle off, releases the contexts.
  void Unload();
  // Shows the window (loading it first).
  void Show();
  void Hide();

  // Fills cboSyms and the caption for the object numbers, then redraws both panes.
  void ShowSymsPreview(int32_t elementIndex, PreviewKind kind, const std::vector<int32_t>& numbers,
                       int32_t secondObject);

  // --- state
  PreviewKind kind() const { return kind_; }
  const std::vector<int32_t>& objectNumbers() const { return numbers_; }
  int32_t currentObject() const { return current_; }
  int32_t secondObject() const { return second_; }
  int32_t drawingFlags() const { return flags_; }
  int32_t zoom(int pane) const;
  int32_t zoomLimit(int pane) const;
  kernel::LogicalPoint lastPointer(int pane) const;
  bool repaintPending(int pane) const;
  // The view of the pane's last picture (pixels, centre, scale).
  kernel::ViewTransform paneView(int pane) const;

  // --- user actions (the view and scripts call these)
  // Chooses a cboSyms entry: it becomes current, both panes are redrawn.
  void cboSyms_Click();
  // Pointer over a pane at (x, y) pixels: focus and last pointer position.
  void ViewPicture_MouseMove(int pane, int32_t x, int32_t y);
  // A key in the pane that has the focus: '+' / '-' zoom, Ctrl+Home fits.
  void ViewPicture_KeyDown(int pane, controls::KeyEvent& event);
  // Mouse wheel: steps > 0 zoom in like '+', < 0 out like '-', at (x, y) pixels.
  void ViewPicture_Wheel(int pane, int steps, int32_t x, int32_t y);
  // The splitter dropped at y (twips, in the form's inner area).
  void MoveSplitter(double y);
  // Right button released on the splitter: back to half the inner height.
  void imgSplitterHoriz_MouseUp(const controls::MouseEvent& event);
  // Lays out combo box, panes and splitter for the form's inner size.
  void LayoutPanes();

  // Paints a pane into the surface: only when pending, unless forced.
  // Returns whether it painted.
  bool PaintPane(int pane, kernel::DrawSurface& surface, bool force = false);

 private:
  // Forwards the kernel's primitives of a pane to the surface PaintPane was given.
  class PaneSurface;
  struct Pane {
    int32_t dc = 0;
    int32_t zoom = 0;
    int32_t limit = 0;
    kernel::LogicalPoint pointer;
    bool pointerSet = false;
    bool pending = false;
    bool fitValid = false;
    kernel::ViewTransform fit;  // the object's frame fitted into the pane
    double baseScale = 1;       // pixels per logical unit at zoom 0
    bool centred = false;       // a zoom chose the centre
    double centreX = 0, centreY = 0;
    kernel::ViewTransform view;  // of the last picture
  };

  void createControls();
  void wireEvents();
  bool validPane(int pane) const { return pane == 0 || pane == 1; }
  int32_t paneObject(int pane) const { return pane == 0 ? current_ : second_; }
  void panePixels(int pane, int32_t& width, int32_t& height) const;
  // Fit view, base scale and zoom limit of the pane's object (when not known).
  void ensureFit(int pane);
  kernel::ViewTransform currentView(int pane);
  // Back to the fitted view: zoom 0, the frame's centre.
  void resetView(int pane);
  void redraw(int pane);
  void zoomBy(int pane, int steps);
  void storePointer(int pane, int32_t x, int32_t y);
  void placeBesideExplorer();
  void releaseContexts();

  host::Services& services_;
  const host::Presentation& presentation_;
  PreviewOwner owner_;
  bool loaded_ = false;
  PreviewKind kind_ = PreviewKind::Element;
  std::vector<int32_t> numbers_;
  int32_t current_ = 0;
  int32_t second_ = 0;
  int32_t flags_ = 0;
  double splitterTop_ = 0;  // twips, in the inner area
  std::array<Pane, 2> panes_{};
  std::array<std::unique_ptr<PaneSurface>, 2> slots_;
};

}  // namespace kov::preview

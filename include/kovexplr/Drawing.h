#pragma once
// The kernel's drawing: what a drawing context draws into, the layer table and
// object frames. A host gives the kernel a DrawSurface per picture (G_GetDC);
// the kernel sends it primitives in logical units (1/10000 mm, y pointing up)
// together with the view that maps them to pixels, and the surface paints
// them (with QPainter in the explorer's windows, into a list in tests).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kov::kernel {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgb&) const = default;
};

struct LogicalPoint {
  int32_t x = 0, y = 0;
  bool operator==(const LogicalPoint&) const = default;
};

// A bounding box in logical units; empty until a point was added.
struct Frame {
  int32_t left = 0, bottom = 0, right = 0, top = 0;
  bool empty = true;
  bool operator==(const Frame&) const = default;
};

// Logical units to pixels: px = (x - centreX) * scale + width / 2,
// py = height / 2 - (y - centreY) * scale.
struct ViewTransform {
  int32_t width = 0, height = 0;  // pixels
  double centreX = 0, centreY = 0;
  double scale = 1;  // pixels per logical unit
  bool operator==(const ViewTransform&) const = default;
};

// Where a text's anchor point lies on the text: horizontal -1 left, 0 centre,
// 1 right; vertical -1 bottom (baseline side), 0 middle, 1 top.
struct TextAnchor {
  int8_t horizontal = -1;
  int8_t vertical = -1;
  bool operator==(const TextAnchor&) const = default;
};

// How a primitive is drawn: the layer it belongs to and that layer's colour.
// width is the stroke width in logical units (0: the thinnest line the
// surface draws); filled shapes ignore it.
struct Pen {
  int32_t layer = 0;
  Rgb colour;
  int32_t width = 0;
  bool filled = false;
  bool operator==(const Pen&) const = default;
};

class DrawSurface {
 public:
  virtual ~DrawSurface() = default;
  // A new picture of view.width x view.height pixels on the background.
  virtual void begin(const ViewTransform& view, Rgb background) = 0;
  virtual void line(LogicalPoint a, LogicalPoint b, const Pen& pen) = 0;
  virtual void polyline(const std::vector<LogicalPoint>& points, const Pen& pen) = 0;
  // Closed; filled or outlined by the pen.
  virtual void polygon(const std::vector<LogicalPoint>& points, const Pen& pen) = 0;
  // Centred shapes of width x height turned by rotation (tenths of a degree,
  // counter-clockwise). A rounded rectangle with radius min(w, h) / 2 is an obround.
  virtual void rectangle(LogicalPoint centre, int32_t width, int32_t height, int32_t rotation, const Pen& pen) = 0;
  virtual void roundedRectangle(LogicalPoint centre, int32_t width, int32_t height, int32_t radius, int32_t rotation,
                                const Pen& pen) = 0;
  virtual void circle(LogicalPoint centre, int32_t radius, const Pen& pen) = 0;
  // From startAngle, counter-clockwise over sweepAngle (tenths of a degree).
  virtual void arc(LogicalPoint centre, int32_t radius, int32_t startAngle, int32_t sweepAngle, const Pen& pen) = 0;
  // height in logical units; rotation in tenths of a degree, counter-clockwise.
  virtual void text(LogicalPoint at, const std::string& text, int32_t height, TextAnchor anchor, int32_t rotation,
                    const Pen& pen) = 0;
  // A drill hole: round when width == height, else a slot turned by rotation.
  virtual void hole(LogicalPoint centre, int32_t width, int32_t height, int32_t rotation, Rgb colour) = 0;
  // The picture is complete.
  virtual void end() = 0;
};

// One entry of the design's layer table.
struct LayerEntry {
  int32_t number = 0;   // the layer number objects use
  std::string name;     // "Top", "Silkscreen Top", ...
  int32_t colour = 0;   // colour number (kernelColour)
  bool visible = true;  // drawn or not
  bool operator==(const LayerEntry&) const = default;
};

inline constexpr int32_t kMaxLayers = 33;

struct LayerTable {
  int32_t count = 0;
  std::array<LayerEntry, kMaxLayers> entries;
  bool operator==(const LayerTable&) const = default;
};

// Drawing flags of S_DrawSymbol.
inline constexpr int32_t kDrawNotTrueSize = 32;  // fitted to the picture: strokes and texts at least one pixel
inline constexpr int32_t kDrawPadFrames = 128;   // pads as outlines

// Background colour numbers of the preview's two panes.
inline constexpr int32_t kColourPreviewBackground = 63;
inline constexpr int32_t kColourPreviewAllLayersBackground = 95;

// Shared string: padstack library paths, one per line, searched in order for
// the padstacks of pads that the open design does not hold (S_SetPadLocation).
inline constexpr const char* kPadstackLibrariesKey = "PadstackLibraries";

// The kernel's colour numbers (0..127) as colours; numbers out of range give black.
Rgb kernelColour(int32_t colour);

}  // namespace kov::kernel

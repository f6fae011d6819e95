#pragma once
// Drawing of library objects as data into a surface: what S_DrawSymbol and
// the frame calls do for objects of the design, and what a viewer without a
// design (the symbol viewer) uses for a symbol it was handed.
#include <cstdint>
#include <functional>
#include <string>

#include "kernel/Objects.h"
#include "kovexplr/Drawing.h"

namespace kov::kernel {

// A padstack by name for drawing pads; nullptr when unknown (the pad is then
// drawn as a marked outline).
using PadstackLookup = std::function<const Padstack*(const std::string& name)>;

// Where the object's origin lies and how it is turned (tenths of a degree).
struct Placement {
  int32_t x = 0, y = 0, rotation = 0;
};

// The layer table of a design that set none: every layer the objects use,
// with EDA-style colours on the dark preview background.
LayerTable defaultLayerTable();

// Frames of the placed object: its graphic items; its entries (pins with
// their lengths and texts, pads with their shapes).
Frame frameItems(const LibObject& object, const Placement& place);
Frame frameEntries(const LibObject& object, const Placement& place, const PadstackLookup& padstacks);
Frame unite(const Frame& a, const Frame& b);

// The view that fits a frame into width x height pixels with a margin
// (an empty frame gives a view around the origin).
ViewTransform fitView(const Frame& frame, int32_t width, int32_t height);

// Draws the placed object into a surface that has begun its picture with
// `view`; layers not visible in `layers` are left out; flags kDrawPadFrames, kDrawNotTrueSize.
void drawObject(DrawSurface& surface, const LibObject& object, const Placement& place, const PadstackLookup& padstacks,
                const LayerTable& layers, int32_t flags, const ViewTransform& view);

}  // namespace kov::kernel

/*
 * Places a kernel symbol at the origin and either fits a view around it or draws it into a kernel
 * drawing context. Both functions place the object the same way first, so the frame fitObjectView
 * measures matches what paintObject draws. paintObject can replace the design's layer table for
 * one drawing and puts the saved table back afterwards, whether or not the drawing succeeded.
 */
#include "preview/PreviewPainting.h"

#include "kernel/Kernel.h"
#include "kernel/ObjectDrawing.h"

namespace kov::preview {

namespace {

// The object at the origin, unturned, with its pads' padstacks resolved.
void placeAtOrigin(kernel::Kernel& kernel, int32_t object) {
  kernel.S_SetCompLocation(object, 0, 0, 0);
  kernel.S_SetPadLocation(object);
}

}  // namespace

kernel::ViewTransform fitObjectView(kernel::Kernel& kernel, int32_t object, int32_t width, int32_t height) {
  kernel::Frame frame;
  if (object != 0 && kernel.S_Symbol(object) != 0) {
    placeAtOrigin(kernel, object);
    kernel::Frame items, entries;
    // A failed or empty measurement counts as an empty frame, so the union rests on the other part
    // alone.
    if (kernel.S_FrameSymbolItems(object, items) <= 0) items = {};
    if (kernel.S_FrameSymbolEntries(object, entries) <= 0) entries = {};
    frame = kernel::unite(items, entries);
  }
  return kernel::fitView(frame, width, height);
}

bool paintObject(kernel::Kernel& kernel, int32_t dc, int32_t object, const kernel::ViewTransform& view, int32_t flags,
                 int32_t background, bool allLayers) {
  if (object == 0 || kernel.S_Symbol(object) == 0) return false;
  kernel.G_ChangeBackgroundColor(dc, background);

  // Every layer on for this picture; the design keeps its own table.
  kernel::LayerTable saved;
  // The table is swapped only when it could be read; a failed read draws with the design's own
  // layers and nothing is restored.
  const bool swapLayers = allLayers && kernel.DB_GetLayerTable(saved) > 0;
  if (swapLayers) {
    kernel::LayerTable prepared = saved;
    // Bounded by both the table's count and kMaxLayers, so an oversized count never indexes past
    // the entries array.
    for (int32_t i = 0; i < prepared.count && i < kernel::kMaxLayers; ++i)
      prepared.entries[static_cast<std::size_t>(i)].visible = true;
    kernel.DB_SetLayerTable(prepared);
  }

  bool drawn = false;
  if (kernel.G_OpenDC(dc, view.width, view.height, view.centreX, view.centreY, view.scale) > 0) {
    placeAtOrigin(kernel, object);
    drawn = kernel.S_DrawSymbol(dc, object, flags) > 0;
    // The context is closed only after a successful open.
    kernel.G_CloseDC(dc);
  }
  if (swapLayers) kernel.DB_SetLayerTable(saved);
  return drawn;
}

}  // namespace kov::preview

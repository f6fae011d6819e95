#pragma once
// One picture of one kernel object: the steps the preview's panes and
// `kovlib render` share. The context's surface receives the primitives.
#include <cstdint>

#include "kovexplr/Drawing.h"

namespace kov::kernel {
class Kernel;
}

namespace kov::preview {

// The fitted view of the object placed at the origin in width x height pixels
// (pads placed first); an object that does not exist gives a view around the origin.
kernel::ViewTransform fitObjectView(kernel::Kernel& kernel, int32_t object, int32_t width, int32_t height);

// Draws the object at the origin into the context: background colour number,
// the view, the drawing flags; with allLayers the design's layer table is saved,
// every entry switched on for the drawing and the saved table applied again.
// False when the object does not exist or the kernel refuses a step.
bool paintObject(kernel::Kernel& kernel, int32_t dc, int32_t object, const kernel::ViewTransform& view, int32_t flags,
                 int32_t background, bool allLayers);

}  // namespace kov::preview

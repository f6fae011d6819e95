// The kernel's palette and the layer table of a design that set none: dark
// backgrounds with EDA-style layer colours.
#include <utility>

#include "kernel/Layers.h"
#include "kernel/ObjectDrawing.h"

namespace kov::kernel {
namespace {

// A kernel colour number and its colour; kernelColour looks numbers up here.
struct PaletteEntry {
  int32_t number;
  Rgb colour;
};

// The lookup is linear and the first entry with a number wins. A few mask, paste and pad-name
// entries give a fourth component after the three channels.
constexpr PaletteEntry kPalette[] = {
    // The classic sixteen, softened for dark backgrounds.
    {0, {0, 0, 0}},
    {1, {40, 60, 160}},
    {2, {40, 140, 60}},
    {3, {40, 140, 150}},
    {4, {170, 50, 50}},
    {5, {150, 60, 150}},
    {6, {160, 120, 40}},
    {7, {190, 190, 190}},
    {8, {110, 110, 110}},
    {9, {90, 120, 230}},
    {10, {90, 210, 110}},
    {11, {90, 210, 220}},
    {12, {230, 90, 90}},
    {13, {220, 110, 220}},
    {14, {235, 225, 110}},
    {15, {245, 245, 245}},
    // Layers.
    {kColourTopCopper, {200, 52, 52}},
    {kColourBottomCopper, {77, 127, 196}},
    {kColourInnerCopper, {194, 190, 60}},
    {kColourTopMask, {212, 90, 212, 80}},
    {kColourTopPaste, {180, 180, 180, 110}},
    {kColourBottomMask, {90, 190, 200, 80}},
    {kColourBottomPaste, {150, 150, 180, 110}},
    {kColourTopSilk, {242, 237, 161}},
    {kColourBottomSilk, {232, 178, 167}},
    {kColourTopNames, {220, 220, 220}},
    {kColourBottomNames, {184, 184, 208}},
    {kColourPadNames, {255, 255, 255, 220}},
    {kColourTopCourtyard, {255, 38, 226}},
    {kColourBottomCourtyard, {38, 196, 255}},
    {kColourTopAssembly, {175, 175, 175}},
    {kColourBottomAssembly, {110, 110, 150}},
    {kColourHole, {18, 18, 20}},
    {kColourHoleRing, {205, 205, 210}},
    {kColourSymbolBody, {200, 160, 80}},
    {kColourSymbolNames, {230, 230, 230}},
    {kColourSymbolValues, {180, 180, 180}},
    {kColourPins, {210, 210, 210}},
    {kColourPinNames, {95, 215, 215}},
    {kColourPinNumbers, {140, 140, 140}},
    {kColourTopValues, {200, 200, 200}},
    {kColourBottomValues, {170, 170, 200}},
    {kColourOtherLayer, {160, 200, 160}},
    {kColourWarning, {255, 140, 0}},
    // The preview's backgrounds: pane 0 and the all-layers pane 1.
    {kColourPreviewBackground, {30, 33, 39}},
    {kColourPreviewAllLayersBackground, {22, 27, 34}},
};

// One layer of the default table: its number, its display name, a kernel colour number found in
// kPalette, and whether it starts visible.
struct LayerDefault {
  int32_t number;
  const char* name;
  int32_t colour;
  bool visible;
};

// Drawn bottom side first; paste and inner copper are hidden as in a board view.
constexpr LayerDefault kLayers[] = {
    {kLayerTopCopper, "Top", kColourTopCopper, true},
    {kLayerBottomCopper, "Bottom", kColourBottomCopper, true},
    {kLayerInnerCopper, "Inner", kColourInnerCopper, false},
    {kLayerTopMask, "Solder Mask Top", kColourTopMask, true},
    {kLayerTopPaste, "Paste Top", kColourTopPaste, false},
    {kLayerBottomMask, "Solder Mask Bottom", kColourBottomMask, true},
    {kLayerBottomPaste, "Paste Bottom", kColourBottomPaste, false},
    {kLayerTopSilk, "Silkscreen Top", kColourTopSilk, true},
    {kLayerBottomSilk, "Silkscreen Bottom", kColourBottomSilk, true},
    {kLayerTopNames, "Names Top", kColourTopNames, true},
    {kLayerBottomNames, "Names Bottom", kColourBottomNames, true},
    {kLayerTopValues, "Values Top", kColourTopValues, true},
    {kLayerBottomValues, "Values Bottom", kColourBottomValues, true},
    {kLayerPadNames, "Pad Names", kColourPadNames, true},
    {kLayerTopCourtyard, "Courtyard Top", kColourTopCourtyard, true},
    {kLayerBottomCourtyard, "Courtyard Bottom", kColourBottomCourtyard, true},
    {kLayerTopAssembly, "Assembly Top", kColourTopAssembly, true},
    {kLayerBottomAssembly, "Assembly Bottom", kColourBottomAssembly, true},
    {kLayerDrill, "Drill", kColourHole, true},
    {kLayerSymbolBody, "Symbol Body", kColourSymbolBody, true},
    {kLayerSymbolNames, "Symbol Names", kColourSymbolNames, true},
    {kLayerSymbolValues, "Symbol Values", kColourSymbolValues, true},
    {kLayerPins, "Pins", kColourPins, true},
    {kLayerPinNames, "Pin Names", kColourPinNames, true},
    {kLayerPinNumbers, "Pin Numbers", kColourPinNumbers, true},
};
// This ensures defaultLayerTable never writes past the fixed entries array of LayerTable.
static_assert(std::size(kLayers) <= kMaxLayers);

}  // namespace

// Numbers outside 0..127 give a default Rgb. A number in the palette gets its own colour. Any
// other number gets grey 64 + colour, e.g. 20 gives (84, 84, 84) and 127 gives (191, 191, 191), so
// the value never passes 191 and fits in uint8_t.
Rgb kernelColour(int32_t colour) {
  if (colour < 0 || colour > 127) return {};
  for (const PaletteEntry& e : kPalette)
    if (e.number == colour) return e.colour;
  // Numbers without a colour of their own: a quiet grey ramp.
  const auto v = static_cast<uint8_t>(64 + colour);
  return {v, v, v};
}

// Entries follow the order of kLayers, and count ends equal to its size; the colour stays a kernel
// number rather than being resolved to an Rgb here.
LayerTable defaultLayerTable() {
  LayerTable t;
  for (const LayerDefault& l : kLayers)
    t.entries[static_cast<size_t>(t.count++)] = {l.number, l.name, l.colour, l.visible};
  return t;
}

}  // namespace kov::kernel

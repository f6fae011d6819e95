#pragma once
// Layer numbers of library objects and colour numbers of the kernel's palette.
#include <cstdint>

namespace kov::kernel {

// Package layers: copper, mask and paste (padstack shapes), then the drawing layers.
inline constexpr int32_t kLayerTopCopper = 1;
inline constexpr int32_t kLayerBottomCopper = 2;
inline constexpr int32_t kLayerInnerCopper = 3;
inline constexpr int32_t kLayerTopMask = 4;
inline constexpr int32_t kLayerTopPaste = 5;
inline constexpr int32_t kLayerBottomMask = 6;
inline constexpr int32_t kLayerBottomPaste = 7;
inline constexpr int32_t kLayerTopSilk = 21;
inline constexpr int32_t kLayerBottomSilk = 22;
inline constexpr int32_t kLayerTopNames = 25;
inline constexpr int32_t kLayerBottomNames = 26;
inline constexpr int32_t kLayerTopValues = 27;
inline constexpr int32_t kLayerBottomValues = 28;
inline constexpr int32_t kLayerPadNames = 29;
inline constexpr int32_t kLayerTopCourtyard = 41;
inline constexpr int32_t kLayerBottomCourtyard = 42;
inline constexpr int32_t kLayerTopAssembly = 51;
inline constexpr int32_t kLayerBottomAssembly = 52;
inline constexpr int32_t kLayerDrill = 60;
// Symbol layers.
inline constexpr int32_t kLayerSymbolBody = 94;
inline constexpr int32_t kLayerSymbolNames = 95;
inline constexpr int32_t kLayerSymbolValues = 96;
inline constexpr int32_t kLayerPins = 97;
inline constexpr int32_t kLayerPinNames = 98;
inline constexpr int32_t kLayerPinNumbers = 99;

// Palette numbers (kernelColour) of the layer colours and marks; 63 and 95
// are the two preview backgrounds (kovexplr/Drawing.h).
inline constexpr int32_t kColourTopCopper = 16;
inline constexpr int32_t kColourBottomCopper = 17;
inline constexpr int32_t kColourInnerCopper = 18;
inline constexpr int32_t kColourTopMask = 19;
inline constexpr int32_t kColourTopPaste = 20;
inline constexpr int32_t kColourBottomMask = 21;
inline constexpr int32_t kColourBottomPaste = 22;
inline constexpr int32_t kColourTopSilk = 23;
inline constexpr int32_t kColourBottomSilk = 24;
inline constexpr int32_t kColourTopNames = 25;
inline constexpr int32_t kColourBottomNames = 26;
inline constexpr int32_t kColourPadNames = 27;
inline constexpr int32_t kColourTopCourtyard = 28;
inline constexpr int32_t kColourBottomCourtyard = 29;
inline constexpr int32_t kColourTopAssembly = 30;
inline constexpr int32_t kColourBottomAssembly = 31;
inline constexpr int32_t kColourHole = 32;
inline constexpr int32_t kColourHoleRing = 33;
inline constexpr int32_t kColourSymbolBody = 34;
inline constexpr int32_t kColourSymbolNames = 35;
inline constexpr int32_t kColourSymbolValues = 36;
inline constexpr int32_t kColourPins = 37;
inline constexpr int32_t kColourPinNames = 38;
inline constexpr int32_t kColourPinNumbers = 39;
inline constexpr int32_t kColourTopValues = 40;
inline constexpr int32_t kColourBottomValues = 41;
// Items on a layer the table does not know.
inline constexpr int32_t kColourOtherLayer = 42;
// Pads whose padstack is nowhere to be found.
inline constexpr int32_t kColourWarning = 43;

}  // namespace kov::kernel

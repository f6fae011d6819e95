#pragma once
// Schematic symbols of the sample workspace.
#include <vector>

#include "kernel/Objects.h"

namespace kovlib {

struct SampleSymbols {
  std::vector<kov::kernel::Symbol> discrete;   // resistor, capacitors, diode, LED, transistor, ferrite bead
  std::vector<kov::kernel::Symbol> ic;         // op-amp, timer, logic gates, shift register, microcontrollers
  std::vector<kov::kernel::Symbol> connector;  // 1 x 2 .. 1 x 20 and 2 x 2 .. 2 x 20
  std::vector<kov::kernel::Symbol> system;     // ground, supply, fiducial, mounting hole, test point
};

SampleSymbols buildSampleSymbols();

}  // namespace kovlib

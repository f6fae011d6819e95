#pragma once
// Elements of the sample workspace: the fixed element libraries and the bulk
// library generated from a seed.
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/Objects.h"

namespace kovlib {

struct SampleElements {
  std::vector<kov::kernel::Element> resistor;
  std::vector<kov::kernel::Element> capacitor;
  std::vector<kov::kernel::Element> discrete;  // diodes, LEDs, transistors
  std::vector<kov::kernel::Element> ic;
  std::vector<kov::kernel::Element> connector;
  std::vector<kov::kernel::Element> system;  // fiducial, mounting hole, test point
};

SampleElements buildSampleElements();

// `count` elements with unique names (resistors, capacitors, LEDs, ferrite beads
// in E-series values), the same for the same seed.
std::vector<kov::kernel::Element> buildBulkElements(uint64_t seed, int count);

}  // namespace kovlib

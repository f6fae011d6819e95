#pragma once
// Packages of the sample workspace and the padstacks their pads use.
#include <vector>

#include "kernel/Objects.h"

namespace kovlib {

struct SampleFootprints {
  // Package libraries.
  std::vector<kov::kernel::Package> discrete;   // chip sizes, SOD-123, radial, axial, LED
  std::vector<kov::kernel::Package> ic;         // SOT-23, SOIC, DIP, TQFP
  std::vector<kov::kernel::Package> connector;  // pin headers
  std::vector<kov::kernel::Package> system;     // fiducial, mounting hole, test point
  // Padstack libraries; every pad of every package names one of them.
  std::vector<kov::kernel::Padstack> smd;
  std::vector<kov::kernel::Padstack> tht;
  std::vector<kov::kernel::Padstack> systemPadstacks;
};

SampleFootprints buildSampleFootprints();

}  // namespace kovlib

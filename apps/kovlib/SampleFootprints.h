#pragma once
// Packages of the sample workspace and the padstacks their pads use.
#include <vector>

#include "kernel/Objects.h"

namespace kovlib {

struct SampleFootprints {
  // Package libraries.
  std::vector<kov::Package> discrete;   // chip sizes, SOD-123, radial, axial, LED
  std::vector<kov::Package> ic;         // SOT-23, SOIC, DIP, TQFP
  std::vector<kov::Package> connector;  // pin headers
  std::vector<kov::Package> system;     // fiducial, mounting hole, test point
  // Padstack libraries; every pad of every package names one of them.
  std::vector<kov::Padstack> smd;
  std::vector<kov::Padstack> tht;
  std::vector<kov::Padstack> systemPadstacks;
};

SampleFootprints buildSampleFootprints();

}  // namespace kovlib

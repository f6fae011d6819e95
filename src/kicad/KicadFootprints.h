#pragma once
// Footprints of a KiCad footprint library (.pretty folder of .kicad_mod files,
// `footprint` and the older `module` syntax) as kernel packages, and the
// padstacks their pads need.
//
// KiCad's footprint Y axis points down; ours points up: y becomes -y, and a
// rotation keeps its value (counter-clockwise as seen in both). Lengths are
// millimetres.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kernel/Objects.h"
#include "kicad/KicadUnits.h"
#include "support/SExpression.h"

namespace kov::kicad {

// The padstacks of one package library: one per distinct padstack, named by
// its shape, size, drill and layers ("RECT_1_50x1_50_D0_90": see
// padstackNameFor). A padstack that differs from one already held under the
// same name gets the name with "-2", "-3", ...
class PadstackSet {
 public:
  // The name under which `padstack` is held: that of an equal padstack, or a
  // new one (padstack.name is ignored and generated).
  std::string add(kernel::Padstack padstack);
  // In the order first added.
  const std::vector<kernel::Padstack>& padstacks() const { return padstacks_; }
  std::size_t size() const { return padstacks_.size(); }

 private:
  std::vector<kernel::Padstack> padstacks_;
  std::multimap<std::string, std::size_t> byBaseName_;  // generated name -> padstacks_ index
  std::set<std::string> namesTaken_;                    // upper-cased
};

// The readable name of a padstack, valid by our name rules (the decimal point
// of the millimetre texts written as "_"): shape, width x height, then drill.
std::string padstackNameFor(const kernel::Padstack& padstack);

// Maps one footprint file's root list ((footprint ...) or (module ...)).
// Padstacks of its pads go into `padstacks` only when the whole footprint
// maps; nullopt with *error otherwise (the caller refuses the file). The
// package's name is the footprint's name as written.
std::optional<kernel::Package> mapFootprint(const support::SNode& root, PadstackSet& padstacks, MapError* error);

}  // namespace kov::kicad

#pragma once
// Symbols of a KiCad 6 symbol library (.kicad_sym) as kernel symbols.
//
// The file's lengths are millimetres with the Y axis pointing up, as ours does,
// so positions only change unit. One KiCad symbol gives one kernel symbol per
// unit: the unit's own items and pins plus those every unit shares (unit 0),
// of the first body style only (the De Morgan alternative is not taken).
// `extends` takes the base symbol's drawing and pins and the base's properties,
// overridden by the derived symbol's own.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kernel/Objects.h"
#include "kicad/KicadUnits.h"
#include "support/SExpression.h"

namespace kov::kicad {

struct KicadSymbol {
  std::string name;  // as in the file
  int line = 0;      // where the symbol starts
  // Every property by its key ("Reference", "Value", "Footprint", "Datasheet",
  // "ki_description", "ki_keywords", ...), values as written.
  std::map<std::string, std::string> properties;
  bool power = false;
  // One per unit, in unit order (KiCad's units 1..n). The names are left empty
  // for the importer, which names them by its name rules; descriptions are
  // filled.
  std::vector<kernel::Symbol> units;
};

// Maps one top-level (symbol ...) of a library, as SItemReader yields it.
// `earlier` holds the symbols mapped before it in the same file, for
// `extends`. nullopt with *error on a construct that cannot be taken; the
// caller refuses the whole file then.
std::optional<KicadSymbol> mapSymbol(const support::SNode& symbol, const std::map<std::string, KicadSymbol>& earlier,
                                     MapError* error);

}  // namespace kov::kicad

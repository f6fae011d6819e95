#pragma once
// Lengths and angles as KiCad writes them, in kernel units, and the refusal a
// mapper gives for a construct it cannot take.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/Objects.h"
#include "support/SExpression.h"

namespace kov::kicad {

// Kernel units (1/10000 mm) per millimetre.
inline constexpr int64_t kUnitsPerMm = 10000;

// A length in millimetres as written ("1.27", "-0.5", "3", "0.00001") in
// kernel units: exact up to four decimals, rounded half away from zero beyond.
// nullopt for anything that is not a plain decimal or lies outside int32.
std::optional<int32_t> lengthFromText(std::string_view millimetres);
// The same for an atom; nullopt for a list or a string.
std::optional<int32_t> lengthOf(const support::SNode* atom);

// An angle in degrees as written ("90", "-45", "22.5") in tenths of a degree,
// rounded half away from zero, normalised to 0..3599.
std::optional<int32_t> angleOf(const support::SNode* atom);

// Why a file is refused: the line of the construct and the reason.
struct MapError {
  int line = 0;
  std::string reason;
};

// A millimetre text of a kernel length for generated names and descriptions:
// at least two decimals, more when the length needs them ("1.50", "0.875",
// "-0.1524").
std::string millimetreText(int32_t units);

}  // namespace kov::kicad

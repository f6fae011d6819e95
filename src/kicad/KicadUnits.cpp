/*
 * Turns KiCad decimal text into fixed-point kernel integers and turns kernel lengths back into
 * millimetre text. Lengths keep four decimals. Angles keep one decimal and are then wrapped into
 * 0..3599. Both parsers share scaledDecimal, which builds the digits up in int64 and rounds on the
 * first dropped digit.
 */
#include "kicad/KicadUnits.h"

#include <limits>

namespace kov::kicad {

namespace {

// A plain decimal scaled by 10^decimals, rounded half away from zero; nullopt
// when it is not a plain decimal or does not fit int32.
std::optional<int32_t> scaledDecimal(std::string_view text, int decimals) {
  if (text.empty()) return std::nullopt;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    i = 1;
  }
  int64_t value = 0;
  int fraction = -1;  // digits after the point so far; -1 before the point
  bool digits = false, roundUp = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (fraction >= 0) return std::nullopt;
      fraction = 0;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    digits = true;
    // With decimals 4, "1.23456" collects 12345. The dropped '6' sets roundUp, giving 12346. Only
    // the first dropped digit counts.
    if (fraction >= decimals) {
      // The first dropped digit decides the rounding.
      if (fraction == decimals) roundUp = c >= '5';
      ++fraction;
      continue;
    }
    value = value * 10 + (c - '0');
    // Capping at ten times int32 max keeps the padding below within int64, so the final range
    // check sees the true value.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} * 10) return std::nullopt;
    if (fraction >= 0) ++fraction;
  }
  if (!digits) return std::nullopt;
  // Missing decimals are filled with zeros: "3" gives 30000 and "1.5" gives 15000.
  for (int f = fraction < 0 ? 0 : fraction; f < decimals; ++f) value *= 10;
  if (roundUp) ++value;
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max() || value < -int64_t{std::numeric_limits<int32_t>::max()})
    return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

std::optional<int32_t> lengthFromText(std::string_view millimetres) { return scaledDecimal(millimetres, 4); }

std::optional<int32_t> lengthOf(const support::SNode* atom) {
  if (atom == nullptr || atom->type != support::SNode::Type::Atom) return std::nullopt;
  return lengthFromText(atom->text);
}

std::optional<int32_t> angleOf(const support::SNode* atom) {
  if (atom == nullptr || atom->type != support::SNode::Type::Atom) return std::nullopt;
  const std::optional<int32_t> tenths = scaledDecimal(atom->text, 1);
  if (!tenths) return std::nullopt;
  // "-45" gives -450, which stays -450 after %, and adding 3600 gives 3150.
  int32_t a = *tenths % 3600;
  if (a < 0) a += 3600;
  return a;
}

std::string millimetreText(int32_t units) {
  const int64_t v = units;
  const int64_t magnitude = v < 0 ? -v : v;
  std::string text = (v < 0 ? "-" : "") + std::to_string(magnitude / kUnitsPerMm) + ".";
  std::string fraction = std::to_string(magnitude % kUnitsPerMm);
  fraction.insert(0, 4 - fraction.size(), '0');
  while (fraction.size() > 2 && fraction.back() == '0') fraction.pop_back();
  return text + fraction;
}

}  // namespace kov::kicad

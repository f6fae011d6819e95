/*
 * Turns kernel and profile strings into integers and booleans, reading numbers through the shared
 * command-field parser, and trims or shortens text.
 */
#include "host/Conversions.h"

#include <cmath>
#include <limits>

#include "controls/TextNoCase.h"
#include "support/FieldParser.h"

namespace kov::host {

int32_t nearestInt32(double value) {
  if (std::isnan(value)) return 0;
  // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2, 3.5 gives
  // 4; NaN gives 0 and 3e9 clamps to 2147483647.
  const double rounded = std::nearbyint(value);
  if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

int32_t stringToInt32(std::string_view text) { return nearestInt32(support::CommandFieldValue(text)); }

bool stringToBoolean(std::string_view text) {
  const std::string trimmed = trimBlanks(text);
  // The words are tested after trimming, so " TRUE " is true; anything else falls back to its
  // number.
  if (controls::equalsNoCase(trimmed, "true")) return true;
  if (controls::equalsNoCase(trimmed, "false")) return false;
  return support::CommandFieldValue(trimmed) != 0.0;
}

std::string trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string truncateCharacters(std::string_view text, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte that does not continue a UTF-8 sequence starts a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Cuts before the lead byte of character limit+1: "héllo" with limit 2 keeps the three bytes
      // of "hé"; limit 0 gives "".
      if (characters == limit) return std::string(text.substr(0, i));
      ++characters;
    }
  }
  return std::string(text);
}

}  // namespace kov::host

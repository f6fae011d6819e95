#pragma once
// The explorer's conversions of shared strings and profile values.
#include <cstdint>
#include <string>
#include <string_view>

namespace kov::host {

// The nearest 32-bit integer, halves to even; clamped to the 32-bit range.
int32_t nearestInt32(double value);

// A kernel or profile string as a whole number: its leading number with the
// first comma read as decimal point, rounded to the nearest integer.
int32_t stringToInt32(std::string_view text);

// A profile value as a boolean: "true"/"false" in any case, else its number
// is not 0 ("1", "-1" true; "0", "", text without a number false).
bool stringToBoolean(std::string_view text);

// Leading and trailing blanks removed (blanks only, as the explorer trims).
std::string trimBlanks(std::string_view text);

// At most `limit` characters of UTF-8 text (whole characters).
std::string truncateCharacters(std::string_view text, std::size_t limit);

}  // namespace kov::host

/*
 * Compares byte strings with only ASCII A to Z folded to lower case; bytes compare as unsigned, so
 * UTF-8 bytes sort after ASCII.
 */
#include "controls/TextNoCase.h"

#include <algorithm>
#include <cstddef>

namespace kov::controls {

namespace {

unsigned char Fold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

int compareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = Fold(a[i]);
    const unsigned char y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // A proper prefix sorts first: "ab" against "ABC" matches two bytes, then returns -1.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool equalsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && compareNoCase(a, b) == 0; }

}  // namespace kov::controls

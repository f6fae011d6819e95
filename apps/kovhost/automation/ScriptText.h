#pragma once
// Text helpers of the script mode's parsers.
#include <algorithm>
#include <cctype>
#include <string>

namespace kovhost {

// ASCII lower case: script words and answers are compared without case.
inline std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace kovhost

#pragma once
// Text comparison without case, as the controls sort and find by text: ASCII
// letters fold, other bytes (UTF-8 sequences) compare as they are.
#include <string_view>

namespace kov::controls {

// Negative, 0 or positive like strcmp, ignoring the case of ASCII letters.
int compareNoCase(std::string_view a, std::string_view b);
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace kov::controls

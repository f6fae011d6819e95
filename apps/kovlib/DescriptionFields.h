#pragma once
// The sample reads descriptions and builds table PartFields with the
// explorer's own rules (src/partsdb).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "partsdb/PartFields.h"

namespace kovlib {

using kov::partsdb::ElementFields;
using kov::partsdb::PartFieldsRow;

inline ElementFields splitElementDescription(std::string_view description) {
  return kov::partsdb::SplitDescription(description);
}
inline std::vector<std::string> splitFields(std::string_view text) { return kov::partsdb::SplitFields(text); }
inline std::string upperAscii(std::string_view text) { return kov::partsdb::UpperAscii(text); }

// Where `libraryFile` stands in `searchSequence`, the element library list in order.
kov::partsdb::SequenceState searchSequenceState(const std::string& libraryFile,
                                                const std::vector<std::string>& searchSequence);

// The row an element of `libraryFile` gets, its name as it is; nullopt when it
// has no simulation data. `sequence` is the library's searchSequenceState().
std::optional<PartFieldsRow> partFieldsRow(const std::string& name, const std::string& description,
                                           const std::string& libraryFile, kov::partsdb::SequenceState sequence);

}  // namespace kovlib

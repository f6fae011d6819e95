#pragma once
// Splitting of library object descriptions as the explorer reads them, and the
// placeholder rules that decide whether an element carries simulation data.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovlib {

// Element description: package word, a blank, then ten fields separated by U+0080.
struct ElementFields {
  std::string package;
  std::array<std::string, 10> fields;  // fields[0] is field 1 (FullName)
};

// The first blank of the untrimmed text splits package from field list; without a
// blank the package is the trimmed text and the fields come from the whole text.
ElementFields splitElementDescription(std::string_view description);

// All U+0080-separated fields of a description (one field for an empty text).
std::vector<std::string> splitFields(std::string_view text);

std::string trimBlanks(std::string_view s);
std::string upperAscii(std::string_view s);

bool isElementCodePlaceholder(std::string_view field9);  // exact, case-sensitive
bool isMMCodePlaceholder(std::string_view field8);       // exact
bool isZelModelPlaceholder(std::string_view upperTrimmedCode);

// One row of table PartFields.
struct PartFieldsRow {
  std::string name, library, fullName, symbol, package, packageType, manufacturer, technology, type, extIndexCode,
      mmSimCode, zelSimRef, zelElementCode;
  std::optional<std::string> zelModel;  // unset: the column keeps its default
  int ssqOn = 0;
  int ssqNum = 0;
};

// The row an element saved into `libraryFile` gets; nullopt when it has neither an
// element code nor an MM code. `searchSequence` is the element library list in order.
std::optional<PartFieldsRow> partFieldsRow(const std::string& name, const std::string& description,
                                           const std::string& libraryFile,
                                           const std::vector<std::string>& searchSequence);

}  // namespace kovlib

#pragma once
// Table PartFields: the element description split into package and fields,
// the placeholder rules that decide whether an element carries simulation
// data, and the row an element gets.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ExplorerSettings.h"

namespace kov::partsdb {

// Package word, a blank, then ten fields separated by U+0080.
struct ElementFields {
  std::string package;
  std::array<std::string, 10> fields;  // fields[0] is field 1 (FullName)
};

// The first blank of the untrimmed text splits package from field list;
// without a blank the package is the trimmed text and the fields come from the
// whole text. Missing fields are empty, fields beyond ten are dropped.
ElementFields SplitDescription(std::string_view description);

// All U+0080-separated fields of a text (one field for an empty text).
std::vector<std::string> SplitFields(std::string_view text);

// Texts carrying no value: "" or one to five entries joined by commas.
bool IsElementCodePlaceholder(std::string_view field9);         // "None", exact
bool IsMMCodePlaceholder(std::string_view field8);              // "0", exact
bool IsZelModelPlaceholder(std::string_view upperTrimmedCode);  // "NONE"

// ASCII letters upper-cased, the rest unchanged.
std::string UpperAscii(std::string_view text);

// One row of table PartFields.
struct PartFieldsRow {
  std::string name, library, fullName, symbol, package, packageType, manufacturer, technology, type, extIndexCode,
      mmSimCode, zelSimRef, zelElementCode;
  std::optional<std::string> zelModel;  // unset: the column keeps what it has
  int ssqOn = 0;
  int ssqNum = 0;
};

// Where a library stands in the element library search sequence.
struct SequenceState {
  int on = 0;
  int position = 0;
};

// The first entry (from index 1) equal to the library file without case:
// on 1 and its index; otherwise 0 and 0.
SequenceState SearchSequenceState(const host::LibraryList& devlibs, std::string_view libraryFile);

// The row of an element of `libraryFile`, or nullopt when neither field 9 nor
// field 8 holds a code. Placeholders become empty texts. The row names its
// element exactly as the library stores it (blanks too), so that every later
// operation finds it by that name.
std::optional<PartFieldsRow> PartFieldsRowFor(std::string_view name, std::string_view description,
                                              std::string_view libraryFile, SequenceState sequence);

// The schema of a new Parts.abd (src/partsdb/PartFields.sql), at user_version
// kPartFieldsVersion.
std::string_view PartFieldsSchema();
inline constexpr int kPartFieldsVersion = 2;

// Names and libraries compare as SQLite's NOCASE does: ASCII letters folded
// to lower case, bytes compared, a shorter text first on a tie.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace kov::partsdb

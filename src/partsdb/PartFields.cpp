/*
 * Splits an element description into a package word and ten separator-delimited fields, and turns
 * them into the PartFieldsRow of table PartFields. PartFieldsRowFor runs the whole path:
 * SplitDescription, the placeholder checks on fields 9 and 8, the move of each field into its
 * column, and an optional ZelModel taken from the element code. UpperAscii and CompareNoCase fold
 * ASCII letters only. SearchSequenceState turns a library's place in a library list into the two
 * sequence columns.
 */
#include "partsdb/PartFields.h"

#include <algorithm>

#include "host/Conversions.h"
#include "kernel/Objects.h"

namespace kov::partsdb {

namespace {

// "" or `entry` repeated one to five times with commas between.
bool isRepeatedList(std::string_view text, std::string_view entry) {
  // An empty text also counts as a placeholder.
  if (text.empty()) return true;
  std::string list(entry);
  // With entry "0" the candidates are "0", "0,0" and so on up to "0,0,0,0,0"; a sixth entry, a
  // blank or other letter case never matches.
  for (int n = 1; n <= 5; ++n) {
    if (text == list) return true;
    list += ',';
    list += entry;
  }
  return false;
}

// The first UTF-8 character of a text.
std::string firstCharacter(std::string_view text) {
  if (text.empty()) return {};
  size_t length = 1;
  while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
  return std::string(text.substr(0, length));
}

}  // namespace

std::vector<std::string> SplitFields(std::string_view text) {
  std::vector<std::string> out;
  const std::string_view separator = kernel::kFieldSep;
  size_t start = 0;
  for (;;) {
    const size_t p = text.find(separator, start);
    if (p == std::string_view::npos) {
      // The text after the last separator is always a field, so a trailing separator yields a
      // final empty field.
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, p - start));
    // Adjacent separators yield an empty field between them.
    start = p + separator.size();
  }
}

ElementFields SplitDescription(std::string_view description) {
  ElementFields result;
  std::string_view list = description;
  const size_t blank = description.find(' ');
  // A leading blank gives an empty package.
  if (blank != std::string_view::npos) {
    result.package = std::string(description.substr(0, blank));
    list = description.substr(blank + 1);
  } else {
    result.package = host::trimBlanks(description);
  }
  std::vector<std::string> fields = SplitFields(list);
  // Fields past the tenth are dropped; missing ones stay empty.
  for (size_t i = 0; i < result.fields.size() && i < fields.size(); ++i) result.fields[i] = std::move(fields[i]);
  return result;
}

bool IsElementCodePlaceholder(std::string_view field9) { return isRepeatedList(field9, "None"); }
bool IsMMCodePlaceholder(std::string_view field8) { return isRepeatedList(field8, "0"); }
bool IsZelModelPlaceholder(std::string_view upperTrimmedCode) { return isRepeatedList(upperTrimmedCode, "NONE"); }

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (const int d = fold(a[i]) - fold(b[i]); d != 0) return d;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

SequenceState SearchSequenceState(const host::LibraryList& devlibs, std::string_view libraryFile) {
  const std::string wanted = UpperAscii(libraryFile);
  // Index 0 is never matched, and a match reports the list index itself.
  for (size_t i = 1; i < devlibs.entries.size(); ++i)
    if (UpperAscii(devlibs.entries[i]) == wanted) return {1, static_cast<int>(i)};
  return {};
}

std::optional<PartFieldsRow> PartFieldsRowFor(std::string_view name, std::string_view description,
                                              std::string_view libraryFile, SequenceState sequence) {
  ElementFields split = SplitDescription(description);
  auto& f = split.fields;
  // f[8] is field 9 and f[7] is field 8.
  const bool hasElementCode = !IsElementCodePlaceholder(f[8]);
  const bool hasMMCode = !IsMMCodePlaceholder(f[7]);
  if (!hasElementCode && !hasMMCode) return std::nullopt;
  // A placeholder such as "None,None" is stored as an empty text.
  if (!hasElementCode) f[8].clear();
  if (!hasMMCode) f[7].clear();

  PartFieldsRow row;
  row.name = std::string(name);
  row.library = std::string(libraryFile);
  row.fullName = std::move(f[0]);
  row.symbol = std::move(f[9]);
  row.package = std::move(split.package);
  row.packageType = std::move(f[6]);
  row.manufacturer = std::move(f[3]);
  row.technology = std::move(f[5]);
  row.type = std::move(f[4]);
  row.extIndexCode = std::move(f[1]);
  row.mmSimCode = std::move(f[7]);
  row.zelSimRef = std::move(f[2]);
  row.zelElementCode = std::move(f[8]);
  // " abc" becomes "ABC", so zelModel is "A". An empty or "none" code matches the placeholder, so
  // zelModel stays unset.
  const std::string model = UpperAscii(host::trimBlanks(row.zelElementCode));
  if (!IsZelModelPlaceholder(model)) row.zelModel = firstCharacter(model);
  row.ssqOn = sequence.on;
  row.ssqNum = sequence.position;
  return row;
}

}  // namespace kov::partsdb

#include "DescriptionFields.h"

#include "kernel/Objects.h"

namespace kovlib {

std::vector<std::string> splitFields(std::string_view text) {
  std::vector<std::string> out;
  const std::string_view sep = kov::kernel::kFieldSep;
  size_t start = 0;
  for (;;) {
    size_t p = text.find(sep, start);
    if (p == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, p - start));
    start = p + sep.size();
  }
}

std::string trimBlanks(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

ElementFields splitElementDescription(std::string_view description) {
  ElementFields r;
  std::string_view list = description;
  size_t p = description.find(' ');
  if (p != std::string_view::npos) {
    r.package = std::string(description.substr(0, p));
    list = description.substr(p + 1);
  } else {
    r.package = trimBlanks(description);
  }
  std::vector<std::string> f = splitFields(list);
  for (size_t i = 0; i < r.fields.size() && i < f.size(); ++i) r.fields[i] = std::move(f[i]);
  return r;
}

namespace {
// "", X, "X,X", ... up to five entries.
bool isRepeatedList(std::string_view text, std::string_view entry) {
  if (text.empty()) return true;
  std::string list(entry);
  for (int n = 1; n <= 5; ++n) {
    if (text == list) return true;
    list += ",";
    list += entry;
  }
  return false;
}

// The first UTF-8 character of a text.
std::string firstCharacter(const std::string& s) {
  if (s.empty()) return {};
  size_t len = 1;
  while (len < s.size() && (static_cast<unsigned char>(s[len]) & 0xC0) == 0x80) ++len;
  return s.substr(0, len);
}
}  // namespace

bool isElementCodePlaceholder(std::string_view field9) { return isRepeatedList(field9, "None"); }
bool isMMCodePlaceholder(std::string_view field8) { return isRepeatedList(field8, "0"); }
bool isZelModelPlaceholder(std::string_view code) { return isRepeatedList(code, "NONE"); }

std::optional<PartFieldsRow> partFieldsRow(const std::string& name, const std::string& description,
                                           const std::string& libraryFile,
                                           const std::vector<std::string>& searchSequence) {
  ElementFields d = splitElementDescription(description);
  auto& f = d.fields;
  const bool hasElementCode = !isElementCodePlaceholder(f[8]);
  const bool hasMMCode = !isMMCodePlaceholder(f[7]);
  if (!hasElementCode && !hasMMCode) return std::nullopt;
  if (!hasElementCode) f[8].clear();
  if (!hasMMCode) f[7].clear();

  PartFieldsRow row;
  row.name = name;
  row.library = libraryFile;
  row.fullName = f[0];
  row.symbol = f[9];
  row.package = d.package;
  row.packageType = f[6];
  row.manufacturer = f[3];
  row.technology = f[5];
  row.type = f[4];
  row.extIndexCode = f[1];
  row.mmSimCode = f[7];
  row.zelSimRef = f[2];
  row.zelElementCode = f[8];
  const std::string model = upperAscii(trimBlanks(f[8]));
  if (!isZelModelPlaceholder(model)) row.zelModel = firstCharacter(model);
  const std::string wanted = upperAscii(libraryFile);
  for (size_t i = 0; i < searchSequence.size(); ++i) {
    if (upperAscii(searchSequence[i]) == wanted) {
      row.ssqOn = 1;
      row.ssqNum = static_cast<int>(i + 1);
      break;
    }
  }
  return row;
}

}  // namespace kovlib

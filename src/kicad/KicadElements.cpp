/*
 * Builds the kernel element of a KiCad symbol that names a footprint. property picks the first
 * non-empty value among alternative keys, and fieldText turns that value into one line without the
 * field separator. elementFields assembles the ten description fields in a fixed order. elementFor
 * hands those fields, with a one-word package name, to kernel::elementDescription, and adds the
 * unit names, the package name and pin-to-pad pairs taken from each unit's pins.
 */
#include "kicad/KicadElements.h"

#include <initializer_list>

namespace kov::kicad {

namespace {

// The first of the keys the symbol has a non-empty value for.
const std::string* property(const KicadSymbol& symbol, std::initializer_list<const char*> keys) {
  // Keys are tried in the given order, and an empty value counts as missing. So "Value" is used
  // when ki_description is present but empty.
  for (const char* key : keys) {
    const auto it = symbol.properties.find(key);
    if (it != symbol.properties.end() && !it->second.empty()) return &it->second;
  }
  return nullptr;
}

// A field keeps to one line and never holds the separator.
std::string fieldText(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\n' || c == '\r' || c == '\t') {
      out += ' ';
    } else if (value.compare(i, 2, kernel::kFieldSep) == 0) {
      out += ' ';
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string valueOr(const KicadSymbol& symbol, std::initializer_list<const char*> keys, std::string fallback) {
  const std::string* v = property(symbol, keys);
  // The fallback is taken by value, so it can be moved out when no key has a value.
  return v ? fieldText(*v) : std::move(fallback);
}

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

}  // namespace

FootprintRef splitFootprint(std::string_view footprint) {
  // The text is split at the first colon only: "a:b:c" gives {"a", "b:c"}, and "" gives {"", ""}.
  const std::size_t colon = footprint.find(':');
  if (colon == std::string_view::npos) return {"", std::string(footprint)};
  return {std::string(footprint.substr(0, colon)), std::string(footprint.substr(colon + 1))};
}

std::vector<std::string> elementFields(const KicadSymbol& symbol, const std::vector<std::string>& unitNames) {
  const std::string* footprint = property(symbol, {"Footprint"});
  // With no Footprint value the library part is empty, so Technology falls back to "" and
  // PackageType is "".
  const FootprintRef ref = splitFootprint(footprint ? std::string_view(*footprint) : std::string_view());

  std::string reference;
  // Only ASCII letters are kept: "U12" gives "U", "R?" gives "R".
  if (const std::string* r = property(symbol, {"Reference"}))
    for (const char c : *r)
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) reference += c;
  std::string technology;
  // The test is case-sensitive, and SMD or SMT is checked before THT, so "Resistor_SMD" gives
  // "SMD" and a library naming both kinds also gives "SMD".
  if (contains(ref.library, "SMD") || contains(ref.library, "SMT"))
    technology = "SMD";
  else if (contains(ref.library, "THT"))
    technology = "THT";

  std::string symbols;
  // Unit names are joined with commas in their order: {"A", "B"} gives "A,B".
  for (const std::string& unit : unitNames) symbols += (symbols.empty() ? "" : ",") + unit;

  // The order of this list is the field order documented in the header. The fallbacks are either
  // letters only or fixed words, while the footprint library passes through fieldText like the
  // property values do.
  return {valueOr(symbol, {"ki_description", "Description", "Value"}, ""),
          valueOr(symbol, {"MPN", "Manufacturer_Part_Number", "PartNumber"}, ""),
          valueOr(symbol, {"Spice_Primitive", "Sim.Device"}, ""),
          valueOr(symbol, {"Manufacturer", "MFR", "Manufacturer_Name"}, ""),
          valueOr(symbol, {"Type"}, reference),
          valueOr(symbol, {"Technology"}, technology),
          fieldText(ref.library),
          valueOr(symbol, {"Spice_Model", "Sim.Name"}, "0"),
          "None",
          symbols};
}

std::optional<kernel::Element> elementFor(const KicadSymbol& symbol, std::string name,
                                          const std::vector<std::string>& unitNames, const std::string& packageName) {
  const std::string* footprint = property(symbol, {"Footprint"});
  // An empty Footprint value is treated as missing by property, so it also yields nullopt.
  if (footprint == nullptr) return std::nullopt;
  kernel::Element e;
  e.name = std::move(name);
  // The package word ends at the first blank of the description.
  std::string word = packageName;
  // Blanks in the package name become underscores, so "SOT 23" is passed on as the one word
  // "SOT_23"; e.package keeps the name as given.
  for (char& c : word)
    if (c == ' ') c = '_';
  e.description = kernel::elementDescription(word, elementFields(symbol, unitNames));
  e.symbols = unitNames;
  e.package = packageName;
  // Units and unitNames are paired by index, and units beyond the last name get no pins. Pins with
  // an empty number are skipped. Each pin number serves as both the pin and the pad name.
  for (std::size_t u = 0; u < symbol.units.size() && u < unitNames.size(); ++u)
    for (const kernel::Pin& pin : symbol.units[u].pins)
      if (!pin.number.empty()) e.pinPads.push_back({static_cast<int32_t>(u), pin.number, pin.number});
  return e;
}

}  // namespace kov::kicad

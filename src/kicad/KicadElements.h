#pragma once
// The element of a KiCad symbol that names a footprint: its description
// fields from the symbol's properties, its symbols (one per unit), its package
// and the pin-to-pad map by pin number.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/Objects.h"
#include "kicad/KicadSymbols.h"

namespace kov::kicad {

// "Resistor_SMD:R_0603_1608Metric" -> {"Resistor_SMD", "R_0603_1608Metric"};
// a text without ':' is all footprint name.
struct FootprintRef {
  std::string library;
  std::string name;
};
FootprintRef splitFootprint(std::string_view footprint);

// The ten description fields of the element of `symbol`:
//   FullName       ki_description, or Value when there is none
//   ExtIndexCode   MPN (or Manufacturer_Part_Number, PartNumber), else ""
//   ZelSimRef      Spice_Primitive (or Sim.Device), else ""
//   Manufacturer   Manufacturer (or MFR, Manufacturer_Name), else ""
//   Type           Type, else the letters of the Reference ("R", "U")
//   Technology     Technology, else "SMD" or "THT" when the footprint library
//                  name says so, else ""
//   PackageType    the footprint's library name
//   MMSimCode      Spice_Model (or Sim.Name), else the placeholder "0"
//   ZelElementCode the placeholder "None"
//   Symbol         the unit symbols' names joined by ","
// Line breaks, tabs and the field separator in a value become blanks.
std::vector<std::string> elementFields(const KicadSymbol& symbol, const std::vector<std::string>& unitNames);

// The element named `name` of a symbol whose "Footprint" property is not
// empty; nullopt otherwise. unitNames are the names the symbol's units were
// stored under, packageName the name the footprint's package has.
std::optional<kernel::Element> elementFor(const KicadSymbol& symbol, std::string name,
                                          const std::vector<std::string>& unitNames, const std::string& packageName);

}  // namespace kov::kicad

/*
 * Builds in memory the element lists of a sample library set: a fixed catalogue of resistors,
 * capacitors, discretes, ICs, connectors and system parts, and a bulk list of chip parts drawn
 * from a seeded generator. Each part starts as an ElementSpec filled by a per-family helper, which
 * derives the name, full name and order code from value, size and options. makeElement then joins
 * the ten description fields and moves the rest into a kernel Element. Value helpers turn a
 * two-digit mantissa and a decade into a code such as 4K7 and a text such as 4.7 kOhm. The bulk
 * builder keeps names unique with an open-addressing set of views into its own output.
 */
#include "SampleElements.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>
#include <tuple>

#include "SplitMix64.h"

namespace kovlib {
namespace {

using kov::kernel::Element;
using kov::kernel::PinPad;

// What goes into an element's description and body.
struct ElementSpec {
  // fullName through zelElementCode become the description's first nine fields in declaration
  // order; the tenth is the joined symbols.
  std::string name;
  std::string fullName;
  std::string extIndexCode;
  std::string zelSimRef;
  std::string manufacturer;
  std::string type;
  std::string technology;
  std::string packageType;
  std::string mmSimCode;       // "0", "0,0" ... for none
  std::string zelElementCode;  // "None", "None,None" ... for none
  // One entry per unit. The unit number of a pin pad is the position of its symbol here, as
  // dualOpamp's third symbol is unit 2.
  std::vector<std::string> symbols;
  std::string package;
  std::vector<kov::kernel::PinPad> pinPads;
};

kov::kernel::Element makeElement(ElementSpec s) {
  kov::kernel::Element e;
  e.name = std::move(s.name);
  // The symbols are joined with commas: {"OPAMP","OPAMP","OPAMP_PWR"} gives
  // "OPAMP,OPAMP,OPAMP_PWR". A single symbol stands alone, and no symbols give an empty field.
  std::string symbolField;
  for (size_t i = 0; i < s.symbols.size(); ++i) {
    if (i) symbolField += ',';
    symbolField += s.symbols[i];
  }
  // The fields are moved in: a bulk library builds a hundred thousand of these.
  std::vector<std::string> fields;
  // Ten slots: the nine spec fields plus the symbol field.
  fields.reserve(10);
  for (std::string* f : {&s.fullName, &s.extIndexCode, &s.zelSimRef, &s.manufacturer, &s.type, &s.technology,
                         &s.packageType, &s.mmSimCode, &s.zelElementCode, &symbolField})
    fields.push_back(std::move(*f));
  // The description reads s.package before that string is moved into e.package below. Swapping the
  // two steps would build the description from a moved-from string.
  e.description = kov::kernel::elementDescription(s.package, fields);
  e.symbols = std::move(s.symbols);
  e.package = std::move(s.package);
  e.pinPads = std::move(s.pinPads);
  return e;
}

kov::kernel::PinPad pp(int unit, std::string pin, std::string pad) {
  return kov::kernel::PinPad{unit, std::move(pin), std::move(pad)};
}

// Pin n of unit 0 on pad n.
std::vector<kov::kernel::PinPad> straight(int pins) {
  std::vector<kov::kernel::PinPad> out;
  // A pin count of zero or less gives an empty map.
  for (int i = 1; i <= pins; ++i) out.push_back(pp(0, std::to_string(i), std::to_string(i)));
  return out;
}

// Diode pins A (1) and K (2); pad 1 is the cathode.
std::vector<kov::kernel::PinPad> diodeMap() { return {pp(0, "1", "2"), pp(0, "2", "1")}; }

// --- values in the E series

const std::vector<int> kE24 = {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                               33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91};
// The mantissas 10 to 99 that valueCode and valueText take. The bulk builder picks E24 for 1%
// resistors, E12 for 5% resistors and E6 for ceramics.
const std::vector<int> kE12 = {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82};
const std::vector<int> kE6 = {10, 15, 22, 33, 47, 68};

// Two significant digits m (10..99) times 10^(decade-1) in the base unit, written
// with unit letters as decimal point: 4R7, 47R, 4K7, 470K, 4M7 (letters: base,
// base x 1000, base x 1e6).
std::string valueCode(int m, int decade, const char* letters) {
  // For m 47 and decade 3, group 1 picks the second letter and position 0 splits the digits around
  // it: "4K7". For m 10 and decade 3, the zero second digit is dropped: "1K". Decade 1 gives "10R"
  // and decade 2 gives "100R". letters needs an entry for decade/3, so three letters cover decades
  // 0 to 8.
  int group = decade / 3, pos = decade % 3;  // pos 0: d.d, 1: dd, 2: dd0
  char l = letters[group];
  std::string d = std::to_string(m);
  std::string out;
  if (pos == 0)
    out = d.substr(0, 1) + l + (d[1] == '0' ? "" : d.substr(1));
  else if (pos == 1)
    out = d + l;
  else
    out = d + "0" + l;
  return out;
}

// "4.7 kOhm", "100 nF".
std::string valueText(int m, int decade, const char* const units[]) {
  // The same group and position as valueCode, with a decimal point instead of a letter. m 47,
  // decade 3 in ohms gives "4.7 kOhm". m 10, decade 5 in farads is group 1, position 2: "100 nF",
  // that is 10 x 10^4 pF.
  int group = decade / 3, pos = decade % 3;
  std::string d = std::to_string(m);
  std::string num = pos == 0   ? (d[1] == '0' ? d.substr(0, 1) : d.substr(0, 1) + "." + d.substr(1))
                    : pos == 1 ? d
                               : d + "0";
  return num + " " + units[group];
}

struct ChipSize {
  const char* code;     // "0603"
  const char* yageo;    // size in the Yageo order code
  const char* samsung;  // size in the Samsung order code
  const char* power;    // resistor power rating
  // The top of the bulk builder's ceramic decade draw: 6 reaches 68 x 10^5 pF, which is 6.8 uF.
  int maxCapDecade;     // largest capacitor decade the size carries
};
// buildSampleElements takes the entries by index, 0 to 3 in this order.
const std::vector<ChipSize> kSizes = {{"0402", "0402", "05", "0.063 W", 5},
                                      {"0603", "0603", "10", "0.1 W", 6},
                                      {"0805", "0805", "21", "0.125 W", 6},
                                      {"1206", "1206", "31", "0.25 W", 7}};

// Resistor of value m x 10^(decade-1) ohm; decade -1 is the 0 ohm jumper.
kov::kernel::Element resistor(const ChipSize& size, int m, int decade, bool onePercent, bool simCode) {
  static const char* const kUnits[] = {"Ohm", "kOhm", "MOhm"};
  // A negative decade skips valueCode and uses code "0R", ignoring m. resistor(0603, 47, 3, true,
  // true) gives the name "R0603_4K7_F", the order code "RC0603FR-074K7L" and the element code
  // "R4K7".
  const bool jumper = decade < 0;
  std::string code = jumper ? "0R" : valueCode(m, decade, "RKM");
  ElementSpec s;
  s.name = std::string("R") + size.code + "_" + code + (onePercent ? "_F" : "_J");
  s.fullName = jumper ? std::string("Jumper 0 Ohm ") + size.code
                      : "Resistor " + valueText(m, decade, kUnits) + (onePercent ? " 1% " : " 5% ") + size.power + " " +
                            size.code;
  s.extIndexCode = std::string("RC") + size.yageo + (onePercent ? "FR-07" : "JR-07") + code + "L";
  s.zelSimRef = "R";
  s.manufacturer = "Yageo";
  s.type = jumper ? "Jumper" : "Resistor";
  s.technology = "SMD";
  s.packageType = size.code;
  s.mmSimCode = jumper ? "0,0" : "3";
  // Without simCode the element code is "None" while the MM code "3" stays.
  s.zelElementCode = jumper ? "None,None" : (simCode ? "R" + code : "None");
  s.symbols = {"RESISTOR"};
  s.package = size.code;
  s.pinPads = straight(2);
  return makeElement(std::move(s));
}

// Ceramic capacitor of value m x 10^(decade-1) pF.
kov::kernel::Element ceramic(const ChipSize& size, int m, int decade, const char* volts, bool simCode) {
  static const char* const kUnits[] = {"pF", "nF", "uF"};
  // Decades 0 to 3 give C0G, 4 and 5 give X7R, and higher decades give X5R. The order code uses
  // only the first letter.
  const char* dielectric = decade <= 3 ? "C0G" : decade <= 5 ? "X7R" : "X5R";
  std::string code = valueCode(m, decade, "PNU");
  std::string v = volts;
  // Any voltage other than 50, 25 or 16, such as "10", maps to "P".
  const char* voltCode = v == "50" ? "B" : v == "25" ? "A" : v == "16" ? "O" : "P";
  // The digits are the mantissa followed by the exponent, so m 10 and decade 5 give "104". Decade
  // 0 writes the point as R: m 47 gives "4R7". ceramic(0603, 10, 5, "50", true) is named
  // "C0603_100N_50V" with order code "CL10X104KB8NNNC".
  std::string digits = decade == 0 ? std::to_string(m / 10) + "R" + std::to_string(m % 10)
                                   : std::to_string(m) + std::to_string(decade - 1);
  ElementSpec s;
  s.name = std::string("C") + size.code + "_" + code + "_" + v + "V";
  s.fullName = "Capacitor " + valueText(m, decade, kUnits) + " " + v + " V " + dielectric + " " + size.code;
  s.extIndexCode = std::string("CL") + size.samsung + dielectric[0] + digits + "K" + voltCode + "8NNNC";
  s.zelSimRef = "C";
  s.manufacturer = "Samsung Electro-Mechanics";
  s.type = "Capacitor";
  s.technology = "SMD";
  s.packageType = size.code;
  s.mmSimCode = "4";
  s.zelElementCode = simCode ? "C" + code : "None";
  s.symbols = {"CAPACITOR"};
  s.package = size.code;
  s.pinPads = straight(2);
  return makeElement(std::move(s));
}

struct LedColour {
  const char* name;
  const char* kingbright;
};
const std::vector<LedColour> kColours = {{"RED", "SURCK"},   {"GREEN", "SGC"},   {"BLUE", "QBC/D"},
                                         {"YELLOW", "SYKC"}, {"WHITE", "QWF/D"}, {"ORANGE", "SECK"}};

kov::kernel::Element chipLed(const char* size, const LedColour& c, const std::string& zelCode,
                             const std::string& mmCode) {
  std::string sz = size;
  ElementSpec s;
  s.name = "LED-" + sz + "-" + c.name;
  std::string colour = c.name;
  // Lower-cases every character after the first by ASCII arithmetic, which assumes upper-case
  // letters as in kColours: "GREEN" becomes "Green".
  for (size_t i = 1; i < colour.size(); ++i) colour[i] = static_cast<char>(colour[i] - 'A' + 'a');
  s.fullName = "LED " + colour + " " + sz;
  // The order code prefix is one value for 0603 and the other for any other size.
  s.extIndexCode = std::string(sz == "0603" ? "APT1608" : "APT2012") + c.kingbright;
  s.zelSimRef = "D";
  s.manufacturer = "Kingbright";
  s.type = "LED";
  s.technology = "SMD";
  s.packageType = sz;
  s.mmSimCode = mmCode;
  s.zelElementCode = zelCode;
  s.symbols = {"LED"};
  s.package = "LED-" + sz;
  s.pinPads = diodeMap();
  return makeElement(std::move(s));
}

kov::kernel::Element ferrite(const char* size, const char* impedance, const char* murataSize, const char* code) {
  ElementSpec s;
  s.name = std::string("FB") + size + "_" + impedance;
  s.fullName = std::string("Ferrite bead ") + impedance + " at 100 MHz " + size;
  s.extIndexCode = std::string("BLM") + murataSize + "PG" + code + "SN1D";
  s.zelSimRef = "L";
  s.manufacturer = "Murata";
  s.type = "Ferrite bead";
  s.technology = "SMD";
  s.packageType = size;
  s.mmSimCode = "0,0";
  s.zelElementCode = "None,None";
  s.symbols = {"FERRITE_BEAD"};
  s.package = size;
  s.pinPads = straight(2);
  return makeElement(std::move(s));
}

ElementSpec ic(std::string name, std::string fullName, std::string ext, std::string manufacturer, std::string type,
               std::string package, std::string zelCode, std::string mmCode) {
  // Symbols and pin pads stay empty for dualOpamp, logic or single to fill.
  ElementSpec s;
  s.name = std::move(name);
  s.fullName = std::move(fullName);
  s.extIndexCode = std::move(ext);
  s.zelSimRef = "U";
  s.manufacturer = std::move(manufacturer);
  s.type = std::move(type);
  // THT only for packages beginning with "DIP". packageType is the text before the first '-':
  // "SOIC-8" gives "SOIC", and a package name without '-' stays whole. Both read package before it
  // is moved.
  s.technology = package.rfind("DIP", 0) == 0 ? "THT" : "SMD";
  s.packageType = package.substr(0, package.find('-'));
  s.package = std::move(package);
  s.zelElementCode = std::move(zelCode);
  s.mmSimCode = std::move(mmCode);
  return s;
}

// Dual op-amp: units A and B, then the supply unit.
kov::kernel::Element dualOpamp(ElementSpec s) {
  // Units 0 and 1 put op-amp pins 1 to 3 on pads 1 to 3 and on pads 7, 6 and 5. Unit 2 puts its
  // pins 1 and 2 on pads 8 and 4.
  s.symbols = {"OPAMP", "OPAMP", "OPAMP_PWR"};
  s.pinPads = {pp(0, "1", "1"), pp(0, "2", "2"), pp(0, "3", "3"), pp(1, "1", "7"),
               pp(1, "2", "6"), pp(1, "3", "5"), pp(2, "1", "8"), pp(2, "2", "4")};
  return makeElement(std::move(s));
}

// Quad 2-input gate in the 74xx00 pinout (74xx02 has its own), or the hex inverter.
kov::kernel::Element logic(ElementSpec s, const std::string& gateSymbol) {
  // Pads of (A, B, Y) per gate.
  static const int k00[4][3] = {{1, 2, 3}, {4, 5, 6}, {9, 10, 8}, {12, 13, 11}};
  static const int k02[4][3] = {{2, 3, 1}, {5, 6, 4}, {8, 9, 10}, {11, 12, 13}};
  static const int k04[6][2] = {{1, 2}, {3, 4}, {5, 6}, {9, 8}, {11, 10}, {13, 12}};
  // unit counts the gates in order and ends at the power unit's index: 6 after the inverters, 4
  // after the two-input gates.
  int unit = 0;
  if (gateSymbol == "INV") {
    for (const auto& g : k04) {
      s.symbols.push_back("INV");
      s.pinPads.push_back(pp(unit, "1", std::to_string(g[0])));
      s.pinPads.push_back(pp(unit, "2", std::to_string(g[1])));
      ++unit;
    }
  } else {
    // k02 and k00 have the same type, so one reference serves both. Any symbol other than NOR2 or
    // INV takes the k00 pinout.
    const auto& table = gateSymbol == "NOR2" ? k02 : k00;
    for (const auto& g : table) {
      s.symbols.push_back(gateSymbol);
      for (int k = 0; k < 3; ++k) s.pinPads.push_back(pp(unit, std::to_string(k + 1), std::to_string(g[k])));
      ++unit;
    }
  }
  // The power unit comes last, with pins 1 and 2 on pads 14 and 7.
  s.symbols.push_back("GATE_PWR");
  s.pinPads.push_back(pp(unit, "1", "14"));
  s.pinPads.push_back(pp(unit, "2", "7"));
  return makeElement(std::move(s));
}

kov::kernel::Element single(ElementSpec s, const std::string& symbol, int pins) {
  s.symbols = {symbol};
  s.pinPads = straight(pins);
  return makeElement(std::move(s));
}

kov::kernel::Element header(int rows, int cols) {
  char name[32], symbol[32];
  // For rows 2 and cols 5 this gives "HDR-2X05" and "CONN_2X05". The package shares the element's
  // name.
  std::snprintf(name, sizeof name, "HDR-%dX%02d", rows, cols);
  std::snprintf(symbol, sizeof symbol, "CONN_%dX%02d", rows, cols);
  const int pins = rows * cols;
  char ext[32];
  // The pin count in three digits, then 1 for a single row and 2 otherwise: 2 x 10 gives
  // "61302021121".
  std::snprintf(ext, sizeof ext, "613%03d%d1121", pins, rows == 1 ? 1 : 2);
  ElementSpec s;
  s.name = name;
  s.fullName = "Pin header " + std::to_string(rows) + " x " + std::to_string(cols) + ", 2.54 mm, straight";
  s.extIndexCode = ext;
  s.zelSimRef = "J";
  s.manufacturer = "Wurth Elektronik";
  s.type = "Connector";
  s.technology = "THT";
  s.packageType = "Header";
  s.mmSimCode = "0";
  s.zelElementCode = "None";
  s.symbols = {symbol};
  s.package = name;
  s.pinPads = straight(pins);
  return makeElement(std::move(s));
}

ElementSpec discrete(std::string name, std::string fullName, std::string ext, std::string manufacturer,
                     std::string type, std::string package, std::string zelCode, std::string mmCode) {
  ElementSpec s;
  s.name = std::move(name);
  s.fullName = std::move(fullName);
  s.extIndexCode = std::move(ext);
  // "Q" only for exactly "Transistor"; every other type takes "D".
  s.zelSimRef = type == "Transistor" ? "Q" : "D";
  s.manufacturer = std::move(manufacturer);
  s.type = std::move(type);
  // THT only for DO-35 and LED-5MM; every other package is SMD.
  const bool tht = package == "DO-35" || package == "LED-5MM";
  s.technology = tht ? "THT" : "SMD";
  s.packageType = package;
  s.package = std::move(package);
  s.zelElementCode = std::move(zelCode);
  s.mmSimCode = std::move(mmCode);
  return s;
}

ElementSpec systemPart(std::string name, std::string fullName, std::string package) {
  ElementSpec s;
  s.name = std::move(name);
  s.fullName = std::move(fullName);
  // s.name was already moved into the spec, so the order code reads the moved-in name:
  // "SYS-FIDUCIAL-1MM".
  s.extIndexCode = "SYS-" + s.name;
  s.zelSimRef = "X";
  s.manufacturer = "Generic";
  s.type = "Mechanical";
  // THT only for MH-M3. Symbols and pin pads are left to the caller, and the fiducial gets a
  // symbol but no pin pads.
  s.technology = package == "MH-M3" ? "THT" : "SMD";
  s.packageType = "System";
  s.package = std::move(package);
  s.mmSimCode = "0,0,0";
  s.zelElementCode = "None,None,None";
  return s;
}

// The names drawn so far, as views into elements that never move. Open
// addressing: a node per name would cost more than drawing the element.
class NameSet {
 public:
  // Capacity is the smallest power of two that is at least 16 and at least twice most: most 100
  // gives 256. The power of two lets home and the probes mask with size-1. Keeping the table at
  // most half full means every probe reaches a free slot.
  explicit NameSet(size_t most) {
    size_t capacity = 16;
    while (capacity < 2 * most) capacity <<= 1;
    slots_.resize(capacity);
  }
  // Linear probing from the home slot until a match or a free slot. Nothing is ever removed, so a
  // free slot ends every chain.
  bool contains(std::string_view name) const {
    for (size_t i = home(name);; i = (i + 1) & (slots_.size() - 1)) {
      // A default-constructed string_view has null data, which is the free mark.
      if (slots_[i].data() == nullptr) return false;
      if (slots_[i] == name) return true;
    }
  }
  // At most `most` names, each not yet contained.
  void insert(std::string_view name) {
    // Does not check for presence: inserting a name twice would fill a second slot.
    size_t i = home(name);
    while (slots_[i].data() != nullptr) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = name;
  }

 private:
  size_t home(std::string_view name) const { return std::hash<std::string_view>{}(name) & (slots_.size() - 1); }
  // The set owns no characters; each view stays valid only while its element's string stays where
  // it is.
  std::vector<std::string_view> slots_;  // a view without data: free
};

}  // namespace

// Counts: 36 resistors (per size, a jumper and eight 1% values), 13 capacitors, 8 discretes, 15
// ICs, 12 connectors and 3 system parts.
SampleElements buildSampleElements() {
  SampleElements e;

  // Resistors: 0402 parts carry only the MM code, 0 ohm jumpers nothing.
  const std::vector<std::pair<int, int>> kResistorValues = {{10, 1}, {10, 2}, {10, 3}, {47, 3},
                                                            {10, 4}, {47, 4}, {10, 5}, {10, 6}};
  for (const ChipSize& size : kSizes) {
    // 0402 resistors get no element code, only the MM code.
    const bool simCode = std::string(size.code) != "0402";
    e.resistor.push_back(resistor(size, 0, -1, false, false));
    for (auto [m, decade] : kResistorValues) e.resistor.push_back(resistor(size, m, decade, true, simCode));
  }

  const ChipSize& c0402 = kSizes[0];
  const ChipSize& c0603 = kSizes[1];
  const ChipSize& c0805 = kSizes[2];
  const ChipSize& c1206 = kSizes[3];
  e.capacitor = {
      ceramic(c0402, 10, 3, "50", false), ceramic(c0402, 10, 5, "16", false), ceramic(c0603, 22, 2, "50", true),
      ceramic(c0603, 10, 4, "50", true),  ceramic(c0603, 10, 5, "50", true),  ceramic(c0603, 10, 6, "16", true),
      ceramic(c0805, 10, 5, "50", true),  ceramic(c0805, 10, 6, "25", true),  ceramic(c0805, 10, 7, "10", true),
      ceramic(c1206, 10, 7, "25", true),  ceramic(c1206, 22, 7, "16", true)};
  // Two radial electrolytics. The name is derived from the value text: "10 uF" at "50" gives
  // "CP_RAD_10U_50V".
  for (auto [value, volts, ext, code] :
       {std::tuple{"10 uF", "50", "EEU-FR1H100", "CP10U"}, std::tuple{"100 uF", "25", "EEU-FR1E101", "CP100U"}}) {
    ElementSpec s;
    s.name = std::string("CP_RAD_") + (std::string(value) == "10 uF" ? "10U" : "100U") + "_" + volts + "V";
    s.fullName = std::string("Electrolytic capacitor ") + value + " " + volts + " V, radial 5 x 11 mm";
    s.extIndexCode = ext;
    s.zelSimRef = "C";
    s.manufacturer = "Panasonic";
    s.type = "Capacitor";
    s.technology = "THT";
    s.packageType = "Radial";
    s.mmSimCode = "5";
    s.zelElementCode = code;
    s.symbols = {"CAPACITOR_POL"};
    s.package = "CAP-RAD-5X11";
    s.pinPads = straight(2);
    e.capacitor.push_back(makeElement(std::move(s)));
  }

  // Diodes and through-hole LEDs share diodeMap's pinout with the chip LEDs.
  auto diodeElement = [](ElementSpec s, const char* symbol) {
    s.symbols = {symbol};
    s.pinPads = diodeMap();
    return makeElement(std::move(s));
  };
  e.discrete.push_back(diodeElement(
      discrete("1N4148", "Small-signal diode 100 V 200 mA", "1N4148TR", "onsemi", "Diode", "DO-35", "D1N4148", "7"),
      "DIODE"));
  e.discrete.push_back(diodeElement(discrete("1N4148W", "Small-signal diode 100 V 150 mA", "1N4148W-7-F",
                                             "Diodes Incorporated", "Diode", "SOD-123", "D1N4148", "7"),
                                    "DIODE"));
  // The red LED carries element code "None"; the green and blue ones carry their own codes.
  e.discrete.push_back(chipLed("0805", kColours[0], "None", "7"));
  e.discrete.push_back(chipLed("0805", kColours[1], "DLED_GREEN", "7"));
  e.discrete.push_back(chipLed("0603", kColours[2], "DLED_BLUE", "7"));
  e.discrete.push_back(diodeElement(
      discrete("LED-5MM-GREEN", "LED green 5 mm round", "L-53GD", "Kingbright", "LED", "LED-5MM", "None,None", "0,0"),
      "LED"));
  for (auto [name, full, ext, manufacturer, code] :
       {std::tuple{"BC847B", "NPN transistor 45 V 100 mA", "BC847B,215", "Nexperia", "QBC847B"},
        std::tuple{"MMBT3904", "NPN transistor 40 V 200 mA", "MMBT3904LT1G", "onsemi", "Q2N3904"}}) {
    ElementSpec s = discrete(name, full, ext, manufacturer, "Transistor", "SOT-23", code, "8");
    s.symbols = {"NPN"};
    s.pinPads = {pp(0, "1", "1"), pp(0, "2", "3"), pp(0, "3", "2")};  // B, C, E on pads 1, 3, 2
    e.discrete.push_back(makeElement(std::move(s)));
  }

  e.ic.push_back(dualOpamp(
      ic("LM358D", "Dual operational amplifier", "LM358DR", "Texas Instruments", "Op-amp", "SOIC-8", "XLM358", "12")));
  e.ic.push_back(dualOpamp(
      ic("LM358P", "Dual operational amplifier", "LM358P", "Texas Instruments", "Op-amp", "DIP-8", "XLM358", "12")));
  e.ic.push_back(single(
      ic("NE555D", "Precision timer", "NE555DR", "Texas Instruments", "Timer", "SOIC-8", "XNE555", "14"), "NE555", 8));
  e.ic.push_back(single(
      ic("NE555P", "Precision timer", "NE555P", "Texas Instruments", "Timer", "DIP-8", "XNE555", "14"), "NE555", 8));
  e.ic.push_back(logic(
      ic("74HC00D", "Quad 2-input NAND gate", "74HC00D,653", "Nexperia", "Logic", "SOIC-14", "U74HC00", "0"), "NAND2"));
  e.ic.push_back(logic(
      ic("74HC00N", "Quad 2-input NAND gate", "74HC00N,652", "Nexperia", "Logic", "DIP-14", "U74HC00", "0"), "NAND2"));
  e.ic.push_back(logic(
      ic("74HC02D", "Quad 2-input NOR gate", "74HC02D,653", "Nexperia", "Logic", "SOIC-14", "U74HC02", "0"), "NOR2"));
  e.ic.push_back(
      logic(ic("74HC04D", "Hex inverter", "74HC04D,653", "Nexperia", "Logic", "SOIC-14", "U74HC04", "0"), "INV"));
  e.ic.push_back(logic(
      ic("74HC08D", "Quad 2-input AND gate", "74HC08D,653", "Nexperia", "Logic", "SOIC-14", "U74HC08", "0"), "AND2"));
  e.ic.push_back(logic(
      ic("74HC32D", "Quad 2-input OR gate", "74HC32D,653", "Nexperia", "Logic", "SOIC-14", "U74HC32", "0"), "OR2"));
  e.ic.push_back(logic(
      ic("74HC86D", "Quad 2-input exclusive-OR gate", "74HC86D,653", "Nexperia", "Logic", "SOIC-14", "None", "21"),
      "XOR2"));
  e.ic.push_back(single(ic("74HC595D", "8-bit shift register with output latches", "74HC595D,118", "Nexperia", "Logic",
                           "SOIC-16", "None", "0"),
                        "74595", 16));
  e.ic.push_back(single(ic("ATMEGA328P-AU", "AVR microcontroller 32 KB flash, 20 MHz", "ATMEGA328P-AUR", "Microchip",
                           "Microcontroller", "TQFP-32", "None,None", "0,0"),
                        "ATMEGA328P", 32));
  e.ic.push_back(single(ic("ATMEGA32U4-AU", "AVR microcontroller with USB, 32 KB flash", "ATMEGA32U4-AUR", "Microchip",
                           "Microcontroller", "TQFP-44", "None", "0"),
                        "ATMEGA32U4", 44));
  e.ic.push_back(single(ic("STM32F103RBT6", "Cortex-M3 microcontroller 128 KB flash, 72 MHz", "STM32F103RBT6",
                           "STMicroelectronics", "Microcontroller", "TQFP-64", "None", "0,0"),
                        "STM32F103RB", 64));

  // Single-row headers 1x02 to 1x10, then dual-row 2x05, 2x10 and 2x20.
  for (int cols = 2; cols <= 10; ++cols) e.connector.push_back(header(1, cols));
  for (int cols : {5, 10, 20}) e.connector.push_back(header(2, cols));

  // The fiducial has a symbol but no pin pads; the other two system parts get one straight pin.
  ElementSpec fid = systemPart("FIDUCIAL-1MM", "Fiducial mark 1 mm", "FIDUCIAL-1MM");
  fid.symbols = {"FIDUCIAL"};
  e.system.push_back(makeElement(std::move(fid)));
  e.system.push_back(single(systemPart("MOUNTING-HOLE-M3", "Mounting hole M3, plated", "MH-M3"), "MOUNTING_HOLE", 1));
  e.system.push_back(single(systemPart("TESTPOINT-1MM", "Test point pad 1 mm", "TP-1MM"), "TESTPOINT", 1));
  return e;
}

std::vector<kov::kernel::Element> buildBulkElements(uint64_t seed, int count) {
  // Every draw comes from this one generator, in a fixed order per element, so the seed and count
  // fix the list.
  SplitMix64 rng(seed);
  std::vector<kov::kernel::Element> out;
  // Reserved in full, so the names seen point into elements that never move.
  out.reserve(static_cast<size_t>(std::max(count, 0)));
  // The table is sized from the reserved capacity, so every name pushed fits in it. A count of
  // zero or less gives an empty list and the minimum table.
  NameSet names(out.capacity());
  static const char* const kVolts[] = {"50", "25", "16", "10"};
  static const char* const kImpedance[][2] = {{"120R", "121"}, {"220R", "221"}, {"600R", "601"}, {"1K", "102"}};
  for (int i = 0; i < count; ++i) {
    // Thresholds on kind split the parts: below 50 a resistor, below 85 a ceramic, below 93 a chip
    // LED, and the rest ferrite beads.
    const uint32_t kind = rng.below(100);
    // The size is drawn for every kind, although LEDs ignore it. Dropping that draw would shift
    // every later draw for the same seed.
    const ChipSize& size = kSizes[rng.below(static_cast<uint32_t>(kSizes.size()))];
    kov::kernel::Element e;
    if (kind < 50) {
      // 1% when below(3) is non-zero, with E24 mantissas; 5% otherwise, with E12. The decade comes
      // from below(7).
      const bool onePercent = rng.below(3) != 0;
      const int m = onePercent ? rng.pick(kE24) : rng.pick(kE12);
      e = resistor(size, m, static_cast<int>(rng.below(7)), onePercent, rng.below(8) != 0);
    } else if (kind < 85) {
      const int decade = static_cast<int>(rng.below(static_cast<uint32_t>(size.maxCapDecade) + 1));
      // Decades up to 5 draw from the first two voltages; higher decades draw from the last three.
      const char* volts = decade <= 5 ? kVolts[rng.below(2)] : kVolts[1 + rng.below(3)];
      e = ceramic(size, rng.pick(kE6), decade, volts, rng.below(8) != 0);
    } else if (kind < 93) {
      const char* ledSize = rng.below(2) ? "0603" : "0805";
      const LedColour& c = rng.pick(kColours);
      e = chipLed(ledSize, c, std::string("DLED_") + c.name, "7");
    } else {
      const auto& z = kImpedance[rng.below(4)];
      // 0402 beads are built as 0603. The size code is 18 for 0603, 21 for 0805 and 31 for
      // anything else.
      const char* fbSize = size.code == std::string("0402") ? "0603" : size.code;
      const char* murata = fbSize == std::string("0603") ? "18" : fbSize == std::string("0805") ? "21" : "31";
      e = ferrite(fbSize, z[0], murata, z[1]);
    }
    // Repeated draws get the running number appended, which keeps every name unique.
    if (names.contains(e.name)) {
      // The base is moved out of e.name; the loop condition assigns each candidate back into
      // e.name before testing it.
      const std::string base = std::move(e.name);
      for (int n = i + 1; names.contains(e.name = base + "-" + std::to_string(n)); n += count) {
      }
    }
    out.push_back(std::move(e));
    // The view is taken after push_back, into the element's place in the reserved vector, which no
    // later push moves.
    names.insert(out.back().name);
  }
  return out;
}

}  // namespace kovlib

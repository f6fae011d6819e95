/*
 * Builds the sample schematic symbols in four groups and returns them from buildSampleSymbols.
 * Each builder starts from an empty Symbol or from twoPin, places pins on a 2.54 mm grid through
 * pin(), adds drawing items from the geometry helpers, sets name and value texts with addNames,
 * and ends in make, which names the symbol and writes a description that counts the pins already
 * present. For integrated circuits, box derives each pin's electrical type from its name through
 * electricalOf.
 */
#include "SampleSymbols.h"

#include <string>

#include "SampleGeometry.h"

namespace kovlib {
namespace {

using kov::kernel::Pin;
using kov::kernel::Symbol;

// One grid step in mm; pin positions are whole or half multiples of it, so 2 * kGrid = 5.08 mm =
// 50800 units.
constexpr double kGrid = 2.54;
// The integer codes written to Pin::electrical; these five are the only values the builders here
// use.
constexpr int32_t kPassive = 0, kInput = 1, kOutput = 2, kBidirectional = 3, kPower = 4;

// Pin whose connection end is (x, y); orientation points from the body to that end.
kov::kernel::Pin pin(std::string name, std::string number, double x, double y, int orientationDeg, int32_t electrical,
                     double length = kGrid) {
  // Orientation is stored in tenths of a degree like arc angles (180 becomes 1800); ground and
  // supply pass a length of 0.
  kov::kernel::Pin p;
  p.name = std::move(name);
  p.number = std::move(number);
  p.x = mm(x);
  p.y = mm(y);
  p.length = mm(length);
  p.orientation = orientationDeg * 10;
  p.electrical = electrical;
  return p;
}

std::string symbolDescription(const std::string& what, const std::string& category, size_t pins,
                              const std::string& standard) {
  // Pin count is singular only for exactly one: a resistor gives the fields "Resistor", "Passive",
  // "2 pins", "IEC 60617".
  return kov::kernel::joinFields({what, category, std::to_string(pins) + (pins == 1 ? " pin" : " pins"), standard});
}

void addNames(kov::kernel::Symbol& s, double top, double bottom) {
  // The name sits 1 mm above the given top edge and the value 2.5 mm below the bottom edge, both
  // centred on x = 0.
  s.items.push_back(text(kLayerSymbolNames, 0, top + 1.0, 1.78, ">NAME"));
  s.items.push_back(text(kLayerSymbolValues, 0, bottom - 2.5, 1.78, ">VALUE"));
}

kov::kernel::Symbol make(const std::string& name, const std::string& what, const std::string& category,
                         const std::string& standard, kov::kernel::Symbol s) {
  // The description counts s.pins as they are now, so each caller adds every pin before calling
  // make.
  s.name = name;
  s.description = symbolDescription(what, category, s.pins.size(), standard);
  return s;
}

// Two-terminal horizontal symbols: pins "1" left and "2" right at +-2 grid.
kov::kernel::Symbol twoPin(const char* n1, const char* n2, int32_t electrical = kPassive) {
  kov::kernel::Symbol s;
  // Pin ends at -5.08 and +5.08 with the default one-grid length reach in to -2.54 and +2.54,
  // where the bodies drawn by the callers begin.
  s.pins = {pin(n1, "1", -2 * kGrid, 0, 180, electrical), pin(n2, "2", 2 * kGrid, 0, 0, electrical)};
  return s;
}

kov::kernel::Symbol resistor() {
  kov::kernel::Symbol s = twoPin("1", "2");
  s.items.push_back(rect(kLayerSymbolBody, -kGrid, -0.9, kGrid, 0.9, 0.254));
  addNames(s, 0.9, -0.9);
  return make("RESISTOR", "Resistor", "Passive", "IEC 60617", s);
}

kov::kernel::Symbol capacitor(bool polarised) {
  // A polarised capacitor renames its pins "+" and "-" but keeps the numbers "1" and "2".
  kov::kernel::Symbol s = twoPin(polarised ? "+" : "1", polarised ? "-" : "2");
  s.items.push_back(line(kLayerSymbolBody, -kGrid, 0, -0.5, 0, 0.254));
  s.items.push_back(line(kLayerSymbolBody, 0.5, 0, kGrid, 0, 0.254));
  s.items.push_back(line(kLayerSymbolBody, -0.5, -2.0, -0.5, 2.0, 0.5));
  if (polarised) {
    // Centred at x 4.0 with radius 3.5, the arc's leftmost point is at x 0.5, where the flat
    // second plate stands in the other case.
    s.items.push_back(arc(kLayerSymbolBody, 4.0, 0, 3.5, 145, 215, 0.5));
    s.items.push_back(text(kLayerSymbolBody, -1.8, 1.6, 1.27, "+"));
  } else {
    s.items.push_back(line(kLayerSymbolBody, 0.5, -2.0, 0.5, 2.0, 0.5));
  }
  addNames(s, 2.0, -2.0);
  return polarised ? make("CAPACITOR_POL", "Polarised capacitor", "Passive", "IEC 60617", s)
                   : make("CAPACITOR", "Capacitor", "Passive", "IEC 60617", s);
}

void diodeBody(kov::kernel::Symbol& s) {
  // Triangle with its base at x -1.27 and its tip at (1.27, 0), then the bar at x 1.27 on the side
  // of pin "K", then leads out to the pin ends at one grid.
  s.items.push_back(line(kLayerSymbolBody, -1.27, 1.27, 1.27, 0, 0.254));
  s.items.push_back(line(kLayerSymbolBody, 1.27, 0, -1.27, -1.27, 0.254));
  s.items.push_back(line(kLayerSymbolBody, -1.27, -1.27, -1.27, 1.27, 0.254));
  s.items.push_back(line(kLayerSymbolBody, 1.27, 1.27, 1.27, -1.27, 0.254));
  s.items.push_back(line(kLayerSymbolBody, -kGrid, 0, -1.27, 0, 0.254));
  s.items.push_back(line(kLayerSymbolBody, 1.27, 0, kGrid, 0, 0.254));
}

kov::kernel::Symbol diode() {
  kov::kernel::Symbol s = twoPin("A", "K");
  diodeBody(s);
  addNames(s, 1.27, -1.27);
  return make("DIODE", "Diode", "Semiconductor", "IEC 60617", s);
}

kov::kernel::Symbol led() {
  kov::kernel::Symbol s = twoPin("A", "K");
  diodeBody(s);
  s.items.push_back(line(kLayerSymbolBody, 0, 1.8, 1.2, 3.0, 0.15));
  s.items.push_back(line(kLayerSymbolBody, 1.0, 1.6, 2.2, 2.8, 0.15));
  s.items.push_back(text(kLayerSymbolBody, 2.4, 3.0, 0.8, "hv"));
  // The top passed is 3.0 rather than 1.27 so that the name clears the extra strokes and text
  // drawn above the body.
  addNames(s, 3.0, -1.27);
  return make("LED", "Light-emitting diode", "Semiconductor", "IEC 60617", s);
}

kov::kernel::Symbol npn() {
  kov::kernel::Symbol s;
  // Collector and emitter end two grid above and below and point up and down; with one grid of
  // length they reach (kGrid, +kGrid) and (kGrid, -kGrid), where the two diagonal body lines end.
  s.pins = {pin("B", "1", -2 * kGrid, 0, 180, kInput), pin("C", "2", kGrid, 2 * kGrid, 90, kPassive),
            pin("E", "3", kGrid, -2 * kGrid, 270, kPassive)};
  s.items.push_back(circle(kLayerSymbolBody, 0.4, 0, 2.8, 0.254));
  s.items.push_back(line(kLayerSymbolBody, -kGrid, 0, -0.5, 0, 0.254));
  s.items.push_back(line(kLayerSymbolBody, -0.5, -1.5, -0.5, 1.5, 0.5));
  s.items.push_back(line(kLayerSymbolBody, -0.5, 0.6, kGrid, kGrid, 0.254));
  s.items.push_back(line(kLayerSymbolBody, -0.5, -0.6, kGrid, -kGrid, 0.254));
  s.items.push_back(line(kLayerSymbolBody, 1.6, -1.4, kGrid, -kGrid, 0.4));
  addNames(s, 2.8, -2.8);
  return make("NPN", "NPN bipolar transistor", "Semiconductor", "IEC 60617", s);
}

kov::kernel::Symbol ferrite() {
  kov::kernel::Symbol s = twoPin("1", "2");
  s.items.push_back(rect(kLayerSymbolBody, -1.5, -0.7, 1.5, 0.7, 0.4));
  s.items.push_back(line(kLayerSymbolBody, -kGrid, 0, -1.5, 0, 0.254));
  s.items.push_back(line(kLayerSymbolBody, 1.5, 0, kGrid, 0, 0.254));
  addNames(s, 0.7, -0.7);
  return make("FERRITE_BEAD", "Ferrite bead", "Passive", "IEC 60617", s);
}

// Header symbol: one row on the left, or odd pins left and even pins right.
kov::kernel::Symbol connector(int rows, int cols) {
  kov::kernel::Symbol s;
  // Centres the column of pins on y = 0: cols 4 gives top 3.81 and pins at 3.81, 1.27, -1.27 and
  // -3.81.
  const double top = (cols - 1) * kGrid / 2;
  for (int k = 0; k < cols; ++k) {
    double y = top - k * kGrid;
    // Any rows value other than 1 draws two columns; with cols 3, pins 1 and 2 share the top row
    // and 5 and 6 the bottom.
    if (rows == 1) {
      std::string n = std::to_string(k + 1);
      s.pins.push_back(pin(n, n, -2 * kGrid, y, 180, kPassive));
    } else {
      std::string odd = std::to_string(2 * k + 1), even = std::to_string(2 * k + 2);
      s.pins.push_back(pin(odd, odd, -2 * kGrid, y, 180, kPassive));
      s.pins.push_back(pin(even, even, 2 * kGrid, y, 0, kPassive));
    }
    s.items.push_back(line(kLayerSymbolBody, -0.6, y, 0.6, y, 0.4));
  }
  // A single row has no pins on the right, so the body stops half a grid right of the centre
  // instead of a full grid.
  const double right = rows == 1 ? kGrid / 2 : kGrid;
  s.items.push_back(rect(kLayerSymbolBody, -kGrid, -top - kGrid / 2, right, top + kGrid / 2, 0.4));
  addNames(s, top + kGrid / 2, -top - kGrid / 2);
  char name[32];
  // The column count is zero-padded to two digits: rows 2, cols 5 gives "CONN_2X05".
  std::snprintf(name, sizeof name, "CONN_%dX%02d", rows, cols);
  return make(name, "Connector " + std::to_string(rows) + " x " + std::to_string(cols), "Connector", "Generic", s);
}

kov::kernel::Symbol opamp() {
  kov::kernel::Symbol s;
  // Pins end one grid outside the triangle, which spans x -3 to +3 grid, so OUT reaches the tip
  // and both inputs reach the left edge.
  s.pins = {pin("OUT", "1", 4 * kGrid, 0, 0, kOutput), pin("-IN", "2", -4 * kGrid, kGrid, 180, kInput),
            pin("+IN", "3", -4 * kGrid, -kGrid, 180, kInput)};
  s.items.push_back(line(kLayerSymbolBody, -3 * kGrid, 3 * kGrid, 3 * kGrid, 0, 0.254));
  s.items.push_back(line(kLayerSymbolBody, 3 * kGrid, 0, -3 * kGrid, -3 * kGrid, 0.254));
  s.items.push_back(line(kLayerSymbolBody, -3 * kGrid, -3 * kGrid, -3 * kGrid, 3 * kGrid, 0.254));
  s.items.push_back(text(kLayerSymbolBody, -2 * kGrid, kGrid, 1.5, "-"));
  s.items.push_back(text(kLayerSymbolBody, -2 * kGrid, -kGrid, 1.5, "+"));
  addNames(s, 3 * kGrid, -3 * kGrid);
  return make("OPAMP", "Operational amplifier", "Analog", "IEC 60617", s);
}

// Supply unit of a multi-unit part: positive supply up, negative or ground down.
kov::kernel::Symbol supplyUnit(const std::string& name, const std::string& what, const char* pos, const char* neg) {
  kov::kernel::Symbol s;
  // Unlike the other builders, this one calls no addNames: only a name text to the right, no value
  // text.
  s.pins = {pin(pos, "1", 0, 2 * kGrid, 90, kPower), pin(neg, "2", 0, -2 * kGrid, 270, kPower)};
  s.items.push_back(rect(kLayerSymbolBody, -kGrid, -kGrid, kGrid, kGrid, 0.254));
  s.items.push_back(text(kLayerSymbolNames, 1.5 * kGrid, 0, 1.27, ">NAME"));
  return make(name, what, "Power", "Generic", s);
}

enum class Gate { And, Nand, Or, Nor, Xor, Inv };

kov::kernel::Symbol gate(Gate g) {
  kov::kernel::Symbol s;
  const bool inverter = g == Gate::Inv;
  if (inverter) {
    s.pins = {pin("A", "1", -3 * kGrid, 0, 180, kInput), pin("Y", "2", 3 * kGrid, 0, 0, kOutput)};
    s.items.push_back(line(kLayerSymbolBody, -2 * kGrid, 2 * kGrid, 1.5 * kGrid, 0, 0.254));
    s.items.push_back(line(kLayerSymbolBody, 1.5 * kGrid, 0, -2 * kGrid, -2 * kGrid, 0.254));
    s.items.push_back(line(kLayerSymbolBody, -2 * kGrid, -2 * kGrid, -2 * kGrid, 2 * kGrid, 0.254));
  } else {
    s.pins = {pin("A", "1", -3 * kGrid, kGrid, 180, kInput), pin("B", "2", -3 * kGrid, -kGrid, 180, kInput),
              pin("Y", "3", 3 * kGrid, 0, 0, kOutput)};
    if (g == Gate::And || g == Gate::Nand) {
      s.items.push_back(line(kLayerSymbolBody, -2 * kGrid, 2 * kGrid, 0, 2 * kGrid, 0.254));
      s.items.push_back(line(kLayerSymbolBody, -2 * kGrid, -2 * kGrid, 0, -2 * kGrid, 0.254));
      s.items.push_back(line(kLayerSymbolBody, -2 * kGrid, -2 * kGrid, -2 * kGrid, 2 * kGrid, 0.254));
      // The arc of radius 2 grid about the origin runs from (0, -2 grid) to (0, +2 grid), meeting
      // the ends of the top and bottom lines.
      s.items.push_back(arc(kLayerSymbolBody, 0, 0, 2 * kGrid, 270, 90, 0.254));
    } else {
      s.items.push_back(arc(kLayerSymbolBody, -5 * kGrid, 0, 3.6 * kGrid, 326, 34, 0.254));
      s.items.push_back(arc(kLayerSymbolBody, -2 * kGrid, -2 * kGrid, 4 * kGrid, 30, 90, 0.254));
      s.items.push_back(arc(kLayerSymbolBody, -2 * kGrid, 2 * kGrid, 4 * kGrid, 270, 330, 0.254));
      // Exclusive-OR repeats the back curve half a grid further left.
      if (g == Gate::Xor) s.items.push_back(arc(kLayerSymbolBody, -5.5 * kGrid, 0, 3.6 * kGrid, 326, 34, 0.254));
    }
  }
  const bool bubble = g == Gate::Nand || g == Gate::Nor || inverter;
  // The bubble centre lies 0.25 grid (0.635 mm) beyond the body tip, which is at 1.5 grid for the
  // inverter and 2 grid for the AND arc; its radius is 0.6 mm.
  if (bubble) s.items.push_back(circle(kLayerSymbolBody, inverter ? 1.75 * kGrid : 2.25 * kGrid, 0, 0.6, 0.254));
  addNames(s, 2 * kGrid, -2 * kGrid);
  switch (g) {
    case Gate::And: return make("AND2", "2-input AND gate", "Logic", "IEEE 91", s);
    case Gate::Nand: return make("NAND2", "2-input NAND gate", "Logic", "IEEE 91", s);
    case Gate::Or: return make("OR2", "2-input OR gate", "Logic", "IEEE 91", s);
    case Gate::Nor: return make("NOR2", "2-input NOR gate", "Logic", "IEEE 91", s);
    case Gate::Xor: return make("XOR2", "2-input exclusive-OR gate", "Logic", "IEEE 91", s);
    // Gate::Inv is the only enumerator that reaches the default.
    default: return make("INV", "Inverter", "Logic", "IEEE 91", s);
  }
}

int32_t electricalOf(const std::string& name) {
  static const char* const kPowerNames[] = {"VCC", "GND", "AVCC", "UVCC", "UGND", "VBUS",
                                            "VDD", "VSS", "VDDA", "VSSA", "VBAT"};
  for (const char* p : kPowerNames)
    if (name == p) return kPower;
  // rfind("Q", 0) matches only at the start, so every name beginning with Q, "QH'" included,
  // counts as an output.
  if (name == "OUT" || name.rfind("Q", 0) == 0) return kOutput;
  if (name == "TRIG" || name == "THR" || name == "RESET" || name == "CTRL" || name == "SER" || name == "SRCLK" ||
      name == "RCLK" || name == "SRCLR" || name == "OE" || name == "NRST" || name == "BOOT0")
    return kInput;
  // Whatever no rule names, such as "PB0", "DIS" or "XTAL1", falls through to bidirectional.
  return kBidirectional;
}

// Box symbol: pins 1..n/2 down the left side, the rest up the right side, pin
// numbers as on the package.
kov::kernel::Symbol box(const std::string& name, const std::string& what, const std::string& category,
                        const std::vector<std::string>& pinNames, double width) {
  kov::kernel::Symbol s;
  const size_t n = pinNames.size();
  // The left side takes the larger half: n 8 gives 4, n 5 gives 3; top centres that column on y =
  // 0.
  const size_t left = (n + 1) / 2;
  const double top = (static_cast<double>(left) - 1) * kGrid / 2;
  for (size_t i = 0; i < n; ++i) {
    const bool onLeft = i < left;
    // Right-side pins count upwards from the bottom: with n 8 and top 3.81, pin 5 is at -3.81 and
    // pin 8 at 3.81, facing pins 4 and 1.
    const double y = onLeft ? top - static_cast<double>(i) * kGrid : top - static_cast<double>(n - 1 - i) * kGrid;
    const double x = onLeft ? -width / 2 - kGrid : width / 2 + kGrid;
    // Numbers come from list order, so names that repeat, such as "GND" and "VCC", still get
    // distinct pin numbers.
    s.pins.push_back(pin(pinNames[i], std::to_string(i + 1), x, y, onLeft ? 180 : 0, electricalOf(pinNames[i])));
  }
  // The body reaches one grid beyond the outermost pins of the left column, and the pins start one
  // grid outside its sides, so one-grid pins end on its edge.
  s.items.push_back(rect(kLayerSymbolBody, -width / 2, -top - kGrid, width / 2, top + kGrid, 0.254));
  s.items.push_back(text(kLayerSymbolBody, 0, 0, 1.78, name));
  addNames(s, top + kGrid, -top - kGrid);
  return make(name, what, category, "Generic", s);
}

kov::kernel::Symbol ground() {
  kov::kernel::Symbol s;
  // With length 0 the pin is only a connection point at (0, kGrid); the lead down to the bars is a
  // drawn line.
  s.pins = {pin("GND", "1", 0, kGrid, 90, kPower, 0)};
  s.items.push_back(line(kLayerSymbolBody, 0, kGrid, 0, 0, 0.254));
  s.items.push_back(line(kLayerSymbolBody, -1.27, 0, 1.27, 0, 0.4));
  s.items.push_back(line(kLayerSymbolBody, -0.8, -0.5, 0.8, -0.5, 0.4));
  s.items.push_back(line(kLayerSymbolBody, -0.3, -1.0, 0.3, -1.0, 0.4));
  return make("GND", "Ground", "Power", "IEC 60617", s);
}

kov::kernel::Symbol supply() {
  kov::kernel::Symbol s;
  // Mirror image of ground: the connection point is one grid below and the bar sits above it.
  s.pins = {pin("VCC", "1", 0, -kGrid, 270, kPower, 0)};
  s.items.push_back(line(kLayerSymbolBody, 0, -kGrid, 0, 0, 0.254));
  s.items.push_back(line(kLayerSymbolBody, -1.27, 0, 1.27, 0, 0.4));
  s.items.push_back(text(kLayerSymbolValues, 0, 1.0, 1.78, "VCC"));
  return make("VCC", "Supply voltage", "Power", "IEC 60617", s);
}

kov::kernel::Symbol marker(const std::string& name, const std::string& what, bool withPin) {
  kov::kernel::Symbol s;
  // Without a pin, the fiducial's description reads "0 pins".
  if (withPin) s.pins = {pin("1", "1", -2 * kGrid, 0, 180, kPassive)};
  s.items.push_back(circle(kLayerSymbolBody, 0, 0, 1.27, 0.254));
  if (withPin) s.items.push_back(line(kLayerSymbolBody, -kGrid, 0, -1.27, 0, 0.254));
  s.items.push_back(text(kLayerSymbolNames, 0, 2.0, 1.78, ">NAME"));
  return make(name, what, "System", "Generic", s);
}

// Pin names in the package's pin order; box numbers each one by its index plus one.
const std::vector<std::string> kNE555 = {"GND", "TRIG", "OUT", "RESET", "CTRL", "THR", "DIS", "VCC"};
const std::vector<std::string> k74595 = {"QB",  "QC",    "QD",    "QE",   "QF", "QG",  "QH", "GND",
                                         "QH'", "SRCLR", "SRCLK", "RCLK", "OE", "SER", "QA", "VCC"};
const std::vector<std::string> kATmega328P = {
    "PD3", "PD4",  "GND",  "VCC",  "GND", "VCC",  "PB6", "PB7", "PD5", "PD6", "PD7", "PB0", "PB1", "PB2", "PB3", "PB4",
    "PB5", "AVCC", "ADC6", "AREF", "GND", "ADC7", "PC0", "PC1", "PC2", "PC3", "PC4", "PC5", "PC6", "PD0", "PD1", "PD2"};
const std::vector<std::string> kATmega32U4 = {
    "PE6",   "UVCC",  "D-",  "D+",  "UGND", "UCAP", "VBUS", "PB0", "PB1",  "PB2", "PB3", "PB7",  "RESET", "VCC", "GND",
    "XTAL2", "XTAL1", "PD0", "PD1", "PD2",  "PD3",  "PD5",  "GND", "AVCC", "PD4", "PD6", "PD7",  "PB4",   "PB5", "PB6",
    "PC6",   "PC7",   "PE2", "VCC", "GND",  "PF7",  "PF6",  "PF5", "PF4",  "PF1", "PF0", "AREF", "GND",   "AVCC"};
const std::vector<std::string> kSTM32F103RB = {
    "VBAT", "PC13", "PC14", "PC15", "PD0",  "PD1",  "NRST", "PC0",   "PC1",  "PC2",  "PC3",  "VSSA", "VDDA",
    "PA0",  "PA1",  "PA2",  "PA3",  "VSS",  "VDD",  "PA4",  "PA5",   "PA6",  "PA7",  "PC4",  "PC5",  "PB0",
    "PB1",  "PB2",  "PB10", "PB11", "VSS",  "VDD",  "PB12", "PB13",  "PB14", "PB15", "PC6",  "PC7",  "PC8",
    "PC9",  "PA8",  "PA9",  "PA10", "PA11", "PA12", "PA13", "VSS",   "VDD",  "PA14", "PA15", "PC10", "PC11",
    "PC12", "PD2",  "PB3",  "PB4",  "PB5",  "PB6",  "PB7",  "BOOT0", "PB8",  "PB9",  "VSS",  "VDD"};

}  // namespace

SampleSymbols buildSampleSymbols() {
  SampleSymbols s;
  s.discrete = {resistor(), capacitor(false), capacitor(true), diode(), led(), npn(), ferrite()};

  s.ic.push_back(opamp());
  // Each supply unit is pushed right after the units it powers.
  s.ic.push_back(supplyUnit("OPAMP_PWR", "Op-amp supply unit", "V+", "V-"));
  s.ic.push_back(gate(Gate::And));
  s.ic.push_back(gate(Gate::Nand));
  s.ic.push_back(gate(Gate::Or));
  s.ic.push_back(gate(Gate::Nor));
  s.ic.push_back(gate(Gate::Xor));
  s.ic.push_back(gate(Gate::Inv));
  s.ic.push_back(supplyUnit("GATE_PWR", "Logic supply unit", "VCC", "GND"));
  s.ic.push_back(box("NE555", "Timer", "Analog", kNE555, 5 * kGrid));
  s.ic.push_back(box("74595", "8-bit shift register with output latches", "Logic", k74595, 6 * kGrid));
  s.ic.push_back(
      box("ATMEGA328P", "8-bit AVR microcontroller, 32 KB flash", "Microcontroller", kATmega328P, 8 * kGrid));
  s.ic.push_back(
      box("ATMEGA32U4", "8-bit AVR microcontroller with USB, 32 KB flash", "Microcontroller", kATmega32U4, 8 * kGrid));
  s.ic.push_back(box("STM32F103RB", "32-bit Cortex-M3 microcontroller, 128 KB flash", "Microcontroller", kSTM32F103RB,
                     10 * kGrid));

  // Single rows from 2 to 20 pins and double rows from 1 to 20 columns give 19 plus 20, which is
  // 39 connector symbols.
  for (int cols = 2; cols <= 20; ++cols) s.connector.push_back(connector(1, cols));
  for (int cols = 1; cols <= 20; ++cols) s.connector.push_back(connector(2, cols));

  s.system = {ground(), supply(), marker("FIDUCIAL", "Fiducial mark", false),
              marker("MOUNTING_HOLE", "Mounting hole", true), marker("TESTPOINT", "Test point", true)};
  return s;
}

}  // namespace kovlib

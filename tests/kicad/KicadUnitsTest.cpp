// KiCad lengths and angles in kernel units, and the element a symbol makes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kernel/Objects.h"
#include "kicad/KicadElements.h"
#include "kicad/KicadUnits.h"

namespace kov::kicad {
namespace {

// Lengths are millimetre texts held in ten-thousandths of a millimetre, so "2.54" becomes 25400. A
// fifth decimal is rounded half away from zero: "0.00005" gives 1, "-0.00005" gives -1, and
// "1.23456" gives 12346. "214748.3647" is the largest int32, and one unit more is refused.
// Exponents, a second dot, a lone sign, empty text and words are also refused.
TEST(KicadUnitsTest, LengthsAreExactToTheTenThousandthAndRoundedBeyond) {
  const struct {
    const char* text;
    std::optional<int32_t> units;
  } cases[] = {
      {"0", 0},
      {"2.54", 25400},
      {"-1.016", -10160},
      {"+0.1524", 1524},
      {"3", 30000},
      {".5", 5000},
      {"0.00005", 1},  // half away from zero
      {"-0.00005", -1},
      {"0.000049", 0},
      {"1.23456", 12346},
      {"214748.3647", 2147483647},
      {"214748.3648", std::nullopt},  // beyond int32
      {"1e3", std::nullopt},
      {"1.2.3", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"F.Cu", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(lengthFromText(c.text), c.units) << c.text;

  // lengthOf takes only an Atom node: the same text as a quoted String yields nothing, and so does
  // a null node.
  support::SNode atom;
  atom.type = support::SNode::Type::String;
  atom.text = "1.27";
  EXPECT_EQ(lengthOf(&atom), std::nullopt);  // a quoted number is not a length
  atom.type = support::SNode::Type::Atom;
  EXPECT_EQ(lengthOf(&atom), 12700);
  EXPECT_EQ(lengthOf(nullptr), std::nullopt);
}

// Degrees become tenths, brought into 0 to 3599. For example "-720.5" is -7205 tenths, plus 3 ×
// 3600 gives 3595. "0.05" is half a tenth and rounds to 1.
TEST(KicadUnitsTest, AnglesInTenthsNormalised) {
  const struct {
    const char* text;
    std::optional<int32_t> tenths;
  } cases[] = {{"0", 0},      {"90", 900}, {"-90", 2700},    {"360", 0},         {"450", 900},
               {"22.5", 225}, {"0.05", 1}, {"-720.5", 3595}, {"x", std::nullopt}};
  for (const auto& c : cases) {
    support::SNode atom;
    atom.type = support::SNode::Type::Atom;
    atom.text = c.text;
    EXPECT_EQ(angleOf(&atom), c.tenths) << c.text;
  }
}

// At least two decimals are kept, and more only as far as the length needs them: 8750 gives
// "0.875" and -1524 gives "-0.1524".
TEST(KicadUnitsTest, MillimetreTextsKeepWhatTheLengthNeeds) {
  EXPECT_EQ(millimetreText(15000), "1.50");
  EXPECT_EQ(millimetreText(8750), "0.875");
  EXPECT_EQ(millimetreText(-1524), "-0.1524");
  EXPECT_EQ(millimetreText(0), "0.00");
  EXPECT_EQ(millimetreText(250000), "25.00");
}

// Two units; the second unit's last pin has no number, so it must not reach the pin-to-pad list.
KicadSymbol opAmp() {
  KicadSymbol s;
  s.name = "LM358";
  s.properties = {{"Reference", "U"},
                  {"Value", "LM358"},
                  {"Footprint", "Package_SO:SOIC-8_3.9x4.9mm_P1.27mm"},
                  {"ki_description", "Dual op amp,\nlow power"},
                  {"Manufacturer", "TI"}};
  s.units.resize(2);
  s.units[0].pins = {{"+", "3", 0, 0, 2540, 0, 1}, {"-", "2", 0, 0, 2540, 0, 1}, {"V+", "8", 0, 0, 2540, 0, 4}};
  s.units[1].pins = {{"+", "5", 0, 0, 2540, 0, 1}, {"V+", "8", 0, 0, 2540, 0, 4}, {"", "", 0, 0, 0, 0, 0}};
  return s;
}

// Test expectations: the description's line break becomes a space, Reference gives field 4, and
// the footprint's library part gives field 6. The unit symbols are joined by commas in the last
// field.
TEST(KicadElementsTest, FieldsComeFromPropertiesWithPlaceholdersOtherwise) {
  KicadSymbol s = opAmp();
  const auto e = elementFor(s, "LM358", {"LM358_A", "LM358_B"}, "SOIC-8_3_9x4_9mm_P1_27mm");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "LM358");
  EXPECT_EQ(e->package, "SOIC-8_3_9x4_9mm_P1_27mm");
  EXPECT_EQ(e->symbols, (std::vector<std::string>{"LM358_A", "LM358_B"}));
  EXPECT_EQ(e->description,
            kernel::elementDescription("SOIC-8_3_9x4_9mm_P1_27mm", {"Dual op amp, low power", "", "", "TI", "U", "",
                                                                    "Package_SO", "0", "None", "LM358_A,LM358_B"}));
  // Pins map to the pads of the same number, per unit; pins without a number do not.
  const std::vector<kernel::PinPad> pads = {{0, "3", "3"}, {0, "2", "2"}, {0, "8", "8"}, {1, "5", "5"}, {1, "8", "8"}};
  EXPECT_EQ(e->pinPads, pads);

  // Value stands in for a missing description; the library name tells the technology.
  s.properties.erase("ki_description");
  // A "_THT" library name gives "THT" in field 5. Spice_Model fills field 7, and Type takes field
  // 4 in place of Reference.
  s.properties["Footprint"] = "Resistor_THT:R_Axial";
  s.properties["Spice_Model"] = "LM358_MODEL";
  s.properties["Type"] = "Analog";
  const std::vector<std::string> fields = elementFields(s, {"X"});
  EXPECT_EQ(fields, (std::vector<std::string>{"LM358", "", "", "TI", "Analog", "THT", "Resistor_THT", "LM358_MODEL",
                                              "None", "X"}));

  // An empty footprint means no package, so elementFor returns nothing.
  s.properties["Footprint"] = "";
  EXPECT_FALSE(elementFor(s, "LM358", {"X"}, ""));  // no footprint, no element
}

// Without a colon the whole text is the name and the library is empty.
TEST(KicadElementsTest, FootprintReferencesSplitAtTheColon) {
  EXPECT_EQ(splitFootprint("Resistor_SMD:R_0603").library, "Resistor_SMD");
  EXPECT_EQ(splitFootprint("Resistor_SMD:R_0603").name, "R_0603");
  EXPECT_EQ(splitFootprint("R_0603").library, "");
  EXPECT_EQ(splitFootprint("R_0603").name, "R_0603");
}

}  // namespace
}  // namespace kov::kicad

// kovlib import-kicad end to end: small KiCad libraries written here become
// libraries of a workspace that list, show and check as any other; broken files
// are refused while the rest imports; --update touches only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "KovlibTestSupport.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// printf template for one pin line: type, "at" coordinates, name, number. The pin length is fixed
// at 2.54 mm.
const char* const kPin =
    "      (pin %s line (at %s) (length 2.54)\n"
    "        (name \"%s\" (effects (font (size 1.27 1.27))))\n"
    "        (number \"%s\" (effects (font (size 1.27 1.27)))))\n";

std::string pin(const std::string& type, const std::string& at, const std::string& name, const std::string& number) {
  // snprintf truncates anything past 511 characters; the texts used here stay far shorter.
  char buf[512];
  std::snprintf(buf, sizeof buf, kPin, type.c_str(), at.c_str(), name.c_str(), number.c_str());
  return buf;
}

// Properties are hidden by default; the symbols pass false for Reference and Value so those stay
// visible.
std::string property(const std::string& key, const std::string& value, int id, bool hide = true) {
  return "    (property \"" + key + "\" \"" + value + "\" (id " + std::to_string(id) +
         ") (at 0 0 0)\n      (effects (font (size 1.27 1.27))" + (hide ? " hide" : "") + "))\n";
}

// A resistor, a two-unit amplifier with shared power pins, a symbol extending
// it, a power symbol without footprint and two names that map to one.
std::string symbolLibrary(const std::string& resistorBody = "(start -1.016 -2.54) (end 1.016 2.54)") {
  // The version token marks the newer s-expression symbol format.
  std::string t = "(kicad_symbol_lib (version 20211014) (generator kicad_symbol_editor)\n";
  // R keeps its body in unit 0 ("R_0_1") and its two pins in unit 1. The pin at "0 3.81 270" is
  // expected to show at {0, 38100} with length 25400 and orientation 900.
  t += "  (symbol \"R\" (pin_numbers hide) (in_bom yes) (on_board yes)\n" + property("Reference", "R", 0, false) +
       property("Value", "R", 1, false) + property("Footprint", "Demo_FP:R_0603", 2) +
       property("ki_description", "Resistor", 5) + property("Spice_Model", "RMOD", 6) +
       "    (symbol \"R_0_1\"\n      (rectangle " + resistorBody +
       " (stroke (width 0.254) (type default) (color 0 0 0 0)) (fill (type none))))\n" + "    (symbol \"R_1_1\"\n" +
       pin("passive", "0 3.81 270", "~", "1") + pin("passive", "0 -3.81 90", "~", "2") + "    ))\n";
  // OPAMP's unit 0 holds power pins 8 and 4, which each real unit shares. Unit 1 has pins 3, 2 and
  // 1, unit 2 has pins 5, 6 and 7, so unit B is expected with 4, 5, 6, 7 and 8.
  t += "  (symbol \"OPAMP\" (in_bom yes) (on_board yes)\n" + property("Reference", "U", 0, false) +
       property("Value", "OPAMP", 1, false) + property("Footprint", "Demo_FP:SOIC-8", 2) +
       property("ki_description", "Dual operational amplifier", 5) + property("Manufacturer", "Acme", 6) +
       "    (symbol \"OPAMP_0_1\"\n" + pin("power_in", "-2.54 7.62 270", "V+", "8") +
       pin("power_in", "-2.54 -7.62 90", "V-", "4") + "    )\n" +
       "    (symbol \"OPAMP_1_1\"\n      (polyline (pts (xy -5.08 5.08) (xy 5.08 0) (xy -5.08 -5.08) (xy -5.08 5.08))"
       " (stroke (width 0.254) (type default) (color 0 0 0 0)) (fill (type background)))\n" +
       pin("input", "-7.62 2.54 0", "+", "3") + pin("input", "-7.62 -2.54 0", "-", "2") +
       pin("output", "7.62 0 180", "~", "1") + "    )\n" + "    (symbol \"OPAMP_2_1\"\n" +
       pin("input", "-7.62 2.54 0", "+", "5") + pin("input", "-7.62 -2.54 0", "-", "6") +
       pin("output", "7.62 0 180", "~", "7") + "    ))\n";
  // OPAMP2 only extends OPAMP and has no drawing or Manufacturer of its own. Its units, items,
  // pins and "Acme" must come from the base.
  t += "  (symbol \"OPAMP2\" (extends \"OPAMP\")\n" + property("Reference", "U", 0, false) +
       property("Value", "OPAMP2", 1, false) + property("Footprint", "Demo_FP:SOIC-8", 2) +
       property("ki_description", "Faster dual operational amplifier", 5) + "  )\n";
  // The power symbol has an empty Footprint, so it yields a symbol but no element. That leaves 5
  // elements from 6 symbol definitions.
  t += "  (symbol \"GND\" (power) (in_bom yes) (on_board yes)\n" + property("Reference", "#PWR", 0) +
       property("Value", "GND", 1, false) + property("Footprint", "", 2) +
       "    (symbol \"GND_0_1\"\n      (polyline (pts (xy 0 0) (xy 0 -1.27))"
       " (stroke (width 0) (type default) (color 0 0 0 0)) (fill (type none))))\n" +
       "    (symbol \"GND_1_1\"\n" + pin("power_in", "0 0 270", "GND", "1") + "    ))\n";
  // "LED.RED" holds a character the name rules refuse. Mapped, it clashes with "LED_RED", so one
  // of the two is numbered "-2".
  for (const char* name : {"LED.RED", "LED_RED"})
    t += std::string("  (symbol \"") + name + "\" (in_bom yes) (on_board yes)\n" + property("Reference", "D", 0) +
         property("Value", name, 1) + property("Footprint", "Demo_FP:R_0603", 2) + "    (symbol \"" + name +
         "_1_1\"\n" + pin("passive", "-3.81 0 0", "K", "1") + pin("passive", "3.81 0 180", "A", "2") + "    ))\n";
  // This closes the kicad_symbol_lib list opened on the first line.
  return t + ")\n";
}

// Newer footprint format with quoted strings; the given pad lines go just before the closing
// parenthesis.
std::string footprint(const std::string& name, const std::string& pads) {
  return "(footprint \"" + name +
         "\" (version 20211014) (generator pcbnew)\n"
         "  (layer \"F.Cu\")\n"
         "  (descr \"Demo footprint\")\n"
         "  (attr smd)\n"
         "  (fp_text reference \"REF**\" (at 0 -1.43) (layer \"F.SilkS\")\n"
         "    (effects (font (size 1 1) (thickness 0.15))))\n"
         "  (fp_text value \"" +
         name +
         "\" (at 0 1.43) (layer \"F.Fab\")\n"
         "    (effects (font (size 1 1) (thickness 0.15))))\n"
         "  (fp_line (start -0.8 0.4125) (end -0.8 -0.4125) (layer \"F.Fab\") (width 0.1))\n"
         "  (fp_rect (start -1.48 -0.73) (end 1.48 0.73) (layer \"F.CrtYd\") (width 0.05) (fill none))\n" +
         pads + ")\n";
}

// extra is placed inside the pad list after the layers, for example the roundrect ratio.
std::string smdPad(const std::string& name, const std::string& at, const std::string& shape, const std::string& size,
                   const std::string& extra = "") {
  return "  (pad \"" + name + "\" smd " + shape + " (at " + at + ") (size " + size +
         ") (layers \"F.Cu\" \"F.Paste\" \"F.Mask\")" + extra + ")\n";
}

// Older "module" format with bare, unquoted tokens. Its two through-hole pads differ in shape
// (rect and oval), so they need two padstacks. Their 1 mm drill is expected as 10000.
const char* const kOldModule =
    "(module PinHeader_1x02 (layer F.Cu) (tedit 5A19A431)\n"
    "  (descr \"Through hole straight pin header\")\n"
    "  (fp_text reference REF** (at 0 -2.33) (layer F.SilkS) (effects (font (size 1 1) (thickness 0.15))))\n"
    "  (fp_text value PinHeader_1x02 (at 0 4.87) (layer F.Fab) (effects (font (size 1 1) (thickness 0.15))))\n"
    "  (fp_line (start -1.27 -1.27) (end 1.27 -1.27) (layer F.SilkS) (width 0.12))\n"
    "  (pad 1 thru_hole rect (at 0 0) (size 1.7 1.7) (drill 1) (layers *.Cu *.Mask))\n"
    "  (pad 2 thru_hole oval (at 0 2.54) (size 1.7 1.7) (drill 1) (layers *.Cu *.Mask))\n"
    ")\n";

// Parent folders are made first so the .pretty folder needs no separate step. Binary mode writes
// the text bytes unchanged.
void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class ImportKicadTest : public KovlibTest {
 protected:
  // Four KiCad files become four libraries: one symbol file and three footprints in one .pretty
  // folder. ws_ only names a folder; the tests or the import are what fill it.
  void SetUp() override {
    KovlibTest::SetUp();
    kicad_ = tmp_ / "kicad";
    writeFile(kicad_ / "Demo.kicad_sym", symbolLibrary());
    writeFile(kicad_ / "Demo_FP.pretty" / "R_0603.kicad_mod",
              footprint("R_0603", smdPad("1", "-0.825 0", "roundrect", "0.8 0.95", " (roundrect_rratio 0.25)") +
                                      smdPad("2", "0.825 0", "roundrect", "0.8 0.95", " (roundrect_rratio 0.25)")));
    std::string soic;
    for (int i = 0; i < 8; ++i) {
      // Pads 1 to 4 run down the left side at y -1.905, -0.635, 0.635 and 1.905. Pads 5 to 8 come
      // back up the right side: i = 4 gives 7 - 4 = 3, so y is 1.905. All eight pads share one
      // size and shape, so one padstack is expected.
      const double y = -1.905 + 1.27 * (i < 4 ? i : 7 - i);
      char at[64];
      std::snprintf(at, sizeof at, "%s %.3f", i < 4 ? "-2.475" : "2.475", y);
      soic += smdPad(std::to_string(i + 1), at, "rect", "1.95 0.6");
    }
    writeFile(kicad_ / "Demo_FP.pretty" / "SOIC-8.kicad_mod", footprint("SOIC-8", soic));
    writeFile(kicad_ / "Demo_FP.pretty" / "PinHeader_1x02.kicad_mod", kOldModule);
    ws_ = tmp_ / "ws";
  }

  // The output is parsed only on exit 0; otherwise the failure is recorded and a null json is
  // returned instead of parsing error output.
  json show(const std::string& library, const std::string& name) {
    const RunResult r = run({"show", "--workspace", ws_.string(), library, name, "--json"});
    EXPECT_EQ(r.exitCode, 0) << library << " " << name << ": " << r.err;
    return r.exitCode == 0 ? json::parse(r.out) : json();
  }

  // Extra options go after the source folder.
  RunResult import(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"import-kicad", "--workspace", ws_.string(), kicad_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args);
  }

  fs::path kicad_, ws_;
};

TEST_F(ImportKicadTest, LibrariesListShowAndCheckAsAnyOther) {
  const RunResult r = import();
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  // Four padstacks are expected: one for R_0603's two equal roundrect pads, one for SOIC-8's eight
  // equal rects, and two for the header's rect and oval.
  EXPECT_NE(r.out.find("Imported 4 files into 4 libraries: 5 elements, 8 symbols, 3 packages, 4 padstacks"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Files refused: 0"), std::string::npos);
  // kovlib's stderr is a pipe here, so it must stay silent.
  EXPECT_EQ(r.err, "");  // no progress line when stderr is not a terminal

  // Units are symbols of their own; names our rules refuse are mapped, clashes numbered.
  EXPECT_EQ(listedNames(ws_, "Demo.SYMBOL"), (std::vector<std::string>{"GND", "LED_RED", "LED_RED-2", "OPAMP2_A",
                                                                       "OPAMP2_B", "OPAMP_A", "OPAMP_B", "R"}));
  EXPECT_EQ(listedNames(ws_, "Demo.PART"), (std::vector<std::string>{"LED_RED", "LED_RED-2", "OPAMP", "OPAMP2", "R"}));
  EXPECT_EQ(listedNames(ws_, "Demo_FP.PACKAGE"), (std::vector<std::string>{"PinHeader_1x02", "R_0603", "SOIC-8"}));
  EXPECT_EQ(listedNames(ws_, "Demo_FP.PADSTACK").size(), 4u);

  // Symbols keep KiCad's axis; pins point from the body out to their ends.
  const json r1 = show("Demo.SYMBOL", "R");
  ASSERT_EQ(r1["pins"].size(), 2u);
  // 3.81 mm is 38100 units and the 2.54 mm length is 25400.
  EXPECT_EQ(r1["pins"][0]["at"], json({0, 38100}));
  EXPECT_EQ(r1["pins"][0]["length"], 25400);
  EXPECT_EQ(r1["pins"][0]["orientation"], 900);
  EXPECT_EQ(r1["pins"][1]["orientation"], 2700);

  // The derived symbol draws as its base, each unit with the shared power pins.
  const json a = show("Demo.SYMBOL", "OPAMP_A"), derived = show("Demo.SYMBOL", "OPAMP2_A");
  EXPECT_EQ(a["items"], derived["items"]);
  EXPECT_EQ(a["pins"], derived["pins"]);
  std::set<std::string> numbers;
  const json b = show("Demo.SYMBOL", "OPAMP_B");
  for (const json& p : b["pins"]) numbers.insert(p["number"].get<std::string>());
  EXPECT_EQ(numbers, (std::set<std::string>{"4", "5", "6", "7", "8"}));

  // The element: fields from the properties, its unit symbols, the footprint, pins to pads by number.
  const json e = show("Demo.PART", "OPAMP2");
  EXPECT_EQ(e["package"], "SOIC-8");
  EXPECT_EQ(e["symbols"], json({"OPAMP2_A", "OPAMP2_B"}));
  const json& fields = e["description"];
  ASSERT_EQ(fields.size(), 10u) << e.dump();
  // Field 0 is the package name, a space, then the description.
  EXPECT_EQ(fields[0], "SOIC-8 Faster dual operational amplifier");  // the package word, then FullName
  EXPECT_EQ(fields[3], "Acme");                                      // inherited from the base
  EXPECT_EQ(fields[4], "U");
  EXPECT_EQ(fields[6], "Demo_FP");
  std::set<std::pair<int, std::string>> pinPads;
  for (const json& p : e["pinPads"]) {
    EXPECT_EQ(p["pin"], p["pad"]);
    pinPads.insert({p["symbol"].get<int>(), p["pin"].get<std::string>()});
  }
  // Each of two units has 3 own pins plus 2 shared power pins, giving 10 symbol and pin pairs. Pin
  // 7 belongs to unit index 1.
  EXPECT_EQ(pinPads.size(), 10u);  // 3 + 2 power pins per unit
  EXPECT_TRUE(pinPads.count({1, "7"}));

  // Footprints turn to our axis; equal pads share one padstack.
  const json header = show("Demo_FP.PACKAGE", "PinHeader_1x02");
  ASSERT_EQ(header["pads"].size(), 2u);
  // KiCad's y grows downward, so the header pad at "0 2.54" is expected at y -25400.
  EXPECT_EQ(header["pads"][1]["at"], json({0, -25400}));
  EXPECT_NE(header["pads"][0]["padstack"], header["pads"][1]["padstack"]);
  const json soic = show("Demo_FP.PACKAGE", "SOIC-8");
  std::set<std::string> soicStacks;
  for (const json& p : soic["pads"]) soicStacks.insert(p["padstack"].get<std::string>());
  EXPECT_EQ(soicStacks.size(), 1u);
  const json stack = show("Demo_FP.PADSTACK", header["pads"][0]["padstack"]);
  // The 1 mm drill in ten-thousandths.
  EXPECT_EQ(stack["drill"], 10000);

  // Every library passes the file check.
  std::vector<std::string> check = {"check"};
  // Parts.abd is the database, not a library file. The four library files plus the "check" word
  // make 5 arguments.
  for (const auto& entry : fs::directory_iterator(ws_ / "LIB"))
    if (entry.path().extension() != ".abd") check.push_back(entry.path().string());
  EXPECT_EQ(check.size(), 5u);
  const RunResult checked = run(check);
  EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;

  // PartFields gets the rows of elements with simulation data: R's SPICE model.
  const RunResult rows = run({"db", "rows", "--workspace", ws_.string(), "Demo.PART"});
  ASSERT_EQ(rows.exitCode, 0) << rows.err;
  ASSERT_EQ(rows.lines().size(), 2u) << rows.out;
  const auto row = splitTabs(rows.lines()[1]);
  EXPECT_EQ(row[0], "R");
  EXPECT_EQ(row[1], "Demo.PART");
  EXPECT_EQ(row[10], "RMOD");
}

TEST_F(ImportKicadTest, BrokenFilesAreRefusedWithTheirLineWhileTheRestImports) {
  writeFile(kicad_ / "Broken.kicad_sym",
            "(kicad_symbol_lib (version 20211014)\n  (symbol \"X\"\n    (pin passive line\n");
  writeFile(kicad_ / "NoPinPlace.kicad_sym",
            "(kicad_symbol_lib (version 20211014)\n  (symbol \"Y\"\n    (symbol \"Y_1_1\"\n"
            "      (pin passive line (length 2.54) (name \"A\") (number \"1\")))))\n");
  writeFile(kicad_ / "Demo_FP.pretty" / "Bad.kicad_mod",
            "(footprint \"Bad\" (layer \"F.Cu\")\n  (pad \"1\" smd rect (at 0 0)\n   (layers \"F.Cu\")))\n");
  writeFile(kicad_ / "Demo_FP.pretty" / "Unclosed.kicad_mod", "(footprint \"Unclosed\"\n (layer \"F.Cu\"\n");

  const RunResult r = import();
  // Any refused file makes the exit code 1 even though the other files import.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Files refused: 4"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find((kicad_ / "Broken.kicad_sym").string() + ":3: list not closed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find((kicad_ / "NoPinPlace.kicad_sym").string() + ":4: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find((kicad_ / "Demo_FP.pretty" / "Bad.kicad_mod").string() + ":2: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find((kicad_ / "Demo_FP.pretty" / "Unclosed.kicad_mod").string() + ":2: list not closed"),
            std::string::npos)
      << r.out;
  // The good files all arrived; the refused ones left no library behind.
  EXPECT_EQ(listedNames(ws_, "Demo.SYMBOL").size(), 8u);
  // The refused footprints do not stop the rest of their .pretty folder from importing.
  EXPECT_EQ(listedNames(ws_, "Demo_FP.PACKAGE"), (std::vector<std::string>{"PinHeader_1x02", "R_0603", "SOIC-8"}));
  EXPECT_FALSE(fs::exists(ws_ / "LIB" / "Broken.SYMBOL"));
  EXPECT_FALSE(fs::exists(ws_ / "LIB" / "NoPinPlace.SYMBOL"));
}

// Only R's body changes between the two imports: the rectangle widens from ±1.016 to ±1.27 mm, so
// R is expected to be the one replaced symbol.
TEST_F(ImportKicadTest, UpdateReplacesWhatChangedAndLeavesTheRest) {
  ASSERT_EQ(import().exitCode, 0);
  const json before = show("Demo.SYMBOL", "OPAMP_A");
  const json partBefore = show("Demo.PART", "R");
  // An object of the user's own in an imported library stays: GND renamed is
  // one, and GND comes back as new.
  const RunResult renamed = run({"rename", "--workspace", ws_.string(), "Demo.SYMBOL", "GND", "MYGND"});
  ASSERT_EQ(renamed.exitCode, 0) << renamed.err;

  writeFile(kicad_ / "Demo.kicad_sym", symbolLibrary("(start -1.27 -2.54) (end 1.27 2.54)"));
  const RunResult r = import({"--update"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  // 1 new (GND), 1 replaced (R) and 6 unchanged. With MYGND this makes 9 symbols.
  EXPECT_NE(r.out.find("Demo.SYMBOL: 1 new, 1 replaced, 6 unchanged"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Demo.PART: 0 new, 0 replaced, 5 unchanged"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Demo_FP.PACKAGE: 0 new, 0 replaced, 3 unchanged"), std::string::npos) << r.out;

  const json changed = show("Demo.SYMBOL", "R");
  // -1.27 mm is -12700 units, and -2.54 mm is -25400.
  EXPECT_EQ(changed["items"][0]["from"], json({-12700, -25400}));
  EXPECT_EQ(show("Demo.SYMBOL", "OPAMP_A"), before);
  EXPECT_EQ(show("Demo.PART", "R"), partBefore);
  EXPECT_EQ(listedNames(ws_, "Demo.SYMBOL").size(), 9u);  // MYGND kept
  EXPECT_EQ(show("Demo.SYMBOL", "MYGND")["pins"], show("Demo.SYMBOL", "GND")["pins"]);

  // Without --update the names the folder has are not touched: new libraries are numbered.
  const RunResult again = import();
  ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
  // A plain import does not touch existing libraries: it writes a numbered Demo-2 library and
  // leaves Demo.SYMBOL at 9.
  EXPECT_NE(again.out.find("Demo-2.SYMBOL: 8 new"), std::string::npos) << again.out;
  EXPECT_EQ(listedNames(ws_, "Demo.SYMBOL").size(), 9u);
}

TEST_F(ImportKicadTest, PrefixAndSearchSequences) {
  const fs::path workspace = sample("sample");
  ws_ = workspace;
  const RunResult seqBefore = run({"seq", "show", "--workspace", ws_.string(), "PART"});
  // The prefix goes before each library name. --add-to-search appends the element library to the
  // end of the PART sequence and the padstack library to the PAD sequence.
  const RunResult r = import({"--prefix", "KI_", "--add-to-search"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const RunResult parts = run({"seq", "show", "--workspace", ws_.string(), "PART"});
  EXPECT_EQ(parts.out, seqBefore.out + "KI_Demo.PART\n");
  const RunResult pads = run({"seq", "show", "--workspace", ws_.string(), "PAD"});
  EXPECT_NE(pads.out.find("KI_Demo_FP.PADSTACK\n"), std::string::npos) << pads.out;
  EXPECT_EQ(listedNames(ws_, "KI_Demo.PART").size(), 5u);
}

// The element library's rows carry its place in the element search sequence:
// outside it 0 and 0, in it 1 and its place (the sample's DEVLIBS holds six).
TEST_F(ImportKicadTest, RowsFollowTheSearchSequence) {
  struct Case {
    std::vector<std::string> extra;
    std::string ssqOn, ssqNum;
  };
  // The sample's DEVLIBS holds six libraries, so the appended Demo.PART takes place 7.
  const std::vector<Case> cases = {{{}, "0", "0"}, {{"--add-to-search"}, "1", "7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.extra));
    // Each case gets its own workspace, named by its option count, so the first import cannot
    // affect the second.
    ws_ = sample("ws" + std::to_string(c.extra.size()));
    const RunResult r = import(c.extra);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const RunResult rows = run({"db", "rows", "--workspace", ws_.string(), "Demo.PART"});
    ASSERT_EQ(rows.exitCode, 0) << rows.err;
    ASSERT_EQ(rows.lines().size(), 2u) << rows.out;
    const auto row = splitTabs(rows.lines()[1]);
    EXPECT_EQ(row[0], "R");
    EXPECT_EQ(row[14], c.ssqOn);
    EXPECT_EQ(row[15], c.ssqNum);
  }
}

// On a terminal, stderr carries one progress line, rewritten in place and
// cleared at the end.
TEST_F(ImportKicadTest, ShowsProgressOnATerminal) {
  // script from util-linux runs the command on a pseudo-terminal: -q keeps it quiet, -e passes on
  // the command's exit code, and -c gives the command. stdout goes to a file, so the log holds
  // only what kovlib wrote to the terminal through stderr.
  if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "no /usr/bin/script to give kovlib a terminal";
  const fs::path log = tmp_ / "terminal.txt";
  const std::string command = std::string(KOV_BIN_DIR) + "/kovlib import-kicad --workspace '" + ws_.string() + "' '" +
                              kicad_.string() + "' > '" + (tmp_ / "stdout.txt").string() + "'";
  const std::string shell = "/usr/bin/script -qec \"" + command + "\" '" + log.string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(shell.c_str()), 0);
  const std::string terminal = readBytes(log);
  // "\r" returns to the line start so each update overwrites the last, and ESC [K erases the rest
  // of the line. The 16 equals the 8 symbols, 5 elements and 3 packages of the first test's
  // summary.
  EXPECT_NE(terminal.find("\rImporting: 4 of 4 files, 16 objects, "), std::string::npos) << terminal;
  EXPECT_NE(terminal.find(" objects/s\033[K"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("\r\033[K"), std::string::npos) << terminal;  // cleared at the end
  EXPECT_NE(readBytes(tmp_ / "stdout.txt").find("Files refused: 0"), std::string::npos);
}

TEST_F(ImportKicadTest, RefusesRequestsItCannotTake) {
  writeFile(tmp_ / "empty" / "readme.txt", "nothing here");
  // Refused: a missing file, a folder with no KiCad file, a file of another kind, and prefixes
  // holding a dot, a slash or "|".
  expectRefused({{"import-kicad", "--workspace", "WS", (tmp_ / "missing.kicad_sym").string()},
                 {"import-kicad", "--workspace", "WS", (tmp_ / "empty").string()},
                 {"import-kicad", "--workspace", "WS", (tmp_ / "empty" / "readme.txt").string()},
                 {"import-kicad", "--workspace", "WS", "--prefix", "A.B", kicad_.string()},
                 {"import-kicad", "--workspace", "WS", "--prefix", "/", kicad_.string()},
                 {"import-kicad", "--workspace", "WS", "--prefix", "X/", kicad_.string()},
                 {"import-kicad", "--workspace", "WS", "--prefix", "X|", kicad_.string()}},
                tmp_ / "ws2");
  // A refused request must leave the workspace unwritten.
  EXPECT_FALSE(fs::exists(tmp_ / "ws2" / "suite.ini"));
}

// A library name comes from a file name the user does not choose: it stays a
// plain name of the library folder.
// "|", the field separator of node keys and clipboard texts, becomes "_".
TEST_F(ImportKicadTest, LibraryNamesStayPlainFileNames) {
  // The stem " Demo 1.5 " is expected to lose its outer spaces, keep the inner one and have its
  // dot turned into "_". The "|" in the folder name becomes "_" too.
  fs::rename(kicad_ / "Demo.kicad_sym", kicad_ / " Demo 1.5 .kicad_sym");
  fs::rename(kicad_ / "Demo_FP.pretty", kicad_ / "Demo|FP.pretty");
  const RunResult r = import();
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(ws_ / "LIB" / "Demo 1_5.SYMBOL")) << r.out;
  EXPECT_EQ(listedNames(ws_, "Demo 1_5.PART").size(), 5u);
  for (const char* file : {"Demo_FP.PACKAGE", "Demo_FP.PADSTACK"}) EXPECT_TRUE(fs::exists(ws_ / "LIB" / file)) << r.out;
  // No file in the library folder may keep a "|".
  for (const auto& entry : fs::directory_iterator(ws_ / "LIB"))
    EXPECT_EQ(entry.path().filename().string().find('|'), std::string::npos) << entry.path();
}

// The element libraries' rows cannot be written while another connection
// holds the parts database: the libraries are imported, the failure is
// counted in the summary and the exit code is 1.
TEST_F(ImportKicadTest, ALockedPartsDatabaseIsCountedInTheSummary) {
  ws_ = sample("sample");
  RunResult r;
  {
    // The lock lives only for the import's run; the closing brace ends it before the checks.
    DatabaseLock lock(ws_ / "LIB" / "Parts.abd");
    ASSERT_TRUE(lock.held());
    r = import();
  }
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_EQ(listedNames(ws_, "Demo.PART").size(), 5u);
  const std::vector<std::string> lines = r.lines();
  ASSERT_FALSE(lines.empty()) << r.out;
  // The database failure is the last output line, after the libraries were written.
  EXPECT_EQ(lines.back().rfind("Failed Parts.abd: ", 0), 0u) << r.out;
  EXPECT_TRUE(lines.back().ends_with("database is locked")) << r.out;
  EXPECT_NE(r.err.find("kovlib: import-kicad: Parts database "), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kovlib_test

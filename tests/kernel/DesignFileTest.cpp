// The design file: what the host writes and opens into the kernel.
#include <gtest/gtest.h>

#include "KernelTestSupport.h"

namespace kov::kernel {
namespace {

class DesignFileTest : public TempFolderTest {};

// Round trip of the whole sample: save, reload and compare with operator== on DesignData, so any
// field the writer drops or the reader misreads fails here. The error text is streamed into each
// assertion so that a failure shows its reason.
TEST_F(DesignFileTest, SaveThenLoadGivesTheSameDesign) {
  const DesignData d = sampleDesign();
  std::string error;
  ASSERT_TRUE(saveDesign(path("board.json"), d, &error)) << error;
  auto back = loadDesign(path("board.json"), &error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(*back, d);
  // U+0080 separators survive as UTF-8.
  EXPECT_NE(back->symbols[0].description.find(kFieldSep), std::string::npos);
}

// The second save writes a smaller design, cut to one element, one sheet and one layout entry,
// over the first file. The reload must equal that smaller design, so nothing of the longer file
// may remain behind it.
TEST_F(DesignFileTest, SaveReplacesAnExistingFileWhole) {
  DesignData d = sampleDesign();
  ASSERT_TRUE(saveDesign(path("board.json"), d));
  d.elements.resize(1);
  d.sheets.resize(1);
  d.layout.resize(1);
  ASSERT_TRUE(saveDesign(path("board.json"), d));
  auto back = loadDesign(path("board.json"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, d);
  // No temporary file is left beside the design.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

// A folder that does not exist makes the save fail, and the error out-parameter must then hold a
// reason rather than stay empty.
TEST_F(DesignFileTest, SaveIntoAMissingFolderFails) {
  std::string error;
  EXPECT_FALSE(saveDesign(path("no-such-folder/board.json"), sampleDesign(), &error));
  EXPECT_FALSE(error.empty());
}

// This test checks the raw text of the file instead of reloading it. Item types and pad shapes
// must appear as quoted lower-case words, not as numbers.
TEST_F(DesignFileTest, WordsNameItemTypesAndPadShapes) {
  ASSERT_TRUE(saveDesign(path("board.json"), sampleDesign()));
  // Reads the whole file into one string with istreambuf_iterator, so find() can look for each
  // quoted word.
  std::ifstream in(path("board.json"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* word : {"\"rect\"", "\"text\"", "\"round\"", "\"oblong\"", "\"octagon\""})
    EXPECT_NE(text.find(word), std::string::npos) << word;
  // Fields no object of the sample uses are not written: older files keep their shape.
  for (const char* key : {"\"align\"", "\"points\"", "\"filled\"", "\"drillSlot\"", "\"layers\""})
    EXPECT_EQ(text.find(key), std::string::npos) << key;
}

// Round trip of the fields the sample leaves unset: a filled polygon with negative corners, a text
// item with height, rotation and alignment, a padstack with a round-rect and a polygon shape, and
// layer settings.
TEST_F(DesignFileTest, DrawingFieldsAndLayerSettingsRoundTrip) {
  DesignData d = sampleDesign();
  GraphicItem poly;
  poly.type = GraphicItem::Type::Polygon;
  poly.layer = 21;
  poly.points = {{0, 0}, {-100, 200}, {300, -400}};
  poly.filled = true;
  GraphicItem text;
  text.type = GraphicItem::Type::Text;
  text.text = ">VALUE";
  text.height = 900;
  text.rotation = 900;
  text.align = kAlignCentre;
  d.symbols[0].items.push_back(text);
  d.packages[0].items.push_back(poly);
  // Padstack and PadShape are filled by position in brace lists, so a change in the order of their
  // members silently changes what this test sets. The two shapes sit on layers 1 and 4.
  d.padstacks.push_back(Padstack{"RR",
                                 "",
                                 {PadShape{1, PadShape::Shape::RoundRect, 4000, 2000, 300, 10, -20},
                                  PadShape{4, PadShape::Shape::Polygon, 0, 0, 0, 0, 0, {{1, 2}, {3, 4}, {5, -6}}}},
                                 1000,
                                 true,
                                 2500});
  // Layer 777 carries no item at all, so the layer list must be written and read as given rather
  // than rebuilt from the items.
  d.layers = {{5, true}, {21, false}, {777, false}};
  std::string error;
  ASSERT_TRUE(saveDesign(path("board.json"), d, &error)) << error;
  auto back = loadDesign(path("board.json"), &error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(*back, d);
}

// A file holding only names shows the defaults that the reader fills in. The references "r1k",
// "res", "R1k" and "r0805" must resolve against "R1K", "RES" and "R0805", because the refusal
// cases below reject any component that names an unknown element, symbol or package.
TEST_F(DesignFileTest, MissingListsReadAsEmptyAndNamesMatchWithoutCase) {
  writeText("small.json", R"({"name":"x",
    "elements":[{"name":"R1K"}],
    "symbols":[{"name":"RES"}],
    "packages":[{"name":"R0805"}],
    "sheets":[{"name":"TOP","components":[{"ref":"R1","element":"r1k","symbol":"res"}]}],
    "layout":[{"ref":"R1","element":"R1k","package":"r0805"}]})");
  std::string error;
  auto d = loadDesign(path("small.json"), &error);
  ASSERT_TRUE(d.has_value()) << error;
  // A sheet that gives no parent reads as -1, which marks the root.
  EXPECT_EQ(d->sheets[0].parent, -1);
  EXPECT_TRUE(d->padstacks.empty());
  EXPECT_TRUE(d->elements[0].symbols.empty());
  EXPECT_TRUE(d->sheets[0].pages.empty());

  // An empty JSON object is a valid design, equal to a default-constructed DesignData.
  writeText("empty.json", "{}");
  auto e = loadDesign(path("empty.json"), &error);
  ASSERT_TRUE(e.has_value()) << error;
  EXPECT_EQ(*e, DesignData{});
}

// One refusal case: a label that is printed when the case fails, and the file text to write.
struct BadDesign {
  const char* what;
  const char* json;  // nullptr: no file at all
};

// Parameterised over kBadDesigns, so each entry runs as its own test with its own fixture
// instance.
class DesignRefusalTest : public TempFolderTest, public ::testing::WithParamInterface<BadDesign> {};

TEST_P(DesignRefusalTest, IsRefusedWithAReason) {
  const BadDesign& c = GetParam();
  // With json set to nullptr nothing is written, so bad.json does not exist and the missing-file
  // case is covered.
  if (c.json) writeText("bad.json", c.json);
  std::string error;
  std::optional<DesignData> d;
  // Bad input must be reported through an empty optional and the error text, never by an
  // exception. The optional is declared outside the macro so that EXPECT_NO_THROW can assign it.
  EXPECT_NO_THROW(d = loadDesign(path("bad.json"), &error));
  EXPECT_FALSE(d.has_value()) << c.what;
  EXPECT_FALSE(error.empty()) << c.what;
  // Callers that do not want the reason are served as well.
  EXPECT_FALSE(loadDesign(path("bad.json")).has_value());
}

// The cases cover broken JSON syntax and wrong JSON types. They also cover integers with a
// fraction or outside 32 bits (5000000000 and 3000000000 both exceed 2147483647) and words for
// item types and pad shapes matched with case. The sheet-tree rules covered are one root, no
// self-parent, no loops and parents within -1..count-1, along with dangling references and
// duplicate names that differ only in case.
const BadDesign kBadDesigns[] = {
    {"missing file", nullptr},
    {"malformed", R"({"name": "x", "elements": [)"},
    {"not an object", R"([1, 2])"},
    {"name not text", R"({"name": 5})"},
    {"elements not a list", R"({"elements": {"name": "R1"}})"},
    {"element without name", R"({"elements": [{"description": "d"}]})"},
    {"element name a number", R"({"elements": [{"name": 7}]})"},
    {"symbols of element not texts", R"({"elements": [{"name": "A", "symbols": [1]}]})"},
    {"pin pad index a text", R"({"elements": [{"name": "A", "pinPads": [{"symbolIndex": "0"}]}]})"},
    {"unknown item type", R"({"symbols": [{"name": "S", "items": [{"type": "ellipse"}]}]})"},
    {"item type missing", R"({"symbols": [{"name": "S", "items": [{"layer": 1}]}]})"},
    {"coordinate with a fraction", R"({"symbols": [{"name": "S", "items": [{"type": "line", "x1": 1.5}]}]})"},
    {"coordinate out of range", R"({"symbols": [{"name": "S", "items": [{"type": "line", "x1": 5000000000}]}]})"},
    {"coordinate a boolean", R"({"symbols": [{"name": "S", "pins": [{"x": true}]}]})"},
    {"unknown pad shape", R"({"padstacks": [{"name": "P", "shapes": [{"shape": "hexagon"}]}]})"},
    {"pad shape upper case", R"({"padstacks": [{"name": "P", "shapes": [{"shape": "ROUND"}]}]})"},
    {"plated not a boolean", R"({"padstacks": [{"name": "P", "plated": 1}]})"},
    {"pads not a list", R"({"packages": [{"name": "K", "pads": "1"}]})"},
    {"sheet parent out of range", R"({"sheets": [{"name": "A"}, {"name": "B", "parent": 5}]})"},
    {"sheet parent below -1", R"({"sheets": [{"name": "A"}, {"name": "B", "parent": -2}]})"},
    {"sheet own parent", R"({"sheets": [{"name": "A"}, {"name": "B", "parent": 1}]})"},
    {"root with a parent", R"({"sheets": [{"name": "A", "parent": 1}, {"name": "B", "parent": 0}]})"},
    {"second root", R"({"sheets": [{"name": "A"}, {"name": "B"}]})"},
    {"parents in a loop", R"({"sheets": [{"name": "A"}, {"name": "B", "parent": 2}, {"name": "C", "parent": 1}]})"},
    {"component of an unknown element",
     R"({"symbols": [{"name": "S"}], "sheets": [{"name": "A", "components": [{"ref": "R1", "element": "X", "symbol": "S"}]}]})"},
    {"component of an unknown symbol",
     R"({"elements": [{"name": "E"}], "sheets": [{"name": "A", "components": [{"ref": "R1", "element": "E", "symbol": "X"}]}]})"},
    {"component naming a package as symbol",
     R"({"elements": [{"name": "E"}], "packages": [{"name": "K"}], "sheets": [{"name": "A", "components": [{"ref": "R1", "element": "E", "symbol": "K"}]}]})"},
    {"layout component of an unknown package",
     R"({"elements": [{"name": "E"}], "layout": [{"ref": "R1", "element": "E", "package": "X"}]})"},
    {"layout component of an unknown element",
     R"({"packages": [{"name": "K"}], "layout": [{"ref": "R1", "element": "X", "package": "K"}]})"},
    {"layout component without package", R"({"elements": [{"name": "E"}], "layout": [{"ref": "R1", "element": "E"}]})"},
    {"duplicate element names", R"({"elements": [{"name": "R1K"}, {"name": "r1k"}]})"},
    {"duplicate padstack names", R"({"padstacks": [{"name": "P1"}, {"name": "P1"}]})"},
    {"layers not a list", R"({"layers": {"number": 1}})"},
    {"layer without number", R"({"layers": [{"visible": false}]})"},
    {"layer number a text", R"({"layers": [{"number": "1"}]})"},
    {"layer visible not a boolean", R"({"layers": [{"number": 1, "visible": 0}]})"},
    {"layer not an object", R"({"layers": [1]})"},
    {"polygon corner not a pair", R"({"symbols": [{"name": "S", "items": [{"type": "polygon", "points": [[1]]}]}]})"},
    {"polygon corner with a fraction",
     R"({"symbols": [{"name": "S", "items": [{"type": "polygon", "points": [[1, 2.5]]}]}]})"},
    {"text align out of range", R"({"symbols": [{"name": "S", "items": [{"type": "text", "align": 9}]}]})"},
    {"filled not a boolean", R"({"symbols": [{"name": "S", "items": [{"type": "rect", "filled": 1}]}]})"},
    {"pad corner out of range",
     R"({"padstacks": [{"name": "P", "shapes": [{"shape": "polygon", "points": [[0, 3000000000]]}]}]})"},
};

// Creates one test per entry of kBadDesigns under the prefix BadFiles.
INSTANTIATE_TEST_SUITE_P(BadFiles, DesignRefusalTest, ::testing::ValuesIn(kBadDesigns));

}  // namespace
}  // namespace kov::kernel

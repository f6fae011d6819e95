// kovlib show: one object whole, as JSON (the stable form) and as text, and
// the requests it refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "KovlibTestSupport.h"
#include "kernel/LibraryFile.h"
#include "kernel/Objects.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;
namespace k = kov::kernel;
using nlohmann::json;

// Writes one object of each kind into four T.* libraries of a fresh sample workspace, which the
// tests then read back through show.
class ShowTest : public KovlibTest {
 protected:
  void SetUp() override {
    KovlibTest::SetUp();
    ws_ = sample("ws");
    k::Element e;
    e.name = "E1";
    // The package word and ten fields; field 10 repeats the symbol list "S1,S2", matching the
    // element's symbols below.
    e.description = k::elementDescription("PKG1", {"Full", "Ext", "", "Maker", "", "", "", "", "", "S1,S2"});
    e.symbols = {"S1", "S2"};
    e.package = "PKG1";
    // Each entry is symbol index, pin number, pad: {0, "1", "A1"} maps pin 1 of S1 to pad A1.
    e.pinPads = {{0, "1", "A1"}, {1, "2", "B2"}};
    write("T.PART", k::LibType::Element, e);

    k::Symbol s;
    s.name = "S1";
    s.description = k::joinFields({"one", "two"});
    k::GraphicItem line;
    line.type = k::GraphicItem::Type::Line;
    line.layer = 94;
    line.x1 = -100, line.y1 = 5, line.x2 = 200, line.y2 = -7, line.width = 10;
    k::GraphicItem text;
    text.type = k::GraphicItem::Type::Text;
    text.layer = 95;
    text.x1 = 3, text.y1 = 4, text.height = 50, text.text = "say \"hi\"", text.rotation = 900;
    s.items = {line, text};
    // Read back as name IN, number 1, position (-300, 0), length 100, orientation 0, electrical 1.
    s.pins = {{"IN", "1", -300, 0, 100, 0, 1}};
    write("T.SYMBOL", k::LibType::Symbol, s);

    k::Package p;
    p.name = "PKG1";
    k::GraphicItem poly;
    poly.type = k::GraphicItem::Type::Polygon;
    poly.layer = 21;
    poly.points = {{0, 0}, {10, 0}, {0, 10}};
    p.items = {poly};
    p.pads = {{"A1", "PS", 1000, -2000, 900}};
    // Packages, like symbols and padstacks, are written through the symbol library type; only the
    // part file uses the element type.
    write("T.PACKAGE", k::LibType::Symbol, p);

    k::Padstack d;
    d.name = "PS";
    k::PadShape shape;
    shape.layer = 1;
    shape.shape = k::PadShape::Shape::RoundRect;
    // Only x is set for the offset, so it reads back as [5, 0].
    shape.width = 150, shape.height = 100, shape.radius = 25, shape.x = 5;
    d.shapes = {shape};
    d.drill = 80;
    d.drillSlot = 120;
    write("T.PADSTACK", k::LibType::Symbol, d);
  }

  void write(const std::string& file, k::LibType type, const k::LibObject& object) {
    auto lib = k::LibraryFile::open((ws_ / "LIB" / file).string(), type, k::LibraryFile::Mode::Write);
    // The entry is saved under the name taken from the object itself.
    ASSERT_TRUE(lib && lib->save(k::nameOf(object), object)) << file;
  }

  json show(const std::string& library, const std::string& name) {
    const RunResult r = run({"show", "--workspace", ws_.string(), library, name, "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // With exceptions off, output that is not JSON becomes a discarded value instead of throwing
    // inside the helper.
    return json::parse(r.out, nullptr, false);
  }

  fs::path ws_;
};

TEST_F(ShowTest, JsonHoldsEveryPartOfEachKind) {
  const json e = show("t.part", "e1");  // names without case, as the explorer matches them
  EXPECT_EQ(e["kind"], "element");
  EXPECT_EQ(e["name"], "E1");
  // Field 1 holds the package word joined to the first field by a blank: "PKG1" and "Full" give
  // "PKG1 Full".
  EXPECT_EQ(e["description"][0], "PKG1 Full");
  EXPECT_EQ(e["description"][9], "S1,S2");
  EXPECT_EQ(e["symbols"], json({"S1", "S2"}));
  EXPECT_EQ(e["package"], "PKG1");
  EXPECT_EQ(e["pinPads"], json::parse(R"([{"symbol":0,"pin":"1","pad":"A1"},{"symbol":1,"pin":"2","pad":"B2"}])"));

  const json s = show("T.SYMBOL", "S1");
  EXPECT_EQ(s["kind"], "symbol");
  EXPECT_EQ(s["description"], json({"one", "two"}));
  // Line endpoints come out as "from" and "to" pairs rather than as four separate numbers.
  EXPECT_EQ(s["items"][0], json::parse(R"({"type":"line","layer":94,"from":[-100,5],"to":[200,-7],"width":10})"));
  EXPECT_EQ(s["items"][1]["text"], "say \"hi\"");
  EXPECT_EQ(s["items"][1]["rotation"], 900);
  EXPECT_EQ(s["pins"][0], json::parse(R"({"number":"1","name":"IN","at":[-300,0],"length":100,
                                          "orientation":0,"electrical":1})"));

  const json p = show("T.PACKAGE", "PKG1");
  EXPECT_EQ(p["kind"], "package");
  EXPECT_EQ(p["items"][0]["points"], json::parse("[[0,0],[10,0],[0,10]]"));
  EXPECT_EQ(p["pads"][0], json::parse(R"({"name":"A1","padstack":"PS","at":[1000,-2000],"rotation":900})"));

  const json d = show("T.PADSTACK", "PS");
  EXPECT_EQ(d["kind"], "padstack");
  EXPECT_EQ(d["drill"], 80);
  EXPECT_EQ(d["drillSlot"], 120);
  EXPECT_EQ(d["shapes"][0], json::parse(R"({"layer":1,"shape":"roundrect","width":150,"height":100,"radius":25,
                                            "offset":[5,0]})"));
}

TEST_F(ShowTest, TextFormSaysTheSameLineByLine) {
  const RunResult r = run({"show", "--workspace", ws_.string(), "T.PART", "E1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = r.lines();
  // At least the heading, ten field lines, two symbol lines, the package line and one pin line.
  ASSERT_GE(lines.size(), 15u);
  EXPECT_EQ(lines[0], "Element E1");
  EXPECT_EQ(lines[1], "Field 1: PKG1 Full");
  EXPECT_EQ(lines[11], "Symbol S1");
  EXPECT_EQ(lines[13], "Package PKG1");
  // Symbol index 0 is printed as symbol 1: the text form counts units from one.
  EXPECT_EQ(lines[14], "Pin 1 of symbol 1 -> pad A1");
  EXPECT_EQ(lines.back(), "Pin 2 of symbol 2 -> pad B2");

  const RunResult pad = run({"show", "--workspace", ws_.string(), "T.PACKAGE", "PKG1"});
  ASSERT_EQ(pad.exitCode, 0) << pad.err;
  EXPECT_EQ(pad.lines().back(), "Pad A1 padstack PS at (1000, -2000) rotation 900");
}

TEST_F(ShowTest, RefusesWhatItCannotShow) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  };
  const std::string ws = ws_.string();
  // A file name without a library extension gives exit code 2; a missing library, a path leaving
  // the library folder or a missing object gives 1.
  const Case cases[] = {
      {{"T.TXT", "E1"}, 2, "is not a library file name"},       {{"NONE.PART", "E1"}, 1, "no library NONE.PART"},
      {{"../LIB/T.PART", "E1"}, 1, "no library ../LIB/T.PART"}, {{"T.PART", "E2"}, 1, "no object named E2"},
      {{"T.SYMBOL", "PKG1"}, 1, "no object named PKG1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"show", "--workspace", ws};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0];
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // A symbol library file holds packages too: asked for through the wrong extension it is refused.
  write("T.SYMBOL", k::LibType::Symbol, [] {
    k::Package p;
    p.name = "P2";
    return k::LibObject(p);
  }());
  // P2 is stored in T.SYMBOL, yet asking for it through that file's extension still fails with
  // exit code 1.
  const RunResult wrong = run({"show", "--workspace", ws, "T.SYMBOL", "P2"});
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_NE(wrong.err.find("is not of the library's kind"), std::string::npos) << wrong.err;
}

}  // namespace
}  // namespace kovlib_test

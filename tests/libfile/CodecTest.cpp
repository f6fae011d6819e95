// Object codec and CRC-32: exact round trips, and refusal of anything truncated,
// padded, or lying about its lengths.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "LibTestUtil.h"
#include "kernel/LibraryFile.h"
#include "kernel/store/Crc32.h"
#include "kernel/store/ObjectCodec.h"

namespace kov::kernel {
namespace {

TEST(Crc32Test, MatchesTheStandardCheckValueAndRunsIncrementally) {
  EXPECT_EQ(Crc32::compute(std::string_view("123456789")), 0xCBF43926u);
  EXPECT_EQ(Crc32::compute(std::string_view()), 0u);
  std::string data;
  for (int i = 0; i < 1000; ++i) data += char(i * 7 + 3);
  for (size_t cut : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(513), data.size()}) {
    uint32_t part = Crc32::update(Crc32::compute(data.data(), cut), data.data() + cut, data.size() - cut);
    EXPECT_EQ(part, Crc32::compute(data)) << cut;
  }
}

std::vector<LibObject> sampleObjects() {
  Element bare;  // empty lists and strings encode too
  bare.name = "BARE";
  Padstack unplated = padstackFor("PS1", 2);
  unplated.plated = false;
  GraphicItem extreme;
  extreme.type = GraphicItem::Type::Arc;
  extreme.x1 = INT32_MIN;
  extreme.y1 = INT32_MAX;
  extreme.radius = -1;
  Symbol sym = symbolFor("SYM", 3);
  sym.items.push_back(extreme);
  return {elementFor("R100", 1), sym, packageFor("SO8", 4), padstackFor("PS", 5), unplated, bare, Symbol{}};
}

TEST(ObjectCodecTest, EveryKindRoundTripsExactly) {
  for (const auto& obj : sampleObjects()) {
    std::string body = encodeObjectBody(obj);
    auto back = decodeObject(kindOf(obj), nameOf(obj), descriptionOf(obj), body);
    ASSERT_TRUE(back.has_value()) << nameOf(obj);
    EXPECT_EQ(*back, obj) << nameOf(obj);
  }
}

TEST(ObjectCodecTest, GraphicItemsOfAllTypesAreCovered) {
  auto sym = symbolFor("X", 1);
  std::set<GraphicItem::Type> types;
  for (const auto& g : sym.items) types.insert(g.type);
  EXPECT_EQ(types.size(), 5u);
}

TEST(ObjectCodecTest, EveryTruncationAndAnyExtraByteIsRefused) {
  for (const auto& obj : sampleObjects()) {
    std::string body = encodeObjectBody(obj);
    for (size_t n = 0; n < body.size(); ++n)
      EXPECT_FALSE(decodeObject(kindOf(obj), "N", "", body.substr(0, n))) << nameOf(obj) << " cut at " << n;
    EXPECT_FALSE(decodeObject(kindOf(obj), "N", "", body + '\0')) << nameOf(obj);
  }
}

TEST(ObjectCodecTest, WrongKindOrFormatByteIsRefused) {
  std::string body = encodeObjectBody(elementFor("E", 1));
  EXPECT_FALSE(decodeObject(ObjectKind(9), "E", "", body));
  for (char format : {'\0', '\3', '\x7F'}) {
    std::string wrongFormat = body;
    wrongFormat[0] = format;
    EXPECT_FALSE(decodeObject(ObjectKind::Element, "E", "", wrongFormat)) << int(format);
  }
}

TEST(ObjectCodecTest, LyingCountsAndLengthsAreRefusedWithoutLargeAllocations) {
  // format byte, then a symbol count of 2^32-1 (varint) with nothing behind it.
  const std::string hugeCount = std::string("\x01\xFF\xFF\xFF\xFF\x0F", 6);
  for (ObjectKind k : {ObjectKind::Element, ObjectKind::Symbol, ObjectKind::Package, ObjectKind::Padstack})
    EXPECT_FALSE(decodeObject(k, "N", "", hugeCount));
  // an over-long varint (six bytes) and a string longer than the rest
  EXPECT_FALSE(decodeObject(ObjectKind::Element, "N", "", std::string("\x01\x80\x80\x80\x80\x80\x00", 7)));
  EXPECT_FALSE(decodeObject(ObjectKind::Element, "N", "",
                            std::string("\x01\x01\x40"
                                        "ab",
                                        5)));
}

TEST(ObjectCodecTest, UnknownEnumeratedValuesAreRefused) {
  Symbol s = symbolFor("S", 1);
  std::string body = encodeObjectBody(s);
  // The first item's type byte follows the format byte and the item count.
  ASSERT_EQ(uint8_t(body[2]), uint8_t(s.items[0].type));
  body[2] = 7;
  EXPECT_FALSE(decodeObject(ObjectKind::Symbol, "S", "", body));

  Padstack p = padstackFor("P", 1);
  ASSERT_EQ(p.drillSlot, 0);
  std::string pb = encodeObjectBody(p);
  pb[pb.size() - 2] = 2;  // plated flag, before the slot length (one byte: zero)
  EXPECT_FALSE(decodeObject(ObjectKind::Padstack, "P", "", pb));
}

TEST(ObjectCodecTest, RandomGarbageNeverCrashes) {
  std::mt19937 rng(12345);
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string junk(rng() % 64, '\0');
    for (char& c : junk) c = char(rng());
    if (!junk.empty() && rng() % 2) junk[0] = char(1 + rng() % 2);  // get past the format byte half of the time
    auto obj = decodeObject(ObjectKind(1 + rng() % 4), "N", "D", junk);
    if (obj) {
      ++accepted;
      // Whatever decodes in the current format must encode back to the same
      // bytes (the encoding is canonical); an older body re-encodes to the same object.
      std::string again = encodeObjectBody(*obj);
      if (junk[0] == 2) {
        EXPECT_EQ(again, junk);
      }
      EXPECT_EQ(decodeObject(kindOf(*obj), "N", "D", again), obj);
    }
  }
  EXPECT_LT(accepted, 20000);
}

// Objects that use the fields of body format 2, one field per case.
std::vector<std::pair<std::string, LibObject>> newFieldCases() {
  auto textItem = [](int32_t rotation, int32_t align) {
    GraphicItem g;
    g.type = GraphicItem::Type::Text;
    g.height = 1000;
    g.text = ">NAME";
    g.rotation = rotation;
    g.align = align;
    return LibObject(Symbol{"S", "", {g}, {}});
  };
  GraphicItem polygon;
  polygon.type = GraphicItem::Type::Polygon;
  polygon.layer = 21;
  polygon.points = {{0, 0}, {-5000, 7}, {INT32_MAX, INT32_MIN}};
  GraphicItem filledPolygon = polygon;
  filledPolygon.filled = true;
  GraphicItem filledRect;
  filledRect.type = GraphicItem::Type::Rect;
  filledRect.x2 = 10;
  filledRect.filled = true;
  auto shaped = [](PadShape s, int32_t drillSlot = 0) {
    return LibObject(Padstack{"P", "", {s, PadShape{2, PadShape::Shape::Round, 5, 5}}, 300, true, drillSlot});
  };
  PadShape roundRect{1, PadShape::Shape::RoundRect, 8000, 4000, 1000};
  PadShape offset{1, PadShape::Shape::Rect, 8000, 4000, 0, -250, 125};
  PadShape poly{1, PadShape::Shape::Polygon, 0, 0, 0, 0, 0, {{-100, -100}, {100, -100}, {0, 200}}};
  return {
      {"text rotation", textItem(900, kAlignBottomLeft)},
      {"text align", textItem(0, kAlignCentre)},
      {"text rotation and align", textItem(-2700, 8)},
      {"polygon corners", Symbol{"S", "", {polygon}, {}}},
      {"filled polygon in a package", Package{"P", "", {filledPolygon}, {Pad{"1", "PS", 0, 0, 0}}}},
      {"filled rectangle", Symbol{"S", "", {filledRect}, {}}},
      {"rounded rectangle pad", shaped(roundRect)},
      {"shape offset", shaped(offset)},
      {"polygon pad", shaped(poly)},
      {"slotted drill", shaped(PadShape{1, PadShape::Shape::Oblong, 20000, 10000}, 12000)},
  };
}

TEST(ObjectCodecTest, FieldsOfTheCurrentFormatRoundTrip) {
  for (const auto& [what, obj] : newFieldCases()) {
    ASSERT_TRUE(ObjectCodec::storable(obj)) << what;
    std::string body = encodeObjectBody(obj);
    EXPECT_EQ(body[0], 2) << what;
    auto back = decodeObject(kindOf(obj), nameOf(obj), descriptionOf(obj), body);
    ASSERT_TRUE(back.has_value()) << what;
    EXPECT_EQ(*back, obj) << what;
    // Every cut of such a body is refused as well.
    for (size_t n = 0; n < body.size(); ++n)
      EXPECT_FALSE(decodeObject(kindOf(obj), "N", "", body.substr(0, n))) << what << " cut at " << n;
  }
}

TEST(ObjectCodecTest, BodiesOfTheFirstFormatStillDecodeWithNewFieldsZero) {
  // Symbol: one text item (type 5, mask: layer bit 0, height bit 9, text bit 10)
  // on layer 95, height 100, "AB"; one pin with empty strings and zeros.
  const std::string symbolBody(
      "\x01\x01\x05\x81\x0C\xBE\x01\xC8\x01\x02"
      "AB\x01\x00\x00\x00\x00\x00\x00\x00",
      20);
  auto sym = decodeObject(ObjectKind::Symbol, "S", "d", symbolBody);
  ASSERT_TRUE(sym.has_value());
  const auto& s = std::get<Symbol>(*sym);
  ASSERT_EQ(s.items.size(), 1u);
  EXPECT_EQ(s.items[0].type, GraphicItem::Type::Text);
  EXPECT_EQ(s.items[0].layer, 95);
  EXPECT_EQ(s.items[0].height, 100);
  EXPECT_EQ(s.items[0].text, "AB");
  EXPECT_EQ(s.items[0].rotation, 0);
  EXPECT_EQ(s.items[0].align, kAlignBottomLeft);
  EXPECT_TRUE(s.items[0].points.empty());
  EXPECT_FALSE(s.items[0].filled);
  ASSERT_EQ(s.pins.size(), 1u);

  // Padstack: one rect shape on layer 1 of 100 x 50, drill 0, plated.
  const std::string padstackBody("\x01\x01\x02\x02\xC8\x01\x64\x00\x01", 9);
  auto ps = decodeObject(ObjectKind::Padstack, "P", "", padstackBody);
  ASSERT_TRUE(ps.has_value());
  Padstack expected{"P", "", {PadShape{1, PadShape::Shape::Rect, 100, 50}}, 0, true, 0};
  EXPECT_EQ(std::get<Padstack>(*ps), expected);
  // The same object written today reads back equal.
  EXPECT_EQ(decodeObject(ObjectKind::Padstack, "P", "", encodeObjectBody(*ps)), ps);
}

struct BodyCase {
  const char* what;
  ObjectKind kind;
  std::string body;
};

TEST(ObjectCodecTest, FirstFormatBodiesCannotCarryNewValues) {
  const BodyCase cases[] = {
      {"polygon item type", ObjectKind::Symbol, std::string("\x01\x01\x06\x00\x00", 5)},
      {"rotation bit of the mask", ObjectKind::Symbol, std::string("\x01\x01\x05\x80\x10\x02\x00", 7)},
      {"rounded rectangle shape", ObjectKind::Padstack, std::string("\x01\x01\x02\x05\xC8\x01\x64\x00\x01", 9)},
  };
  for (const auto& c : cases) EXPECT_FALSE(decodeObject(c.kind, "N", "", c.body)) << c.what;
}

TEST(ObjectCodecTest, MalformedBodiesOfTheCurrentFormatAreRefused) {
  const BodyCase cases[] = {
      // symbol, one item of type text, mask with the rotation bit (1 << 11), rotation zero
      {"flagged rotation of zero", ObjectKind::Symbol, std::string("\x02\x01\x05\x80\x10\x00\x00", 7)},
      {"flagged align of zero", ObjectKind::Symbol, std::string("\x02\x01\x05\x80\x20\x00\x00", 7)},
      {"flagged corners without any", ObjectKind::Symbol, std::string("\x02\x01\x06\x80\x40\x00\x00", 7)},
      {"mask bit beyond the known fields", ObjectKind::Symbol, std::string("\x02\x01\x01\x80\x80\x02\x00", 7)},
      {"lying corner count", ObjectKind::Symbol, std::string("\x02\x01\x06\x80\x40\xFF\xFF\xFF\xFF\x0F", 10)},
      {"over-long corner coordinate", ObjectKind::Symbol, std::string("\x02\x01\x06\x80\x40\x01\x80\x00\x00\x00", 10)},
      {"unknown pad shape", ObjectKind::Padstack,
       std::string("\x02\x01\x02\x07\x02\x02\x00\x00\x00\x00\x00\x01\x00", 13)},
      {"lying shape count", ObjectKind::Padstack,
       std::string("\x02\x02\x02\x01\x02\x02\x00\x00\x00\x00\x00\x01\x00", 13)},
      {"lying pad corner count", ObjectKind::Padstack,
       std::string("\x02\x01\x02\x06\x02\x02\x00\x00\x00\x7F\x00\x01\x00", 13)},
      {"format-1 padstack layout", ObjectKind::Padstack, std::string("\x02\x01\x02\x02\xC8\x01\x64\x00\x01", 9)},
  };
  for (const auto& c : cases) EXPECT_FALSE(decodeObject(c.kind, "N", "", c.body)) << c.what;
  // The well-formed neighbour of the padstack cases decodes: the cases fail for their fault alone.
  auto good = decodeObject(ObjectKind::Padstack, "N", "",
                           std::string("\x02\x01\x02\x06\x02\x02\x00\x00\x00\x00\x00\x01\x00", 13));
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(std::get<Padstack>(*good).shapes.at(0).shape, PadShape::Shape::Polygon);
}

}  // namespace
}  // namespace kov::kernel

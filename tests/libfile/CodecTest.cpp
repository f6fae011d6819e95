// Object codec and CRC-32: exact round trips, and refusal of anything truncated,
// padded, or lying about its lengths.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "LibTestUtil.h"
#include "kernel/LibraryFile.h"
#include "kernel/store/Crc32.h"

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
  std::string wrongFormat = body;
  wrongFormat[0] = 2;
  EXPECT_FALSE(decodeObject(ObjectKind::Element, "E", "", wrongFormat));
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
  body[2] = 6;
  EXPECT_FALSE(decodeObject(ObjectKind::Symbol, "S", "", body));

  Padstack p = padstackFor("P", 1);
  std::string pb = encodeObjectBody(p);
  pb.back() = 2;  // plated flag
  EXPECT_FALSE(decodeObject(ObjectKind::Padstack, "P", "", pb));
}

TEST(ObjectCodecTest, RandomGarbageNeverCrashes) {
  std::mt19937 rng(12345);
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string junk(rng() % 64, '\0');
    for (char& c : junk) c = char(rng());
    if (!junk.empty() && rng() % 2) junk[0] = 1;  // get past the format byte half of the time
    auto obj = decodeObject(ObjectKind(1 + rng() % 4), "N", "D", junk);
    if (obj) {
      ++accepted;
      // Whatever decodes must encode back to the same bytes (the encoding is canonical).
      EXPECT_EQ(encodeObjectBody(*obj), junk);
    }
  }
  EXPECT_LT(accepted, 20000);
}

}  // namespace
}  // namespace kov::kernel

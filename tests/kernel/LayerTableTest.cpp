// The design's layer table and the kernel's palette.
#include <gtest/gtest.h>

#include <set>

#include "KernelTestSupport.h"
#include "kernel/Layers.h"
#include "kernel/ObjectDrawing.h"

namespace kov::kernel {
namespace {

// Linear search over the first count entries by layer number; slots past count are ignored.
// Returns null when no entry has that number.
const LayerEntry* find(const LayerTable& t, int32_t number) {
  for (int32_t i = 0; i < t.count; ++i)
    if (t.entries[static_cast<size_t>(i)].number == number) return &t.entries[static_cast<size_t>(i)];
  return nullptr;
}

TEST(LayerTableTest, DefaultTableHoldsTheLayersObjectsUseAndHidesWhatABoardViewHides) {
  const LayerTable t = defaultLayerTable();
  ASSERT_GT(t.count, 0);
  ASSERT_LE(t.count, kMaxLayers);
  std::set<int32_t> numbers;
  for (int32_t i = 0; i < t.count; ++i) {
    const LayerEntry& e = t.entries[static_cast<size_t>(i)];
    // insert(...).second is false when the number was already in the set, so this catches a layer
    // listed twice.
    EXPECT_TRUE(numbers.insert(e.number).second) << "layer " << e.number << " twice";
    EXPECT_FALSE(e.name.empty()) << e.number;
    // Every layer colour must differ from the preview background, or that layer would not show.
    EXPECT_NE(kernelColour(e.colour), kernelColour(kColourPreviewBackground)) << "layer " << e.number;
  }
  struct Case {
    int32_t layer;
    bool visible;
  };
  // Expected default visibility. Inner copper and both paste layers start hidden; the others
  // listed start visible.
  const Case cases[] = {
      {kLayerTopCopper, true},    {kLayerBottomCopper, true}, {kLayerInnerCopper, false}, {kLayerTopMask, true},
      {kLayerTopPaste, false},    {kLayerBottomPaste, false}, {kLayerTopSilk, true},      {kLayerTopNames, true},
      {kLayerTopCourtyard, true}, {kLayerTopAssembly, true},  {kLayerSymbolBody, true},   {kLayerSymbolNames, true},
      {kLayerSymbolValues, true}, {kLayerPins, true},         {kLayerPinNames, true},     {kLayerPinNumbers, true},
      {kLayerDrill, true},        {kLayerBottomSilk, true},   {kLayerBottomMask, true},
  };
  for (const auto& c : cases) {
    const LayerEntry* e = find(t, c.layer);
    // ASSERT stops the test at the first layer missing from the table, before e is dereferenced.
    ASSERT_NE(e, nullptr) << c.layer;
    EXPECT_EQ(e->visible, c.visible) << c.layer;
  }
}

TEST(LayerTableTest, PaletteGivesDarkBackgroundsAndEdaLayerColours) {
  const Rgb pane0 = kernelColour(kColourPreviewBackground), pane1 = kernelColour(kColourPreviewAllLayersBackground);
  EXPECT_NE(pane0, pane1);
  for (Rgb bg : {pane0, pane1}) {
    // The channel sum must stay under 192, i.e. an average under 64 per channel, for both preview
    // backgrounds.
    EXPECT_LT(bg.r + bg.g + bg.b, 3 * 64) << "dark";
    EXPECT_EQ(bg.a, 255);
  }
  const Rgb top = kernelColour(kColourTopCopper), bottom = kernelColour(kColourBottomCopper);
  EXPECT_GT(top.r, std::max(top.g, top.b)) << "top copper red";
  EXPECT_GT(bottom.b, std::max(bottom.r, bottom.g)) << "bottom copper blue";
  EXPECT_LT(kernelColour(kColourTopMask).a, 255) << "mask translucent";
  EXPECT_LT(kernelColour(kColourTopPaste).a, 255) << "paste translucent";
  const Rgb body = kernelColour(kColourSymbolBody);
  // The body colour's channel sum must exceed 330, an average above 110.
  EXPECT_GT(body.r + body.g + body.b, 3 * 110) << "a body colour that shows on a dark background";
  // Indices -1, 128 and 100000 fall outside the palette and give a default Rgb. Every index from 0
  // to 127 has nonzero alpha, so the palette spans 0..127.
  for (int32_t n : {-1, 128, 100000}) EXPECT_EQ(kernelColour(n), Rgb{}) << n;
  for (int32_t n = 0; n < 128; ++n) EXPECT_GT(kernelColour(n).a, 0) << n;
}

// The fixture opens no design in SetUp, so tests can check the kernel's behaviour before any
// design is open and after the design is closed.
class DesignLayerTableTest : public TempFolderTest {
 protected:
  RealKernel k_;
};

TEST_F(DesignLayerTableTest, EachDesignStartsFromTheDefaultAndNoDesignHasNone) {
  LayerTable t;
  // With no design, both get and set return 0.
  EXPECT_EQ(k_.DB_GetLayerTable(t), 0);
  EXPECT_EQ(k_.DB_SetLayerTable(defaultLayerTable()), 0);
  ASSERT_GT(k_.openDesign(sampleDesign()), 0);
  // Get returns the number of entries it filled.
  EXPECT_EQ(k_.DB_GetLayerTable(t), defaultLayerTable().count);
  EXPECT_EQ(t, defaultLayerTable());
  LayerTable changed = t;
  // Flip one visibility so the next openDesign can be seen resetting it to the default.
  changed.entries[0].visible = !changed.entries[0].visible;
  ASSERT_GT(k_.DB_SetLayerTable(changed), 0);
  ASSERT_GT(k_.openDesign(sampleDesign()), 0);
  k_.DB_GetLayerTable(t);
  EXPECT_EQ(t, defaultLayerTable()) << "a newly opened design starts afresh";
  k_.closeDesign();
  EXPECT_EQ(k_.DB_GetLayerTable(t), 0);
}

TEST_F(DesignLayerTableTest, SetMatchesEntriesByNumberAndRefusesWhatItCannotApply) {
  ASSERT_GT(k_.openDesign(sampleDesign()), 0);
  LayerTable saved;
  ASSERT_GT(k_.DB_GetLayerTable(saved), 0);

  // One entry, out of the table's order: only that layer changes.
  LayerTable one;
  // A table with just one entry: set matches it by number, not by position, and leaves every other
  // layer as it was.
  one.count = 1;
  // The name given here is not applied; the check below compares it with the saved name.
  one.entries[0] = {kLayerTopPaste, "ignored", kColourWarning, true};
  EXPECT_GT(k_.DB_SetLayerTable(one), 0);
  LayerTable now;
  k_.DB_GetLayerTable(now);
  const LayerEntry* paste = find(now, kLayerTopPaste);
  ASSERT_NE(paste, nullptr);
  EXPECT_TRUE(paste->visible);
  EXPECT_EQ(paste->colour, kColourWarning);
  EXPECT_EQ(paste->name, find(saved, kLayerTopPaste)->name) << "names stay the kernel's";
  // Every other entry is compared by index, which also shows that set keeps the table's order.
  for (int32_t i = 0; i < now.count; ++i) {
    if (now.entries[static_cast<size_t>(i)].number != kLayerTopPaste) {
      EXPECT_EQ(now.entries[static_cast<size_t>(i)], saved.entries[static_cast<size_t>(i)]);
    }
  }

  // Refused whole, nothing changed.
  struct Case {
    const char* what;
    LayerTable table;
  };
  // The first entry carries a valid change and the second an unknown number. The whole table is
  // refused, so the valid change is not applied either.
  LayerTable unknown = saved;
  unknown.entries[0].visible = !unknown.entries[0].visible;
  unknown.entries[1].number = 12345;
  LayerTable tooMany = saved;
  // One entry more than kMaxLayers.
  tooMany.count = kMaxLayers + 1;
  LayerTable none = saved;
  none.count = 0;
  LayerTable badColour = saved;
  // 128 is one past the palette's last index, 127.
  badColour.entries[0].colour = 128;
  const Case cases[] = {
      {"unknown layer number", unknown},
      {"more than 33 entries", tooMany},
      {"no entries", none},
      {"colour out of range", badColour},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(k_.DB_SetLayerTable(c.table), 0) << c.what;
    LayerTable after;
    k_.DB_GetLayerTable(after);
    // Each refusal leaves the table as it was after the one-entry change.
    EXPECT_EQ(after, now) << c.what;
  }

  // A table of the full 33 entries is accepted when every number is known.
  LayerTable full;
  full.count = kMaxLayers;
  // All kMaxLayers slots are filled by cycling through the current entries (slot i gets entry i
  // mod count), so numbers repeat. The table is still accepted because every number is known.
  for (size_t i = 0; i < full.entries.size(); ++i) full.entries[i] = now.entries[i % static_cast<size_t>(now.count)];
  EXPECT_GT(k_.DB_SetLayerTable(full), 0);
  // Setting the saved table restores every entry, so the table ends exactly as it started.
  EXPECT_GT(k_.DB_SetLayerTable(saved), 0);
  k_.DB_GetLayerTable(now);
  EXPECT_EQ(now, saved);
}

TEST_F(DesignLayerTableTest, DesignFileLayerSettingsApplyOverTheDefault) {
  // Entries may leave out "visible"; the entry with an unknown number, 777, must still load.
  writeText("board.json", R"({"name": "b", "layers": [{"number": 5, "visible": true},
                                                       {"number": 21, "visible": false},
                                                       {"number": 3},
                                                       {"number": 777, "visible": true}]})");
  std::string error;
  // On failure the error text is filled and printed with the assertion.
  ASSERT_GT(k_.loadDesignFile(path("board.json"), &error), 0) << error;
  LayerTable t;
  ASSERT_GT(k_.DB_GetLayerTable(t), 0);
  EXPECT_TRUE(find(t, kLayerTopPaste)->visible);
  EXPECT_FALSE(find(t, kLayerTopSilk)->visible);
  // A file entry without "visible" counts as visible.
  EXPECT_TRUE(find(t, kLayerInnerCopper)->visible) << "visible unless it says otherwise";
  EXPECT_FALSE(find(t, kLayerBottomPaste)->visible) << "not mentioned: the default";
  EXPECT_EQ(find(t, 777), nullptr) << "an unknown layer is kept for the file only";
  EXPECT_EQ(t.count, defaultLayerTable().count);

  // The design as rebuilt carries the settings with the visibility in effect now.
  LayerTable hideInner;
  hideInner.count = 1;
  // The name is empty; set takes names from the kernel, so only the number, colour and visibility
  // matter here.
  hideInner.entries[0] = {kLayerInnerCopper, "", kColourInnerCopper, false};
  ASSERT_GT(k_.DB_SetLayerTable(hideInner), 0);
  // The rebuilt settings keep the file's four entries in their order, 777 included. Known layers
  // report the visibility in the table now, so the entry for 3 turns false after the set above.
  EXPECT_EQ(k_.design().layers, (std::vector<LayerSetting>{{5, true}, {21, false}, {3, false}, {777, true}}));

  // Without "layers" the design keeps the default table and rebuilds without any.
  writeText("plain.json", R"({"name": "p"})");
  ASSERT_GT(k_.loadDesignFile(path("plain.json"), &error), 0) << error;
  k_.DB_GetLayerTable(t);
  EXPECT_EQ(t, defaultLayerTable());
  // A file without "layers" rebuilds with an empty list, not with the default table.
  EXPECT_TRUE(k_.design().layers.empty());
}

}  // namespace
}  // namespace kov::kernel

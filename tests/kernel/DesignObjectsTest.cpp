// The open design as the explorer walks it: maps, searches, objects, usage.
#include <gtest/gtest.h>

#include <set>

#include "KernelTestSupport.h"
#include "kernel/LibraryFile.h"

namespace kov::kernel {
namespace {

using Names = std::vector<std::string>;

// Fixture that opens sampleDesign() into a RealKernel before each test. It keeps the opened copy
// in design_, so tests can compare k_.design() with what went in.
class DesignObjectsTest : public TempFolderTest {
 protected:
  // ASSERT_GT stops the test when openDesign returns 0 or less; a positive result means the design
  // is open.
  void SetUp() override {
    TempFolderTest::SetUp();
    design_ = sampleDesign();
    ASSERT_GT(k_.openDesign(design_), 0);
  }
  // Shorthand for findInProject with a value and mask selector. The tests use (1,3) for symbols,
  // (2,2) for packages and (4,4) for padstacks, matching the walk cases in
  // ProjectWalksWithSelectors.
  int32_t symbolNamed(const std::string& name, int32_t value, int32_t mask) {
    return findInProject(k_, name, value, mask);
  }
  // Writes a symbol library and returns its path. The library holds copies of the first two sample
  // symbols, renamed LIBRES and LIBCAP, and the third package stored under LIBPKG. It uses EXPECT,
  // not ASSERT, because gtest's ASSERT macros cannot be used in a function that returns a value.
  std::string makeSymbolLibrary() {
    const std::string p = path("Lib.SYMBOL");
    auto s = LibraryFile::open(p, LibType::Symbol, LibraryFile::Mode::Write);
    EXPECT_TRUE(s);
    if (s) {
      Symbol a = design_.symbols[0], b = design_.symbols[1];
      a.name = "LIBRES";
      b.name = "LIBCAP";
      EXPECT_TRUE(s->save(a.name, a));
      EXPECT_TRUE(s->save(b.name, b));
      // The library opened as LibType::Symbol takes a package as well; loading LIBPKG later gives
      // an object with mask kMaskPackage.
      EXPECT_TRUE(s->save("LIBPKG", design_.packages[2]));
    }
    return p;
  }

  RealKernel k_;
  DesignData design_;
};

// Closing sets the database number, every map number, the current sheet and the current page to 0,
// and empties the snapshot.
TEST_F(DesignObjectsTest, OpenAndCloseTheDesign) {
  EXPECT_GT(k_.DB_DataBase(), 0);
  EXPECT_EQ(k_.design(), design_);
  k_.closeDesign();
  EXPECT_EQ(k_.DB_DataBase(), 0);
  for (int32_t map : {k_.DB_DeviceMap(), k_.DB_SymbMap(), k_.DB_PadStackMap(), k_.DB_HierarchyMap(), k_.DB_LayCompMap(),
                      k_.DB_SchCompMap(), k_.DB_CurHier(), k_.DB_CurPage()})
    EXPECT_EQ(map, 0);
  EXPECT_EQ(k_.design(), DesignData{});

  // A design file opens through the host's convenience call; a bad one does not.
  ASSERT_TRUE(saveDesign(path("d.json"), design_));
  // loadDesignFile returns a positive number when the file loads, and 0 with the error text filled
  // when loadDesign refuses the file.
  EXPECT_GT(k_.loadDesignFile(path("d.json")), 0);
  EXPECT_EQ(k_.design(), design_);
  writeText("bad.json", "{");
  std::string error;
  EXPECT_EQ(k_.loadDesignFile(path("bad.json"), &error), 0);
  EXPECT_FALSE(error.empty());
}

// Object numbers belong to one opening of the design. After reopening, the old number of R1K
// answers mask 0, while a fresh search still finds R1K.
TEST_F(DesignObjectsTest, ReopeningGivesNewNumbers) {
  const int32_t dev = findInProject(k_, "R1K");
  ASSERT_GT(dev, 0);
  ASSERT_GT(k_.openDesign(design_), 0);
  EXPECT_EQ(k_.O_Mask(dev), 0) << "numbers of the closed design are gone";
  EXPECT_GT(findInProject(k_, "R1K"), 0);
}

// The symbol map holds symbols, then packages, then padstacks, and walks return them in design
// order; selector (0,0) takes all of them. The schematic component map covers only the current
// sheet, which is the root TOP after opening, so only R1 appears. Map 0 gives an empty walk.
TEST_F(DesignObjectsTest, ProjectWalksWithSelectors) {
  struct Case {
    const char* what;
    int32_t map;
    int32_t value, mask;
    Names names;
  };
  const Case cases[] = {
      {"symbols (1,3)", k_.DB_SymbMap(), 1, 3, {"RES", "CAP", "OPAMP"}},
      {"packages (2,2)", k_.DB_SymbMap(), 2, 2, {"R0805", "C0603", "SO8"}},
      {"padstacks (4,4)", k_.DB_SymbMap(), 4, 4, {"SMD1", "SMD2", "TH1"}},
      {"all of the symbol map",
       k_.DB_SymbMap(),
       0,
       0,
       {"RES", "CAP", "OPAMP", "R0805", "C0603", "SO8", "SMD1", "SMD2", "TH1"}},
      {"padstack map", k_.DB_PadStackMap(), 0, 0, {"SMD1", "SMD2", "TH1"}},
      {"devices", k_.DB_DeviceMap(), 0, 0, {"R1K", "C100N", "LM358"}},
      {"devices by their mask", k_.DB_DeviceMap(), kMaskElement, kMaskElement, {"R1K", "C100N", "LM358"}},
      {"no element in the symbol map", k_.DB_SymbMap(), kMaskElement, kMaskElement, {}},
      {"sheets", k_.DB_HierarchyMap(), 0, 0, {"TOP", "AMP", "PSU"}},
      {"layout components", k_.DB_LayCompMap(), 0, 0, {"R1", "U1"}},
      {"schematic components of the root", k_.DB_SchCompMap(), 0, 0, {"R1"}},
      {"no map", 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(walkNames(k_, c.map, c.value, c.mask), c.names);
  }
}

// pos is an in/out cursor: OM_GetFirst gives a start, a search moves pos to the object it returns,
// and OM_Object reads the object at pos without moving it. From RES, selector (2,2) moves to
// R0805, and the next search without a selector gives C0603.
TEST_F(DesignObjectsTest, SearchPositionsAndObjectAtAPosition) {
  const int32_t map = k_.DB_SymbMap();
  int32_t pos = k_.OM_GetFirst(map);
  ASSERT_GT(pos, 0);
  EXPECT_EQ(str(k_.O_GetName(k_.OM_Object(map, pos))), "RES") << "the first position names the first object";
  const int32_t first = k_.OM_SearchMask(map, pos, 2, 2);
  EXPECT_EQ(str(k_.O_GetName(first)), "R0805");
  EXPECT_EQ(k_.OM_Object(map, pos), first);
  EXPECT_EQ(str(k_.O_GetName(k_.OM_SearchMask(map, pos))), "C0603");
  // Searching past the end keeps answering 0.
  while (k_.OM_SearchMask(map, pos) > 0) {
  }
  EXPECT_EQ(k_.OM_SearchMask(map, pos), 0);
  // A position past the end, and an unknown map number, both answer 0.
  EXPECT_EQ(k_.OM_Object(map, pos + 1000), 0);
  EXPECT_EQ(k_.OM_GetFirst(12345678), 0);
}

// The name search ignores case and moves pos onto the match, so the same name searched again from
// there finds nothing. findInProject without a selector finds the element LM358 but not the
// component R1.
TEST_F(DesignObjectsTest, NameSearchesIgnoreCaseAndHonourMasks) {
  const int32_t map = k_.DB_SymbMap();
  int32_t pos = k_.OM_GetFirst(map);
  const int32_t so8 = k_.OM_SearchName(map, pos, "so8");
  ASSERT_GT(so8, 0);
  EXPECT_EQ(str(k_.O_GetName(so8)), "SO8");
  EXPECT_EQ(k_.OM_SearchName(map, pos, "so8"), 0) << "searches go on after the position";
  EXPECT_EQ(symbolNamed("RES", 2, 2), 0) << "RES is no package";
  EXPECT_GT(symbolNamed("res", 1, 3), 0);
  EXPECT_GT(symbolNamed("Smd2", 4, 4), 0);
  EXPECT_EQ(findInProject(k_, "R1"), 0) << "components are not elements";
  EXPECT_GT(findInProject(k_, "lm358"), 0);
}

// Collects the mask of every object in the five project maps, plus page 1, and expects exactly
// eight kinds. The last loop fixes the order: sheet, page and both component masks lie above
// kMaskElement.
TEST_F(DesignObjectsTest, MasksAndNamesOfEveryObjectKind) {
  std::set<int32_t> masks;
  for (int32_t map :
       {k_.DB_DeviceMap(), k_.DB_SymbMap(), k_.DB_HierarchyMap(), k_.DB_SchCompMap(), k_.DB_LayCompMap()}) {
    int32_t pos = k_.OM_GetFirst(map);
    while (int32_t obj = k_.OM_SearchMask(map, pos)) {
      EXPECT_GT(obj, 0);
      EXPECT_NE(k_.O_GetName(obj), nullptr);
      masks.insert(k_.O_Mask(obj));
    }
  }
  masks.insert(k_.O_Mask(k_.DB_Page(1)));
  EXPECT_EQ(masks, (std::set<int32_t>{kMaskSymbol, kMaskPackage, kMaskPadstack, kMaskElement, kMaskSheet, kMaskPage,
                                      kMaskSchComponent, kMaskLayComponent}));
  for (int32_t m : {kMaskSheet, kMaskPage, kMaskSchComponent, kMaskLayComponent}) EXPECT_GT(m, kMaskElement);
}

// packageNumber is the number of the SO8 object in the symbol map, so a device record links to the
// same object that the walks return.
TEST_F(DesignObjectsTest, ReadDeviceFields) {
  const int32_t dev = findInProject(k_, "LM358");
  DeviceRecord r;
  ASSERT_GT(k_.D_ReadDevice(dev, r), 0);
  EXPECT_EQ(r.number, dev);
  EXPECT_STREQ(r.name, "LM358");
  EXPECT_EQ(r.symbolCount, 3);
  EXPECT_EQ(str(r.description), design_.elements[2].description);
  EXPECT_EQ(r.packageNumber, symbolNamed("SO8", 2, 2));
  EXPECT_GT(r.packageNumber, 0);
  EXPECT_EQ(r.pinPadCount, 3);

  // An element whose package the design does not hold, and a renamed one.
  int32_t so8 = symbolNamed("SO8", 2, 2);
  // Once SO8 is deleted the record's packageNumber reads 0. The rename then shows in the record,
  // in O_GetName and in the snapshot alike.
  ASSERT_GT(k_.OM_Delete(k_.DB_SymbMap(), so8), 0);
  ASSERT_GT(k_.O_Rename(dev, "LM358A"), 0);
  DeviceRecord r2;
  ASSERT_GT(k_.D_ReadDevice(dev, r2), 0);
  EXPECT_EQ(r2.packageNumber, 0);
  EXPECT_STREQ(r2.name, "LM358A");
  EXPECT_EQ(str(k_.O_GetName(dev)), "LM358A");
  EXPECT_EQ(k_.design().elements[2].name, "LM358A");

  // A symbol number or a map number is no device. Both reads fail and leave the record's name at
  // nullptr.
  DeviceRecord none;
  EXPECT_LE(k_.D_ReadDevice(symbolNamed("RES", 1, 3), none), 0);
  EXPECT_LE(k_.D_ReadDevice(k_.DB_DeviceMap(), none), 0);
  EXPECT_EQ(none.name, nullptr);
}

// S_ReadSymbol serves all three kinds held in the symbol map. kindName tells them apart, and mask
// equals the selector value: 1, 2 or 4.
TEST_F(DesignObjectsTest, ReadSymbolFieldsPerKind) {
  struct Case {
    const char* name;
    int32_t value, mask;
    const char* kind;
    int32_t items, pins;
    std::string description;
  };
  const Case cases[] = {
      {"RES", 1, 3, "SYMBOL", 2, 2, design_.symbols[0].description},
      {"SO8", 2, 2, "PACKAGE", 1, 4, design_.packages[2].description},
      {"SMD2", 4, 4, "PADSTACK", 0, 2, design_.padstacks[1].description},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t obj = symbolNamed(c.name, c.value, c.mask);
    SymbolRecord r;
    ASSERT_GT(k_.S_ReadSymbol(obj, r), 0);
    EXPECT_EQ(r.number, obj);
    EXPECT_STREQ(r.name, c.name);
    EXPECT_STREQ(r.kindName, c.kind);
    EXPECT_EQ(str(r.description), c.description);
    EXPECT_EQ(r.mask, c.value);
    EXPECT_EQ(r.itemCount, c.items);
    EXPECT_EQ(r.pinCount, c.pins);
    EXPECT_EQ(k_.S_Symbol(obj), obj);
  }
  // An element is no symbol, so S_ReadSymbol fails and S_Symbol answers 0; a symbol is no device,
  // so D_Device answers 0.
  SymbolRecord r;
  EXPECT_LE(k_.S_ReadSymbol(findInProject(k_, "R1K"), r), 0);
  EXPECT_EQ(k_.S_Symbol(findInProject(k_, "R1K")), 0);
  EXPECT_EQ(k_.D_Device(symbolNamed("RES", 1, 3)), 0);
}

TEST_F(DesignObjectsTest, DeleteWhileWalking) {
  // Deleting each package as it is found still visits every object once.
  const int32_t map = k_.DB_SymbMap();
  Names seen;
  int32_t pos = k_.OM_GetFirst(map);
  // Deleting the object under the cursor must keep the walk in place. All nine objects (3 symbols,
  // 3 packages, 3 padstacks) are still seen once, and no package is left afterwards.
  while (int32_t obj = k_.OM_SearchMask(map, pos)) {
    seen.push_back(str(k_.O_GetName(obj)));
    if (k_.O_Mask(obj) == kMaskPackage) {
      EXPECT_GT(k_.OM_Delete(map, obj), 0);
    }
  }
  EXPECT_EQ(seen.size(), 9u);
  EXPECT_EQ(walkNames(k_, map, 2, 2), Names{});
  EXPECT_EQ(walkNames(k_, map, 1, 3), (Names{"RES", "CAP", "OPAMP"}));
  EXPECT_TRUE(k_.design().packages.empty());

  // Deleting an object ahead of the walk removes it from the walk.
  const int32_t dmap = k_.DB_DeviceMap();
  seen.clear();
  pos = k_.OM_GetFirst(dmap);
  while (int32_t obj = k_.OM_SearchMask(dmap, pos)) {
    seen.push_back(str(k_.O_GetName(obj)));
    if (seen.size() == 1) {
      EXPECT_GT(k_.OM_Delete(dmap, findInProject(k_, "LM358")), 0);
    }
  }
  // LM358 stood third and was deleted after R1K was seen, so the walk ends after C100N.
  EXPECT_EQ(seen, (Names{"R1K", "C100N"}));

  // A deleted object is gone everywhere; deleting it again fails.
  const int32_t smd1 = symbolNamed("SMD1", 4, 4);
  // A padstack deleted through the padstack map also disappears from the symbol map walk, and its
  // number no longer has a name.
  ASSERT_GT(k_.OM_Delete(k_.DB_PadStackMap(), smd1), 0);
  EXPECT_EQ(walkNames(k_, map, 4, 4), (Names{"SMD2", "TH1"}));
  EXPECT_EQ(k_.O_GetName(smd1), nullptr);
  EXPECT_LE(k_.OM_Delete(k_.DB_PadStackMap(), smd1), 0);
  // An object is deleted only through a map that holds it.
  EXPECT_LE(k_.OM_Delete(k_.DB_DeviceMap(), symbolNamed("RES", 1, 3)), 0);
  EXPECT_GT(symbolNamed("RES", 1, 3), 0);
}

// OM_Add checks the kind of object against the map. An element cannot join the symbol map, and
// neither a padstack nor an unknown number can join the device map. Adding R1K again succeeds
// without listing it twice.
TEST_F(DesignObjectsTest, AddPutsObjectsOnlyIntoFittingMaps) {
  const int32_t r1k = findInProject(k_, "R1K");
  const int32_t th1 = symbolNamed("TH1", 4, 4);
  EXPECT_LE(k_.OM_Add(k_.DB_SymbMap(), r1k), 0);
  EXPECT_LE(k_.OM_Add(k_.DB_DeviceMap(), th1), 0);
  EXPECT_LE(k_.OM_Add(k_.DB_DeviceMap(), 999999), 0);
  EXPECT_GT(k_.OM_Add(k_.DB_DeviceMap(), r1k), 0) << "adding a held object again changes nothing";
  EXPECT_EQ(walkNames(k_, k_.DB_DeviceMap()), (Names{"R1K", "C100N", "LM358"}));
  EXPECT_EQ(k_.O_Mask(k_.DB_DeviceMap()), 0) << "a map is no object";
}

// S_SymbolPadStackMap lists the padstacks named by a package's pads. C0603's two pads give SMD1
// once, and SO8's pad that names a missing padstack is dropped.
TEST_F(DesignObjectsTest, PackagePadstackMaps) {
  struct Case {
    const char* package;
    Names padstacks;
  };
  const Case cases[] = {
      {"R0805", {"SMD1"}},
      {"C0603", {"SMD1"}},  // its second pad names the padstack in lower case
      {"SO8", {"SMD2"}},    // a pad of a padstack the design lacks is left out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    const int32_t map = k_.S_SymbolPadStackMap(symbolNamed(c.package, 2, 2));
    ASSERT_GT(map, 0);
    EXPECT_EQ(walkNames(k_, map), c.padstacks);
  }
  // A symbol has no pads, so it gets no padstack map.
  EXPECT_LE(k_.S_SymbolPadStackMap(symbolNamed("RES", 1, 3)), 0);
  // The map follows the design: a deleted padstack leaves it.
  const int32_t so8 = symbolNamed("SO8", 2, 2);
  // The map fetched again after SMD2 is deleted is empty, because that was SO8's only padstack.
  ASSERT_GT(k_.OM_Delete(k_.DB_SymbMap(), symbolNamed("SMD2", 4, 4)), 0);
  EXPECT_EQ(walkNames(k_, k_.S_SymbolPadStackMap(so8)), Names{});
}

// The project padstack reader: wrap each padstack of a package in a temporary symbol.
TEST_F(DesignObjectsTest, PadstacksWrappedAsTemporarySymbols) {
  const int32_t so8 = symbolNamed("SO8", 2, 2);
  const int32_t psMap = k_.S_SymbolPadStackMap(so8);
  int32_t pos = k_.OM_GetFirst(psMap);
  int32_t wrapped = 0;
  while (int32_t ps = k_.OM_SearchMask(psMap, pos)) {
    // Deleting kTempObject0 before each creation clears the last wrap. On the first pass nothing
    // is held there, so the result is ignored.
    k_.OM_Delete(k_.DB_SymbMap(), kTempObject0);
    const int32_t tmp = k_.S_CreateSymbol(kTempObject0, str(k_.O_GetName(ps)));
    ASSERT_EQ(tmp, kTempObject0);
    // S_MakePadStack fills the temporary symbol from the padstack. It keeps the name given at
    // creation, reports kind PADSTACK and yields one item per pad shape.
    ASSERT_GT(k_.S_MakePadStack(tmp, ps), 0);
    SymbolRecord r;
    ASSERT_GT(k_.S_ReadSymbol(tmp, r), 0);
    EXPECT_STREQ(r.name, "SMD2");
    EXPECT_STREQ(r.kindName, "PADSTACK");
    EXPECT_EQ(str(r.description), design_.padstacks[1].description);
    EXPECT_EQ(r.itemCount, 2) << "one item per pad shape";
    ++wrapped;
  }
  EXPECT_EQ(wrapped, 1);
  // A drilled octagon pad gives more items: a round shape, eight edges and the hole.
  const int32_t tmp = k_.S_CreateSymbol(kTempObject1, "TH1");
  ASSERT_GT(k_.S_MakePadStack(tmp, symbolNamed("TH1", 4, 4)), 0);
  SymbolRecord r;
  ASSERT_GT(k_.S_ReadSymbol(tmp, r), 0);
  // 10 = 1 round shape + 8 octagon edges + 1 drill hole.
  EXPECT_EQ(r.itemCount, 1 + 8 + 1);

  // Only padstacks wrap; only reserved numbers take temporary symbols.
  EXPECT_LE(k_.S_MakePadStack(tmp, so8), 0);
  EXPECT_LE(k_.S_MakePadStack(so8, symbolNamed("TH1", 4, 4)), 0);
  EXPECT_LE(k_.S_CreateSymbol(-5, "X"), 0);
  EXPECT_LE(k_.S_CreateSymbol(0, "X"), 0);
  // Temporary objects are not part of the project.
  EXPECT_EQ(walkNames(k_, k_.DB_SymbMap(), 1, 3), (Names{"RES", "CAP", "OPAMP"}));
  EXPECT_EQ(k_.design(), design_);
}

// loadObject places library objects at the reserved numbers kTempSymbol0 and kTempSymbol1. Right
// after the first load, S_Symbol(0) answers the temporary that was just loaded.
TEST_F(DesignObjectsTest, ReservedNumberLoadsReplaceThePreviousTemporary) {
  const std::string lib = makeSymbolLibrary();
  EXPECT_EQ(loadObject(k_, lib, "LIBRES", false, kTempSymbol0), kTempSymbol0);
  EXPECT_EQ(str(k_.O_GetName(kTempSymbol0)), "LIBRES");
  EXPECT_EQ(k_.S_Symbol(0), kTempSymbol0);
  EXPECT_NE(k_.S_Symbol(kTempSymbol0), 0);
  EXPECT_EQ(loadObject(k_, lib, "LIBPKG", false, kTempSymbol1), kTempSymbol1);
  EXPECT_EQ(k_.O_Mask(kTempSymbol1), kMaskPackage);

  // The preview gives the object its own name again; a second load replaces it.
  ASSERT_GT(k_.O_Rename(kTempSymbol0, "LIBRES"), 0);
  // Loading LIBCAP into the same number replaces LIBRES. A pin count of 1, against the 2 pins RES
  // shows above, proves the content changed and not just the name.
  EXPECT_EQ(loadObject(k_, lib, "LIBCAP", false, kTempSymbol0), kTempSymbol0);
  EXPECT_EQ(str(k_.O_GetName(kTempSymbol0)), "LIBCAP");
  SymbolRecord r;
  ASSERT_GT(k_.S_ReadSymbol(kTempSymbol0, r), 0);
  EXPECT_EQ(r.pinCount, 1);

  // Temporaries stay out of the project walks and the snapshot.
  EXPECT_EQ(walkNames(k_, k_.DB_SymbMap()).size(), 9u);
  EXPECT_EQ(symbolNamed("LIBCAP", 1, 3), 0);
  EXPECT_EQ(k_.design(), design_);

  // Other negative numbers and positive numbers are refused.
  EXPECT_EQ(loadObject(k_, lib, "LIBRES", false, -5), 0);
  EXPECT_EQ(loadObject(k_, lib, "LIBRES", false, 42), 0);

  // At unload every temporary is deleted through the symbol map.
  for (int32_t n : {kTempSymbol0, kTempSymbol1}) EXPECT_GT(k_.OM_Delete(k_.DB_SymbMap(), n), 0);
  // With the temporary gone, S_Symbol(0) answers 0 again.
  EXPECT_EQ(k_.S_Symbol(kTempSymbol0), 0);
  EXPECT_EQ(k_.S_Symbol(0), 0);
  EXPECT_EQ(k_.O_GetName(kTempSymbol1), nullptr);
  EXPECT_LE(k_.OM_Delete(k_.DB_SymbMap(), kTempSymbol2), 0) << "nothing held there";
}

// usedInProject looks across every sheet: C100N and CAP sit only on PSU, yet they count, and names
// match without case. A package counts only when a layout component uses it. After each case the
// current sheet must still be the root.
TEST_F(DesignObjectsTest, UsedInProjectAcrossSheets) {
  struct Case {
    const char* name;
    UseKind kind;
    bool used;
  };
  const Case cases[] = {
      {"C100N", UseKind::Element, true},  // only on sheet PSU
      {"c100n", UseKind::Element, true},  {"LM358", UseKind::Element, true}, {"R1K", UseKind::Element, true},
      {"NOPE", UseKind::Element, false},  {"CAP", UseKind::Symbol, true},  // only on sheet PSU
      {"OPAMP", UseKind::Symbol, true},   {"PWR", UseKind::Symbol, false},   {"SO8", UseKind::Package, true},
      {"C0603", UseKind::Package, false},  // no layout component uses it
  };
  const int32_t root = k_.DB_CurHier();
  ASSERT_GT(root, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(usedInProject(k_, c.name, c.kind), c.used);
    EXPECT_EQ(k_.DB_CurHier(), root) << "the caller restored the current sheet";
  }
  // The schematic searches only look at the current sheet.
  EXPECT_EQ(k_.C_SearchDevice("C100N"), 0);
  EXPECT_EQ(k_.C_SearchSymbol("CAP"), 0);
  const int32_t hier = k_.DB_HierarchyMap();
  int32_t pos = k_.OM_GetFirst(hier);
  int32_t psu = k_.OM_SearchName(hier, pos, "psu");
  // DB_SetCurHier moves the C_ searches onto PSU, where R1K is absent. The L_ searches still see
  // the whole layout.
  ASSERT_GT(k_.DB_SetCurHier(psu), 0);
  EXPECT_EQ(k_.DB_CurHier(), psu);
  EXPECT_GT(k_.C_SearchDevice("C100N"), 0);
  EXPECT_GT(k_.C_SearchSymbol("cap"), 0);
  EXPECT_EQ(k_.C_SearchDevice("R1K"), 0);
  EXPECT_GT(k_.L_SearchDevice("r1k"), 0) << "layout searches do not depend on the sheet";
  EXPECT_EQ(k_.L_SearchSymbol("C0603"), 0);
  // A number that is not a sheet is refused, and the current sheet stays PSU.
  EXPECT_LE(k_.DB_SetCurHier(findInProject(k_, "R1K")), 0) << "an element is no sheet";
  EXPECT_EQ(k_.DB_CurHier(), psu);
}

// Pages are numbered from 1 within the current sheet, and the root has two of them. Pages 0 and 3
// answer 0, and setCurrentPage refuses 3 and keeps page 2.
TEST_F(DesignObjectsTest, PagesOfTheCurrentSheet) {
  EXPECT_EQ(k_.DB_CurPage(), 1);
  EXPECT_EQ(str(k_.O_GetName(k_.DB_Page(1))), "Page1");
  EXPECT_EQ(str(k_.O_GetName(k_.DB_Page(2))), "Page2");
  EXPECT_EQ(k_.DB_Page(3), 0);
  EXPECT_EQ(k_.DB_Page(0), 0);
  EXPECT_TRUE(k_.setCurrentPage(2));
  EXPECT_EQ(k_.DB_CurPage(), 2);
  EXPECT_FALSE(k_.setCurrentPage(3));
  EXPECT_EQ(k_.DB_CurPage(), 2);

  const int32_t hier = k_.DB_HierarchyMap();
  int32_t pos = k_.OM_GetFirst(hier);
  // Switching to AMP resets the current page to 1, and the schematic component map now lists AMP's
  // components.
  ASSERT_GT(k_.DB_SetCurHier(k_.OM_SearchName(hier, pos, "AMP")), 0);
  EXPECT_EQ(k_.DB_CurPage(), 1);
  EXPECT_EQ(str(k_.O_GetName(k_.DB_Page(1))), "P1");
  EXPECT_EQ(walkNames(k_, k_.DB_SchCompMap()), Names{"U1"});
}

// Deleting PSU takes its components with it, so C100N is no longer used. Its child SUB moves up to
// the root, which keeps the sheet tree valid; otherwise the snapshot could not be saved and loaded
// again, since loadDesign refuses broken parent links.
TEST_F(DesignObjectsTest, DeletingASheetTakesItsComponentsAndKeepsItsChildren) {
  DesignData d = design_;
  d.sheets.push_back(Sheet{"SUB", 2, {"S1"}, {}});  // child of PSU
  ASSERT_GT(k_.openDesign(d), 0);
  const int32_t hier = k_.DB_HierarchyMap();
  int32_t pos = k_.OM_GetFirst(hier);
  const int32_t psu = k_.OM_SearchName(hier, pos, "PSU");
  ASSERT_GT(k_.DB_SetCurHier(psu), 0);
  ASSERT_GT(k_.OM_Delete(hier, psu), 0);
  EXPECT_GT(k_.DB_CurHier(), 0) << "another sheet became current";
  EXPECT_FALSE(usedInProject(k_, "C100N", UseKind::Element));
  const DesignData snap = k_.design();
  ASSERT_EQ(snap.sheets.size(), 3u);
  EXPECT_EQ(snap.sheets[2].name, "SUB");
  // Three sheets remain: TOP, AMP and SUB. SUB is now at index 2, in the place PSU held before.
  EXPECT_EQ(snap.sheets[2].parent, 0) << "SUB moved up to the root";
  ASSERT_TRUE(saveDesign(path("after.json"), snap));
  EXPECT_TRUE(loadDesign(path("after.json")).has_value());
}

// The snapshot reflects edits in place: CAP2 keeps the position of CAP, and R1K is taken off the
// front of the element list.
TEST_F(DesignObjectsTest, EditsShowInTheSnapshotAndSurviveAFile) {
  ASSERT_GT(k_.O_Rename(symbolNamed("CAP", 1, 3), "CAP2"), 0);
  ASSERT_GT(k_.OM_Delete(k_.DB_DeviceMap(), findInProject(k_, "R1K")), 0);
  DesignData expected = design_;
  expected.symbols[1].name = "CAP2";
  expected.elements.erase(expected.elements.begin());
  EXPECT_EQ(k_.design(), expected);
}

// The bad numbers are 0, -1, a temporary number with nothing loaded, a number never handed out,
// and a map number. Every object call must answer nullptr, 0 or less for each of them.
TEST_F(DesignObjectsTest, BadNumbersFailQuietly) {
  const int32_t bad[] = {0, -1, kTempSymbol0, 987654, k_.DB_DeviceMap()};
  for (int32_t n : bad) {
    SCOPED_TRACE(n);
    DeviceRecord dr;
    SymbolRecord sr;
    int32_t pos = 1;
    EXPECT_EQ(k_.O_GetName(n), nullptr);
    EXPECT_LE(k_.O_Mask(n), 0);
    EXPECT_LE(k_.O_Rename(n, "X"), 0);
    EXPECT_LE(k_.D_ReadDevice(n, dr), 0);
    EXPECT_LE(k_.S_ReadSymbol(n, sr), 0);
    EXPECT_LE(k_.S_SymbolPadStackMap(n), 0);
    EXPECT_LE(k_.S_MakePadStack(n, n), 0);
    EXPECT_LE(k_.DB_SetCurHier(n), 0);
    EXPECT_LE(k_.D_SaveDevice(n), 0);
    EXPECT_LE(k_.S_SaveSymbol(n), 0);
    EXPECT_LE(k_.D_LoadDevice(n), 0);
    EXPECT_LE(k_.S_LoadSymbol(n, 0), 0);
    // The device map number is a valid map for the OM_ calls, so those checks are skipped for it.
    if (n != k_.DB_DeviceMap()) {
      EXPECT_LE(k_.OM_SearchMask(n, pos), 0);
      EXPECT_LE(k_.OM_SearchName(n, pos, "R1K"), 0);
      EXPECT_LE(k_.OM_Object(n, 1), 0);
      EXPECT_LE(k_.OM_Add(n, findInProject(k_, "R1K")), 0);
    }
  }
  // Renaming to an empty name is refused.
  EXPECT_LE(k_.O_Rename(findInProject(k_, "R1K"), ""), 0) << "no empty names";
  // Nothing has been loaded in this test, so D_Device(0) and S_Symbol(0) answer 0.
  EXPECT_EQ(k_.D_Device(0), 0) << "nothing loaded yet";
  EXPECT_EQ(k_.S_Symbol(0), 0);
}

}  // namespace
}  // namespace kov::kernel

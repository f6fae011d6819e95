// Library calls as the explorer makes them: exists, save, load, delete, info.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "KernelTestSupport.h"
#include "kernel/LibraryFile.h"

namespace kov::kernel {
namespace {

// Each test opens the sample design and keeps a copy in design_ to compare against what the kernel
// holds. Both libraries live in the test's temporary folder.
class LibraryCallsTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    design_ = sampleDesign();
    // openDesign is given design_ itself, so k_.design() can later be compared with design_ entry
    // by entry.
    ASSERT_GT(k_.openDesign(design_), 0);
    parts_ = path("Main.PART");
    syms_ = path("Main.SYMBOL");
  }
  void TearDown() override {
    // Checked before the base TearDown removes the folder. Every test must close each library
    // handle it opened.
    EXPECT_EQ(k_.openLibraryCount(), 0) << "a library was left open";
    TempFolderTest::TearDown();
  }

  // Writes library files directly, without the kernel.
  void makeLibraries() {
    // The element library gets the 3 elements; the symbol library gets 3 symbols, 3 packages and 3
    // padstacks, 9 objects in all. Those are the counts the tests pass to the info calls.
    auto p = LibraryFile::open(parts_, LibType::Element, LibraryFile::Mode::Write);
    ASSERT_TRUE(p);
    for (const auto& e : design_.elements) ASSERT_TRUE(p->save(e.name, e));
    auto s = LibraryFile::open(syms_, LibType::Symbol, LibraryFile::Mode::Write);
    ASSERT_TRUE(s);
    for (const auto& x : design_.symbols) ASSERT_TRUE(s->save(x.name, x));
    for (const auto& x : design_.packages) ASSERT_TRUE(s->save(x.name, x));
    for (const auto& x : design_.padstacks) ASSERT_TRUE(s->save(x.name, x));
  }

  // With mask 0 the search goes through the device map by name; otherwise it goes through the
  // symbol map with value and mask.
  int32_t project(const std::string& name, int32_t value = 0, int32_t mask = 0) {
    return findInProject(k_, name, value, mask);
  }

  RealKernel k_;
  DesignData design_;
  std::string parts_, syms_;
};

TEST_F(LibraryCallsTest, ElementSavedFromTheProjectLoadsBackIntoTheDesign) {
  const int32_t dev = project("LM358");
  ASSERT_GT(dev, 0);
  // The element is saved under a new name. The lookups below show names match without regard to
  // case and that the original name was not stored.
  ASSERT_TRUE(saveObject(k_, parts_, dev, "LM358-COPY", true));
  EXPECT_TRUE(objectExists(k_, parts_, "lm358-copy", true));
  EXPECT_FALSE(objectExists(k_, parts_, "LM358", true));

  // The loaded element becomes the current device with a new number. It is appended to the device
  // map, and the design gains an element equal to LM358 under the new name.
  const int32_t loaded = loadObject(k_, parts_, "LM358-COPY", true);
  ASSERT_GT(loaded, 0);
  EXPECT_EQ(k_.D_Device(0), loaded);
  EXPECT_NE(loaded, dev);
  EXPECT_EQ(walkNames(k_, k_.DB_DeviceMap()), (std::vector<std::string>{"R1K", "C100N", "LM358", "LM358-COPY"}));
  Element expected = design_.elements[2];
  expected.name = "LM358-COPY";
  EXPECT_EQ(k_.design().elements.back(), expected);
}

TEST_F(LibraryCallsTest, SymbolPackageAndPadstackRoundTrip) {
  // A symbol, a package and a padstack all sit in the symbol map and are saved into the same
  // symbol library.
  for (const char* name : {"OPAMP", "SO8", "TH1"}) {
    SCOPED_TRACE(name);
    int32_t map = k_.DB_SymbMap(), pos = k_.OM_GetFirst(map);
    const int32_t src = k_.OM_SearchName(map, pos, name);
    ASSERT_GT(src, 0);
    ASSERT_TRUE(saveObject(k_, syms_, src, std::string(name) + "_L", false));
  }
  SymbolInfoRecord recs[3];
  // The count must equal the number of objects the library holds; here 3 saved objects means count
  // 3.
  ASSERT_EQ(k_.E_GetSymbolInfo(syms_, 3, recs), 3);
  EXPECT_EQ(recs[0].name, "OPAMP_L");
  // value carries the object's kind as its mask.
  EXPECT_EQ(recs[0].value, kMaskSymbol);
  EXPECT_EQ(recs[1].name, "SO8_L");
  EXPECT_EQ(recs[1].value, kMaskPackage);
  EXPECT_EQ(recs[2].name, "TH1_L");
  EXPECT_EQ(recs[2].value, kMaskPadstack);
  EXPECT_EQ(recs[2].description, design_.padstacks[2].description);

  // Loaded back with fresh numbers, each as its own kind.
  const int32_t pkg = loadObject(k_, syms_, "so8_l", false);
  ASSERT_GT(pkg, 0);
  EXPECT_EQ(k_.S_Symbol(0), pkg);
  EXPECT_EQ(k_.O_Mask(pkg), kMaskPackage);
  SymbolRecord r;
  ASSERT_GT(k_.S_ReadSymbol(pkg, r), 0);
  EXPECT_STREQ(r.name, "SO8_L");
  EXPECT_STREQ(r.kindName, "PACKAGE");
  // SO8 in the sample design has four pads, counting pad 9 as well.
  EXPECT_EQ(r.pinCount, 4);
  Package expected = design_.packages[2];
  expected.name = "SO8_L";
  EXPECT_EQ(k_.design().packages.back(), expected);
  // Loading the next object releases the previous current symbol first.
  const int32_t ps = loadObject(k_, syms_, "TH1_L", false);
  ASSERT_GT(ps, 0);
  EXPECT_EQ(k_.S_Symbol(pkg), 0);
  // The loaded padstack is appended to the padstack map after the three from the design.
  EXPECT_EQ(walkNames(k_, k_.DB_PadStackMap()), (std::vector<std::string>{"SMD1", "SMD2", "TH1", "TH1_L"}));
}

// OLESaveToLib: element from one library into another under the record's name.
TEST_F(LibraryCallsTest, TransferRenamesTheLoadedElementAndSavesIt) {
  makeLibraries();
  const std::string target = path("Other.PART");
  const int32_t dev = loadObject(k_, parts_, "C100N", true);
  ASSERT_GT(dev, 0);
  // The current device is renamed before it is saved, and it is saved under that same new name.
  ASSERT_GT(k_.O_Rename(k_.D_Device(0), "C100N-X7R"), 0);
  ASSERT_TRUE(saveObject(k_, target, k_.D_Device(0), "C100N-X7R", true));

  PartInfoRecord recs[1];
  ASSERT_EQ(k_.E_GetPartInfo(target, 1, recs), 1);
  EXPECT_EQ(recs[0].name, "C100N-X7R");
  EXPECT_EQ(recs[0].description, design_.elements[1].description);
  // A move then deletes the source object.
  ASSERT_TRUE(deleteObject(k_, parts_, "C100N", true));
  EXPECT_FALSE(objectExists(k_, parts_, "C100N", true));
  PartInfoRecord left[2];
  // Two objects remain, listed in name order.
  ASSERT_EQ(k_.E_GetPartInfo(parts_, 2, left), 2);
  EXPECT_EQ(left[0].name, "LM358");
  EXPECT_EQ(left[1].name, "R1K");
}

TEST_F(LibraryCallsTest, SaveOverwritesAnObjectOfTheSameNameWithoutCase) {
  makeLibraries();
  // Saving R1K under "lm358" replaces LM358 instead of adding an entry, so the count stays 3. The
  // check accepts either spelling of the stored name.
  ASSERT_TRUE(saveObject(k_, parts_, project("R1K"), "lm358", true));
  PartInfoRecord recs[3];
  ASSERT_EQ(k_.E_GetPartInfo(parts_, 3, recs), 3);
  auto it =
      std::find_if(std::begin(recs), std::end(recs), [](auto& r) { return r.name == "lm358" || r.name == "LM358"; });
  ASSERT_NE(it, std::end(recs));
  EXPECT_EQ(it->description, design_.elements[0].description);
}

TEST_F(LibraryCallsTest, PartInfoFillsRecordsInNameOrder) {
  makeLibraries();
  PartInfoRecord recs[3];
  // reserved is filled beforehand to show that filling a record resets every field.
  recs[1].reserved = "junk";
  ASSERT_EQ(k_.E_GetPartInfo(parts_, 3, recs), 3);
  EXPECT_EQ(recs[0].name, "C100N");
  EXPECT_EQ(recs[1].name, "LM358");
  EXPECT_EQ(recs[2].name, "R1K");
  EXPECT_EQ(recs[1].description, design_.elements[2].description);
  EXPECT_EQ(recs[1].reserved, "");
  SymbolInfoRecord srecs[9];
  ASSERT_EQ(k_.E_GetSymbolInfo(syms_, 9, srecs), 9);
  // The order is by name across kinds, so package C0603 comes before symbol CAP.
  EXPECT_EQ(srecs[0].name, "C0603");
  EXPECT_EQ(srecs[0].value, kMaskPackage);
  EXPECT_EQ(srecs[1].name, "CAP");
  EXPECT_EQ(srecs[1].value, kMaskSymbol);
}

// Ranges are slices of the whole listing, at every edge, and follow commits.
TEST_F(LibraryCallsTest, InfoRangesAreSlicesOfTheWholeListing) {
  makeLibraries();
  SymbolInfoRecord all[9];
  ASSERT_EQ(k_.E_GetSymbolInfo(syms_, 9, all), 9);
  struct Case {
    int32_t first, count, filled;
  };
  for (Case c :
       {Case{0, 9, 9}, Case{0, 4, 4}, Case{4, 4, 4}, Case{8, 4, 1}, Case{9, 3, 0}, Case{50, 1, 0}, Case{3, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
    SymbolInfoRecord recs[9];
    uint32_t seq = 0;
    // seq is set to a nonzero value on each successful call and changes once the library has a new
    // commit.
    ASSERT_EQ(k_.E_GetSymbolInfoRange(syms_, c.first, c.count, recs, &seq), c.filled);
    for (int32_t i = 0; i < c.filled; ++i) {
      EXPECT_EQ(recs[i].name, all[c.first + i].name);
      EXPECT_EQ(recs[i].description, all[c.first + i].description);
      EXPECT_EQ(recs[i].value, all[c.first + i].value);
    }
    EXPECT_NE(seq, 0u);
  }
  PartInfoRecord first[2], again[2];
  uint32_t seq1 = 0, seq2 = 0;
  ASSERT_EQ(k_.E_GetPartInfoRange(parts_, 0, 2, first, &seq1), 2);
  EXPECT_EQ(first[0].name, "C100N");
  {
    auto lib = LibraryFile::open(parts_, LibType::Element, LibraryFile::Mode::Write);
    ASSERT_TRUE(lib);
    Element e = design_.elements[0];
    ASSERT_TRUE(lib->save("A0", e));
  }
  ASSERT_EQ(k_.E_GetPartInfoRange(parts_, 0, 2, again, &seq2), 2);
  // A0 sorts before C100N, so the same slice now starts one object earlier in the listing.
  EXPECT_EQ(again[0].name, "A0");
  EXPECT_EQ(again[1].name, "C100N");
  EXPECT_NE(seq1, seq2);
  // A missing file and a negative first both give -1, and a null seq pointer is accepted.
  EXPECT_EQ(k_.E_GetPartInfoRange(path("Missing.PART"), 0, 2, again, nullptr), -1);
  EXPECT_EQ(k_.E_GetPartInfoRange(parts_, -1, 2, again, nullptr), -1);
}

// E_GetPartInfo / E_GetSymbolInfo refuse and leave the records alone.
TEST_F(LibraryCallsTest, InfoRefusesWrongCountsTypesAndMissingFiles) {
  makeLibraries();
  struct Case {
    const char* what;
    std::string path;
    int32_t count;
    bool element;
  };
  // The count must match the held objects exactly: 2 or 4 for a 3-element library is refused, and
  // so is a library read as the wrong kind.
  const Case cases[] = {
      {"one more than held", parts_, 4, true},
      {"one less than held", parts_, 2, true},
      {"negative count", parts_, -1, true},
      {"symbol library read as elements", syms_, 9, true},
      {"element library read as symbols", parts_, 3, false},
      {"missing file", path("Nope.PART"), 3, true},
      {"symbol count off", syms_, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.element) {
      // Ten records filled with "keep", more than any count used, so any record written by a
      // refused call would show.
      std::vector<PartInfoRecord> recs(10, PartInfoRecord{"keep", "keep", "keep"});
      EXPECT_LE(k_.E_GetPartInfo(c.path, c.count, recs.data()), 0);
      for (auto& r : recs) EXPECT_EQ(r.name, "keep");
    } else {
      std::vector<SymbolInfoRecord> recs(10, SymbolInfoRecord{"keep", "keep", 77});
      EXPECT_LE(k_.E_GetSymbolInfo(c.path, c.count, recs.data()), 0);
      for (auto& r : recs) EXPECT_EQ(r.value, 77);
    }
  }
  // A null record array is refused even with the right count.
  EXPECT_LE(k_.E_GetPartInfo(parts_, 3, nullptr), 0);
}

TEST_F(LibraryCallsTest, DamagedFilesAndRecordsAreRefused) {
  makeLibraries();
  // A damaged record: the object is listed but cannot be loaded.
  {
    // ZQXPINMARK is a pin name inside LM358's element in the sample design. Overwriting its first
    // byte damages only that record.
    std::fstream f(parts_, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto at = bytes.find("ZQXPINMARK");
    ASSERT_NE(at, std::string::npos);
    f.seekp(static_cast<std::streamoff>(at));
    f.put('#');
  }
  // The damaged object is still listed and opens to read, but loading it fails; R1K from the same
  // file still loads.
  EXPECT_TRUE(objectExists(k_, parts_, "LM358", true));
  EXPECT_EQ(loadObject(k_, parts_, "LM358", true), 0);
  EXPECT_GT(loadObject(k_, parts_, "R1K", true), 0);

  // Both header copies damaged: nothing opens, nothing is listed.
  {
    std::fstream f(syms_, std::ios::in | std::ios::out | std::ios::binary);
    for (std::streamoff at : {0, 96}) {
      f.seekp(at);
      f.write("GARBAGE!", 8);
    }
  }
  SymbolInfoRecord recs[9];
  EXPECT_LE(k_.E_GetSymbolInfo(syms_, 9, recs), 0);
  EXPECT_LE(k_.E_OpenLibrary(syms_, kSymbolLibType, 0), 0);
  writeText("Text.PART", "this is no library at all, just some text of some length to pass any size check....");
  EXPECT_LE(k_.E_OpenLibrary(path("Text.PART"), kElementLibType, 0), 0);
}

TEST_F(LibraryCallsTest, OpenRefusesWrongTypesAndModes) {
  makeLibraries();
  struct Case {
    const char* what;
    std::string path;
    std::string type;
    int32_t mode;
  };
  // Type strings are compared exactly, case included. Only modes 0 (read) and -1 (write) are
  // accepted.
  const Case cases[] = {
      {"element library as symbols", parts_, kSymbolLibType, 0},
      {"symbol library as elements", syms_, kElementLibType, 0},
      {"symbol library as elements for writing", syms_, kElementLibType, -1},
      {"type in lower case", parts_, "tavrodll20", 0},
      {"unknown type", parts_, "TavroDLL21", 0},
      {"empty type", parts_, "", 0},
      {"mode 1", parts_, kElementLibType, 1},
      {"mode -2", parts_, kElementLibType, -2},
      {"missing file for reading", path("New.PART"), kElementLibType, 0},
      {"missing folder for writing", path("no/New.PART"), kElementLibType, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_LE(k_.E_OpenLibrary(c.path, c.type, c.mode), 0);
  }
  // A failed open for reading does not create the file.
  EXPECT_FALSE(fs::exists(path("New.PART")));
  EXPECT_EQ(k_.openLibraryCount(), 0);
}

TEST_F(LibraryCallsTest, ObjectsOnlyGoWhereTheirKindBelongs) {
  makeLibraries();
  const int32_t dev = project("R1K");
  // The symbol is found in the symbol map using value kMaskSymbol and mask 3.
  const int32_t sym = project("RES", kMaskSymbol, 3);
  ASSERT_GT(dev, 0);
  ASSERT_GT(sym, 0);
  // Saving across kinds fails; so does saving a map or nothing.
  int32_t h = k_.E_OpenLibrary(syms_, kSymbolLibType, -1);
  ASSERT_GT(h, 0);
  ASSERT_GT(k_.E_OpenLibToWrite(h, "X"), 0);
  // A device cannot go into a symbol library. S_SaveSymbol also refuses a device and a map number.
  EXPECT_LE(k_.D_SaveDevice(dev), 0);
  EXPECT_LE(k_.S_SaveSymbol(dev), 0);
  EXPECT_LE(k_.S_SaveSymbol(k_.DB_SymbMap()), 0);
  EXPECT_GT(k_.S_SaveSymbol(sym), 0);
  // Closing the write target ends it. A second E_CloseLibWrite on the same handle is refused.
  EXPECT_GT(k_.E_CloseLibWrite(h), 0);
  // Without a write target nothing is saved.
  EXPECT_LE(k_.S_SaveSymbol(sym), 0);
  EXPECT_LE(k_.E_CloseLibWrite(h), 0);
  EXPECT_GT(k_.E_CloseLibrary(h), 0);

  h = k_.E_OpenLibrary(parts_, kElementLibType, -1);
  ASSERT_GT(h, 0);
  ASSERT_GT(k_.E_OpenLibToWrite(h, "Y"), 0);
  EXPECT_LE(k_.S_SaveSymbol(sym), 0);
  EXPECT_LE(k_.D_SaveDevice(sym), 0);
  // E_CloseLibrary succeeds even with a write target still open.
  EXPECT_GT(k_.E_CloseLibrary(h), 0);
  // Closing the library ended the write target as well.
  EXPECT_LE(k_.D_SaveDevice(dev), 0);

  // Loading across kinds fails.
  h = k_.E_OpenLibrary(parts_, kElementLibType, 0);
  // Each handle is opened to read an object of the library's own kind, and the load call for the
  // other kind is refused.
  ASSERT_GT(k_.E_OpenLibToRead(h, "R1K"), 0);
  EXPECT_LE(k_.S_LoadSymbol(h, 0), 0);
  EXPECT_GT(k_.E_CloseLibrary(h), 0);
  h = k_.E_OpenLibrary(syms_, kSymbolLibType, 0);
  ASSERT_GT(k_.E_OpenLibToRead(h, "RES"), 0);
  EXPECT_LE(k_.D_LoadDevice(h), 0);
  EXPECT_GT(k_.E_CloseLibrary(h), 0);

  PartInfoRecord recs[3];
  EXPECT_EQ(k_.E_GetPartInfo(parts_, 3, recs), 3) << "nothing was added to the element library";
}

TEST_F(LibraryCallsTest, ReadHandlesRefuseWritesAndLoadsNeedAnOpenedObject) {
  makeLibraries();
  const int32_t h = k_.E_OpenLibrary(parts_, kElementLibType, 0);
  ASSERT_GT(h, 0);
  // A handle opened for reading refuses both open-to-write and delete.
  EXPECT_LE(k_.E_OpenLibToWrite(h, "R1K"), 0);
  EXPECT_LE(k_.E_DeleteLibObject(h, "R1K"), 0);
  EXPECT_LE(k_.D_LoadDevice(h), 0) << "nothing opened to read";
  EXPECT_LE(k_.E_OpenLibToRead(h, "NOPE"), 0);
  EXPECT_LE(k_.D_LoadDevice(h), 0);
  // The open-to-read lookup ignores case.
  EXPECT_GT(k_.E_OpenLibToRead(h, "r1k"), 0);
  EXPECT_LE(k_.E_OpenLibToRead(h, "NOPE"), 0);
  EXPECT_LE(k_.D_LoadDevice(h), 0) << "a failed open-to-read forgets the previous object";
  EXPECT_GT(k_.E_CloseLibrary(h), 0);
  EXPECT_TRUE(objectExists(k_, parts_, "R1K", true));
  EXPECT_FALSE(deleteObject(k_, parts_, "NOPE", true));
}

TEST_F(LibraryCallsTest, EveryOpenHasItsCloseAndHandlesAreNotReused) {
  makeLibraries();
  const int32_t a = k_.E_OpenLibrary(parts_, kElementLibType, 0);
  const int32_t b = k_.E_OpenLibrary(syms_, kSymbolLibType, 0);
  const int32_t c = k_.E_OpenLibrary(path("New.SYMBOL"), kSymbolLibType, -1);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_GT(c, 0);
  EXPECT_TRUE(a != b && b != c && a != c);
  EXPECT_EQ(k_.openLibraryCount(), 3);
  EXPECT_GT(k_.E_CloseLibrary(b), 0);
  // A handle closed once cannot be closed again.
  EXPECT_LE(k_.E_CloseLibrary(b), 0) << "closed twice";
  EXPECT_LE(k_.E_OpenLibToRead(b, "RES"), 0) << "a closed handle";
  // Handle 0 and a handle never issued are both refused.
  EXPECT_LE(k_.E_CloseLibrary(0), 0);
  EXPECT_LE(k_.E_CloseLibrary(12345), 0);
  EXPECT_EQ(k_.openLibraryCount(), 2);
  const int32_t d = k_.E_OpenLibrary(parts_, kElementLibType, 0);
  // The new handle differs from b even though b was freed.
  EXPECT_NE(d, b);
  for (int32_t h : {a, c, d}) EXPECT_GT(k_.E_CloseLibrary(h), 0);
  // The library created for writing exists and is empty.
  SymbolInfoRecord none[1];
  // The new library holds no objects, so a count of 1 does not match and the call is refused.
  EXPECT_LE(k_.E_GetSymbolInfo(path("New.SYMBOL"), 1, none), 0);
  EXPECT_TRUE(fs::exists(path("New.SYMBOL")));
}

// A read handle's library stays open after its close, for the next open of
// the same library: that open still sees what a fresh open would.
TEST_F(LibraryCallsTest, ClosedReadersTakenUpAgainSeeTheLibraryAsItIsNow) {
  makeLibraries();
  // Opens and closes a reader, leaving the library held by the kernel as described above.
  ASSERT_TRUE(objectExists(k_, parts_, "R1K", true));
  {
    auto other = LibraryFile::open(parts_, LibType::Element, LibraryFile::Mode::Write);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->save("ADDED", design_.elements[0]));
    // Another writer adds ADDED and removes R1K after the kernel's reader was closed.
    ASSERT_TRUE(other->remove("R1K"));
  }
  EXPECT_TRUE(objectExists(k_, parts_, "ADDED", true)) << "a commit made after the close";
  EXPECT_FALSE(objectExists(k_, parts_, "R1K", true));

  // Another library moved in under the name: its objects, not the old ones.
  const std::string other = path("Other.PART");
  {
    auto lib = LibraryFile::open(other, LibType::Element, LibraryFile::Mode::Write);
    ASSERT_TRUE(lib);
    ASSERT_TRUE(lib->save("ONLYHERE", design_.elements[1]));
  }
  // The file is replaced by rename, and the next open reads the new content.
  fs::rename(other, parts_);
  EXPECT_TRUE(objectExists(k_, parts_, "ONLYHERE", true));
  EXPECT_FALSE(objectExists(k_, parts_, "ADDED", true));

  // Damaged in place: it no longer opens.
  {
    std::fstream f(parts_, std::ios::in | std::ios::out | std::ios::binary);
    for (std::streamoff at : {0, 96}) {
      f.seekp(at);
      f.write("GARBAGE!", 8);
    }
  }
  EXPECT_LE(k_.E_OpenLibrary(parts_, kElementLibType, 0), 0);

  // A symbol library under the name does not open as elements; a removed one not at all.
  ASSERT_TRUE(objectExists(k_, syms_, "RES", false));
  // The symbol library now has the element library's file name, yet the kind check goes by the
  // file's content.
  fs::rename(syms_, parts_);
  EXPECT_LE(k_.E_OpenLibrary(parts_, kElementLibType, 0), 0);
  EXPECT_TRUE(objectExists(k_, parts_, "RES", false));
  // After the removal, neither path has a file: parts_ was deleted, and syms_ had been moved to
  // parts_.
  fs::remove(parts_);
  EXPECT_LE(k_.E_OpenLibrary(parts_, kSymbolLibType, 0), 0);
  EXPECT_LE(k_.E_OpenLibrary(syms_, kSymbolLibType, 0), 0);
}

TEST_F(LibraryCallsTest, NoDesignMeansNothingLoads) {
  makeLibraries();
  // With the design closed, DB_DataBase gives 0 and every load fails.
  k_.closeDesign();
  EXPECT_EQ(k_.DB_DataBase(), 0);
  EXPECT_EQ(loadObject(k_, parts_, "R1K", true), 0);
  EXPECT_EQ(loadObject(k_, syms_, "RES", false), 0);
  // A nonzero number skips releasing the current symbol in loadObject, but the load still fails
  // without a design.
  EXPECT_EQ(loadObject(k_, syms_, "RES", false, kTempSymbol0), 0);
  EXPECT_TRUE(objectExists(k_, parts_, "R1K", true)) << "library calls work without a design";
}

}  // namespace
}  // namespace kov::kernel

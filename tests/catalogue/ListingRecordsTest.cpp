// Listing arrays: description splitting, the listed-name test and the fields
// the columns show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/LibraryKinds.h"
#include "catalogue/ListingRecords.h"
#include "kernel/Objects.h"

namespace kov::catalogue {
namespace {

const std::string kSep = "\xC2\x80";

TEST(DescriptionTest, ElementDescriptionIsPackageWordThenTenFields) {
  const ElementRecord r = elementFromDescription(
      "R1", "/lib/R.PART",
      kernel::elementDescription("0603",
                                 {"Full", "Ext", "Zsr", "Maker", "Type", "Tech", "PkgType", "MM", "Zec", "S1,S2"}));
  EXPECT_EQ(r.Name, "R1");
  EXPECT_EQ(r.Library, "/lib/R.PART");
  EXPECT_EQ(r.Package, "0603");
  EXPECT_EQ(r.FullName, "Full");
  EXPECT_EQ(r.ExtIndexCode, "Ext");
  EXPECT_EQ(r.ZelSimRef, "Zsr");
  EXPECT_EQ(r.Manufacturer, "Maker");
  EXPECT_EQ(r.Type, "Type");
  EXPECT_EQ(r.Technology, "Tech");
  EXPECT_EQ(r.PackageType, "PkgType");
  EXPECT_EQ(r.MMSimCode, "MM");
  EXPECT_EQ(r.ZelElementCode, "Zec");
  EXPECT_EQ(r.Symbol, "S1,S2");
  EXPECT_EQ(r.FirstSymbol, "");  // library listings leave it empty
  EXPECT_EQ(r.Status(), 0);
  // Record order of the sixteen strings.
  const std::vector<std::string> order = {"/lib/R.PART", "R1",   "Full", "S1,S2", "",    "0603", "PkgType", "Maker",
                                          "Tech",        "Type", "Ext",  "MM",    "Zsr", "Zec",  "",        ""};
  for (int n = 1; n <= ElementRecord::kStringCount; ++n) EXPECT_EQ(r.field(n), order[static_cast<size_t>(n - 1)]) << n;
}

TEST(DescriptionTest, ElementEdgeCases) {
  struct Case {
    std::string description;
    std::string package;
    std::string fullName;
    std::string ext;
    std::string symbol;
  };
  const Case cases[] = {
      // No blank and no separator: the trimmed text is the package, the whole text the full name.
      {"SOT23", "SOT23", "SOT23", "", ""},
      // No blank, but fields: the package is the whole text, trimmed.
      {"A" + kSep + "B", "A" + kSep + "B", "A", "B", ""},
      // A leading blank gives an empty package.
      {" Full" + kSep + "Ext", "", "Full", "Ext", ""},
      // Only the first blank separates; blanks inside fields stay.
      {"DIP 14 pin DIP" + kSep + "X", "DIP", "14 pin DIP", "X", ""},
      // Fewer fields: the missing ones are empty.
      {"0805 F" + kSep + "E" + kSep + "Z", "0805", "F", "E", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    const ElementRecord r = elementFromDescription("N", "", c.description);
    EXPECT_EQ(r.Package, c.package);
    EXPECT_EQ(r.FullName, c.fullName);
    EXPECT_EQ(r.ExtIndexCode, c.ext);
    EXPECT_EQ(r.Symbol, c.symbol);
    EXPECT_EQ(r.ZelElementCode, "");
  }
}

TEST(DescriptionTest, SymbolPackageAndPadstackFields) {
  const SymbolRecord s = symbolFromDescription("S", "L", "a" + kSep + "b" + kSep + "c" + kSep + "d" + kSep + "e");
  EXPECT_EQ((std::vector<std::string>{s.Description1, s.Description2, s.Description3, s.Description4}),
            (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(s.Spare1, "");
  const SymbolRecord shortSymbol = symbolFromDescription("S", "L", "only");
  EXPECT_EQ(shortSymbol.Description1, "only");
  EXPECT_EQ(shortSymbol.Description4, "");

  const PackageRecord p = packageFromDescription("P", "L", "x" + kSep + "y");
  EXPECT_EQ(p.Description1, "x");
  EXPECT_EQ(p.Description2, "y");
  EXPECT_EQ(p.Description3, "");

  const PadstackRecord d = padstackFromDescription("D", "L", "one" + kSep + "two" + kSep + "three");
  EXPECT_EQ(d.Spare1, "");
  EXPECT_EQ(d.Spare2, "");
  EXPECT_EQ(d.Description2, "two");
  EXPECT_EQ(d.Description3, "three");
  EXPECT_EQ(d.field(5), "two");
  EXPECT_EQ(d.field(6), "three");
}

TEST(ListingArraysTest, PlaceholderNamesAndBulletSymbolsCountAsListed) {
  ListingArrays lists;
  for (int kind = 0; kind < kKindCount; ++kind) {
    EXPECT_EQ(lists.listing(kind).count(), 0);
    EXPECT_TRUE(lists.listing(kind).isListed("")) << kind;
    EXPECT_FALSE(lists.listing(kind).isListed("R1")) << kind;
  }
  lists.ElementList.push_back(elementFromDescription("R1", "", "0603"));
  EXPECT_TRUE(lists.listing(kElementKind).isListed("R1"));
  EXPECT_FALSE(lists.listing(kElementKind).isListed("r1"));  // exact comparison
  EXPECT_FALSE(lists.listing(kSymbolKind).isListed("R1"));
  EXPECT_TRUE(lists.listing(kSymbolKind).isListed("#Bullet"));
  EXPECT_TRUE(lists.listing(kSymbolKind).isListed("#BulletRound"));
  EXPECT_FALSE(lists.listing(kSymbolKind).isListed("#Bulle"));
  EXPECT_FALSE(lists.listing(kPackageKind).isListed("#BulletRound"));
  EXPECT_EQ(lists.find(4), nullptr);

  lists.listing(kElementKind).reset();
  EXPECT_EQ(lists.listing(kElementKind).count(), 0);
  EXPECT_FALSE(lists.listing(kElementKind).isListed("R1"));
}

TEST(ListingArraysTest, ColumnEntriesShowTheirFields) {
  ListingArrays lists;
  lists.ElementList.push_back(elementFromDescription(
      "R1", "/l/R.PART",
      kernel::elementDescription("0603",
                                 {"Full", "Ext", "Zsr", "Maker", "Type", "Tech", "PkgType", "MM", "Zec", "Sym"})));
  const std::vector<std::string> elementColumns = {"/l/R.PART", "Full", "Sym", "0603", "PkgType", "Maker",
                                                   "Tech",      "Type", "Ext", "MM",   "Zsr",     "Zec"};
  ASSERT_EQ(lists.listing(kElementKind).columnFieldCount(), 12);
  for (int entry = 1; entry <= 12; ++entry) {
    EXPECT_EQ(lists.listing(kElementKind).columnText(1, entry), elementColumns[static_cast<size_t>(entry - 1)])
        << entry;
  }
  EXPECT_EQ(lists.listing(kElementKind).columnText(1, 13), "");
  EXPECT_EQ(lists.listing(kElementKind).columnText(2, 1), "");

  lists.SymbolList.push_back(symbolFromDescription("S", "/l/S.SYMBOL", "a" + kSep + "b" + kSep + "c" + kSep + "d"));
  lists.PackageList.push_back(packageFromDescription("P", "/l/P.PACKAGE", "a" + kSep + "b" + kSep + "c"));
  lists.PadstackList.push_back(padstackFromDescription("D", "/l/D.PADSTACK", "a" + kSep + "b" + kSep + "c"));
  EXPECT_EQ(lists.listing(kSymbolKind).columnText(1, 1), "/l/S.SYMBOL");
  EXPECT_EQ(lists.listing(kSymbolKind).columnText(1, 5), "d");
  EXPECT_EQ(lists.listing(kPackageKind).columnText(1, 4), "c");
  EXPECT_EQ(lists.listing(kPadstackKind).columnText(1, 2), "b");
  EXPECT_EQ(lists.listing(kPadstackKind).columnText(1, 3), "c");
  EXPECT_EQ(lists.listing(kPadstackKind).columnText(1, 4), "");

  EXPECT_TRUE(lists.listing(kPackageKind).setNameAt(1, "P2"));
  EXPECT_EQ(lists.listing(kPackageKind).nameAt(1), "P2");
  EXPECT_FALSE(lists.listing(kPackageKind).setNameAt(0, "X"));
  EXPECT_FALSE(lists.listing(kPackageKind).setNameAt(2, "X"));
}

// A library listing read a range at a time: a reader that hands out element
// "E<n>" for entry n and counts what it was asked for.
struct FakeLibrary {
  int32_t count = 1000;
  RangeRead answer = RangeRead::Read;
  std::vector<std::pair<int32_t, int32_t>> reads;  // first, n
  RecordReader<ElementRecord> reader() {
    return [this](int32_t first, int32_t n, std::vector<ElementRecord>& out) {
      reads.emplace_back(first, n);
      if (answer == RangeRead::Failed) return answer;
      for (int32_t i = first; i < first + n && i <= count; ++i)
        out.push_back(elementFromDescription("E" + std::to_string(i), "/l/BIG.PART", "PKG" + std::to_string(i)));
      return answer;
    };
  }
};

TEST(LazyListingTest, ReadsOnlyWhatIsAskedForAndKeepsIt) {
  FakeLibrary lib;
  RecordListing<ElementRecord> listing;
  listing.readLazily(lib.count, lib.reader());
  EXPECT_EQ(listing.count(), 1000);
  EXPECT_TRUE(lib.reads.empty());

  // A page is one read of exactly its entries; asking again reads nothing.
  ASSERT_TRUE(listing.prefetch(51, 100));
  ASSERT_TRUE(listing.prefetch(60, 70));
  ASSERT_EQ(lib.reads.size(), 1u);
  EXPECT_EQ(lib.reads[0], std::make_pair(51, 50));
  EXPECT_EQ(listing.nameAt(51), "E51");
  EXPECT_EQ(listing.columnText(100, 4), "PKG100");  // entry 4: the package
  EXPECT_EQ(listing.libraryAt(100), "/l/BIG.PART");
  EXPECT_EQ(lib.reads.size(), 1u);

  // A single entry elsewhere reads the aligned run around it.
  EXPECT_EQ(listing.nameAt(1000), "E1000");
  ASSERT_EQ(lib.reads.size(), 2u);
  EXPECT_EQ(lib.reads[1], std::make_pair(961, 40));

  // Out of range: the placeholder, nothing read.
  EXPECT_EQ(listing.nameAt(0), "");
  EXPECT_EQ(listing.nameAt(1001), "");
  EXPECT_EQ(lib.reads.size(), 2u);
}

TEST(LazyListingTest, KeepsABoundedNumberOfEntriesAndTheNamesSetOnIt) {
  FakeLibrary lib;
  lib.count = 100000;
  RecordListing<ElementRecord> listing;
  listing.readLazily(lib.count, lib.reader());
  ASSERT_TRUE(listing.setNameAt(5, "RENAMED"));
  for (int32_t i = 1; i <= lib.count; i += RecordListing<ElementRecord>::kBlock)
    EXPECT_EQ(listing.nameAt(i), i == 5 ? "RENAMED" : "E" + std::to_string(i));
  const std::size_t reads = lib.reads.size();
  // Entry 5 was dropped long ago: it is read again, with its new name.
  EXPECT_EQ(listing.nameAt(5), "RENAMED");
  EXPECT_EQ(listing.nameAt(6), "E6");
  EXPECT_EQ(lib.reads.size(), reads + 1);
}

TEST(LazyListingTest, AChangedOrUnreadableLibraryIsReported) {
  FakeLibrary lib;
  RecordListing<ElementRecord> listing;
  listing.readLazily(lib.count, lib.reader());

  // The page read for a listing must be of the commit it was taken at.
  lib.answer = RangeRead::Changed;
  EXPECT_FALSE(listing.prefetch(1, 50));
  EXPECT_FALSE(listing.stale());
  // A later single entry is the library as it is now; the listing is stale.
  EXPECT_EQ(listing.nameAt(3), "E3");
  EXPECT_TRUE(listing.stale());

  lib.answer = RangeRead::Failed;
  EXPECT_FALSE(listing.prefetch(200, 250));
  EXPECT_EQ(listing.nameAt(300), "");
  EXPECT_EQ(listing.statusAt(300), 0);

  listing.reset();
  EXPECT_EQ(listing.count(), 0);
  EXPECT_FALSE(listing.lazy());
}

}  // namespace
}  // namespace kov::catalogue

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
    EXPECT_EQ(lists.UpperBound(kind), 0);
    EXPECT_TRUE(lists.IsListed("", kind)) << kind;
    EXPECT_FALSE(lists.IsListed("R1", kind)) << kind;
  }
  lists.ElementList.push_back(elementFromDescription("R1", "", "0603"));
  EXPECT_TRUE(lists.IsListed("R1", kElementKind));
  EXPECT_FALSE(lists.IsListed("r1", kElementKind));  // exact comparison
  EXPECT_FALSE(lists.IsListed("R1", kSymbolKind));
  EXPECT_TRUE(lists.IsListed("#Bullet", kSymbolKind));
  EXPECT_TRUE(lists.IsListed("#BulletRound", kSymbolKind));
  EXPECT_FALSE(lists.IsListed("#Bulle", kSymbolKind));
  EXPECT_FALSE(lists.IsListed("#BulletRound", kPackageKind));
  EXPECT_FALSE(lists.IsListed("", 4));

  lists.Reset(kElementKind);
  EXPECT_EQ(lists.UpperBound(kElementKind), 0);
  EXPECT_FALSE(lists.IsListed("R1", kElementKind));
}

TEST(ListingArraysTest, ColumnEntriesShowTheirFields) {
  ListingArrays lists;
  lists.ElementList.push_back(elementFromDescription(
      "R1", "/l/R.PART",
      kernel::elementDescription("0603",
                                 {"Full", "Ext", "Zsr", "Maker", "Type", "Tech", "PkgType", "MM", "Zec", "Sym"})));
  const std::vector<std::string> elementColumns = {"/l/R.PART", "Full", "Sym", "0603", "PkgType", "Maker",
                                                   "Tech",      "Type", "Ext", "MM",   "Zsr",     "Zec"};
  ASSERT_EQ(columnFieldCount(kElementKind), 12);
  for (int entry = 1; entry <= 12; ++entry) {
    EXPECT_EQ(lists.ColumnText(kElementKind, 1, entry), elementColumns[static_cast<size_t>(entry - 1)]) << entry;
  }
  EXPECT_EQ(lists.ColumnText(kElementKind, 1, 13), "");
  EXPECT_EQ(lists.ColumnText(kElementKind, 2, 1), "");

  lists.SymbolList.push_back(symbolFromDescription("S", "/l/S.SYMBOL", "a" + kSep + "b" + kSep + "c" + kSep + "d"));
  lists.PackageList.push_back(packageFromDescription("P", "/l/P.PACKAGE", "a" + kSep + "b" + kSep + "c"));
  lists.PadstackList.push_back(padstackFromDescription("D", "/l/D.PADSTACK", "a" + kSep + "b" + kSep + "c"));
  EXPECT_EQ(lists.ColumnText(kSymbolKind, 1, 1), "/l/S.SYMBOL");
  EXPECT_EQ(lists.ColumnText(kSymbolKind, 1, 5), "d");
  EXPECT_EQ(lists.ColumnText(kPackageKind, 1, 4), "c");
  EXPECT_EQ(lists.ColumnText(kPadstackKind, 1, 2), "b");
  EXPECT_EQ(lists.ColumnText(kPadstackKind, 1, 3), "c");
  EXPECT_EQ(lists.ColumnText(kPadstackKind, 1, 4), "");

  EXPECT_TRUE(lists.SetNameAt(kPackageKind, 1, "P2"));
  EXPECT_EQ(lists.NameAt(kPackageKind, 1), "P2");
  EXPECT_FALSE(lists.SetNameAt(kPackageKind, 0, "X"));
  EXPECT_FALSE(lists.SetNameAt(kPackageKind, 2, "X"));
}

}  // namespace
}  // namespace kov::catalogue

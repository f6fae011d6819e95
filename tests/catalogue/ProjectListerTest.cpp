// The project listers and readers over an open design, and the usage checks.
#include "catalogue/CatalogueTestSupport.h"
#include "catalogue/ProjectReaders.h"
#include "catalogue/ProjectUsage.h"

namespace kov::test {
namespace {

using catalogue::kElementKind;
using catalogue::kPackageKind;
using catalogue::kPadstackKind;
using catalogue::kSymbolKind;

// Joins the fields of a description. Field n (counting from 1) is read back as DescriptionN; for
// example, IEC, the fourth field of RSYM, becomes Description4.
const std::string kSep = "\xC2\x80";

// Builds a padstack with one round 500 by 500 shape and drill 300; only the name and description
// vary, as the tests here look at nothing else.
kernel::Padstack padstack(const std::string& name, const std::string& description) {
  kernel::Padstack p;
  p.name = name;
  p.description = description;
  p.shapes = {kernel::PadShape{1, kernel::PadShape::Shape::Round, 500, 500}};
  p.drill = 300;
  return p;
}

// Elements, symbols, packages and padstacks, some used on the second sheet or
// in the layout.
kernel::DesignData usedDesign() {
  kernel::DesignData d = twoSheetDesign();
  kernel::Element r = sampleElement("R1E");
  r.symbols = {"RSYM"};
  // The last of the ten fields, "RSYM,RSYM2", is reported whole as Symbol and cut at the comma to
  // give FirstSymbol RSYM; "Resistor" becomes FullName.
  r.description = kernel::elementDescription("0603", {"Resistor", "", "", "Acme", "", "", "", "", "", "RSYM,RSYM2"});
  kernel::Element c = sampleElement("C1E");
  kernel::Element u = sampleElement("U1E");
  d.elements = {r, c, u};
  d.symbols = {kernel::Symbol{"RSYM", "Res" + kSep + "Passive" + kSep + "2" + kSep + "IEC" + kSep + "x", {}, {}},
               kernel::Symbol{"CSYM", "Cap", {}, {}}, kernel::Symbol{"#BulletDot", "", {}, {}}};
  kernel::Package p0603{"P0603", "Chip" + kSep + "SMD" + kSep + "2", {}, {}};
  p0603.pads = {kernel::Pad{"1", "PAD1", 0, 0, 0}, kernel::Pad{"2", "PAD1", 100, 0, 0}};
  kernel::Package so8{"PSO8", "SO" + kSep + "SMD" + kSep + "8", {}, {}};
  so8.pads = {kernel::Pad{"1", "PAD2", 0, 0, 0}, kernel::Pad{"2", "PAD1", 0, 0, 0}};
  d.packages = {p0603, so8};
  d.padstacks = {padstack("PAD1", "one" + kSep + "Round" + kSep + "50"), padstack("PAD2", "two" + kSep + "Square"),
                 padstack("PAD3", "unused")};
  // R1E is placed only on the second sheet and C1E only in the layout; U1E is placed nowhere. RSYM
  // is used by the sheet component and P0603 by the layout one. PAD1 is reached through both
  // packages, PAD2 only through PSO8, and PAD3 through none.
  d.sheets[1].components = {kernel::SchComponent{"R1", "R1E", "RSYM", 1, 0, 0}};
  d.layout = {kernel::LayComponent{"C1", "C1E", "P0603", 0, 0, 0, false}};
  return d;
}

// Fixture that opens usedDesign in the real kernel before each test. The catalogue reads through
// kernel, which counts calls and can be made to fail a named call.
class ProjectListerTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    ASSERT_GT(real.openDesign(usedDesign()), 0);
  }
  const controls::ListItem& item(std::size_t i) const { return controls.lvwLibList.item(i); }
};

TEST_F(ProjectListerTest, UsageChecksSearchEverySheetAndTheLayoutAndRestoreTheSheet) {
  // Records the current sheet so that each case can check the usage search leaves the same sheet
  // current after visiting every sheet.
  const int32_t sheet = real.DB_CurHier();
  struct Case {
    int kind;
    const char* name;
    bool used;
  };
  // PAD1 counts as unused here even though both packages name it as a pad, and an empty name is
  // never used.
  const Case cases[] = {{catalogue::kElementKind, "R1E", true},  // on the second sheet
                        {catalogue::kElementKind, "C1E", true},  // in the layout
                        {kElementKind, "U1E", false},
                        {catalogue::kSymbolKind, "RSYM", true},
                        {catalogue::kSymbolKind, "CSYM", false},
                        {catalogue::kPackageKind, "P0603", true},
                        {catalogue::kPackageKind, "PSO8", false},
                        {catalogue::kPadstackKind, "PAD1", false},
                        {kElementKind, "", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(catalogue::usedInProject(kernel, c.kind, c.name), c.used) << c.name;
    EXPECT_EQ(real.DB_CurHier(), sheet) << c.name;
  }
  // findInProject only asks whether the design holds the object, used or not, so unused U1E and
  // PAD3 are found. The kind must match, and an unknown name gives 0.
  EXPECT_GT(catalogue::findInProject(kernel, kElementKind, "U1E"), 0);
  EXPECT_GT(catalogue::findInProject(kernel, kPackageKind, "PSO8"), 0);
  EXPECT_EQ(catalogue::findInProject(kernel, kSymbolKind, "PSO8"), 0);  // a package is no symbol
  EXPECT_GT(catalogue::findInProject(kernel, catalogue::kPadstackKind, "PAD3"), 0);
  EXPECT_EQ(catalogue::findInProject(kernel, kElementKind, "NONE"), 0);
}

TEST_F(ProjectListerTest, ProjectElementsCarryStatusAndFirstSymbol) {
  clickKey("PART|4|(PROJECT LIBRARY)");
  EXPECT_TRUE(view().projectLibrary);
  EXPECT_EQ(view().currentLibrary, "");
  EXPECT_EQ(view().listedKind, 1);
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"R1E", "C1E", "U1E"}));
  EXPECT_EQ(item(0).key(), "PART|3|1");
  EXPECT_EQ(item(0).numericTag(), 145);
  // The list keeps an entry at index 0 that the listing does not show. The three elements sit at 1
  // to 3 in design order, matching the first key PART|3|1.
  const auto& list = catalogue->lists.ElementList;
  ASSERT_EQ(list.size(), 4u);
  // R1E and C1E, each placed somewhere, get status 6; U1E, placed nowhere, gets 2.
  EXPECT_EQ(list[1].Status(), 6);
  EXPECT_EQ(list[2].Status(), 6);
  EXPECT_EQ(list[3].Status(), 2);
  EXPECT_EQ(list[1].Library, "");
  EXPECT_EQ(list[1].Symbol, "RSYM,RSYM2");
  EXPECT_EQ(list[1].FirstSymbol, "RSYM");
  EXPECT_EQ(list[1].FullName, "Resistor");
  EXPECT_EQ(status(), " 3 Element(s) found ");
  EXPECT_FALSE(busy());
}

TEST_F(ProjectListerTest, ProjectSymbolsAndPackagesFromTheSymbolMap) {
  clickKey("SYM|4|(PROJECT LIBRARY)");
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"RSYM", "CSYM"}));  // "#Bullet" symbols are never listed
  EXPECT_EQ(item(0).numericTag(), 148);
  const auto& symbols = catalogue->lists.SymbolList;
  // RSYM, placed on a sheet, has 6 in Flags1 and 2 in Flags2; P0603, placed in the layout, has
  // them the other way round.
  EXPECT_EQ(symbols[1].Flags1, 6);
  EXPECT_EQ(symbols[1].Flags2, 2);
  EXPECT_EQ(symbols[2].Status(), 2);
  EXPECT_EQ(symbols[1].Description4, "IEC");
  EXPECT_EQ(status(), " 2 Symbol(s) found ");
  // processEvents ran during the symbol listing, so the window could redraw while the design was
  // read.
  EXPECT_GT(desktop.processEventsCalls, 0);

  clickKey("PKG|4|(PROJECT LIBRARY)");
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"P0603", "PSO8"}));
  EXPECT_EQ(item(1).numericTag(), 146);
  const auto& packages = catalogue->lists.PackageList;
  EXPECT_EQ(packages[1].Flags1, 2);
  EXPECT_EQ(packages[1].Flags2, 6);
  EXPECT_EQ(packages[2].Status(), 2);
  EXPECT_EQ(packages[2].Description3, "8");
  EXPECT_EQ(status(), " 2 Package(s) found ");
}

// Objects copied from elsewhere may keep a blank at an end of their names:
// the listing shows the stored names, so that every operation finds the
// object itself and never a neighbour named like the trimmed text.
TEST_F(ProjectListerTest, ProjectNamesAreListedAsStored) {
  kernel::DesignData d = twoSheetDesign();
  d.elements = {sampleElement(" E1"), sampleElement("E1")};
  d.symbols = {kernel::Symbol{" S1", "d", {}, {}}, kernel::Symbol{"S1", "d", {}, {}}};
  kernel::Package package{"P1 ", "d", {}, {}};
  package.pads = {kernel::Pad{"1", " PAD", 0, 0, 0}};
  d.packages = {package};
  d.padstacks = {padstack(" PAD", "d")};
  ASSERT_GT(real.openDesign(d), 0);
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"PART|4|(PROJECT LIBRARY)", {" E1", "E1"}},
      {"SYM|4|(PROJECT LIBRARY)", {" S1", "S1"}},
      {"PKG|4|(PROJECT LIBRARY)", {"P1 "}},
      {"PAD|4|(PROJECT LIBRARY)", {" PAD"}},
  };
  for (const auto& [key, texts] : cases) {
    SCOPED_TRACE(key);
    clickKey(key);
    EXPECT_EQ(itemTexts(), texts);
  }
}

TEST_F(ProjectListerTest, ProjectPadstacksThroughThePackagesOnce) {
  clickKey("PAD|4|(PROJECT LIBRARY)");
  // PAD1 is reached through both packages but listed once; PAD3 is used by no package.
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"PAD1", "PAD2"}));
  EXPECT_EQ(item(0).numericTag(), 152);
  EXPECT_EQ(view().listedKind, 4);
  const auto& pads = catalogue->lists.PadstackList;
  EXPECT_EQ(pads[1].Description2, "Round");
  EXPECT_EQ(pads[1].Description3, "50");
  EXPECT_EQ(pads[2].Description2, "Square");
  EXPECT_EQ(pads[1].Status(), 2);
  // Finding padstacks reads the packages for their pads, which leaves the package listing filled
  // with both packages.
  EXPECT_EQ(catalogue->lists.listing(catalogue::kPackageKind).count(), 2);  // the packages were read on the way
  EXPECT_EQ(real.S_Symbol(kernel::kTempSymbol0), 0);                   // no temporary symbol left behind
  EXPECT_TRUE(desktop.messageBoxes.empty());
  EXPECT_EQ(status(), " 2 Padstack(s) found ");
}

TEST_F(ProjectListerTest, PadstackThatCannotBecomeATemporarySymbolShowsError76) {
  kernel.failOn("S_MakePadStack", 1);
  clickKey("PAD|4|(PROJECT LIBRARY)");
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  // The failure is reported once and the listing goes on, rather than ending.
  EXPECT_EQ(desktop.messageBoxes[0].prompt, "Can't create temporary Padstack");
  // The first padstack was skipped; PAD1 comes again through the second package.
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"PAD2", "PAD1"}));
  EXPECT_FALSE(busy());
}

TEST_F(ProjectListerTest, FailingKernelCallsSkipObjectsAndClearBusy) {
  struct Case {
    const char* call;
    int32_t nth;
    const char* key;
    std::vector<std::string> items;
    const char* status;
  };
  // A failed read of a single object (D_ReadDevice, S_ReadSymbol) drops only that object, while a
  // failed map or search mask gives an empty list. In every case the status counts what is listed,
  // pageCount is 1, and busy and the hourglass are cleared.
  const Case cases[] = {{"D_ReadDevice", 2, "PART|4|(PROJECT LIBRARY)", {"R1E", "U1E"}, " 2 Element(s) found "},
                        {"DB_DeviceMap", 0, "PART|4|(PROJECT LIBRARY)", {}, " 0 Element(s) found "},
                        {"S_ReadSymbol", 1, "SYM|4|(PROJECT LIBRARY)", {"CSYM"}, " 1 Symbol(s) found "},
                        {"OM_SearchMask", 0, "PKG|4|(PROJECT LIBRARY)", {}, " 0 Package(s) found "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    kernel.clear();
    kernel.failOn(c.call, c.nth);
    clickKey(c.key);
    EXPECT_EQ(itemTexts(), c.items);
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(view().pageCount, 1);
    EXPECT_FALSE(busy());
    EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
  }
}

TEST_F(ProjectListerTest, BusyIsPublishedWhileTheDesignIsRead) {
  std::vector<bool> busyDuringRead;
  // The hook runs at each processEvents during the listing and records busy; every record must be
  // true, and busy must be false once the listing returns.
  desktop.onProcessEvents = [&] { busyDuringRead.push_back(busy()); };
  clickKey("SYM|4|(PROJECT LIBRARY)");
  ASSERT_FALSE(busyDuringRead.empty());
  for (const bool b : busyDuringRead) EXPECT_TRUE(b);
  EXPECT_FALSE(busy());

  // A click that arrives while the listing runs does nothing.
  std::vector<std::string> keysDuringRead;
  // The hook tries to re-enter by clicking the element node and the first paging button. The node
  // key stays on the package node each time and the final list is still the packages, so both
  // clicks were ignored.
  desktop.onProcessEvents = [&] {
    clickKey("PART|4|(PROJECT LIBRARY)");
    controls.cmdBrwse[0].userClick();
    keysDuringRead.push_back(view().currentNodeKey);
  };
  clickKey("PKG|4|(PROJECT LIBRARY)");
  // Once before the design is read, then once per package.
  EXPECT_EQ(keysDuringRead, (std::vector<std::string>{"PKG|4|(PROJECT LIBRARY)", "PKG|4|(PROJECT LIBRARY)",
                                                      "PKG|4|(PROJECT LIBRARY)"}));
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"P0603", "PSO8"}));
}

}  // namespace
}  // namespace kov::test

// The list's column widths: kept per listing and column while the explorer
// runs, automatic until someone sizes them, and kept in the per-user store.
#include <cmath>

#include "catalogue/CatalogueTestSupport.h"
#include "catalogue/ColumnWidths.h"
#include "support/UserSettings.h"

namespace kov::test {
namespace {

using catalogue::ColumnWidths;
using controls::kAutoColumnWidth;

class ColumnWidthsTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // Element columns: entry 1 and entry 3 shown.
    writeProfile(
        "[Explorer Part Options]\nNumber=3\n1=Library,1\n2=Full Name,0\n3=Symbol,-1\n"
        "[Explorer Symbol Options]\nNumber=1\n1=Library,1\n");
    reloadProfile();
    writeElements("BIG.PART", 120);
    writeElements("A.PART", 3);
    writeLibrary("IC.SYMBOL", kernel::LibType::Symbol, {kernel::Symbol{"OPAMP", "d", {}, {}}});
    catalogue->InitExplorer();
  }
  controls::ListModel& list() { return controls.lvwLibList; }
  std::vector<double> widths() const {
    std::vector<double> all;
    for (const auto& column : controls.lvwLibList.columns()) all.push_back(column.width);
    return all;
  }
};

TEST_F(ColumnWidthsTest, WidthsLastPerListingAndColumnWhileTheExplorerRuns) {
  clickKey("PART|2|BIG.PART");
  ASSERT_EQ(columnCaptions(), (std::vector<std::string>{"Name", "Library", "Symbol"}));
  EXPECT_EQ(widths(), (std::vector<double>{kAutoColumnWidth, kAutoColumnWidth, kAutoColumnWidth}));

  // The view sizes the name column to its content; the user widens "Symbol".
  list().columnSizedToContent(0, 1500);
  list().userResizeColumn(2, 3000);
  const std::vector<double> sized = {1500, kAutoColumnWidth, 3000};

  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<double> expected;
  };
  const std::vector<Step> steps = {
      {"next page", [&] { controls.cmdBrwse[2].userClick(); }, sized},
      {"another element library", [&] { clickKey("PART|2|A.PART"); }, sized},
      {"a symbol library has its own", [&] { clickKey("SYM|2|IC.SYMBOL"); }, {kAutoColumnWidth, kAutoColumnWidth}},
      {"back to elements", [&] { clickKey("PART|2|BIG.PART"); }, sized},
      {"the library files of the kind have their own", [&] { clickKey("PART|1"); }, {kAutoColumnWidth}},
      {"the report style lists again",
       [&] {
         controls.treLibTree.select(controls.treLibTree.find("PART|2|A.PART"));
         catalogue->SetListStyle(3);
       },
       sized},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(widths(), step.expected);
  }

  // A width belongs to the column table's entry, not to a position: hiding
  // entry 1 keeps "Symbol" at its width.
  catalogue->options.columns[0][0].value = 0;
  clickKey("PART|2|BIG.PART");
  ASSERT_EQ(columnCaptions(), (std::vector<std::string>{"Name", "Symbol"}));
  EXPECT_EQ(widths(), (std::vector<double>{1500, 3000}));

  // The library files' column.
  clickKey("PART|1");
  list().userResizeColumn(0, 2222);
  clickKey("SYM|1");
  EXPECT_EQ(widths(), std::vector<double>{kAutoColumnWidth});
  clickKey("PART|1");
  EXPECT_EQ(widths(), std::vector<double>{2222});
}

TEST_F(ColumnWidthsTest, AWidthTheViewChoseDoesNotReplaceTheUsers) {
  clickKey("PART|2|A.PART");
  list().userResizeColumn(1, 4000);
  list().columnSizedToContent(1, 900);
  clickKey("PART|2|A.PART");
  EXPECT_EQ(widths()[1], 4000);
  // The user's next width does.
  list().userResizeColumn(1, 800);
  clickKey("PART|2|A.PART");
  EXPECT_EQ(widths()[1], 800);
}

TEST_F(ColumnWidthsTest, UserWidthsAreStoredUnderTheirKeysAndReadBack) {
  support::UserSettings store(dir / "user");
  struct Case {
    ColumnWidths::Column column;
    const char* key;
    double width;
    bool byUser;
  };
  const Case cases[] = {
      {{catalogue::kElementKind, ColumnWidths::Listing::Objects, 0}, "ColWidth_PART_0", 1800, true},
      {{catalogue::kElementKind, ColumnWidths::Listing::Objects, 3}, "ColWidth_PART_3", 2500.4, true},
      {{catalogue::kSymbolKind, ColumnWidths::Listing::Files, 0}, "ColWidth_SYM_FILES", 3100, true},
      {{catalogue::kPadstackKind, ColumnWidths::Listing::Objects, 12}, "ColWidth_PAD_12", 700, true},
      // Chosen by the view: kept for the run, not stored.
      {{catalogue::kPackageKind, ColumnWidths::Listing::Objects, 1}, "ColWidth_PKG_1", 1234, false},
  };
  ColumnWidths widths;
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnWidths::settingKey(c.column), c.key);
    widths.set(c.column, c.width, c.byUser);
  }
  widths.set({catalogue::kPackageKind, ColumnWidths::Listing::Objects, 2}, 0, true);  // not a width
  widths.Save(store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store.get(c.key, "none"), c.byUser ? std::to_string(std::llround(c.width)) : "none");
  }
  EXPECT_EQ(store.get("ColWidth_PKG_2", "none"), "none");

  // Keys that are not ours, or not widths, are passed over.
  for (const char* key : {"ColWidth_XYZ_1", "ColWidth_PART_x", "ColWidth_PART_01", "ColWidth_PART", "ColWidth_SYM_2",
                          "ColWidth_SYM_3", "ColWidth_SYM_99999"}) {
    store.save(key,
               std::string(key) == "ColWidth_SYM_3" ? "-5" : (std::string(key) == "ColWidth_SYM_2" ? "abc" : "10"));
  }
  ColumnWidths read;
  read.Read(store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(read.width(c.column), c.byUser ? std::llround(c.width) : kAutoColumnWidth);
  }
  EXPECT_EQ(read.width({catalogue::kSymbolKind, ColumnWidths::Listing::Objects, 2}), kAutoColumnWidth);
  EXPECT_EQ(read.width({catalogue::kSymbolKind, ColumnWidths::Listing::Objects, 3}), kAutoColumnWidth);
  EXPECT_EQ(read.width({catalogue::kElementKind, ColumnWidths::Listing::Objects, 1}), kAutoColumnWidth);

  // What was read is not written again; a changed width is.
  store.save("ColWidth_PART_0", "5555");
  read.Save(store);
  EXPECT_EQ(store.get("ColWidth_PART_0", ""), "5555");
  read.set(cases[0].column, 1900, true);
  read.Save(store);
  EXPECT_EQ(store.get("ColWidth_PART_0", ""), "1900");
}

}  // namespace
}  // namespace kov::test

// The explorer's option tables: defaults, the stored form in the profile,
// load and save, and the accessors the listing uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OptionsTestSupport.h"
#include "host/ExplorerOptions.h"

namespace kov::dialogs {
namespace {

// Checks the defaults: every column table holds a single "Undefined" entry with value 1, and the
// general table holds the two paging entries, display mode 0 and 50 items per page, which is not
// show all.
void ExpectDefaults(const host::ExplorerOptions& options) {
  for (const host::OptionTable& table : options.columns) {
    EXPECT_EQ(table, (host::OptionTable{{"Undefined", 1}}));
  }
  EXPECT_EQ(options.general, (host::OptionTable{{"Display Mode", 0}, {"Items in Page", 50}}));
  EXPECT_EQ(options.itemsPerPage(), 50);
  EXPECT_FALSE(options.showAll());
}

// ---- defaults

struct MissingCase {
  const char* name;
  // The test's label; profile is the whole text written as the profile file.
  const char* profile;  // nullptr: no profile file at all
};

class OptionsDefaults : public OptionsFixture, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(OptionsDefaults, MissingSectionsAndKeysLoadTheDefaults) {
  if (GetParam().profile != nullptr) writeProfile(GetParam().profile);
  // Starting from non-default values shows that the load replaces every table instead of keeping
  // what was already there.
  host::ExplorerOptions options = SampleOptions({3, 3, 3, 3}, 1, 7);  // overwritten by the load
  host::LoadExplorerOptions(ctx->services.profile, options);
  ExpectDefaults(options);
  EXPECT_EQ(options, host::ExplorerOptions::Defaults());
}

// A missing file, unrelated sections, empty explorer sections and the browser's lookalike table
// all load the defaults.
INSTANTIATE_TEST_SUITE_P(
    Profiles, OptionsDefaults,
    ::testing::Values(MissingCase{"NoFile", nullptr}, MissingCase{"OtherSectionsOnly", "[Tavro2K]\nLibDir=/lib\n"},
                      MissingCase{"EmptySections",
                                  "[Explorer Part Options]\n[Explorer Symbol Options]\n[Explorer Package Options]\n"
                                  "[Explorer Padstack Options]\n[Explorer General Options]\n"},
                      // The browser's table is not the explorer's.
                      MissingCase{"BrowserTableOnly", "[Browser Part Options]\nNumber=2\n1=Library,0\n2=Name,0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- loading a section

struct LoadCase {
  const char* name;
  host::OptionTableId table;
  const char* section;  // the section's lines
  host::OptionTable expected;
};

class OptionsLoad : public OptionsFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(OptionsLoad, ReadsTheSectionEntryByEntry) {
  const LoadCase& c = GetParam();
  // kOptionSections gives the section name for each table id, so each case writes only that one
  // section.
  const std::string section(host::kOptionSections[static_cast<std::size_t>(c.table)]);
  writeProfile("[" + section + "]\n" + c.section);
  host::ExplorerOptions options;
  host::LoadExplorerOptions(ctx->services.profile, options);
  EXPECT_EQ(options.table(c.table), c.expected);
  // The other tables keep their defaults.
  const host::ExplorerOptions defaults = host::ExplorerOptions::Defaults();
  for (int i = 0; i < host::kOptionTableCount; ++i) {
    const auto id = static_cast<host::OptionTableId>(i);
    if (id != c.table) {
      EXPECT_EQ(options.table(id), defaults.table(id)) << section;
    }
  }
}

// A blank before the count is accepted; a missing key yields the default entry in its place; keys
// past Number are ignored; no value or a non-numeric value gives 0; 1.6 rounds to 2 and fields
// after the second are dropped; "1,6" counts two entries; a Number of zero, negative or
// non-numeric gives an empty table; general defaults follow position, the first being display mode
// 0 and the rest 50 items; without Number, general reads only keys 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Sections, OptionsLoad,
    ::testing::Values(LoadCase{"StoredWithBlank",
                               host::OptionTableId::Element,
                               "Number= 3\n1=Library,1\n2=FullName,0\n3=Symbol,-1\n",
                               {{"Library", 1}, {"FullName", 0}, {"Symbol", -1}}},
                      LoadCase{"MissingEntryKey",
                               host::OptionTableId::Symbol,
                               "Number=3\n1=Library,0\n3=Pins,1\n",
                               {{"Library", 0}, {"Undefined", 1}, {"Pins", 1}}},
                      LoadCase{"KeysBeyondNumberIgnored",
                               host::OptionTableId::Package,
                               "Number=1\n1=Library,0\n2=Pads,1\n",
                               {{"Library", 0}}},
                      LoadCase{"NoCommaGivesZero",
                               host::OptionTableId::Padstack,
                               "Number=2\n1=Library\n2=Shape,\n",
                               {{"Library", 0}, {"Shape", 0}}},
                      LoadCase{"ValueRoundedAndExtraFieldsDropped",
                               host::OptionTableId::Element,
                               "Number=3\n1=A,1.6\n2=B,2,9\n3=C,x\n",
                               {{"A", 2}, {"B", 2}, {"C", 0}}},
                      LoadCase{"NumberWithDecimalComma",
                               host::OptionTableId::Symbol,
                               "Number=1,6\n",
                               {{"Undefined", 1}, {"Undefined", 1}}},
                      LoadCase{"NumberZero", host::OptionTableId::Package, "Number=0\n1=Library,1\n", {}},
                      LoadCase{"NumberNegative", host::OptionTableId::Padstack, "Number=-4\n", {}},
                      LoadCase{"NumberNotANumber", host::OptionTableId::Element, "Number=abc\n", {}},
                      LoadCase{
                          "GeneralDefaultsByPosition",
                          host::OptionTableId::General,
                          "Number=4\n3=Items in Page,25\n",
                          {{"Display Mode", 0}, {"Items in Page", 50}, {"Items in Page", 25}, {"Items in Page", 50}}},
                      LoadCase{"GeneralStored",
                               host::OptionTableId::General,
                               "Number= 2\n1=Display Mode,1\n2=Items in Page,200\n",
                               {{"Display Mode", 1}, {"Items in Page", 200}}},
                      LoadCase{"GeneralMissingNumberReadsTwoKeys",
                               host::OptionTableId::General,
                               "1=Display Mode,1\n3=Items in Page,9\n",
                               {{"Display Mode", 1}, {"Items in Page", 50}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- saving

using OptionsSave = OptionsFixture;

// "Number" is written as the suite's other modules write it: the count after
// one blank, not quoted ("Number= 12"); it reads back as the count.
TEST_F(OptionsSave, NumberIsWrittenWithALeadingBlankAndEntriesWithout) {
  // The package table has no entries, so it gets "Number= 0" and no entry keys; entry 3 of the
  // part table is made negative to show that -1 is written as is.
  host::ExplorerOptions options = SampleOptions({12, 5, 0, 3}, 1, 25);
  options.columns[0][2] = {"Symbol", -1};
  host::SaveExplorerOptions(ctx->services.profile, options);

  const std::string text = fileText();
  const std::vector<std::pair<const char*, std::string>> counts{{"Explorer Part Options", "12"},
                                                                {"Explorer Symbol Options", "5"},
                                                                {"Explorer Package Options", "0"},
                                                                {"Explorer Padstack Options", "3"},
                                                                {"Explorer General Options", "2"}};
  for (const auto& [section, count] : counts) {
    // The count must come straight after the section header, with one blank after the equals sign,
    // while key reads the bare count.
    EXPECT_NE(text.find("[" + std::string(section) + "]\nNumber= " + count + "\n"), std::string::npos)
        << section << " in\n"
        << text;
    EXPECT_EQ(key(section, "Number"), count) << section;
  }
  // No quote appears anywhere in the written file.
  EXPECT_EQ(text.find('"'), std::string::npos) << text;
  EXPECT_EQ(key("Explorer Part Options", "1"), "C01,1");
  EXPECT_EQ(key("Explorer Part Options", "2"), "C02,0");
  EXPECT_EQ(key("Explorer Part Options", "3"), "Symbol,-1");
  EXPECT_EQ(key("Explorer Part Options", "12"), "C012,0");
  EXPECT_EQ(key("Explorer Part Options", "13"), "<missing>");
  EXPECT_EQ(key("Explorer Package Options", "1"), "<missing>");
  EXPECT_EQ(key("Explorer General Options", "1"), "Display Mode,1");
  EXPECT_EQ(key("Explorer General Options", "2"), "Items in Page,25");
  EXPECT_EQ(key("Browser Part Options", "Number"), "<missing>");
  host::ExplorerOptions loaded;
  host::LoadExplorerOptions(ctx->services.profile, loaded);
  EXPECT_EQ(loaded, options);
}

// A "Number" that the quoting writer left (Number=" 2") is brought to the
// suite's form when the table is saved again; the table reads the same.
TEST_F(OptionsSave, QuotedNumberIsRewrittenInTheSuitesForm) {
  // The quoted value loads as 2 entries; saving unchanged tables must still rewrite Number in the
  // unquoted form.
  writeProfile("[Explorer Part Options]\nNumber=\" 2\"\n1=Library,1\n2=Full Name,0\n");
  host::ExplorerOptions before;
  host::LoadExplorerOptions(ctx->services.profile, before);
  host::SaveExplorerOptions(ctx->services.profile, before);
  EXPECT_NE(fileText().find("[Explorer Part Options]\nNumber= 2\n1=Library,1\n2=Full Name,0\n"), std::string::npos)
      << fileText();
  host::ExplorerOptions after;
  host::LoadExplorerOptions(ctx->services.profile, after);
  EXPECT_EQ(after, before);
}

TEST_F(OptionsSave, RoundTripThroughTheProfileFile) {
  // The unrelated section must survive each of the saves below.
  writeProfile("[Tavro2K]\nLibDir=/lib\n");
  const std::vector<host::ExplorerOptions> cases = {
      SampleOptions({12, 5, 4, 3}, 0, 50),
      SampleOptions({1, 0, 7, 2}, 1, 10000),
      host::ExplorerOptions::Defaults(),
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    host::SaveExplorerOptions(ctx->services.profile, cases[i]);
    host::ExplorerOptions loaded;
    host::LoadExplorerOptions(ctx->services.profile, loaded);
    EXPECT_EQ(loaded, cases[i]) << "case " << i;
  }
  EXPECT_EQ(key("Tavro2K", "LibDir"), "/lib");
}

// Each write rewrites the file: keys that already read as their text are
// left as they are, so that saving costs what changed.
TEST_F(OptionsSave, KeysThatAlreadyReadAsTheirTextAreLeftAlone) {
  // Keys written with blanks around the equals sign read back as their text, so Number and entry 1
  // keep their spacing, while entry 2, whose value changed, is rewritten and its old line
  // disappears.
  writeProfile("[Explorer Part Options]\nNumber =2\n1 = Library,1\n2 = Full Name,0\n");
  host::ExplorerOptions options;
  host::LoadExplorerOptions(ctx->services.profile, options);
  options.columns[0][1].value = -1;
  host::SaveExplorerOptions(ctx->services.profile, options);

  const std::string text = fileText();
  EXPECT_NE(text.find("Number =2\n1 = Library,1\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("2 = Full Name,0"), std::string::npos) << text;
  EXPECT_EQ(key("Explorer Part Options", "2"), "Full Name,-1");
  // The tables the profile lacked are written.
  EXPECT_NE(text.find("[Explorer Symbol Options]\nNumber= 1\n"), std::string::npos) << text;
  // Tables the profile lacked are written with their defaults; for example, the symbol table's
  // single default entry gives "Number= 1".
  EXPECT_EQ(key("Explorer General Options", "2"), "Items in Page,50");
  host::ExplorerOptions loaded;
  host::LoadExplorerOptions(ctx->services.profile, loaded);
  EXPECT_EQ(loaded, options);
}

TEST_F(OptionsSave, AShorterTableLeavesTheOldKeysWhichTheNextLoadIgnores) {
  // Saving 10 part entries over 12 rewrites Number but leaves keys 11 and 12 in place, and the
  // load stops at Number, so they are not read.
  host::SaveExplorerOptions(ctx->services.profile, SampleOptions({12, 1, 1, 1}, 0, 50));
  const host::ExplorerOptions shorter = SampleOptions({10, 1, 1, 1}, 0, 50);
  SaveExplorerOptions(ctx->services.profile, shorter);
  EXPECT_EQ(key("Explorer Part Options", "Number"), "10");
  EXPECT_EQ(key("Explorer Part Options", "11"), "C011,1");
  EXPECT_EQ(key("Explorer Part Options", "12"), "C012,0");
  host::ExplorerOptions loaded;
  host::LoadExplorerOptions(ctx->services.profile, loaded);
  EXPECT_EQ(loaded, shorter);
}

// ---- accessors

struct VisibleCase {
  int kind;
  std::vector<int32_t> values;  // the kind's column table
  int entry;
  bool visible;
};

// columnVisible takes a 1-based entry: an entry shows when its value is nonzero; entry 0, entries
// past the end, an empty table and kinds outside 0 to 3 all give false.
TEST(OptionsAccessors, ColumnVisibility) {
  const std::vector<VisibleCase> cases = {
      {0, {1, 0, -1}, 1, true},
      {0, {1, 0, -1}, 2, false},
      {0, {1, 0, -1}, 3, true},
      {0, {1, 0, -1}, 4, false},
      {0, {1, 0, -1}, 12, false},
      {0, {1, 0, -1}, 0, false},
      {1, {0, 0, 0, 0, 5}, 5, true},
      {1, {0, 0, 0, 0, 5}, 6, false},
      {3, {}, 1, false},
      {3, {-1, -1, -1}, 3, true},
      {4, {1}, 1, false},
      {-1, {1}, 1, false},
  };
  for (const VisibleCase& c : cases) {
    host::ExplorerOptions options;
    host::OptionTable table;
    for (int32_t value : c.values) table.push_back({"X", value});
    if (c.kind >= 0 && c.kind < 4) {
      options.columns[static_cast<std::size_t>(c.kind)] = table;
    } else {
      for (host::OptionTable& t : options.columns) t = table;  // out-of-range kinds see nothing
    }
    EXPECT_EQ(options.columnVisible(c.kind, c.entry), c.visible)
        << "kind " << c.kind << " entry " << c.entry << " of " << c.values.size();
  }
}

struct GeneralCase {
  host::OptionTable general;
  int32_t itemsPerPage;
  int32_t displayMode;
  bool showAll;
};

// Paging values are read by position, not caption: the first entry is the display mode and the
// second is items per page, defaulting to 0 and 50; showAll holds for mode 1 but not for mode 2.
TEST(OptionsAccessors, PagingSettingsByPosition) {
  const std::vector<GeneralCase> cases = {
      {{}, 50, 0, false},
      {{{"Display Mode", 1}}, 50, 1, true},
      {{{"Display Mode", 0}, {"Items in Page", 25}}, 25, 0, false},
      {{{"Display Mode", 2}, {"Items in Page", 0}}, 0, 2, false},
      {{{"Anything", 1}, {"Else", 7}, {"Items in Page", 9}}, 7, 1, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    host::ExplorerOptions options;
    options.general = cases[i].general;
    EXPECT_EQ(options.itemsPerPage(), cases[i].itemsPerPage) << "case " << i;
    EXPECT_EQ(options.displayMode(), cases[i].displayMode) << "case " << i;
    EXPECT_EQ(options.showAll(), cases[i].showAll) << "case " << i;
  }
}

// ---- a damaged "Number"

struct SizeCase {
  const char* name;
  host::OptionTableId table;
  std::string section;  // the section's lines
  std::size_t size;     // entries loaded
  host::OptionEntry last;
};

// gtest prints parameters through PrintTo, and this prints only the case name, not the long
// section text.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class OptionsTableSize : public OptionsFixture, public ::testing::WithParamInterface<SizeCase> {};

// Entries 1..n as "E<i>,<i>".
std::string entries(int n) {
  // Builds entries whose value equals their key, so the last entry loaded shows where loading
  // stopped.
  std::string lines;
  for (int i = 1; i <= n; ++i) lines += std::to_string(i) + "=E" + std::to_string(i) + "," + std::to_string(i) + "\n";
  return lines;
}

TEST_P(OptionsTableSize, ATableHoldsNoMoreThanItsSectionCanFill) {
  const SizeCase& c = GetParam();
  writeProfile("[" + std::string(host::kOptionSections[static_cast<std::size_t>(c.table)]) + "]\n" + c.section);
  host::ExplorerOptions options;
  host::LoadExplorerOptions(ctx->services.profile, options);
  const host::OptionTable& table = options.table(c.table);
  ASSERT_EQ(table.size(), c.size);
  if (c.size > 0) {
    EXPECT_EQ(table.back(), c.last);
  }
}

// A huge Number loads only what the section holds; an empty section gives one default; keys 1 and
// 3 with Number 19 give 19 entries, but with Number 20 only 3; general with only key 1 fills 18 by
// position; key 5000 is never read; 1200 entries stop at 1000.
INSTANTIATE_TEST_SUITE_P(
    Numbers, OptionsTableSize,
    ::testing::Values(
        SizeCase{
            "HugeColumnNumber", host::OptionTableId::Element, "Number=2147483647\n" + entries(12), 12, {"E12", 12}},
        SizeCase{"HugeGeneralNumber",
                 host::OptionTableId::General,
                 "Number=2147483647\n1=Display Mode,0\n2=Items in Page,25\n",
                 2,
                 {"Items in Page", 25}},
        SizeCase{"HugeNumberEmptySection", host::OptionTableId::Symbol, "Number=99999999\n", 1, {"Undefined", 1}},
        // Up to 16 missing entries after the last key are filled with defaults.
        SizeCase{"SixteenMissing", host::OptionTableId::Package, "Number=19\n1=A,0\n3=B,1\n", 19, {"Undefined", 1}},
        SizeCase{"SeventeenMissing", host::OptionTableId::Package, "Number=20\n1=A,0\n3=B,1\n", 3, {"B", 1}},
        SizeCase{"GeneralFilledByPosition",
                 host::OptionTableId::General,
                 "Number=18\n1=Display Mode,1\n",
                 18,
                 {"Items in Page", 50}},
        // No table reads keys above 1000.
        SizeCase{"KeyBeyondTheCap", host::OptionTableId::Padstack, "Number=5000\n1=A,0\n5000=Z,1\n", 1, {"A", 0}},
        SizeCase{"LongTableStopsAtTheCap",
                 host::OptionTableId::Element,
                 "Number=1200\n" + entries(1200),
                 1000,
                 {"E1000", 1000}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- our own general entry

TEST(OptionsAccessors, FootprintBranchesByCaptionAfterThePagingEntries) {
  // The footprint entry is looked for only after the two paging positions: the caption is matched
  // without case, any nonzero value counts as on, and a repeated "Items in Page" at position 3 is
  // skipped so that a later footprint entry still counts.
  const host::OptionEntry pages{"Display Mode", 0};
  const host::OptionEntry size{"Items in Page", 50};
  const std::vector<std::pair<host::OptionTable, bool>> cases = {
      {{pages, size}, false},
      {{pages, size, {"Show Footprint Branches", 1}}, true},
      {{pages, size, {"Show Footprint Branches", -1}}, true},
      {{pages, size, {"SHOW FOOTPRINT BRANCHES", 1}}, true},
      {{pages, size, {"Show Footprint Branches", 0}}, false},
      {{pages, size, {"Items in Page", 50}}, false},
      {{pages, size, {"Items in Page", 50}, {"Show Footprint Branches", 1}}, true},
      // The places of the paging entries are not ours.
      {{{"Show Footprint Branches", 1}, size}, false},
      {{pages, {"Show Footprint Branches", 1}}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    host::ExplorerOptions options;
    options.general = cases[i].first;
    EXPECT_EQ(options.footprintBranches(), cases[i].second) << "case " << i;
  }
  EXPECT_FALSE(host::ExplorerOptions::Defaults().footprintBranches());
}

}  // namespace
}  // namespace kov::dialogs

// The catalogue's script actions of kovhost (click, dblclick, select, page,
// goto, style, options) against the sample workspace, read back through
// "dump", and kovlib's workspace listing against the explorer's.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "KovhostTestSupport.h"

namespace {

using namespace kovhost_test;

constexpr const char* kBulk = "BULK.PART";

// The entries of an option table of the profile: caption and value.
std::vector<std::pair<std::string, int>> optionTable(const fs::path& profile, const std::string& section) {
  // Reads the profile as plain lines: a line starting with '[' turns inSection on only for the
  // exact header "[section]", so entries of any other section are skipped.
  std::ifstream in(profile);
  std::map<int, std::pair<std::string, int>> entries;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      inSection = line == "[" + section + "]";
      continue;
    }
    const auto eq = line.find('=');
    // Lines without '=' and the "Number" key are skipped; any other key must be a number, or
    // std::stoi throws.
    if (!inSection || eq == std::string::npos || line.substr(0, eq) == "Number") continue;
    const std::string value = line.substr(eq + 1);
    // The value is split at its last comma, so a caption may hold commas itself; "3=Full Name,1"
    // gives entry 3 as {"Full Name", 1}.
    const auto comma = value.rfind(',');
    entries[std::stoi(line.substr(0, eq))] = {value.substr(0, comma), std::stoi(value.substr(comma + 1))};
  }
  // The std::map orders the entries by number, not by file order; position i in the result is
  // entry i+1 only when the numbers run from 1 without gaps.
  std::vector<std::pair<std::string, int>> table;
  for (const auto& [number, entry] : entries) table.push_back(entry);
  return table;
}

// An element as kovlib's plain listing splits it: name, package, ten fields.
struct Element {
  std::string name;
  std::string package;
  // The ten description fields in kovlib's order, which elementColumn picks from by index.
  std::vector<std::string> fields;
};

class KovhostCatalogueTest : public KovhostTest {
 protected:
  // Every element of a library of the sample, in library order, read without the explorer.
  std::vector<Element> elements(const std::string& library) {
    // With --all kovlib lists every element of the file, not just one page.
    const ProgramRun run = runKovlib({"list", (workspace_ / "LIB" / library).string(), "--all"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<Element> result;
    // The first output line is skipped; rows with fewer than 13 tab columns are dropped, column 0
    // goes unused, and columns 3 onward become the fields.
    for (std::size_t i = 1; i < run.lines.size(); ++i) {
      const std::vector<std::string> cols = splitAt(run.lines[i], "\t");
      if (cols.size() < 13) continue;
      result.push_back({cols[1], cols[2], std::vector<std::string>(cols.begin() + 3, cols.end())});
    }
    return result;
  }

  // The visible element columns of the sample's profile: entry numbers and captions.
  std::vector<std::pair<int, std::string>> visibleElementColumns(const fs::path& workspace) {
    std::vector<std::pair<int, std::string>> visible;
    const auto table = optionTable(workspace / "suite.ini", "Explorer Part Options");
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table[i].second != 0) visible.push_back({static_cast<int>(i + 1), table[i].first});
    }
    return visible;
  }

  // Expects exactly one dump and returns an empty Dump when there is none, so later asserts fail
  // instead of indexing past the end.
  Dump onlyDump(const ProgramRun& run) {
    const std::vector<Dump> dumps = parseDumps(run.lines);
    EXPECT_EQ(dumps.size(), 1u) << run.out;
    return dumps.empty() ? Dump() : dumps.front();
  }
};

// The field an element list column entry shows: 1 Library, 2 FullName,
// 3 Symbol, 4 Package, 5 PackageType, 6 Manufacturer, 7 Technology, 8 Type,
// 9 ExtIndexCode, 10 MMSimCode, 11 ZelSimRef, 12 ZelElementCode. The
// description's fields come in the order FullName, ExtIndexCode, ZelSimRef,
// Manufacturer, Type, Technology, PackageType, MMSimCode, ZelElementCode, Symbol.
std::string elementColumn(const Element& e, int entry, const std::string& libraryPath) {
  // Maps entry-1 to an index into fields; entries 1 and 4 are -1 and are handled above. Entry 3
  // (Symbol) reads kFieldOfEntry[2] = 9, the last description field, and entry 6 (Manufacturer)
  // reads kFieldOfEntry[5] = 3. Only entries 1 to 12 are in range.
  static const int kFieldOfEntry[] = {-1, 0, 9, -1, 6, 3, 5, 4, 1, 7, 2, 8};
  if (entry == 1) return libraryPath;
  if (entry == 4) return e.package;
  return e.fields[static_cast<std::size_t>(kFieldOfEntry[entry - 1])];
}

TEST_F(KovhostCatalogueTest, ClickOnALibraryListsPageOneWithItsColumnsAndPagingBar) {
  const std::vector<Element> all = elements(kBulk);
  ASSERT_GT(all.size(), 100u);
  const ProgramRun run = runScript("click", "click PART|2|BULK.PART\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const Dump dump = onlyDump(run);

  // The header is "Name" followed by every visible caption in entry order.
  std::vector<std::string> columns = {"Name"};
  for (const auto& [entry, caption] : visibleElementColumns(workspace_)) columns.push_back(caption);
  EXPECT_EQ(dump.columns, columns);
  ASSERT_EQ(dump.listCount, 50);
  ASSERT_EQ(dump.items.size(), 50u);
  for (std::size_t i = 0; i < dump.items.size(); ++i) {
    ASSERT_GE(dump.items[i].fields.size(), 2u);
    // Field 0 is the item key with the object number counted from 1, and field 1 the name, in
    // kovlib's library order.
    EXPECT_EQ(dump.items[i].fields[0], "PART|3|" + std::to_string(i + 1));
    EXPECT_EQ(dump.items[i].fields[1], all[i].name);
  }
  // Ceiling division by the page size of 50: 123 elements give (123 + 49) / 50 = 3 pages.
  const int pages = static_cast<int>((all.size() + 49) / 50);
  // On page 1 the first two paging buttons are off and the others on.
  EXPECT_EQ(dump.paging, "1 | buttons 0 0 1 1 1 | toggle All");
  EXPECT_EQ(dump.pageBox, "1 | 1");
  EXPECT_EQ(dump.pageCaption, "Page : 1 of " + std::to_string(pages));
  EXPECT_EQ(countLines(dump.tree, "PART|2|BULK.PART | BULK.PART *"), 1) << run.out;
}

TEST_F(KovhostCatalogueTest, PagingButtonsAndThePageBoxChangeThePage) {
  const std::size_t total = elements(kBulk).size();
  // Between 101 and 149 elements and not a multiple of 50 means exactly three pages with a short
  // last one; last is its row count, e.g. 123 - 100 = 23.
  ASSERT_EQ(total % 50 != 0 && total > 100 && total < 150, true) << total;  // three pages, the last one short
  const int last = static_cast<int>(total) - 100;
  struct Step {
    const char* action;
    int page;  // 0: all pages shown
    int count;
    const char* buttons;
  };
  // "page N" clicks paging button N and "goto N" types N into the page box. On page 3, button 2 is
  // disabled, so that click changes nothing and logs the line counted above. goto 0, 4 and abc are
  // refused and the page stays 3. Button 4 toggles between all pages (page 0, every row) and page
  // 1.
  const Step steps[] = {
      {"page 2", 2, 50, "1 1 1 1 1"},
      {"page 3", 3, last, "1 1 0 0 1"},
      {"page 2", 3, last, "1 1 0 0 1"},
      {"page 0", 1, 50, "0 0 1 1 1"},
      {"goto 3", 3, last, "1 1 0 0 1"},
      {"goto 0", 3, last, "1 1 0 0 1"},
      {"goto 4", 3, last, "1 1 0 0 1"},
      {"goto abc", 3, last, "1 1 0 0 1"},
      {"goto 2", 2, 50, "1 1 1 1 1"},
      {"page 1", 1, 50, "0 0 1 1 1"},
      {"page 4", 0, static_cast<int>(total), "0 0 0 0 1"},
      {"page 4", 1, 50, "0 0 1 1 1"},
  };
  std::string script = "click PART|2|BULK.PART\n";
  for (const Step& step : steps) script += std::string(step.action) + "\ndump\n";
  const ProgramRun run = runScript("paging", script);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // The next page of the last page is no button the user can click.
  EXPECT_EQ(countLines(run.lines, "Button cmdBrwse(2) not enabled"), 1) << run.out;
  const std::vector<Dump> dumps = parseDumps(run.lines);
  ASSERT_EQ(dumps.size(), std::size(steps)) << run.out;
  for (std::size_t i = 0; i < dumps.size(); ++i) {
    const Step& step = steps[i];
    const Dump& dump = dumps[i];
    SCOPED_TRACE(std::to_string(i) + ": " + step.action);
    EXPECT_EQ(dump.listCount, step.count);
    ASSERT_FALSE(dump.items.empty());
    // Page p starts at object (p - 1) * 50 + 1, so page 3 starts at 101; with all pages shown the
    // listing starts at object 1.
    const int first = step.page == 0 ? 1 : (step.page - 1) * 50 + 1;
    EXPECT_EQ(dump.items.front().fields[0], "PART|3|" + std::to_string(first));
    // In all-pages mode the toggle offers "Page", the page box is disabled and empty, and the
    // caption reads "All Pages...".
    if (step.page == 0) {
      EXPECT_EQ(dump.paging, std::string("1 | buttons ") + step.buttons + " | toggle Page");
      EXPECT_EQ(dump.pageBox, "0 | ");
      EXPECT_EQ(dump.pageCaption, "All Pages...");
    } else {
      EXPECT_EQ(dump.paging, std::string("1 | buttons ") + step.buttons + " | toggle All");
      EXPECT_EQ(dump.pageBox, "1 | " + std::to_string(step.page));
      EXPECT_EQ(dump.pageCaption, "Page : " + std::to_string(step.page) + " of 3");
    }
  }
}

TEST_F(KovhostCatalogueTest, ReportStyleShowsTheFieldOfEveryVisibleColumn) {
  const std::vector<Element> all = elements(kBulk);
  const auto visible = visibleElementColumns(workspace_);
  // The run stops at "style 4", so only the two dumps before it are printed.
  const ProgramRun run = runScript("style", "click PART|2|BULK.PART\nstyle 1\ndump\nstyle 3\ndump\nstyle 4\n");
  EXPECT_EQ(run.exitCode, 1) << run.out;  // style 4 does not exist
  const std::vector<Dump> dumps = parseDumps(run.lines);
  ASSERT_EQ(dumps.size(), 2u) << run.out;
  EXPECT_EQ(dumps[0].style, 1);
  EXPECT_EQ(dumps[1].style, 3);
  ASSERT_EQ(dumps[0].items.size(), 50u);
  ASSERT_EQ(dumps[1].items.size(), 50u);
  const std::string path = (workspace_ / "LIB" / kBulk).string();
  for (std::size_t i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    // Small icons: the name alone.
    EXPECT_EQ(dumps[0].items[i].fields.size(), 2u);
    const std::vector<std::string>& fields = dumps[1].items[i].fields;
    // Report rows hold the key, the name, then one field per visible column in entry order.
    ASSERT_EQ(fields.size(), 2 + visible.size());
    for (std::size_t c = 0; c < visible.size(); ++c) {
      EXPECT_EQ(fields[2 + c], elementColumn(all[i], visible[c].first, path)) << visible[c].second;
    }
  }
}

TEST_F(KovhostCatalogueTest, OptionsChangeThePageSizeAndTheColumns) {
  // A private copy, because accepting the dialog writes suite.ini, which this test reads back
  // afterwards.
  const fs::path workspace = copyWorkspace("options");
  const auto before = visibleElementColumns(workspace);
  ASSERT_GE(before.size(), 3u);
  ASSERT_EQ(before[1].first, 2);  // "Full Name" and the third entry are shown
  ASSERT_EQ(before[2].first, 3);
  const std::string fullName = before[1].second;
  const std::string third = before[2].second;
  // The first dialog hides Full Name by its caption and entry 3 by its number and sets a page size
  // of 20, then accepts. The second dialog is cancelled, so both dumps must look the same. The
  // third fails on an unknown entry.
  const ProgramRun run = runScript("options",
                                   "click PART|2|BULK.PART\n"
                                   "options uncheck PART " +
                                       fullName +
                                       "; uncheck PART 3; pagesize 20; accept\n"
                                       "dump\n"
                                       "options check PART 2; mode all; pagesize 7; cancel\n"
                                       "dump\n"
                                       "options check PART 99; cancel\n",
                                   {}, workspace);
  EXPECT_EQ(run.exitCode, 1) << run.out;  // the entry 99 does not exist
  EXPECT_EQ(countLines(run.lines, "Options accept"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "Options check PART 99 failed"), 1) << run.out;
  const std::vector<Dump> dumps = parseDumps(run.lines);
  ASSERT_EQ(dumps.size(), 2u) << run.out;
  for (const Dump& dump : dumps) {
    EXPECT_EQ(dump.listCount, 20);
    EXPECT_EQ(dump.pageCaption.rfind("Page : 1 of ", 0), 0u);
    EXPECT_EQ(std::count(dump.columns.begin(), dump.columns.end(), fullName), 0);
    EXPECT_EQ(std::count(dump.columns.begin(), dump.columns.end(), third), 0);
    // "Name" plus the visible columns, less the two that were hidden.
    EXPECT_EQ(dump.columns.size(), before.size() + 1 - 2);
  }
  // Accept saved the tables; Cancel left them.
  const auto general = optionTable(workspace / "suite.ini", "Explorer General Options");
  ASSERT_EQ(general.size(), 3u);
  EXPECT_EQ(general[0].second, 0);
  // The second general entry holds the accepted page size; the page size of 7 from the cancelled
  // dialog is not saved.
  EXPECT_EQ(general[1].second, 20);
  EXPECT_EQ(general[2].second, 0);  // our own entry, offered off
  EXPECT_EQ(visibleElementColumns(workspace).size(), before.size() - 2);
}

// Switching the footprint branches on in the dialog adds them to the tree at once.
TEST_F(KovhostCatalogueTest, OptionsSwitchTheFootprintBranchesOn) {
  const fs::path workspace = copyWorkspace("footprints");
  const ProgramRun run = runScript("footprints", "dump\noptions footprints on; accept\ndump\n", {}, workspace);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const std::vector<Dump> dumps = parseDumps(run.lines);
  ASSERT_EQ(dumps.size(), 2u) << run.out;
  // Counts the tree lines whose key starts a package or pad branch: none before the switch, one of
  // each after it.
  auto branches = [](const Dump& dump) {
    return std::count_if(dump.tree.begin(), dump.tree.end(), [](const std::string& line) {
      return line.rfind("PKG|1 | ", 0) == 0 || line.rfind("PAD|1 | ", 0) == 0;
    });
  };
  EXPECT_EQ(branches(dumps[0]), 0) << run.out;
  EXPECT_EQ(branches(dumps[1]), 2) << run.out;
  const auto general = optionTable(workspace / "suite.ini", "Explorer General Options");
  ASSERT_EQ(general.size(), 3u);
  // The third general entry is the footprint switch, saved as on by Accept.
  EXPECT_EQ(general[2], (std::pair<std::string, int>{"Show Footprint Branches", 1}));
}

TEST_F(KovhostCatalogueTest, DoubleClickOpensALibraryAndSelectMarksItems) {
  // While the kind folder lists library files, "page 3" and "goto 2" are refused and logged. The
  // double click then opens BULK.PART. The last select names an item that is not on the page, so
  // it fails after the dump and the run exits 1.
  const ProgramRun run = runScript("select",
                                   "click PART|1\npage 3\ngoto 2\ndblclick PART|2|BULK.PART\n"
                                   "select PART|3|2, PART|3|5\ndump\nselect PART|3|2,PART|3|999\n");
  EXPECT_EQ(run.exitCode, 1) << run.out;  // no item PART|3|999 on the page
  // Listing library files disables the paging bar.
  EXPECT_EQ(countLines(run.lines, "Button cmdBrwse(3) not enabled"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "PageBox not enabled"), 1) << run.out;
  const Dump dump = onlyDump(run);
  EXPECT_EQ(countLines(dump.tree, "PART|2|BULK.PART | BULK.PART *"), 1) << run.out;
  ASSERT_EQ(dump.items.size(), 50u);
  for (std::size_t i = 0; i < dump.items.size(); ++i) {
    // Zero-based rows 1 and 4 are objects 2 and 5, the only ones selected.
    EXPECT_EQ(dump.items[i].selected, i == 1 || i == 4) << dump.items[i].fields[0];
  }
}

// kovlib list --workspace and the explorer window list the same page.
TEST_F(KovhostCatalogueTest, KovlibWorkspaceListAgreesWithTheExplorer) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<std::string> kovlib;
  };
  // In "clamped", button 3 puts the explorer on the last page, and kovlib must clamp page 9 to
  // that same page and accept the library name in lower case.
  const Case cases[] = {
      {"page3", "click PART|2|BULK.PART\ngoto 3\nstyle 3\n", {"BULK.PART", "--page", "3"}},
      {"clamped", "click PART|2|BULK.PART\npage 3\nstyle 3\n", {"bulk.part", "--page", "9"}},
      {"symbols", "click SYM|2|IC.SYMBOL\nstyle 3\n", {"IC.SYMBOL"}},
      {"project", "click SYM|4|(PROJECT LIBRARY)\nstyle 3\n", {"(PROJECT LIBRARY)", "--kind", "SYM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun explorer = runScript(c.name, std::string(c.script) + "dump\n");
    ASSERT_EQ(explorer.exitCode, 0) << explorer.out;
    const Dump dump = onlyDump(explorer);
    std::vector<std::string> args = {"list", "--workspace", workspace_.string()};
    args.insert(args.end(), c.kovlib.begin(), c.kovlib.end());
    const ProgramRun kovlib = runKovlib(args);
    ASSERT_EQ(kovlib.exitCode, 0) << kovlib.err;
    ASSERT_GE(kovlib.lines.size(), 4u) << kovlib.out;

    // "Page P of C" against the window's caption "Page : P of C".
    EXPECT_EQ("Page : " + kovlib.lines[2].substr(5), dump.pageCaption);
    const std::vector<std::string> columns = splitAt(kovlib.lines[3], "\t");
    // The first tab column of kovlib's header line is left out, so the rest must equal the dump's
    // column captions.
    EXPECT_EQ(std::vector<std::string>(columns.begin() + 1, columns.end()), dump.columns);
    ASSERT_EQ(kovlib.lines.size() - 4, dump.items.size());
    ASSERT_FALSE(dump.items.empty());
    for (std::size_t i = 0; i < dump.items.size(); ++i) {
      // Each kovlib row, split at tabs, must equal the dump's item fields, key included.
      EXPECT_EQ(splitAt(kovlib.lines[4 + i], "\t"), dump.items[i].fields) << i;
    }
  }
}

}  // namespace

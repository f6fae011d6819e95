// kovhost reaches what the user reaches: Send To once an editor runs (its
// window handle published as the suite's settings spell it), every entry of
// the symbol-group submenus, keys typed into the list and the tree, column
// header clicks and expand marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "KovhostTestSupport.h"

namespace {

using namespace kovhost_test;

class KovhostReachTest : public KovhostTest {
 protected:
  // The line of a tool in the occurrence-th print of a band ("" when absent).
  static std::string toolLine(const std::vector<std::string>& lines, const std::string& band, int occurrence,
                              const std::string& tool) {
    int seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("Band " + band + " |", 0) != 0 || ++seen != occurrence) continue;
      for (std::size_t j = i + 1; j < lines.size() && lines[j].rfind("  ", 0) == 0; ++j) {
        if (lines[j].rfind("  " + tool + " |", 0) == 0) return lines[j];
      }
      break;
    }
    return {};
  }
  static bool enabled(const std::vector<std::string>& lines, const std::string& band, int occurrence,
                      const std::string& tool) {
    const std::string line = toolLine(lines, band, occurrence, tool);
    EXPECT_FALSE(line.empty()) << band << " " << occurrence << " " << tool;
    return line.find("| enabled 1 |") != std::string::npos;
  }
};

// A running editor offers Send To; a stopped one does not, and the command
// reaches the editor that runs.
TEST_F(KovhostReachTest, RunningEditorsEnableSendToAndReceiveIt) {
  const ProgramRun run = runScript("sendto",
                                   "click PART|2|RESISTOR.PART\n"
                                   "module KOVSCHED on\nrclick PART|3|1\nmenu SB_SendTo\ntool ATB_PartSendToSch\n"
                                   "module KOVSCHED off\nmodule KOVLAYED on\nrclick PART|3|1\nmenu SB_SendTo\n"
                                   "tool ATB_PartSendToLay\ntool ATB_PartSendToSch\nmodules\n");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(enabled(run.lines, "SB_SendTo", 1, "ATB_PartSendToSch")) << run.out;
  EXPECT_FALSE(enabled(run.lines, "SB_SendTo", 1, "ATB_PartSendToLay")) << run.out;
  EXPECT_FALSE(enabled(run.lines, "SB_SendTo", 2, "ATB_PartSendToSch")) << run.out;
  EXPECT_TRUE(enabled(run.lines, "SB_SendTo", 2, "ATB_PartSendToLay")) << run.out;
  EXPECT_EQ(countLines(run.lines, "NotifyServer KOVSCHED KOVSCHED,SENDTO"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "NotifyServer KOVLAYED KOVLAYED,SENDTO"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "Tool ATB_PartSendToSch not enabled"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "Module KOVSCHED stopped | KOVSCHED,SENDTO"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "Module KOVLAYED running | KOVLAYED,SENDTO"), 1) << run.out;
}

// 74HC00D's symbols are four NAND2 and GATE_PWR: an entry after the first is
// chosen by its caption or, where captions repeat, by its place.
TEST_F(KovhostReachTest, EverySymbolGroupEntryCanBeChosen) {
  const ProgramRun run = runScript("groups",
                                   "click PART|2|IC.PART\nrclick PART|3|1\nmenu SB_SymbolGroups\n"
                                   "tool MNUVIEWSYMBOLGROUPS GATE_PWR\nviewer\n"
                                   "rclick PART|3|1\ntool MNUVIEWSYMBOLGROUPS #2\nviewer\n"
                                   "rclick PART|3|1\ntool MNUEDITSYMBOLGROUPS #5\n"
                                   "tool MNUVIEWSYMBOLGROUPS NO_SUCH_SYMBOL\ntool MNUVIEWSYMBOLGROUPS #6\n");
  EXPECT_EQ(run.exitCode, 1) << run.out;  // the missing caption and place
  EXPECT_NE(toolLine(run.lines, "SB_ExpProperty", 1, "mnuViewSymbol").find("| sub SB_SymbolGroups"), std::string::npos)
      << run.out;
  EXPECT_EQ(toolLine(run.lines, "SB_SymbolGroups", 1, "MNUVIEWSYMBOLGROUPS"),
            "  MNUVIEWSYMBOLGROUPS | NAND2 | enabled 1 | visible 1 | checked 0 | sub -")
      << run.out;
  const std::vector<std::string> viewed = [&] {
    std::vector<std::string> symbols;
    for (const std::string& line : run.lines) {
      if (line.rfind("Viewer symbol ", 0) == 0) symbols.push_back(line.substr(14));
    }
    return symbols;
  }();
  EXPECT_EQ(viewed, (std::vector<std::string>{"GATE_PWR", "NAND2"})) << run.out;
  EXPECT_EQ(countLines(run.lines, "NotifyServer KOVEXPLR SYMBOL"), 1) << run.out;
  int errors = 0;
  for (const std::string& line : run.lines) errors += line.rfind("Error line ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(errors, 2) << run.out;
}

// Shift+End in the list goes where a real key press goes: the view extends
// the selection to the page's last item and the list's key-up counts it.
TEST_F(KovhostReachTest, ShiftEndInTheListSelectsThroughTheLastItemOfThePage) {
  const ProgramRun run =
      runScript("shiftend", "click PART|2|BULK.PART\nselect PART|3|1\ndump\nkey list END shift\ndump\n");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const std::vector<Dump> dumps = parseDumps(run.lines);
  ASSERT_EQ(dumps.size(), 2u) << run.out;
  ASSERT_GT(dumps[1].items.size(), 2u) << run.out;
  int before = 0;
  for (const Dump::Item& item : dumps[0].items) before += item.selected ? 1 : 0;
  EXPECT_EQ(before, 1) << run.out;
  for (const Dump::Item& item : dumps[1].items) EXPECT_TRUE(item.selected) << item.fields.at(0);
  // The count is written with the blank of a positive number.
  EXPECT_EQ(dumps[1].status, " " + std::to_string(dumps[1].items.size()) + " Objects(s) Selected") << run.out;
}

// A key in the tree moves to the next node as the user's does: that node is
// clicked and its library listed.
TEST_F(KovhostReachTest, DownInTheTreeClicksTheNextNode) {
  const ProgramRun run = runScript("treekey", "click PART|2|BULK.PART\nkey tree DOWN\ndump\n");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const std::vector<Dump> dumps = parseDumps(run.lines);
  ASSERT_EQ(dumps.size(), 1u) << run.out;
  EXPECT_EQ(countLines(dumps[0].tree, "PART|2|CAPACITOR.PART | CAPACITOR.PART *"), 1) << run.out;
  ASSERT_FALSE(dumps[0].items.empty()) << run.out;
  EXPECT_EQ(dumps[0].items.front().fields.at(0), "PART|3|1");
  EXPECT_NE(dumps[0].status.find("Element(s) found"), std::string::npos) << dumps[0].status;
}

// A click on a column header sorts by that column, the next one the other
// way; in a style without headers the click cannot be made.
TEST_F(KovhostReachTest, ColumnHeaderClicksSortTheListing) {
  const ProgramRun run =
      runScript("column", "click PART|2|BULK.PART\ncolumn 1\nstyle 3\ncolumn 1\ndump\ncolumn 1\ndump\ncolumn 99\n");
  EXPECT_EQ(run.exitCode, 1) << run.out;  // no column 99
  EXPECT_EQ(countLines(run.lines, "Column headers not shown"), 1) << run.out;
  const std::vector<Dump> dumps = parseDumps(run.lines);
  ASSERT_EQ(dumps.size(), 2u) << run.out;
  // The names as the list compares them: without case.
  auto names = [](const Dump& dump) {
    std::vector<std::string> result;
    for (const Dump::Item& item : dump.items) {
      std::string name = item.fields.at(1);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      result.push_back(name);
    }
    return result;
  };
  const std::vector<std::string> first = names(dumps[0]);
  const std::vector<std::string> second = names(dumps[1]);
  ASSERT_GT(first.size(), 2u) << run.out;
  EXPECT_TRUE(std::is_sorted(first.rbegin(), first.rend())) << run.out;
  EXPECT_TRUE(std::is_sorted(second.begin(), second.end())) << run.out;
  EXPECT_NE(first, second);
}

// Collapsing the branch that holds the selected library selects the branch,
// which lists the kind's libraries; expanding changes no selection.
TEST_F(KovhostReachTest, CollapsingTheSelectedNodesBranchListsTheKind) {
  const ProgramRun run = runScript(
      "collapse", "click PART|2|BULK.PART\ncollapse PART|1\nexpand PART|1\ndump\ncollapse PART|2|BULK.PART\n");
  EXPECT_EQ(run.exitCode, 1) << run.out;  // a node without children neither expands nor collapses
  const std::vector<Dump> dumps = parseDumps(run.lines);
  ASSERT_EQ(dumps.size(), 1u) << run.out;
  EXPECT_EQ(countLines(dumps[0].tree, "PART|1 | Elements *"), 1) << run.out;
  const bool libraryListed = std::any_of(dumps[0].items.begin(), dumps[0].items.end(), [](const Dump::Item& item) {
    return item.fields.at(0) == "PART|2|BULK.PART";
  });
  EXPECT_TRUE(libraryListed) << run.out;
}

}  // namespace

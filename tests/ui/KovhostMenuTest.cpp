// kovhost's menu actions: a band opened as the user opens it, the context
// menus of the list and the tree, commands chosen from them, the symbol
// viewer and the events the explorer raises toward the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KovhostTestSupport.h"

namespace {

using namespace kovhost_test;

class KovhostMenuTest : public KovhostTest {
 protected:
  // The tool lines printed after "Band <band> | ..." up to the next line that is no tool line.
  static std::vector<std::string> bandTools(const std::vector<std::string>& lines, const std::string& band,
                                            int occurrence = 1) {
    std::vector<std::string> tools;
    int seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("Band " + band + " |", 0) != 0 || ++seen != occurrence) continue;
      for (std::size_t j = i + 1; j < lines.size() && lines[j].rfind("  ", 0) == 0; ++j) tools.push_back(lines[j]);
      break;
    }
    return tools;
  }
  static std::string toolLine(const std::vector<std::string>& tools, const std::string& name) {
    for (const std::string& line : tools) {
      if (line.rfind("  " + name + " |", 0) == 0) return line;
    }
    return {};
  }
};

TEST_F(KovhostMenuTest, MenuPrintsTheBandAfterTheEnablingPass) {
  const ProgramRun run = runScript("menu", "focus tree\nclick PART|2|SYSTEM.PART\nmenu SB_File\nmenu SB_View\n");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const std::vector<std::string> file = bandTools(run.lines, "SB_File");
  ASSERT_EQ(file.size(), 6u) << run.out;
  EXPECT_EQ(file[0], "  mnuNew | &New | enabled 1 | visible 1 | checked 0 | sub SB_New");
  // A system library: neither delete nor rename.
  EXPECT_EQ(toolLine(file, "mnuDelete"), "  mnuDelete | &Delete | enabled 0 | visible 1 | checked 0 | sub -");
  EXPECT_EQ(toolLine(file, "mnuRename"), "  mnuRename | Rena&me | enabled 0 | visible 1 | checked 0 | sub -");
  EXPECT_EQ(toolLine(file, "mnuProperties"),
            "  mnuProperties | P&roperties | enabled 1 | visible 0 | checked 0 | sub -");
  const std::vector<std::string> view = bandTools(run.lines, "SB_View");
  EXPECT_EQ(toolLine(view, "mnuToolbar"), "  mnuToolbar | &Toolbar | enabled 1 | visible 1 | checked 1 | sub -");
  EXPECT_EQ(countLines(run.lines, "Error line 3: menu <band>: the user opens a menu band; prints its tools"), 0);
}

TEST_F(KovhostMenuTest, RightClicksShowTheContextMenuByKind) {
  const ProgramRun run =
      runScript("rclick",
                "click PART|2|RESISTOR.PART\nrclick PART|3|1\nclick PART|1\nrclick PART|2|BULK.PART\n"
                "rnode PART|4|(PROJECT LIBRARY)\n");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(countLines(run.lines, "Popup SB_ExpProperty"), 3) << run.out;
  // An element: view and edit its symbol, send it on.
  const std::vector<std::string> element = bandTools(run.lines, "SB_ExpProperty", 1);
  EXPECT_EQ(toolLine(element, "mnuViewSymbol"),
            "  mnuViewSymbol | View Symbol | enabled 1 | visible 1 | checked 0 | sub -");
  EXPECT_EQ(toolLine(element, "ATB_PartSendTo"),
            "  ATB_PartSendTo | Send To | enabled 1 | visible 1 | checked 0 | sub SB_SendTo");
  EXPECT_EQ(toolLine(element, "ATB_UpdateSearch"),
            "  ATB_UpdateSearch | Update in &Search | enabled 0 | visible 1 | checked 0 | sub -");
  // An element library file in the list: Update in Search.
  const std::vector<std::string> library = bandTools(run.lines, "SB_ExpProperty", 2);
  EXPECT_EQ(toolLine(library, "ATB_UpdateSearch"),
            "  ATB_UpdateSearch | Update in &Search | enabled 1 | visible 1 | checked 0 | sub -");
  EXPECT_EQ(toolLine(library, "mnuCopy"), "  mnuCopy | &Copy | enabled 0 | visible 1 | checked 0 | sub -");
  // The project library node: no Update in Search, no rename of the project.
  const std::vector<std::string> project = bandTools(run.lines, "SB_ExpProperty", 3);
  EXPECT_EQ(toolLine(project, "ATB_UpdateSearch"),
            "  ATB_UpdateSearch | Update in &Search | enabled 0 | visible 1 | checked 0 | sub -");
  EXPECT_EQ(toolLine(project, "mnuViewSymbol"),
            "  mnuViewSymbol | View Symbol | enabled 1 | visible 0 | checked 0 | sub -");
}

TEST_F(KovhostMenuTest, ChosenCommandsReachTheViewerAndTheHost) {
  const ProgramRun run =
      runScript("tools",
                "click SYM|2|IC.SYMBOL\nselect SYM|3|1\nviewer\ntool mnuViewSymbol\nviewer\n"
                "tool ATB_EditSymbol\nclick PART|2|RESISTOR.PART\nselect PART|3|1\ntool ATB_EditPart\n"
                "tool ATB_PartSendToSch\ntool bogus\n");
  EXPECT_EQ(run.exitCode, 1) << run.out;  // the unknown tool
  EXPECT_EQ(countLines(run.lines, "Viewer none"), 1) << run.out;
  const auto command = std::find_if(run.lines.begin(), run.lines.end(), [](const std::string& line) {
    return line.rfind("Viewer command KOVSMBVIEWER,LIB,", 0) == 0;
  });
  ASSERT_NE(command, run.lines.end()) << run.out;
  EXPECT_NE(command->find("IC.SYMBOL"), std::string::npos) << *command;
  ASSERT_NE(command, run.lines.begin());
  EXPECT_EQ((command - 1)->rfind("Viewer symbol ", 0), 0u);
  EXPECT_EQ(countLines(run.lines, "NotifyServer KOVEXPLR SYMBOL"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "NotifyServer KOVEXPLR PART"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "NotifyServer KOVSCHED KOVSCHED,SENDTO"), 1) << run.out;
}

}  // namespace

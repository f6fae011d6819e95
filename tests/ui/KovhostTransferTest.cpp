// kovhost's transfer actions: cut, copy and paste with the focus where the user
// left it, and drag and drop onto the tree, through the host that keeps the
// drop records and answers the explorer's drop request.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KovhostTestSupport.h"

namespace {

using namespace kovhost_test;

class KovhostTransferTest : public KovhostTest {
 protected:
};

TEST_F(KovhostTransferTest, CopyAndCutPasteThroughTheHostsRecords) {
  const fs::path ws = copyWorkspace("paste");
  const std::vector<std::string> resistors = names(ws, "RESISTOR.PART");
  const std::vector<std::string> bulk = names(ws, "BULK.PART");
  ASSERT_GE(resistors.size(), 3u);
  ASSERT_GE(bulk.size(), 1u);
  const ProgramRun run = runScript("paste",
                                   // A paste with no records held: nothing happens.
                                   "setclipboard KOVWinXP|1234567899|PART|COPY\n"
                                   "click PART|2|CAPACITOR.PART\nfocus tree\npaste\n"
                                   // A copy, replaced by a later copy: the later records are pasted.
                                   "click PART|2|RESISTOR.PART\nfocus list\nselect PART|3|1\ncopy\n"
                                   "select PART|3|2,PART|3|3\ncopy\nclipboard\n"
                                   "click PART|2|CAPACITOR.PART\nfocus tree\npaste\n"
                                   // A cut moves and empties the clipboard.
                                   "click PART|2|BULK.PART\nfocus list\nselect PART|3|1\ncut\nclipboard\n"
                                   "click PART|2|IC.PART\nfocus tree\npaste\nclipboard\n",
                                   {}, ws);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(countLines(run.lines, "Clipboard KOVWinXP|1234567899|PART|COPY"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "Clipboard KOVWinXP|1234567899|PART|CUT|BULK.PART"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "Clipboard "), 1) << run.out;  // emptied after the move
  EXPECT_EQ(countLines(run.lines, "NotifyServer KOVWINXP KOVWINXP,DROP,KOVEXPLR"), 3) << run.out;

  const std::vector<std::string> capacitors = names(ws, "CAPACITOR.PART");
  EXPECT_FALSE(has(capacitors, resistors[0]));
  EXPECT_TRUE(has(capacitors, resistors[1]));
  EXPECT_TRUE(has(capacitors, resistors[2]));
  EXPECT_EQ(names(ws, "RESISTOR.PART"), resistors);  // a copy keeps the source
  EXPECT_TRUE(has(names(ws, "IC.PART"), bulk[0]));
  EXPECT_FALSE(has(names(ws, "BULK.PART"), bulk[0]));
  // The database follows: the moved element's row changed library.
  EXPECT_TRUE(has(rowNames(ws, "IC.PART"), bulk[0]));
  EXPECT_FALSE(has(rowNames(ws, "BULK.PART"), bulk[0]));
}

TEST_F(KovhostTransferTest, DragOntoATreeNode) {
  const fs::path ws = copyWorkspace("drag");
  const std::vector<std::string> resistors = names(ws, "RESISTOR.PART");
  ASSERT_GE(resistors.size(), 2u);
  const ProgramRun run = runScript("drag",
                                   "click PART|2|RESISTOR.PART\n"
                                   "drag PART|3|1 SYM|2|IC.SYMBOL copy\n"  // another kind: refused
                                   "drag PART|3|1 PART|2|CAPACITOR.PART copy\n"
                                   // The drop listed the target: back to the source.
                                   "click PART|2|RESISTOR.PART\n"
                                   "drag PART|3|2 PART|2|IC.PART move\n",
                                   {}, ws);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(countLines(run.lines, "DragOver SYM|2|IC.SYMBOL | effect 0"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "DragOver PART|2|CAPACITOR.PART | effect 1"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "DragOver PART|2|IC.PART | effect 2"), 1) << run.out;
  EXPECT_TRUE(has(names(ws, "CAPACITOR.PART"), resistors[0]));
  EXPECT_TRUE(has(names(ws, "RESISTOR.PART"), resistors[0]));
  EXPECT_TRUE(has(names(ws, "IC.PART"), resistors[1]));
  EXPECT_FALSE(has(names(ws, "RESISTOR.PART"), resistors[1]));
}

}  // namespace

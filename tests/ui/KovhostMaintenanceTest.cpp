// kovhost's maintenance actions: objects and libraries renamed through their
// labels, objects and library files deleted with the question answered, a new
// library named as it is created, and the library folder changed through the
// folder dialog; the files, the search sequences and the parts database are
// read back with kovlib.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KovhostTestSupport.h"

namespace {

using namespace kovhost_test;

// Adds three helpers that read results back after a script run: search sequences through kovlib,
// line counts by substring, and the profile text.
class KovhostMaintenanceTest : public KovhostTest {
 protected:
  // Runs "kovlib seq show" for one library kind such as PART and returns its output lines. Each
  // line is compared directly with library file names. A failed run is only recorded with EXPECT,
  // so the caller still gets whatever lines came back.
  std::vector<std::string> sequence(const fs::path& ws, const std::string& kind) {
    const ProgramRun run = runKovlib({"seq", "show", "--workspace", ws.string(), kind});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.lines;
  }
  // Counts the lines that contain part anywhere in them, not only at their start.
  static int countContaining(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
  }
  // Reads suite.ini in the workspace as one string, with its line ends kept so the callers can
  // search for "LibDir=...\n". A missing file gives an empty string.
  static std::string profileText(const fs::path& ws) {
    std::ifstream in(ws / "suite.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(KovhostMaintenanceTest, ObjectLabelRenamesTheObjectUnlessTheNameIsInvalidOrTaken) {
  const fs::path ws = copyWorkspace("rename-object");
  // Four objects are needed because indices 0 to 3 are used below. List item n of the library
  // corresponds to before[n-1], as the checks after the run show.
  const std::vector<std::string> before = names(ws, "RESISTOR.PART");
  ASSERT_GE(before.size(), 4u);
  ASSERT_TRUE(has(rowNames(ws, "RESISTOR.PART"), before[1]));
  // The script renames item 2 to R_RENAMED and tries two refused names on item 3. It then gives
  // item 4 the name of before[0], which already exists, and finally ends item 4's label with an
  // empty text.
  const ProgramRun run = runScript("rename-object",
                                   "click PART|2|RESISTOR.PART\n"
                                   "label PART|3|2 R_RENAMED\n"
                                   // A mark outside the allowed six, and a name too long: no change, no message.
                                   "label PART|3|3 BAD#NAME\n"
                                   "label PART|3|3 " +
                                       std::string(64, 'A') +
                                       "\n"
                                       // A name of the same library: the already-exists message, no change.
                                       "label PART|3|4 " +
                                       before[0] +
                                       "\n"
                                       // Escape.
                                       "label PART|3|4\n",
                                   {}, ws);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // Each label command prints one outcome line. Only the first label is taken. Item 3 is cancelled
  // twice, for the bad mark and the long name, and item 4 twice, for the duplicate and the escape.
  EXPECT_EQ(countLines(run.lines, "Label PART|3|2 taken"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "Label PART|3|3 cancelled"), 2) << run.out;
  EXPECT_EQ(countLines(run.lines, "Label PART|3|4 cancelled"), 2) << run.out;
  // Only the duplicate name raises a message box. The invalid names are refused without one, so
  // both counts are exactly 1.
  EXPECT_EQ(countContaining(run.lines, " already exists "), 1) << run.out;
  EXPECT_EQ(countContaining(run.lines, "MessageBox"), 1) << run.out;

  const std::vector<std::string> after = names(ws, "RESISTOR.PART");
  // The count is unchanged, so the accepted label renamed an object and did not add one.
  EXPECT_EQ(after.size(), before.size());
  EXPECT_TRUE(has(after, "R_RENAMED"));
  EXPECT_FALSE(has(after, before[1]));
  // Objects 0, 2 and 3 keep their names, because none of the refused labels changed anything.
  for (std::size_t i : {0u, 2u, 3u}) EXPECT_TRUE(has(after, before[i])) << before[i];
  // The rename reaches the parts database too: its rows carry the new name and no longer the old
  // one.
  const std::vector<std::string> rows = rowNames(ws, "RESISTOR.PART");
  EXPECT_TRUE(has(rows, "R_RENAMED"));
  EXPECT_FALSE(has(rows, before[1]));
}

TEST_F(KovhostMaintenanceTest, LibraryLabelRenamesTheFileTheSequenceAndTheRows) {
  const fs::path ws = copyWorkspace("rename-library");
  // The library's contents and database rows are captured now so they can be compared under the
  // new file name.
  const std::vector<std::string> capacitors = names(ws, "CAPACITOR.PART");
  const std::vector<std::string> rowsBefore = rowNames(ws, "CAPACITOR.PART");
  ASSERT_FALSE(rowsBefore.empty());
  const std::vector<std::string> seqBefore = sequence(ws, "PART");
  // The library's position in the PART search sequence is recorded so the renamed entry can be
  // expected at the same index.
  const auto at = std::find(seqBefore.begin(), seqBefore.end(), "CAPACITOR.PART");
  ASSERT_NE(at, seqBefore.end());
  const ProgramRun run = runScript("rename-library",
                                   "click PART|2|CAPACITOR.PART\n"
                                   // The extension word comes by itself.
                                   "label PART|2|CAPACITOR.PART Caps\n"
                                   // An empty label (Escape) leaves the library as it is.
                                   "label PART|2|IC.PART\n"
                                   "dump\n"
                                   // The sequence dialog shows the renamed entry and stores it.
                                   "searchseq accept\n",
                                   {}, ws);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // One accepted rename, and one escape that leaves IC.PART as it was.
  EXPECT_EQ(countLines(run.lines, "Label PART|2|CAPACITOR.PART taken"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "Label PART|2|IC.PART cancelled"), 1) << run.out;
  // The file is renamed on disk with its extension kept, although the label supplied only "Caps".
  EXPECT_FALSE(fs::exists(ws / "LIB" / "CAPACITOR.PART"));
  ASSERT_TRUE(fs::exists(ws / "LIB" / "Caps.PART"));
  EXPECT_TRUE(fs::exists(ws / "LIB" / "IC.PART"));
  // Objects and rows move with the file, and no rows remain under the old library name.
  EXPECT_EQ(names(ws, "Caps.PART"), capacitors);
  EXPECT_EQ(rowNames(ws, "Caps.PART"), rowsBefore);
  EXPECT_TRUE(rowNames(ws, "CAPACITOR.PART").empty());
  // Same place in the sequence, new name.
  std::vector<std::string> expected = seqBefore;
  // The index of at within seqBefore is computed by subtraction. Only that entry is replaced, so
  // the order of every other entry must stay the same.
  expected[static_cast<std::size_t>(at - seqBefore.begin())] = "Caps.PART";
  EXPECT_EQ(sequence(ws, "PART"), expected);
  const std::vector<Dump> dumps = parseDumps(run.lines);
  ASSERT_EQ(dumps.size(), 1u);
  // The dump is taken before the sequence dialog runs, and its tree already shows only the new
  // name.
  EXPECT_EQ(countContaining(dumps[0].tree, "PART|2|CAPACITOR.PART"), 0) << run.out;
  EXPECT_EQ(countContaining(dumps[0].tree, "PART|2|Caps.PART"), 1) << run.out;
}

TEST_F(KovhostMaintenanceTest, DeleteSelectedObjectsAsksOnceAndDeletesOnlyOnYes) {
  const fs::path ws = copyWorkspace("delete-objects");
  const std::vector<std::string> before = names(ws, "RESISTOR.PART");
  ASSERT_GE(before.size(), 4u);
  // The same two items, 2 and 3, which are before[1] and before[2], are selected twice. The first
  // delete is answered no and the second yes.
  const ProgramRun run = runScript("delete-objects",
                                   "click PART|2|RESISTOR.PART\nfocus list\n"
                                   "select PART|3|2,PART|3|3\nanswer no\ndelete\n"
                                   "select PART|3|2,PART|3|3\nanswer yes\ndelete\n",
                                   {}, ws);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // The question appears once per delete command, two in all, even though two objects are selected
  // each time.
  EXPECT_EQ(countContaining(run.lines, "Permanently Delete Selected Element(s)?"), 2) << run.out;
  const std::vector<std::string> after = names(ws, "RESISTOR.PART");
  // Only the round answered yes removes anything, so exactly the two selected objects are gone.
  EXPECT_EQ(after.size(), before.size() - 2);
  EXPECT_FALSE(has(after, before[1]));
  EXPECT_FALSE(has(after, before[2]));
  EXPECT_TRUE(has(after, before[0]));
  EXPECT_TRUE(has(after, before[3]));
  const std::vector<std::string> rows = rowNames(ws, "RESISTOR.PART");
  EXPECT_FALSE(has(rows, before[1]));
  EXPECT_FALSE(has(rows, before[2]));
}

TEST_F(KovhostMaintenanceTest, DeleteLibraryFileOnYesDropsFileNodeRowsAndSequenceEntry) {
  const fs::path ws = copyWorkspace("delete-library");
  ASSERT_FALSE(rowNames(ws, "CAPACITOR.PART").empty());
  // Tree focus makes delete act on the library node instead of list items. Each answer is followed
  // by a dump so both outcomes can be checked.
  const ProgramRun run = runScript("delete-library",
                                   "click PART|2|CAPACITOR.PART\nfocus tree\n"
                                   "answer no\ndelete\ndump\n"
                                   "answer yes\ndelete\ndump\n"
                                   "searchseq accept\n",
                                   {}, ws);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(countContaining(run.lines, "Are you sure you want to remove the library file"), 2) << run.out;
  EXPECT_FALSE(fs::exists(ws / "LIB" / "CAPACITOR.PART"));
  EXPECT_TRUE(fs::exists(ws / "LIB" / "RESISTOR.PART"));
  const std::vector<Dump> dumps = parseDumps(run.lines);
  // The first dump follows the declined delete and the second follows the accepted one.
  ASSERT_EQ(dumps.size(), 2u);
  // Declined: the node stays.
  EXPECT_EQ(countContaining(dumps[0].tree, "PART|2|CAPACITOR.PART"), 1) << run.out;
  EXPECT_EQ(countContaining(dumps[1].tree, "PART|2|CAPACITOR.PART"), 0) << run.out;
  // Accepting also clears the library's database rows and its search sequence entry, while
  // RESISTOR.PART remains everywhere.
  EXPECT_TRUE(rowNames(ws, "CAPACITOR.PART").empty());
  EXPECT_FALSE(has(sequence(ws, "PART"), "CAPACITOR.PART"));
  EXPECT_TRUE(has(sequence(ws, "PART"), "RESISTOR.PART"));
}

TEST_F(KovhostMaintenanceTest, NewLibraryIsCreatedInEditingAndNamedByItsLabel) {
  const fs::path ws = copyWorkspace("new-library");
  // "newlib 1" creates a symbol library and "newlib 0" an element library, as the Editing lines
  // below show. Each new library starts with a provisional name and enters label editing.
  const ProgramRun run = runScript("new-library",
                                   "newlib 1\nlabel SYM|2|NewSymbol1.SYMBOL Logic\n"
                                   // Escape keeps the provisional name; the next one counts on.
                                   "newlib 1\nlabel SYM|2|NewSymbol1.SYMBOL\n"
                                   "newlib 1\nlabel SYM|2|NewSymbol2.SYMBOL\n"
                                   "newlib 0\ndump\n",
                                   {}, ws);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // Two symbol libraries start as NewSymbol1. The first was renamed to Logic, which frees that
  // name again, and the third is counted on to NewSymbol2.
  EXPECT_EQ(countLines(run.lines, "Editing SYM|2|NewSymbol1.SYMBOL | NewSymbol1"), 2) << run.out;
  EXPECT_EQ(countLines(run.lines, "Editing SYM|2|NewSymbol2.SYMBOL | NewSymbol2"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "Editing PART|2|NewElement1.PART | NewElement1"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "Label SYM|2|NewSymbol1.SYMBOL taken"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "Label SYM|2|NewSymbol1.SYMBOL cancelled"), 1) << run.out;
  EXPECT_TRUE(fs::exists(ws / "LIB" / "Logic.SYMBOL"));
  EXPECT_TRUE(fs::exists(ws / "LIB" / "NewSymbol1.SYMBOL"));
  EXPECT_TRUE(fs::exists(ws / "LIB" / "NewSymbol2.SYMBOL"));
  // Only three symbol libraries were created, so no fourth provisional name exists.
  EXPECT_FALSE(fs::exists(ws / "LIB" / "NewSymbol3.SYMBOL"));
  EXPECT_TRUE(fs::exists(ws / "LIB" / "NewElement1.PART"));
  // A newly created library holds no objects, even after its rename.
  EXPECT_TRUE(names(ws, "Logic.SYMBOL").empty());
  const std::vector<Dump> dumps = parseDumps(run.lines);
  ASSERT_EQ(dumps.size(), 1u);
  // The renamed library shows in the tree under its new name. The element library from "newlib 0"
  // was never labelled, so it keeps its provisional name.
  EXPECT_EQ(countContaining(dumps[0].tree, "SYM|2|Logic.SYMBOL"), 1) << run.out;
  // The element library waits for its name, selected.
  EXPECT_EQ(countLines(dumps[0].tree, "PART|2|NewElement1.PART | NewElement1 *"), 1) << run.out;
}

TEST_F(KovhostMaintenanceTest, ChangeLibraryPathToAnotherFolderRebuildsTheSameFolderChangesNothing) {
  const fs::path ws = copyWorkspace("library-path");
  const fs::path other = ws / "LIB2";
  fs::create_directories(other);
  // The other folder holds a single library, a copy of IC.PART under a new name. The later checks
  // can therefore tell which folder is in use.
  fs::copy_file(ws / "LIB" / "IC.PART", other / "ONLY.PART");
  const std::string oldDir = (ws / "LIB").string();
  const std::vector<std::string> ic = names(ws, "IC.PART");
  ASSERT_FALSE(ic.empty());
  // Four chglibpath commands each open the folder dialog. The first has no folder queued, so it is
  // cancelled. The next two pick the current folder and a folder that does not exist. Only the
  // last picks LIB2.
  const ProgramRun run = runScript("library-path",
                                   "click PART|2|RESISTOR.PART\n"
                                   // Cancelled, the same folder and a folder that does not exist: nothing changes.
                                   "chglibpath\n"
                                   "folder " +
                                       oldDir +
                                       "\nchglibpath\n"
                                       "folder " +
                                       (ws / "NOWHERE").string() +
                                       "\nchglibpath\ndump\n"
                                       "folder " +
                                       other.string() + "\nchglibpath\ndump\n",
                                   {}, ws);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // Every chglibpath opens the dialog, including the three that end up changing nothing.
  EXPECT_EQ(countLines(run.lines, "BrowseForFolder Select Location of Library files"), 4) << run.out;
  const std::vector<Dump> dumps = parseDumps(run.lines);
  ASSERT_EQ(dumps.size(), 2u);
  // Unchanged: the library still selected and listed.
  EXPECT_EQ(countLines(dumps[0].tree, "PART|2|RESISTOR.PART | RESISTOR.PART *"), 1) << run.out;
  EXPECT_EQ(countContaining(dumps[0].tree, "ONLY.PART"), 0) << run.out;
  // The new folder: its libraries only, and it is saved.
  EXPECT_EQ(countContaining(dumps[1].tree, "PART|2|ONLY.PART"), 1) << run.out;
  // After the change the tree lists only LIB2's libraries, and RESISTOR.PART from the old folder
  // is gone.
  EXPECT_EQ(countContaining(dumps[1].tree, "PART|2|RESISTOR.PART"), 0) << run.out;
  // The new folder is written to the profile as a LibDir line ending in "\n".
  EXPECT_NE(profileText(ws).find("LibDir=" + other.string() + "\n"), std::string::npos) << profileText(ws);
  // kovlib reads the library folder from the profile too.
  EXPECT_EQ(names(ws, "ONLY.PART"), ic);
}

}  // namespace

// Copy and move between libraries: the clipboard, the paste test, the
// overwrite question, failures of the kernel on the way, objects of the open
// design, drag and drop, and the database rows of a run.
#include <string>
#include <vector>

#include "TransferTestSupport.h"
#include "partsdb/PartsDbTestSupport.h"

namespace kov::test {
namespace {

using maintenance::ClipboardText;
using maintenance::kModeCopy;
using maintenance::kModeMove;
using Outcome = maintenance::Transfer::Outcome;

// Each of the four kinds, 0 to 3, gets a CUT and a COPY text after the same fixed marker, which
// makes eight texts; kind 4 is out of range and gives an empty string. LibraryTypeCode gives kind
// 0 its own code, and kinds 1 to 3 share a second one.
TEST(ClipboardTextTest, EightFixedTexts) {
  const char* const kinds[] = {"PART", "SYM", "PKG", "PAD"};
  for (int kind = 0; kind < 4; ++kind) {
    EXPECT_EQ(ClipboardText(kind, true), std::string("KOVWinXP|1234567899|") + kinds[kind] + "|CUT");
    EXPECT_EQ(ClipboardText(kind, false), std::string("KOVWinXP|1234567899|") + kinds[kind] + "|COPY");
  }
  EXPECT_EQ(ClipboardText(4, false), "");
  EXPECT_STREQ(maintenance::LibraryTypeCode(0), "TavroDLL20");
  for (int kind = 1; kind < 4; ++kind) EXPECT_STREQ(maintenance::LibraryTypeCode(kind), "TavroSLL20");
}

// A cut appends the source library to the clipboard text and ghosts the selected list items. It
// replaces the link's drop results with one record per selected item and uploads once. A later
// copy adds no library, clears every ghost and again replaces the drop results.
TEST_F(TransferTest, CutGhostsTheSelectionAndCopyDoesNot) {
  listAndSelect("PART|2|A.PART", {"E1", "E3"});
  // The focus is on the list, and the records checked below come from its selected items, E1 and
  // E3.
  controls.form.setFocus(&controls.lvwLibList);
  transfer->CutToClipboard();
  EXPECT_EQ(desktop.clipboard, "KOVWinXP|1234567899|PART|CUT|A.PART");
  std::vector<std::string> ghosted;
  for (const auto& item : controls.lvwLibList.items())
    if (item->ghosted()) ghosted.push_back(item->text());
  EXPECT_EQ(ghosted, (std::vector<std::string>{"E1", "E3"}));
  ASSERT_EQ(ctx->link.dropResults.size(), 2u);
  // Each record holds kind 0, the object's name and the full path built by libPath, not the bare
  // file name.
  EXPECT_EQ(ctx->link.dropResults[0], (EXP_SEARCHRESULT{0, "E1", libPath("A.PART")}));
  EXPECT_EQ(ctx->link.dropResults[1].Name, "E3");
  EXPECT_EQ(uploads, 1);

  listAndSelect("PART|2|A.PART", {"E2"});
  transfer->CopyToClipboard();
  EXPECT_EQ(desktop.clipboard, "KOVWinXP|1234567899|PART|COPY");
  // Checks the items listed after the second listAndSelect. The ghosting left by the cut does not
  // survive the copy.
  for (const auto& item : controls.lvwLibList.items()) EXPECT_FALSE(item->ghosted()) << item->text();
  ASSERT_EQ(ctx->link.dropResults.size(), 1u);
  EXPECT_EQ(ctx->link.dropResults[0].Name, "E2");
  // The upload count rises by one for each cut or copy, whatever number of items is selected.
  EXPECT_EQ(uploads, 2);
}

// Paste needs the exact marker and a matching kind. A cut is refused only when the target is its
// source library, and the name is compared without case, so a.part matches A.PART. A copy into its
// own library is allowed. With the tree focused, the selected node must be a library. With the
// list focused, a selected object item stands for the listed library, while a selected library
// item is refused.
TEST_F(TransferTest, PasteTest) {
  struct Case {
    const char* what;
    std::string clipboard;
    bool treeFocus;
    std::string listed;  // the key clicked (fills the list)
    std::string node;    // the selected tree node afterwards
    std::string item;    // the selected list item's text ("" none)
    bool available;
  };
  const std::string copy = "KOVWinXP|1234567899|PART|COPY";
  const std::vector<Case> cases = {
      {"marker missing", "KOVWinXP|123|PART|COPY", true, "PART|2|B.PART", "PART|2|B.PART", "", false},
      {"plain text", "hello", true, "PART|2|B.PART", "PART|2|B.PART", "", false},
      {"kind mismatch", "KOVWinXP|1234567899|SYM|COPY", true, "PART|2|B.PART", "PART|2|B.PART", "", false},
      {"cut into its source", "KOVWinXP|1234567899|PART|CUT|a.part", true, "PART|2|A.PART", "PART|2|A.PART", "", false},
      {"cut into another library", "KOVWinXP|1234567899|PART|CUT|A.PART", true, "PART|2|B.PART", "PART|2|B.PART", "",
       true},
      {"copy into the same library", copy, true, "PART|2|A.PART", "PART|2|A.PART", "", true},
      {"tree: kind folder (level 1)", copy, true, "PART|1", "PART|1", "", false},
      {"tree: library (level 2)", copy, true, "PART|1", "PART|2|B.PART", "", true},
      {"list: library node", copy, false, "PART|2|A.PART", "PART|2|A.PART", "", true},
      {"list: object item (level 3)", copy, false, "PART|2|A.PART", "PART|1", "E1", true},
      {"list: library item (level 2)", copy, false, "PART|1", "PART|1", "B.PART", false},
      {"list: symbol library for elements", copy, false, "SYM|2|S1.SYMBOL", "SYM|2|S1.SYMBOL", "G1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // listAndSelect fills the list from one key. selectNode then moves the tree selection on its
    // own, so the list and the node can disagree, as several cases require.
    listAndSelect(c.listed, c.item.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.item});
    selectNode(c.node);
    if (!c.item.empty()) {
      ASSERT_NE(controls.lvwLibList.selectedItem(), nullptr);
    }
    // The two static_casts give the conditional one common pointer type.
    controls.form.setFocus(c.treeFocus ? static_cast<controls::Control*>(&controls.treLibTree)
                                       : static_cast<controls::Control*>(&controls.lvwLibList));
    desktop.clipboard = c.clipboard;
    EXPECT_EQ(transfer->PasteAvailable(), c.available);
  }
}

TEST_F(TransferTest, PasteOfACutMovesIntoTheSelectedLibraryAndEmptiesTheClipboard) {
  listAndSelect("PART|2|A.PART", {"E1", "E3"});
  transfer->CutToClipboard();
  // The drop data stored by the cut is emptied before the paste. The paste still moves E1 and E3
  // and sends exactly one DROP notification.
  ctx->link.dropData.clear();  // the host answers the paste's request
  clickKey("PART|2|B.PART");
  selectNode("PART|2|B.PART");
  controls.form.setFocus(&controls.treLibTree);
  ASSERT_TRUE(transfer->PasteAvailable());
  transfer->PasteFromClipboard();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "KOVWINXP KOVWINXP,DROP,KOVEXPLR"), 1);
  EXPECT_EQ(names("A.PART"), (std::vector<std::string>{"E2"}));
  EXPECT_EQ(names("B.PART"), (std::vector<std::string>{"E1", "E2", "E3"}));
  // E2 was not cut, so B keeps its own older copy and no question is asked.
  EXPECT_EQ(copyOf("B.PART", "E2"), "OLD");
  EXPECT_TRUE(asked.empty());
  // A cut's clipboard is emptied after the paste, so a second paste is not offered. A copy's
  // clipboard stays, as the next test shows.
  EXPECT_EQ(desktop.clipboard, "");
  EXPECT_FALSE(transfer->PasteAvailable());
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"E1", "E2", "E3"}));  // the target listed again
  EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
  EXPECT_EQ(controls.lvwLibList.mousePointer(), controls::MousePointer::Default);
  // The loaded copies left the design again.
  EXPECT_FALSE(inDesign(0, "E1"));
  EXPECT_FALSE(inDesign(0, "E3"));
}

// Both selected objects already exist in the target, so each one raises an overwrite question.
// With no answers queued, both end as skips and A.PART is unchanged.
TEST_F(TransferTest, CopyIntoTheSameLibraryAsksForEveryObject) {
  listAndSelect("PART|2|A.PART", {"E1", "E2"});
  controls.form.setFocus(&controls.lvwLibList);
  transfer->CopyToClipboard();
  transfer->PasteFromClipboard();
  ASSERT_EQ(asked.size(), 2u);
  // The question gives the verb, the quoted name, the kind and the full target path, then a
  // newline and "Overwrite anyway ?".
  EXPECT_EQ(asked[0], "Copying: 'E1' Element is already stored in lib:" + libPath("A.PART") + ".\nOverwrite anyway ?");
  EXPECT_EQ(transfer->lastRun().skipped, 2);
  EXPECT_EQ(names("A.PART"), (std::vector<std::string>{"E1", "E2", "E3"}));
  EXPECT_EQ(desktop.clipboard, "KOVWinXP|1234567899|PART|COPY");  // a copy stays on the clipboard
}

// Yes overwrites one object, and Yes to all overwrites the rest with no more questions. On a move,
// No leaves both copies where they are. Cancel stops the run: with Yes for E1 and Cancel at E2,
// only E1 leaves A, and E2 and E3 in B keep OLD.
TEST_F(TransferTest, OverwriteAnswers) {
  struct Case {
    const char* what;
    std::deque<int> answers;
    int mode;
    size_t questions;
    std::vector<std::string> targetCopies;  // E1, E2, E3 in B ("" missing)
    std::vector<std::string> sourceLeft;
    bool cancelled;
  };
  const std::vector<Case> cases = {
      {"yes", {host::kIdYes, host::kIdNo, host::kIdNo}, kModeCopy, 3, {"NEW", "OLD", "OLD"}, {"E1", "E2", "E3"}, false},
      {"yes to all asks no more", {host::kIdYesToAll}, kModeCopy, 1, {"NEW", "NEW", "NEW"}, {"E1", "E2", "E3"}, false},
      {"no on a move keeps both",
       {host::kIdNo, host::kIdYes, host::kIdNo},
       kModeMove,
       3,
       {"OLD", "NEW", "OLD"},
       {"E1", "E3"},
       false},
      {"cancel leaves the rest untouched",
       {host::kIdYes, host::kIdCancel},
       kModeMove,
       2,
       {"NEW", "OLD", "OLD"},
       {"E2", "E3"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both libraries are rebuilt for every case, since moves and overwrites change them.
    replaceLibrary("B.PART", {elementIn("E1", "OLD"), elementIn("E2", "OLD"), elementIn("E3", "OLD")});
    replaceLibrary("A.PART", {elementIn("E1", "NEW"), elementIn("E2", "NEW"), elementIn("E3", "NEW")});
    asked.clear();
    answers = c.answers;
    run({record("E1", "A.PART"), record("E2", "A.PART"), record("E3", "A.PART")}, "B.PART", 0, c.mode);
    EXPECT_EQ(asked.size(), c.questions);
    EXPECT_EQ((std::vector<std::string>{copyOf("B.PART", "E1"), copyOf("B.PART", "E2"), copyOf("B.PART", "E3")}),
              c.targetCopies);
    EXPECT_EQ(names("A.PART"), c.sourceLeft);
    EXPECT_EQ(transfer->lastRun().cancelled, c.cancelled);
    EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
  }
  // The cancelled run reported the records up to the cancelled one only.
  ASSERT_EQ(transfer->lastRun().records.size(), 2u);
  EXPECT_EQ(transfer->lastRun().records[1].outcome, Outcome::Cancelled);
  // rfind with position 0 tests for a prefix, so the last question asked was about moving E2.
  EXPECT_EQ(asked.back().rfind("Moving: 'E2'", 0), 0u);
}

// failOn(call, nth) makes the nth such kernel call fail. Every case raises one message box, and
// the first record keeps the same text. The failed count is 1, and the second object is still
// saved. When the delete fails on a move, the object ends up in both libraries.
TEST_F(TransferTest, KernelFailuresAreReportedAndTheRunGoesOn) {
  struct Case {
    const char* what;
    std::string call;
    int32_t nth;
    int kind;
    int mode;
    std::string message;            // the first message box
    std::vector<std::string> left;  // the source afterwards
    std::vector<std::string> target;
  };
  const std::string b = libPath("B.PART");
  const std::string s2 = libPath("S2.SYMBOL");
  // For the opens, the trace counts three E_OpenLibrary calls before the write: the target for the
  // existence test, the source, then the target again. So the write's open is the third.
  const std::vector<Case> cases = {
      {"element not loaded", "D_LoadDevice", 1, 0, kModeMove, "Can't find Element: E1", {"E1"}, {"E2", "E3"}},
      {"symbol not loaded", "S_LoadSymbol", 1, 1, kModeMove, "Can't find Symbol/Package: G1", {"G1"}, {"G2", "G9"}},
      // Opens: target (exists test), source, target to write.
      {"target not opened", "E_OpenLibrary", 3, 0, kModeMove, "Can't open library: " + b, {"E1"}, {"E2", "E3"}},
      {"element not saved",
       "D_SaveDevice",
       1,
       0,
       kModeMove,
       "Can't save Element: E1 in lib: " + b,
       {"E1"},
       {"E2", "E3"}},
      {"symbol not saved",
       "S_SaveSymbol",
       1,
       1,
       kModeMove,
       "Can't save Symbol/Package: G1 in lib: " + s2,
       {"G1"},
       {"G2", "G9"}},
      {"element not deleted",
       "E_DeleteLibObject",
       1,
       0,
       kModeMove,
       "Can't delete Element: E1 from disk library",
       {"E1"},
       {"E1", "E2", "E3"}},
      {"symbol not deleted",
       "E_DeleteLibObject",
       1,
       1,
       kModeMove,
       "Can't delete Symbol/Package: G1 from disk library",
       {"G1"},
       {"G1", "G2", "G9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool element = c.kind == 0;
    const std::string source = element ? "A.PART" : "S1.SYMBOL";
    const std::string target = element ? "B.PART" : "S2.SYMBOL";
    if (element) {
      // A holds no E2 and B holds only E2, so no overwrite question interrupts either object.
      replaceLibrary("A.PART", {elementIn("E1", "NEW"), elementIn("E3", "NEW")});
      replaceLibrary("B.PART", {elementIn("E2", "OLD")});
    } else {
      replaceLibrary("S1.SYMBOL", {symbolNamed("G1"), symbolNamed("G2")});
      replaceLibrary("S2.SYMBOL", {symbolNamed("G9")});
    }
    desktop.messageBoxes.clear();
    kernel.clear();
    kernel.failOn(c.call, c.nth);
    // The failing call is the first of its sort, so it falls on the first record, E1 or G1.
    run({record(element ? "E1" : "G1", source), record(element ? "E3" : "G2", source)}, target, c.kind, c.mode);
    // The fault is cleared before names() reads the libraries back through the kernel.
    kernel.clear();
    ASSERT_EQ(desktop.messageBoxes.size(), 1u);
    EXPECT_EQ(desktop.messageBoxes[0].prompt, c.message);
    EXPECT_EQ(names(source), c.left);
    EXPECT_EQ(names(target), c.target);
    EXPECT_EQ(transfer->lastRun().failed, 1);
    EXPECT_EQ(transfer->lastRun().records[0].message, c.message);
    EXPECT_EQ(transfer->lastRun().records[1].outcome, Outcome::Saved);
    EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
  }
}

// The missing library is reported once by its full path. The run goes on with the next record, and
// E1 still arrives in B from A.
TEST_F(TransferTest, MissingSourceLibraryIsReportedAndSkipped) {
  run({record("E1", "NONE.PART"), record("E1", "A.PART")}, "B.PART", 0, kModeCopy);
  EXPECT_EQ(prompts(), (std::vector<std::string>{"Source library not found : " + libPath("NONE.PART")}));
  EXPECT_EQ(names("B.PART"), (std::vector<std::string>{"E1", "E2"}));
}

// E1 already exists in A, so one question is asked and answered Yes. The object stays, and the
// deleted count is 0, so a move onto its own library does not remove the only copy.
TEST_F(TransferTest, MoveOntoItsOwnLibraryKeepsTheObject) {
  answers = {host::kIdYes};
  run({record("E1", "A.PART")}, "A.PART", 0, kModeMove);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(names("A.PART"), (std::vector<std::string>{"E1", "E2", "E3"}));
  EXPECT_EQ(transfer->lastRun().deleted, 0);
}

// A record with an empty library names an object of the open design. A copy stores the design's
// version, marked PRJ, in B and leaves the design untouched.
TEST_F(TransferTest, ProjectObjectsAsSource) {
  // Copy: the design keeps its objects.
  run({record("PE1", ""), record("PE2", "")}, "B.PART", 0, kModeCopy);
  EXPECT_EQ(names("B.PART"), (std::vector<std::string>{"E2", "PE1", "PE2"}));
  EXPECT_EQ(copyOf("B.PART", "PE1"), "PRJ");
  EXPECT_TRUE(inDesign(0, "PE1"));
  EXPECT_TRUE(inDesign(0, "PE2"));
  EXPECT_TRUE(desktop.questions.empty());

  // Move: PE1 is used on a sheet and the user keeps it; PE2 goes without a question.
  replaceLibrary("B.PART", {});
  desktop.questionAnswers = {false};
  // The record of kind 2 with "PROJECT LIBRARY" is handled as a design object as well. PE1 is
  // used, so its removal asks a question, and answering false keeps it in the design even though
  // it was copied to B. PE2 is unused and is removed without asking, which makes a deleted count
  // of 1.
  run({record("PE1", ""), EXP_SEARCHRESULT{2, "PE2", "PROJECT LIBRARY"}}, "B.PART", 0, kModeMove);
  ASSERT_EQ(desktop.questions.size(), 1u);
  EXPECT_EQ(desktop.questions[0].text,
            "Selected Element Used in Project\nDeleting this Part will cause NetList corruption\nDelete anyway ?");
  EXPECT_EQ(names("B.PART"), (std::vector<std::string>{"PE1", "PE2"}));
  EXPECT_TRUE(inDesign(0, "PE1"));
  EXPECT_FALSE(inDesign(0, "PE2"));
  EXPECT_EQ(transfer->lastRun().deleted, 1);

  // Answering yes removes the used one too.
  desktop.questionAnswers = {true};
  // Two questions are answered here. answers covers the overwrite of the PE1 already in B, and
  // questionAnswers covers the design question. The question count of 2 runs on from the earlier
  // move.
  answers = {host::kIdYes};  // B holds PE1 already
  run({record("PE1", "")}, "B.PART", 0, kModeMove);
  EXPECT_FALSE(inDesign(0, "PE1"));
  EXPECT_EQ(desktop.questions.size(), 2u);
}

// Drag start throws away the stale text format. The data then holds only kPartFormat, carrying the
// selected item's key, and the drop results and upload are filled as for a copy. A selected
// library item leaves the data empty.
TEST_F(TransferTest, DragStartOffersTheKeyInTheKindsFormat) {
  listAndSelect("PART|2|A.PART", {"E2"});
  controls::DragData data;
  data.setData(controls::kTextFormat, "stale");
  int effects = 0;
  transfer->lvwLibList_OLEStartDrag(data, effects);
  EXPECT_EQ(effects, static_cast<int>(0x80000003));
  EXPECT_EQ(data.formats(), (std::vector<int>{kPartFormat}));
  EXPECT_EQ(data.data(kPartFormat), controls.lvwLibList.selectedItem()->key());
  ASSERT_EQ(ctx->link.dropResults.size(), 1u);
  EXPECT_EQ(ctx->link.dropResults[0].Name, "E2");
  EXPECT_EQ(uploads, 1);

  // A library item carries no data.
  listAndSelect("PART|1", {"B.PART"});
  transfer->lvwLibList_OLEStartDrag(data, effects);
  EXPECT_TRUE(data.empty());
}

// A drop is refused when the kinds differ, when the node is a kind folder, when the key is a
// library's key rather than an object's, or when no node is under the point. A refused drop sets
// the effect to none, keeps the tree selection and sends nothing.
TEST_F(TransferTest, TreeDropChecksKindAndLevel) {
  listAndSelect("PART|2|A.PART", {"E1"});
  const std::string draggedKey = controls.lvwLibList.selectedItem()->key();
  controls::DragData data;
  int effects = 0;
  transfer->lvwLibList_OLEStartDrag(data, effects);
  controls::TreeNode* hit = nullptr;
  // The hit tester returns whatever hit holds, so each case picks the node under the drop point.
  controls.treLibTree.setHitTester([&](double, double) { return hit; });

  struct Case {
    const char* what;
    std::string node;
    std::string key;  // what the data carries
  };
  const std::vector<Case> refused = {
      {"element on a symbol library", "SYM|2|S1.SYMBOL", draggedKey},
      {"on a kind folder", "PART|1", draggedKey},
      {"a library dragged", "PART|2|B.PART", "PART|2|A.PART"},
      {"no node under the point", "", draggedKey},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    hit = c.node.empty() ? nullptr : controls.treLibTree.find(c.node);
    // The selection is set to A before each drop, so the check below shows that a refused drop
    // leaves it there.
    selectNode("PART|2|A.PART");
    controls::DragData offered;
    offered.setData(kPartFormat, c.key);
    controls::DragEvent event;
    event.data = &offered;
    event.effect = controls::kDropEffectCopy;
    transfer->treLibTree_OLEDragDrop(event);
    EXPECT_EQ(event.effect, controls::kDropEffectNone);
    ASSERT_NE(controls.treLibTree.selectedNode(), nullptr);
    EXPECT_EQ(controls.treLibTree.selectedNode()->key(), "PART|2|A.PART");
    EXPECT_TRUE(sent.empty());
  }
  EXPECT_EQ(names("S1.SYMBOL"), (std::vector<std::string>{"G1", "G2"}));

  // Accepted: a move onto B.
  hit = controls.treLibTree.find("PART|2|B.PART");
  controls::DragEvent event;
  event.data = &data;
  event.effect = controls::kDropEffectMove;
  transfer->treLibTree_OLEDragDrop(event);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), "KOVWINXP KOVWINXP,DROP,KOVEXPLR");
  EXPECT_EQ(names("B.PART"), (std::vector<std::string>{"E1", "E2"}));
  EXPECT_EQ(names("A.PART"), (std::vector<std::string>{"E2", "E3"}));
  EXPECT_EQ(view().currentNodeKey, "PART|2|B.PART");
  EXPECT_EQ(controls.treLibTree.selectedNode()->key(), "PART|2|B.PART");
  EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
}

// Here 120 objects are copied. The first repaint shows the status for M00050 with progress "51 of
// 120", and the second shows "101 of 120", so repaints come 50 records apart. The pointer is an
// hourglass at each repaint. When the run ends, the panel is cleared and the pointer is back to
// default.
TEST_F(TransferTest, LongRunsRepaintAndShowWhatTheyDo) {
  std::vector<kernel::LibObject> many;
  std::vector<EXP_SEARCHRESULT> records;
  for (int i = 1; i <= 120; ++i) {
    many.emplace_back(sampleElement(numberedName("M", i)));
    records.push_back(record(numberedName("M", i), "C.PART"));
  }
  replaceLibrary("C.PART", many);
  controls.staMessage.addPanel(catalogue::kProgressPanel);
  std::vector<std::string> statuses;
  std::vector<std::string> progress;
  desktop.onProcessEvents = [&] {
    statuses.push_back(status());
    progress.push_back(controls.staMessage.panelText(catalogue::kProgressPanel));
    EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Hourglass);
  };
  run(records, "B.PART", 0, kModeCopy);
  EXPECT_EQ(transfer->lastRun().saved, 120);
  // The count is 121: the 120 copies plus the E2 that B already held.
  EXPECT_EQ(names("B.PART").size(), 121u);
  ASSERT_GE(statuses.size(), 2u);
  EXPECT_EQ(statuses[0], "Copying Element M00050 from " + libPath("C.PART") + " to " + libPath("B.PART"));
  EXPECT_EQ(progress[0], "51 of 120");
  EXPECT_EQ(progress[1], "101 of 120");
  EXPECT_EQ(controls.staMessage.panelText(catalogue::kProgressPanel), "");
  EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
}

// Adds a parts database with one row each for E1 to E3 in A.PART. Every host notification is
// recorded in sent as "module command".
class TransferDatabaseTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    createPartsDatabase(
        "INSERT INTO PartFields (Name, Library, SSQOn, SSQNum) VALUES ('E1', 'A.PART', 0, 0), "
        "('E2', 'A.PART', 0, 0), ('E3', 'A.PART', 0, 0)");
    ctx->link.NotifyClass = [this](std::string& module, std::string& command) {
      sent.push_back(module + " " + command);
    };
  }
  std::vector<std::string> keys() {
    std::vector<std::string> out;
    // Rows are sorted by library, then by name, so the A.PART rows come before the B.PART rows.
    for (const DbRow& row :
         TestConnection(libDir / "Parts.abd").query("SELECT Name, Library FROM PartFields ORDER BY Library, Name"))
      out.push_back(row[0].value_or("") + "@" + row[1].value_or(""));
    return out;
  }
  // Counts the CLOSE_ACCESS broadcasts. A run that writes rows sends exactly one.
  int broadcasts() const { return static_cast<int>(std::count(sent.begin(), sent.end(), "KOVEXPLR All,CLOSE_ACCESS")); }
};

// A copy adds target rows and leaves the source rows. A move turns the source rows into target
// rows. A failed delete leaves the source row and still adds the target row. A symbol run touches
// no rows and broadcasts nothing.
TEST_F(TransferDatabaseTest, RowsFollowCopyAndMoveInOneTransaction) {
  run({record("E1", "A.PART"), record("E3", "A.PART")}, "B.PART", 0, kModeCopy);
  EXPECT_EQ(keys(), (std::vector<std::string>{"E1@A.PART", "E2@A.PART", "E3@A.PART", "E1@B.PART", "E3@B.PART"}));
  EXPECT_EQ(broadcasts(), 1);

  sent.clear();
  answers = {host::kIdYesToAll};
  run({record("E1", "A.PART"), record("E2", "A.PART"), record("E3", "A.PART")}, "B.PART", 0, kModeMove);
  EXPECT_EQ(keys(), (std::vector<std::string>{"E1@B.PART", "E2@B.PART", "E3@B.PART"}));
  EXPECT_EQ(broadcasts(), 1);

  // A failed delete leaves the source row; a symbol run writes no rows.
  sent.clear();
  replaceLibrary("A.PART", {elementIn("E9", "NEW")});
  TestConnection(libDir / "Parts.abd")
      .exec("INSERT INTO PartFields (Name, Library, SSQOn, SSQNum) VALUES ('E9', 'A.PART', 0, 0)");
  kernel.failOn("E_DeleteLibObject");
  run({record("E9", "A.PART")}, "B.PART", 0, kModeMove);
  kernel.clear();
  EXPECT_EQ(keys(), (std::vector<std::string>{"E9@A.PART", "E1@B.PART", "E2@B.PART", "E3@B.PART", "E9@B.PART"}));
  sent.clear();
  run({record("G1", "S1.SYMBOL")}, "S2.SYMBOL", 1, kModeMove);
  EXPECT_EQ(broadcasts(), 0);
}

// The library finds names without case, and so do the rows: an overwrite by a
// name that differs only in case leaves one row, under the incoming name.
TEST_F(TransferDatabaseTest, OverwriteByANameInOtherCaseLeavesOneRow) {
  // The lowercase e1 in B is found by the incoming E1, so one question is asked. After Yes, B
  // holds a single E1, and one row remains under the incoming name.
  replaceLibrary("B.PART", {elementIn("e1", "OLD")});
  TestConnection(libDir / "Parts.abd")
      .exec("INSERT INTO PartFields (Name, Library, SSQOn, SSQNum) VALUES ('e1', 'B.PART', 0, 0)");
  answers = {host::kIdYes};
  run({record("E1", "A.PART")}, "B.PART", 0, kModeCopy);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(names("B.PART"), std::vector<std::string>{"E1"});
  EXPECT_EQ(keys(), (std::vector<std::string>{"E1@A.PART", "E2@A.PART", "E3@A.PART", "E1@B.PART"}));
}

}  // namespace
}  // namespace kov::test

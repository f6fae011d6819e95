/*
 * Tests for the small controls: check lists, grids, tab strips, combo boxes, status bars, text
 * boxes, buttons and forms. Each test drives a control through its programmatic setters and
 * through its user* entry points. In the cases checked, only the user* calls raise the form-facing
 * handlers such as onClick, onItemCheck or onAfterEdit. A ControlObserver attached with
 * setObserver hears each change as a ControlChange. Out-of-range indexes are expected to be
 * ignored, or to read as empty or false. SampleForm groups tagged controls so that a localisation
 * pass can walk a form and all of its controls.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/Bands.h"
#include "controls/Button.h"
#include "controls/CheckList.h"
#include "controls/ComboBox.h"
#include "controls/Form.h"
#include "controls/Grid.h"
#include "controls/Label.h"
#include "controls/ListModel.h"
#include "controls/StatusBar.h"
#include "controls/TabStrip.h"
#include "controls/TextBox.h"
#include "controls/TreeModel.h"

namespace kov::controls {
namespace {

// Stores every ControlChange a control reports, in arrival order, so tests can compare the exact
// sequence of notifications, not just the final state.
class ChangeRecorder : public ControlObserver {
 public:
  std::vector<ControlChange> changes;
  void controlChanged(const Control&, ControlChange change) override { changes.push_back(change); }
};

// Starting order is B.PART (checked), A.PART (checked), C.PART (unchecked). swapEntries(2, 1)
// gives B, C (unchecked), A (checked), so the check state moves with the text. The current entry
// is set again explicitly afterwards, so this test does not rely on swapEntries to move it.
TEST(CheckListTest, MovingAnEntrySwapsTextAndCheck) {
  CheckList list("lstSearchSeq", 0);
  list.add("B.PART", true);
  list.add("A.PART", true);
  list.add("C.PART");
  list.setListIndex(2);

  list.swapEntries(2, 1);
  list.setListIndex(1);

  EXPECT_EQ(list.text(1), "C.PART");
  EXPECT_FALSE(list.checked(1));
  EXPECT_EQ(list.text(2), "A.PART");
  EXPECT_TRUE(list.checked(2));
  EXPECT_EQ(list.listIndex(), 1);
  // Index 3 is one past the end and -1 is before the start; both read as empty text and unchecked
  // rather than failing.
  EXPECT_EQ(list.text(3), "");
  EXPECT_FALSE(list.checked(-1));
  list.swapEntries(0, 3);  // out of range: nothing
  EXPECT_EQ(list.text(0), "B.PART");
}

TEST(CheckListTest, UserEventsCarryTheEntry) {
  CheckList list("lstOptions", 1);
  list.add("Library", true);
  list.add("FullName", false);
  std::vector<std::string> events;
  // userToggleCheck flips the entry before this handler runs, so the handler reads the new state:
  // entry 1 goes false to true ("check 1=1") and entry 0 goes true to false ("check 0=0").
  list.onItemCheck = [&](int index) {
    events.push_back("check " + std::to_string(index) + "=" + std::to_string(list.checked(index)));
  };
  list.onClick = [&] { events.push_back("click " + std::to_string(list.listIndex())); };

  list.userToggleCheck(1);
  list.userToggleCheck(0);
  list.userClickEntry(1);
  // There is no entry 7, so this click changes nothing and raises no event; the event list holds
  // only three items.
  list.userClickEntry(7);

  EXPECT_EQ(events, (std::vector<std::string>{"check 1=1", "check 0=0", "click 1"}));
  list.setAllChecked(true);
  EXPECT_TRUE(list.checked(0) && list.checked(1));
  // The click made entry 1 current; removing that last entry moves the current index back to 0,
  // the new last entry. clear() then leaves no current entry, which reads as -1.
  list.remove(1);
  EXPECT_EQ(list.listIndex(), 0) << "the current entry follows a removal at the end";
  list.clear();
  EXPECT_EQ(list.listIndex(), -1);
}

TEST(GridTest, ValidationRewritesOrRefusesAnEdit) {
  Grid grid("TvrOptions");
  grid.resize(2, 2);
  grid.setCell(0, 0, "Display Mode");
  grid.setChoices(0, 1, {"Show Pages", "Show All"});
  grid.setCell(0, 1, "Show All");
  grid.setCell(1, 0, "Items in Page");
  grid.setCell(1, 1, "50");
  // Both outcomes are shown here: the handler may rewrite the text and still accept it (20000 is
  // stored as 50), or it may set cancel to refuse the edit (cell 0,0).
  grid.onValidateEdit = [](int row, int column, std::string& text, bool& cancel) {
    if (row == 1 && column == 1 && text == "20000") text = "50";
    cancel = row == 0 && column == 0;
  };
  std::vector<std::string> after;
  // Runs only for accepted edits and reads the stored cell, so it sees the rewritten "50" and not
  // "20000".
  grid.onAfterEdit = [&](int row, int column) { after.push_back(grid.cell(row, column)); };

  // userEditCell returns true only when the edit is stored; a cancelled edit and a cell outside
  // the 2x2 grid both return false and leave the cells unchanged.
  EXPECT_TRUE(grid.userEditCell(1, 1, "20000"));
  EXPECT_FALSE(grid.userEditCell(0, 0, "renamed"));
  EXPECT_FALSE(grid.userEditCell(5, 0, "outside"));

  EXPECT_EQ(grid.cell(1, 1), "50");
  EXPECT_EQ(grid.cell(0, 0), "Display Mode");
  EXPECT_EQ(after, (std::vector<std::string>{"50"}));
  // "Show All" is entry 1 of the choices set on cell (0,1). Cell (1,1) has no choice list, so its
  // index is -1 and its choices are empty.
  EXPECT_EQ(grid.choiceIndex(0, 1), 1);
  EXPECT_EQ(grid.choiceIndex(1, 1), -1);
  EXPECT_TRUE(grid.choices(1, 1).empty());
}

TEST(GridTest, ResizeKeepsTheCellsThatStay) {
  Grid grid("grid");
  grid.resize(2, 3);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) grid.setCell(r, c, std::to_string(r) + std::to_string(c));
  grid.setCurrentCell(1, 2);

  // Going from 2x3 to 3x2 keeps every cell that exists in both shapes. Column 2 is dropped, so
  // (1,2) reads empty, and the new row 2 starts empty. The current cell was (1,2), which is gone,
  // so the grid has no current cell until the user selects one.
  grid.resize(3, 2);

  EXPECT_EQ(grid.cell(0, 1), "01");
  EXPECT_EQ(grid.cell(1, 1), "11");
  EXPECT_EQ(grid.cell(1, 2), "");
  EXPECT_EQ(grid.cell(2, 0), "");
  EXPECT_EQ(grid.currentRow(), -1) << "the current cell left the grid";
  grid.userSelectCell(2, 1);
  EXPECT_EQ(grid.currentRow(), 2);
  EXPECT_EQ(grid.currentColumn(), 1);
}

// Filling many entries or cells tells a view once, so that redrawing stays
// linear in the entries.
TEST(BulkFillTest, CheckListAndGridTellTheViewOncePerFill) {
  // setEntries replaces the whole list, including the old entry, and reports a single Content
  // change. It also drops the current entry, so listIndex reads -1. Even indexes are checked: 998
  // is checked and 999 is not.
  constexpr int kEntries = 1000;
  CheckList list("lstOptions", 0);
  ChangeRecorder listChanges;
  list.setObserver(&listChanges);
  list.add("old", true);
  list.setListIndex(0);
  listChanges.changes.clear();
  std::vector<CheckListEntry> entries;
  for (int i = 0; i < kEntries; ++i) entries.push_back({"E" + std::to_string(i), i % 2 == 0});
  list.setEntries(entries);
  EXPECT_EQ(listChanges.changes, std::vector<ControlChange>{ControlChange::Content});
  ASSERT_EQ(list.count(), kEntries);
  EXPECT_EQ(list.text(999), "E999");
  EXPECT_TRUE(list.checked(998));
  EXPECT_FALSE(list.checked(999));
  EXPECT_EQ(list.listIndex(), -1) << "the old current entry went with its list";

  Grid grid("TvrOptions");
  ChangeRecorder gridChanges;
  grid.setObserver(&gridChanges);
  // Updates nest. Only the outermost endUpdate reports, and it sends one Content change for the
  // resize, the 1000 cell writes and the setChoices call together.
  grid.beginUpdate();
  grid.resize(kEntries, 2);
  grid.beginUpdate();  // nested
  for (int r = 0; r < kEntries; ++r) grid.setCell(r, 1, std::to_string(r));
  grid.endUpdate();
  EXPECT_TRUE(gridChanges.changes.empty()) << "the inner end tells nothing";
  grid.setChoices(0, 1, {"Show Pages", "Show All"});
  grid.endUpdate();
  EXPECT_EQ(gridChanges.changes, std::vector<ControlChange>{ControlChange::Content});
  EXPECT_EQ(grid.cell(999, 1), "999");
  // An update without changes tells nothing; outside one every change is told.
  grid.beginUpdate();
  grid.endUpdate();
  grid.setCell(0, 0, "Display Mode");
  // The two changes are the Content change from the fill and the one from setCell outside any
  // update; the empty begin/end pair added nothing.
  EXPECT_EQ(gridChanges.changes.size(), 2u);
}

TEST(TabStripTest, FirstTabIsSelectedAndUserChoiceRaisesClick) {
  TabStrip tabs("tabSearchSeq");
  // A strip without tabs has no selection; adding the first tab selects it, as the check after the
  // loop shows.
  EXPECT_EQ(tabs.selectedIndex(), -1);
  for (const char* caption : {"Element", "Symbol", "Package", "Padstack"}) tabs.addTab(caption);
  int clicks = 0;
  tabs.onClick = [&] { ++clicks; };

  EXPECT_EQ(tabs.selectedIndex(), 0);
  tabs.setSelectedIndex(2);
  // Index 9 is out of range and is ignored, so tab 2 stays selected. Neither programmatic call
  // raises onClick; only userSelectTab does.
  tabs.setSelectedIndex(9);
  EXPECT_EQ(tabs.selectedIndex(), 2);
  EXPECT_EQ(clicks, 0);
  tabs.userSelectTab(1);
  EXPECT_EQ(tabs.selectedIndex(), 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(tabs.tabCaption(3), "Padstack");
}

TEST(ComboBoxTest, TextAndChosenEntryFollowEachOther) {
  ComboBox combo("cboSyms");
  combo.add("SYM_A");
  combo.add("SYM_B");
  // Choosing an entry copies its text into the box. Setting text that matches an entry selects
  // that entry, and any other text leaves no entry chosen (-1).
  combo.setListIndex(1);
  EXPECT_EQ(combo.text(), "SYM_B");
  combo.setText("SYM_A");
  EXPECT_EQ(combo.listIndex(), 0);
  combo.setText("other");
  EXPECT_EQ(combo.listIndex(), -1);
  int clicks = 0;
  combo.onClick = [&] { ++clicks; };
  // There is no entry 5, so only userSelect(0) raises onClick, and it also puts the entry text
  // into the box.
  combo.userSelect(5);
  combo.userSelect(0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(combo.text(), "SYM_A");
}

TEST(StatusBarTest, PanelsByKey) {
  StatusBar status("staMessage");
  // addPanel returns the new panel's index, or -1 when the key is already used. Lookups by an
  // unknown key fail: setPanelText returns false and panelText returns empty.
  EXPECT_EQ(status.addPanel("MSG1", "", 4000), 0);
  EXPECT_EQ(status.addPanel("MSG1"), -1);
  EXPECT_TRUE(status.setPanelText("MSG1", "3 Object(s) Selected"));
  EXPECT_FALSE(status.setPanelText("MSG2", "x"));
  EXPECT_EQ(status.panelText("MSG1"), "3 Object(s) Selected");
  EXPECT_EQ(status.panelText("MSG2"), "");
  EXPECT_EQ(status.panel("MSG1")->width, 4000);
}

TEST(TextBoxTest, KeysAndEditsReachTheForm) {
  TextBox box("txtBrwse");
  std::vector<std::string> events;
  // The handler may rewrite key.keyCode, and userKeyDown returns the code left after the handler.
  // Setting it to 0 swallows Return, while 'A' passes through unchanged. Selecting all of "2"
  // gives a selection starting at 0 with length 1.
  box.onKeyDown = [&](KeyEvent& key) {
    if (key.keyCode == kKeyReturn) {
      events.push_back("enter " + box.text());
      box.selectAll();
      key.keyCode = 0;
    }
  };
  box.onChange = [&] { events.push_back("change " + box.text()); };
  // The handler zeroes any non-digit, so userKeyPress returns 0 for 'x' and '7' for '7'.
  box.onKeyPress = [](int& ascii) {
    if (ascii < '0' || ascii > '9') ascii = 0;
  };

  // setText raises no onChange; only userEdit does, so the first event is "change 2".
  box.setText("1");  // programmatic: no event
  box.userEdit("2");
  EXPECT_EQ(box.userKeyDown(kKeyReturn, 0), 0);
  EXPECT_EQ(box.userKeyDown('A', kShiftMask), 'A');
  EXPECT_EQ(box.userKeyPress('x'), 0);
  EXPECT_EQ(box.userKeyPress('7'), '7');

  EXPECT_EQ(events, (std::vector<std::string>{"change 2", "enter 2"}));
  EXPECT_EQ(box.selStart(), 0u);
  EXPECT_EQ(box.selLength(), 1u);
}

TEST(ButtonTest, ClickOnlyWhenUsable) {
  Button button("cmdBrwse", 2);
  int clicks = 0;
  button.onClick = [&] { ++clicks; };
  // userClick returns whether onClick ran. A disabled button or a hidden button refuses the click,
  // so only the first call counts.
  EXPECT_TRUE(button.userClick());
  button.setEnabled(false);
  EXPECT_FALSE(button.userClick());
  button.setEnabled(true);
  button.setVisible(false);
  EXPECT_FALSE(button.userClick());
  EXPECT_EQ(clicks, 1);
}

// A form like the search sequence dialog, walked as localisation walks it.
class SampleForm : public Form {
 public:
  // Tags serve as translation keys. The label has a caption but no tag, and the list has a tag but
  // cannot show a caption. The two cmdUp buttons share a name and differ only by index, so looking
  // them up needs that index. All eight controls are registered with addControl.
  SampleForm() : Form("frmSearchSeq") {
    setTag("5043");
    setCaption("Library Search Sequence");
    ok.setCaption("Accept");
    ok.setTag("99177");
    cancel.setCaption("Cancel");
    cancel.setTag("99388");
    label.setCaption("no tag");
    list.setTag("123");  // a control without a caption keeps none
    for (Control* c : std::initializer_list<Control*>{&ok, &cancel, &label, &list, &tree, &bands, &up0, &up1})
      addControl(*c);
  }
  Button ok{"cmdOk"};
  Button cancel{"cmdCancel"};
  Label label{"lblDisp"};
  ListModel list{"lvwList"};
  TreeModel tree{"treTree"};
  Bands bands{"atvSearchSeq"};
  Button up0{"cmdUp", 0};
  Button up1{"cmdUp", 1};
};

TEST(FormTest, LocalisationWalksEveryControl) {
  SampleForm form;
  const std::map<std::string, std::string> german{
      {"5043", "Bibliothekssuchfolge"}, {"99177", "Annehmen"}, {"123", "nie"}};
  const ControlFont font{"Arial", 8, 161, false};

  // Every control gets the font. A caption is replaced only when the control has a tag, can show a
  // caption, and its tag has a translation; otherwise the caption is left as it was.
  auto localise = [&](Control& c) {
    c.setFont(font);
    if (c.tag().empty() || !c.hasCaption()) return;
    auto it = german.find(c.tag());
    if (it != german.end()) c.setCaption(it->second);
  };
  localise(form);
  for (Control* c : form.controls()) localise(*c);

  EXPECT_EQ(form.caption(), "Bibliothekssuchfolge");
  EXPECT_EQ(form.ok.caption(), "Annehmen");
  EXPECT_EQ(form.cancel.caption(), "Cancel") << "no translation: the default stays";
  EXPECT_EQ(form.label.caption(), "no tag");
  // Tag "123" has the translation "nie", but the list cannot show a caption, so its caption stays
  // empty.
  EXPECT_EQ(form.list.caption(), "");
  for (Control* c : form.controls()) EXPECT_EQ(c->font(), font) << c->name();
  EXPECT_EQ(form.controls().size(), 8u);
  EXPECT_EQ(form.control("cmdUp", 1), &form.up1);
  // A lookup by name alone reaches neither cmdUp button, while cmdOk, created without an index, is
  // found by name alone.
  EXPECT_EQ(form.control("cmdUp"), nullptr);
  EXPECT_EQ(form.control("cmdOk"), &form.ok);
}

TEST(FormTest, StateFocusAndClose) {
  SampleForm form;
  ChangeRecorder recorder;
  form.setObserver(&recorder);
  EXPECT_FALSE(form.visible()) << "a form starts hidden";

  // Each setter reports one change, in call order. The second setTopmost(true) keeps the same
  // value and reports nothing, so exactly five changes are expected.
  form.move(0, 0, 7300, 4100);
  form.setWindowState(WindowState::Minimized);
  form.setTopmost(true);
  form.setFocus(&form.list);
  form.setMousePointer(MousePointer::Hourglass);
  form.setTopmost(true);

  EXPECT_EQ(recorder.changes,
            (std::vector<ControlChange>{ControlChange::Geometry, ControlChange::WindowState, ControlChange::Topmost,
                                        ControlChange::Focus, ControlChange::MousePointer}));
  EXPECT_TRUE(form.hasFocus(form.list));
  EXPECT_EQ(form.width(), 7300);

  bool refuse = true;
  // Setting cancel in onQueryUnload refuses the close. userRequestClose returns true only when the
  // form may close.
  form.onQueryUnload = [&](bool& cancel) { cancel = refuse; };
  EXPECT_FALSE(form.userRequestClose());
  refuse = false;
  EXPECT_TRUE(form.userRequestClose());
}

TEST(ControlTest, SplitterDropReachesTheTarget) {
  Control splitter("picSep");
  TreeModel tree("treLibTree");
  tree.move(0, 0, 2000, 3000);
  std::string dropped;
  // userDragDrop passes the source control and the drop point to onDragDrop. The handler adds
  // tree.left(), which is 0 after the move, to x, so 0 + 1500 gives "picSep at 1500".
  tree.onDragDrop = [&](Control& source, double x, double) {
    dropped = source.name() + " at " + std::to_string(static_cast<int>(tree.left() + x));
  };
  tree.userDragDrop(splitter, 1500, 10);
  EXPECT_EQ(dropped, "picSep at 1500");
}

}  // namespace
}  // namespace kov::controls

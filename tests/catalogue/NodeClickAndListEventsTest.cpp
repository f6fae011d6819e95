// Node clicks (busy guard, options, hooks), the list's events, the list style,
// the refresh and the pane layout.
#include "catalogue/CatalogueTestSupport.h"
#include "catalogue/PaneLayout.h"

namespace kov::test {
namespace {

// Fixture with three libraries: A.PART with 3 elements, B.PART with 60 (more than the 50 shown per
// page), and a one-symbol library. The tree is built after they are written, so each has a node to
// click; a library written later only gets a node after RefreshExplorer.
class NodeClickTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    writeElements("A.PART", 3);
    writeElements("B.PART", 60);
    writeLibrary("S.SYMBOL", kernel::LibType::Symbol, {kernel::Symbol{"S1", "d", {}, {}}});
    catalogue->InitExplorer();
  }
  controls::TreeModel& tree() { return controls.treLibTree; }
  controls::ListModel& list() { return controls.lvwLibList; }
  // Goes through the tree's user click, so the node-click handler runs as it would for a real
  // click. Only keys that have a tree node can be passed, because the found node is dereferenced
  // without a check.
  void click(const std::string& key) { tree().userClickNode(*tree().find(key)); }
};

// While the explorer counts as busy, node clicks, a refresh and Shift+End all leave the view, the
// list and the preview count as they were. Once the busy flag is cleared, the same click lists
// B.PART.
TEST_F(NodeClickTest, BusyExplorerIgnoresNodeClicks) {
  click("PART|2|A.PART");
  // With the last argument true the explorer is busy; the later call with false releases it.
  host::PublishExplorerState(ctx->services, ctx->link, true, true);
  const int previewsBefore = previews;
  click("PART|2|B.PART");
  EXPECT_EQ(view().currentNodeKey, "PART|2|A.PART");
  EXPECT_EQ(list().count(), 3u);
  EXPECT_EQ(previews, previewsBefore);
  catalogue->RefreshExplorer();
  EXPECT_EQ(view().currentNodeKey, "PART|2|A.PART");
  list().item(0).setSelected(true);
  // When not busy this would show the selection count (see ShiftEndShowsTheSelectionCount); here
  // the found-count status stays.
  list().userKeyUp(controls::kKeyEnd, controls::kShiftMask);
  EXPECT_EQ(status(), " 3 Element(s) found ");
  host::PublishExplorerState(ctx->services, ctx->link, true, false);
  click("PART|2|B.PART");
  EXPECT_EQ(view().currentNodeKey, "PART|2|B.PART");
  // 60 elements at 50 per page: the first page holds 50.
  EXPECT_EQ(list().count(), 50u);
  EXPECT_EQ(previews, previewsBefore + 1);
}

// The middle field of a key is the node level: 1 is a kind folder, 2 a library, 4 the project
// library. S.SYMBOL is listed under T2K_SCHLIBS in the profile, so it counts as a system library.
TEST_F(NodeClickTest, ClickSetsTheViewStateByLevel) {
  std::vector<bool> restrictions;
  catalogue->hooks.RestrictLibraryTools = [&](bool system) { restrictions.push_back(system); };
  writeProfile("[T2K_SCHLIBS]\n1=S.SYMBOL\n");
  reloadProfile();

  struct Case {
    const char* key;
    const char* kindTag;
    const char* library;
    bool project;
    bool system;
    int listedKind;
    std::size_t items;
  };
  // The kind folder lists its libraries plus the project library item, 3 in all, and counts as
  // system because its library name is empty.
  const Case cases[] = {{"PART|1", "PART", "", false, true, 0, 3},  // the kind folder: an empty library name
                        {"PART|2|B.PART", "PART", "B.PART", false, false, 1, 50},
                        {"PART|4|(PROJECT LIBRARY)", "PART", "", true, true, 1, 0},
                        {"SYM|2|S.SYMBOL", "SYM", "S.SYMBOL", false, true, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    restrictions.clear();
    click(c.key);
    EXPECT_EQ(view().currentNodeKey, c.key);
    EXPECT_EQ(view().currentKindTag, c.kindTag);
    EXPECT_EQ(view().currentLibrary, c.library);
    EXPECT_EQ(view().projectLibrary, c.project);
    EXPECT_EQ(view().systemLibrary, c.system);
    EXPECT_EQ(view().listedKind, c.listedKind);
    EXPECT_EQ(list().count(), c.items);
    // The restriction hook fires once exactly when the node is the project library or a system
    // library, and it gets the system flag. The project library passes true because its system
    // flag is set too.
    EXPECT_EQ(restrictions.size(), (c.project || c.system) ? 1u : 0u);
    if (!restrictions.empty()) {
      EXPECT_EQ(restrictions[0], c.system);
    }
  }

  // A key without "|" only becomes the current key.
  catalogue->NodeClick("LOOSE");
  // The kind tag and the list keep what the last case, SYM|2|S.SYMBOL with its 1 item, left there.
  EXPECT_EQ(view().currentNodeKey, "LOOSE");
  EXPECT_EQ(view().currentKindTag, "SYM");
  EXPECT_EQ(list().count(), 1u);
}

// Explorer options are read again at each click. Reloading them alone changes nothing until the
// next click, which then pages 60 elements by 25 into 3 pages (25, 25, 10).
TEST_F(NodeClickTest, OptionsAreReadAtEveryClick) {
  click("PART|2|B.PART");
  EXPECT_EQ(view().itemsPerPage, 50);
  writeProfile("[Explorer General Options]\nNumber= 2\n1=Display Mode,0\n2=Items in Page,25\n");
  catalogue->LoadExplorerOptions();
  EXPECT_EQ(list().count(), 50u);  // nothing changes before the next click
  click("PART|2|B.PART");
  EXPECT_EQ(view().itemsPerPage, 25);
  EXPECT_EQ(view().pageCount, 3);
  EXPECT_EQ(list().count(), 25u);
  // A page of 0 is brought back to 1 by the next click.
  view().currentPage = 0;
  click("PART|2|B.PART");
  EXPECT_EQ(view().currentPage, 1);
}

TEST_F(NodeClickTest, DoubleClickOpensLibraryItemsInTheTree) {
  click("PART|1");
  ASSERT_EQ(itemTexts(), (std::vector<std::string>{"A.PART", "B.PART", "(PROJECT LIBRARY)"}));
  // Focus starts on the list so the test can see the double click move it to the tree.
  controls.form.setFocus(&list());
  list().userClickItem(*list().find("PART|2|B.PART"));
  list().userDoubleClick();
  EXPECT_EQ(view().currentNodeKey, "PART|2|B.PART");
  EXPECT_EQ(tree().selectedNode()->key(), "PART|2|B.PART");
  EXPECT_TRUE(controls.form.hasFocus(tree()));
  ASSERT_EQ(list().count(), 50u);

  // An object item does nothing.
  controls.form.setFocus(&list());
  // Item 3 of B.PART's listing is an object item (key PART|3|n), not a library.
  list().userClickItem(list().item(3));
  list().userDoubleClick();
  EXPECT_EQ(view().currentNodeKey, "PART|2|B.PART");
  EXPECT_EQ(list().count(), 50u);
  EXPECT_TRUE(controls.form.hasFocus(list()));

  // The project library item opens the project library.
  click("PART|1");
  list().userClickItem(*list().find("PART|4|(PROJECT LIBRARY)"));
  list().userDoubleClick();
  EXPECT_EQ(tree().selectedNode()->key(), "PART|4|(PROJECT LIBRARY)");
  EXPECT_TRUE(view().projectLibrary);

  // A package library has no tree node, but its item lists it.
  writeLibrary("P.PACKAGE", kernel::LibType::Symbol, {kernel::Package{"SO8", "", {}, {}}});
  // Packages have no tree node, so the package folder is listed directly into the list.
  catalogue->FillExplorerList(catalogue::kPackageKind);
  list().userClickItem(*list().find("PKG|2|P.PACKAGE"));
  list().userDoubleClick();
  EXPECT_EQ(view().currentNodeKey, "PKG|2|P.PACKAGE");
  EXPECT_EQ(itemTexts(), std::vector<std::string>{"SO8"});
}

// Only Shift+End alone shows the selection count. End without Shift, Shift+Ctrl+End and
// Shift+Escape leave the found-count status.
TEST_F(NodeClickTest, ShiftEndShowsTheSelectionCount) {
  click("PART|2|A.PART");
  list().item(0).setSelected(true);
  list().item(2).setSelected(true);
  list().userKeyUp(controls::kKeyEnd, controls::kShiftMask);
  EXPECT_EQ(status(), " 2 Objects(s) Selected");
  // Clicking the node again relists it and drops the selection, so the final Shift+End counts 0.
  click("PART|2|A.PART");
  list().userKeyUp(controls::kKeyEnd, 0);
  list().userKeyUp(controls::kKeyEnd, controls::kShiftMask | controls::kCtrlMask);
  list().userKeyUp(controls::kKeyEscape, controls::kShiftMask);
  EXPECT_EQ(status(), " 3 Element(s) found ");
  list().userKeyUp(controls::kKeyEnd, controls::kShiftMask);
  EXPECT_EQ(status(), " 0 Objects(s) Selected");
}

// Styles 0 and 1 both show small icons, 2 a list, and 3 or higher a report. The tools hook records
// four styles for five calls: the call with 9 adds none.
TEST_F(NodeClickTest, ListStyleAndToolsAndReportRelist) {
  std::vector<int> toolStyles;
  catalogue->hooks.ShowListStyleInTools = [&](int style) { toolStyles.push_back(style); };
  click("PART|2|A.PART");
  const std::pair<int, controls::ListViewStyle> styles[] = {{0, controls::ListViewStyle::SmallIcon},
                                                            {1, controls::ListViewStyle::SmallIcon},
                                                            {2, controls::ListViewStyle::List}};
  // Kernel reads are counted so the test can show that a style change, even to report, relists
  // from the kept listing without reading the library again.
  const int reads = kernel.calls("E_GetPartInfoRange");
  for (const auto& [style, expected] : styles) {
    catalogue->SetListStyle(style);
    EXPECT_EQ(list().viewStyle(), expected) << style;
  }
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), reads);
  EXPECT_EQ(list().item(0).subItemCount(), 0);
  catalogue->SetListStyle(3);
  EXPECT_EQ(list().viewStyle(), controls::ListViewStyle::Report);
  // Listed again for the columns, from the listing of the unchanged library.
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), reads);
  // Report column 1 holds the library's path, as the element listing's first column entry does.
  EXPECT_EQ(list().item(0).columnText(1), libPath("A.PART"));
  catalogue->SetListStyle(9);
  EXPECT_EQ(list().viewStyle(), controls::ListViewStyle::Report);
  EXPECT_EQ(toolStyles, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(NodeClickTest, RefreshRebuildsTheTreeAndListsTheSelectionAgain) {
  click("PART|2|B.PART");
  writeElements("C.PART", 2);
  // The list is emptied first, so the 50 items seen afterwards can only come from the refresh
  // listing the selected node again.
  list().clear();
  catalogue->RefreshExplorer();
  ASSERT_NE(tree().find("PART|2|C.PART"), nullptr);
  EXPECT_EQ(tree().selectedNode()->key(), "PART|2|B.PART");
  EXPECT_EQ(list().count(), 50u);

  // A selected library that is gone is listed by its key: error 200.
  click("PART|2|C.PART");
  // The selected C.PART is deleted before the refresh. Its node goes, but its key is still listed
  // and reports the missing file by its full path.
  fs::remove(libDir / "C.PART");
  catalogue->RefreshExplorer();
  EXPECT_EQ(tree().find("PART|2|C.PART"), nullptr);
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_EQ(desktop.messageBoxes[0].prompt, "Library File: " + libPath("C.PART") + " not found");
}

// Clicking column n sorts by key n-1. The first click on a column sorts descending and the next
// one flips the order.
TEST_F(NodeClickTest, ColumnClickSortsByTheColumnTogglingTheOrder) {
  click("PART|2|A.PART");
  list().userColumnClick(1);
  EXPECT_TRUE(list().sorted());
  EXPECT_EQ(list().sortKey(), 0);
  EXPECT_EQ(list().sortOrder(), controls::SortOrder::Descending);
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"E00003", "E00002", "E00001"}));
  list().userColumnClick(1);
  EXPECT_EQ(list().sortOrder(), controls::SortOrder::Ascending);
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"E00001", "E00002", "E00003"}));
  list().userColumnClick(3);
  EXPECT_EQ(list().sortKey(), 2);
}

TEST_F(NodeClickTest, ItemClickPreviewsAndMouseMoveStartsADrag) {
  click("PART|2|A.PART");
  const int before = previews;
  list().userClickItem(list().item(1));
  EXPECT_EQ(previews, before + 1);

  int drags = 0;
  list().onOLEStartDrag = [&](controls::DragData& data, int&) {
    ++drags;
    data.setData(controls::kTextFormat, "x");
  };
  // The pointer is set to the hourglass first, so the test can see a mouse move put the default
  // pointer back.
  desktop.setScreenPointer(controls::MousePointer::Hourglass);
  list().userMouseMove({0, 0, 10, 10});
  EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
  EXPECT_EQ(drags, 0);
  // A drag starts only while the left button is down and some item is selected; the next move,
  // with no selection, starts none.
  list().userMouseMove({controls::kLeftButton, 0, 10, 10});
  EXPECT_EQ(drags, 1);
  list().clearSelection();
  list().userMouseMove({controls::kLeftButton, 0, 10, 10});
  EXPECT_EQ(drags, 1);
}

// Edits that are empty, unchanged, contain '#' or are refused by the hook all return false and
// leave the item text alone. Only a new, valid name reaches the rename hook.
TEST_F(NodeClickTest, LabelEditsInTheList) {
  std::vector<std::string> renames;
  bool succeed = false;
  catalogue->hooks.RenameObject = [&](const std::string& key, const std::string& oldName, const std::string& newName) {
    renames.push_back(key + ":" + oldName + ">" + newName);
    return succeed;
  };
  click("PART|2|A.PART");
  list().setSelectedItem(&list().item(1));
  struct Case {
    const char* text;
    bool taken;
  };
  const Case cases[] = {{"", false}, {"E00002", false}, {"BAD#NAME", false}, {"NEW NAME", false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(list().startLabelEdit());
    EXPECT_EQ(list().userFinishLabelEdit(c.text), c.taken) << c.text;
  }
  // The object key's last field is the entry number: item 1 shows entry 2, E00002, so its key is
  // PART|3|2.
  EXPECT_EQ(renames, std::vector<std::string>{"PART|3|2:E00002>NEW NAME"});
  EXPECT_EQ(list().item(1).text(), "E00002");
  succeed = true;
  ASSERT_TRUE(list().startLabelEdit());
  EXPECT_TRUE(list().userFinishLabelEdit(" NEW "));
  // ElementList is indexed by entry number, so entry 2's stored name is at index 2; the name is
  // trimmed before it is stored.
  EXPECT_EQ(catalogue->lists.ElementList[2].Name, "NEW");
  EXPECT_EQ(list().item(1).text(), "NEW") << "the item shows the name as stored, trimmed";

  // The project library and system libraries refuse editing.
  click("PART|4|(PROJECT LIBRARY)");
  // The project library lists nothing, so an item is added by hand to try the edit on.
  list().add("PART|3|1", "X");
  list().setSelectedItem(&list().item(0));
  EXPECT_FALSE(list().startLabelEdit());
  // Listing A.PART under T2K_DEVLIBS makes it a system library, which refuses label edits too.
  writeProfile("[T2K_DEVLIBS]\n1=A.PART\n");
  reloadProfile();
  click("PART|2|A.PART");
  list().setSelectedItem(&list().item(0));
  EXPECT_FALSE(list().startLabelEdit());
}

// Only a library's label names something: a kind folder's edit is cancelled.
TEST_F(NodeClickTest, KindFolderLabelsKeepTheirText) {
  bool asked = false;
  catalogue->hooks.RenameLibraryFile = [&](std::string&, const std::string&, const std::string&) {
    asked = true;
    return true;
  };
  controls::TreeNode* folder = tree().find("PART|1");
  ASSERT_NE(folder, nullptr);
  const std::string before = folder->text();
  tree().select(folder);
  ASSERT_TRUE(tree().startLabelEdit());
  EXPECT_FALSE(tree().userFinishLabelEdit("Whatever"));
  EXPECT_EQ(tree().find("PART|1")->text(), before);
  EXPECT_FALSE(asked);
}

TEST_F(NodeClickTest, LibraryItemRenameRekeysTreeNodeAndItem) {
  // The hook rewrites the key to the renamed file. Both the list item and the tree node take the
  // new key, and the node shows the new file name.
  catalogue->hooks.RenameLibraryFile = [&](std::string& key, const std::string&, const std::string& newName) {
    key = "PART|2|" + newName + ".PART";
    return true;
  };
  click("PART|1");
  list().setSelectedItem(list().find("PART|2|A.PART"));
  ASSERT_TRUE(list().startLabelEdit());
  EXPECT_TRUE(list().userFinishLabelEdit("Z"));
  EXPECT_NE(list().find("PART|2|Z.PART"), nullptr);
  ASSERT_NE(tree().find("PART|2|Z.PART"), nullptr);
  EXPECT_EQ(tree().find("PART|2|Z.PART")->text(), "Z.PART");
  EXPECT_EQ(tree().find("PART|2|A.PART"), nullptr);
}

// The drop position is relative to the control dropped on. Dropped 1000 into the list at 2575, the
// splitter moves to 3575, the tree's width follows it and the list starts after the 75-wide
// splitter, at 3650.
TEST_F(NodeClickTest, SplitterDropsMoveTheSplitterAndLayOutThePanes) {
  controls.form.move(0, 0, 9000, 6000);
  controls.staMessage.setHeight(300);
  controls.picBrwse.setHeight(330);
  controls.picSep.move(2500, 0, 75, 100);
  // Laying out the panes first puts the tree at left 0, so drops on the tree are measured from the
  // form's edge.
  catalogue->ArrangePanes();
  controls.lvwLibList.move(2575, 0, 6425, 5000);
  controls.lvwLibList.userDragDrop(controls.picSep, 1000, 30);
  EXPECT_DOUBLE_EQ(controls.picSep.left(), 3575);
  EXPECT_DOUBLE_EQ(controls.treLibTree.width(), 3575);
  EXPECT_DOUBLE_EQ(controls.lvwLibList.left(), 3650);
  // 500 is under the 1300 minimum, so the splitter stops at 1300.
  controls.treLibTree.userDragDrop(controls.picSep, 500, 30);
  EXPECT_DOUBLE_EQ(controls.picSep.left(), 1300);  // not closer than 1300 to the edge
  controls.staMessage.userDragDrop(controls.picSep, 4000, 0);
  EXPECT_DOUBLE_EQ(controls.picSep.left(), 4000);
  // Another control dropped there changes nothing.
  controls.staMessage.userDragDrop(controls.picBrwse, 100, 0);
  EXPECT_DOUBLE_EQ(controls.picSep.left(), 4000);
}

// For a 9000 by 6000 form, the splitter spans a form height above and below (top -6000, height
// 18000). The tree takes the height above the 300-high status bar, 5700. The list fills the width
// right of the splitter, 9000 - 2575 = 6425, and the height left after the status bar, the
// 330-high browse bar and a 50 gap, 5320.
TEST(PaneLayoutTest, PanesFillTheFormWithMinimumSizes) {
  catalogue::OwnedCatalogueControls c;
  catalogue::CatalogueControls refs = c.refs();
  c.staMessage.setHeight(300);
  c.picBrwse.setHeight(330);
  c.picSep.move(2500, 0, 75, 0);

  c.form.move(100, 100, 9000, 6000);
  catalogue::ArrangePanes(refs);
  EXPECT_DOUBLE_EQ(c.picSep.top(), -6000);
  EXPECT_DOUBLE_EQ(c.picSep.height(), 18000);
  EXPECT_DOUBLE_EQ(c.treLibTree.left(), 0);
  EXPECT_DOUBLE_EQ(c.treLibTree.width(), 2500);
  EXPECT_DOUBLE_EQ(c.treLibTree.height(), 5700);
  EXPECT_DOUBLE_EQ(c.lvwLibList.left(), 2575);
  EXPECT_DOUBLE_EQ(c.lvwLibList.width(), 6425);
  EXPECT_DOUBLE_EQ(c.lvwLibList.height(), 6000 - 300 - 330 - 50);
  EXPECT_DOUBLE_EQ(c.picBrwse.top(), c.lvwLibList.height() + 50);
  EXPECT_DOUBLE_EQ(c.picBrwse.left(), 2575);
  EXPECT_DOUBLE_EQ(c.picBrwse.width(), 6425 - 20);
  EXPECT_DOUBLE_EQ(c.staMessage.top(), 5700);

  // A form smaller than 3000 by 3000 is grown to that size, and the splitter is kept at 1300 or
  // more, so the list width is 3000 - 1375.
  c.form.move(100, 100, 1000, 2000);
  c.picSep.setLeft(200);
  catalogue::ArrangePanes(refs);
  EXPECT_DOUBLE_EQ(c.form.width(), 3000);
  EXPECT_DOUBLE_EQ(c.form.height(), 3000);
  EXPECT_DOUBLE_EQ(c.picSep.left(), 1300);
  EXPECT_DOUBLE_EQ(c.lvwLibList.width(), 3000 - 1375);

  // Minimised: nothing moves.
  c.form.setWindowState(controls::WindowState::Minimized);
  c.form.move(0, 0, 500, 500);
  catalogue::ArrangePanes(refs);
  EXPECT_DOUBLE_EQ(c.form.width(), 500);
}

// ---- opening a list item: double click or Enter

enum class OpenBy { DoubleClick, Enter };

// One list item to open, the folder listed before it and the outcome expected afterwards.
struct OpenCase {
  const char* name;
  const char* folder;  // the node listed first
  const char* item;    // the item the user opens
  const char* opened;  // the current node key after it ("" when nothing opens)
  std::size_t items;   // what the list then shows
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

// Each item case is run once with a double click and once with Enter.
class OpenItemTest : public NodeClickTest, public ::testing::WithParamInterface<std::tuple<OpenCase, OpenBy>> {
 protected:
  const controls::MouseEvent press{controls::kLeftButton, 0, 100, 100};

  // A double click in the order a view reports it: press, selection, release,
  // item click, double click; then what the same gesture still brings lands on
  // the item now under the pointer (the same row in the new listing).
  void doubleClick(controls::ListItem& item) {
    // The row is taken before the double click, because opening an item relists and the same row
    // may then hold another item or none.
    const std::size_t row = item.index();
    list().userMouseDown(press);
    list().userSetSelection({&item}, &item);
    list().userMouseUp(press);
    list().userClickItem(item);
    list().userDoubleClick();
    // If the new listing has fewer rows, the rest of the gesture falls on no item.
    if (row >= list().count()) return;
    controls::ListItem& under = list().item(row);
    list().userSetSelection({&under}, &under);
    list().userMouseUp(press);
    list().userClickItem(under);
  }
};

TEST_P(OpenItemTest, OpensLibraryItemsAndSelectsNothingInTheNewListing) {
  const auto& [c, by] = GetParam();
  writeLibrary("P.PACKAGE", kernel::LibType::Symbol, {kernel::Package{"SO8", "", {}, {}}});
  // clickKey rather than click, since the package folder cannot be found in the tree.
  clickKey(c.folder);  // the package folder has no tree node
  const std::string before = view().currentNodeKey;
  controls::ListItem* item = list().find(c.item);
  ASSERT_NE(item, nullptr);
  controls.form.setFocus(&list());

  if (by == OpenBy::DoubleClick) {
    doubleClick(*item);
  } else {
    list().setSelectedItem(item);
    // userKeyDown returns the key left after the handler: 0 when it was swallowed.
    const int left = list().userKeyDown(controls::kKeyReturn, 0);
    // Swallowed only when it opened something.
    EXPECT_EQ(left, *c.opened != '\0' ? 0 : controls::kKeyReturn);
  }

  // An empty opened key stands for an object item: the node, the focus and the listing stay.
  if (*c.opened == '\0') {
    EXPECT_EQ(view().currentNodeKey, before);
    EXPECT_TRUE(controls.form.hasFocus(list()));
    EXPECT_EQ(list().count(), c.items);
    return;
  }
  EXPECT_EQ(view().currentNodeKey, c.opened);
  EXPECT_EQ(list().count(), c.items);
  // The events that finish the gesture land on the new listing and must neither select nor focus
  // an item there.
  EXPECT_EQ(list().selectedCount(), 0u) << "nothing the user did not choose";
  EXPECT_EQ(list().focusedItem(), nullptr);
  EXPECT_TRUE(controls.form.hasFocus(tree()));
  // A package library has no tree node, so the tree selection is checked only when a node exists.
  if (controls::TreeNode* node = tree().find(c.opened)) {
    EXPECT_EQ(tree().selectedNode(), node);
  }

  // The next real click selects again.
  if (list().count() > 0) {
    list().userMouseDown(press);
    list().userMouseUp(press);
    list().userClickItem(list().item(0));
    EXPECT_EQ(list().selectedCount(), 1u);
  }
}

// 4 items by 2 ways of opening give 8 tests, named by case then way, such as LibraryEnter.
INSTANTIATE_TEST_SUITE_P(
    Items, OpenItemTest,
    ::testing::Combine(::testing::Values(OpenCase{"Library", "PART|1", "PART|2|B.PART", "PART|2|B.PART", 50},
                                         OpenCase{"ProjectLibrary", "PART|1", "PART|4|(PROJECT LIBRARY)",
                                                  "PART|4|(PROJECT LIBRARY)", 0},
                                         OpenCase{"PackageLibrary", "PKG|1", "PKG|2|P.PACKAGE", "PKG|2|P.PACKAGE", 1},
                                         OpenCase{"Object", "PART|2|B.PART", "PART|3|2", "", 50}),
                       ::testing::Values(OpenBy::DoubleClick, OpenBy::Enter)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == OpenBy::DoubleClick ? "DoubleClick" : "Enter");
    });

// Enter opens a library item only when one is selected and the explorer is not busy; otherwise the
// key is returned unswallowed.
TEST_F(NodeClickTest, EnterDoesNothingWhileBusyOrWithoutALibraryItem) {
  click("PART|1");
  controls::ListItem* item = list().find("PART|2|B.PART");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(list().userKeyDown(controls::kKeyReturn, 0), controls::kKeyReturn) << "nothing selected";
  list().setSelectedItem(item);
  host::PublishExplorerState(ctx->services, ctx->link, true, true);
  EXPECT_EQ(list().userKeyDown(controls::kKeyReturn, 0), controls::kKeyReturn);
  EXPECT_EQ(view().currentNodeKey, "PART|1");
  host::PublishExplorerState(ctx->services, ctx->link, true, false);
  // Keys other than Return pass through untouched, even with a library item selected.
  EXPECT_EQ(list().userKeyDown(controls::kKeyF1, 0), controls::kKeyF1);
  EXPECT_EQ(view().currentNodeKey, "PART|1");
}

}  // namespace
}  // namespace kov::test

// The explorer tree: building, refreshing with kept nodes, AddNode, the
// selected kind and the tree events.
#include "catalogue/CatalogueTestSupport.h"

namespace kov::test {
namespace {

using catalogue::kElementKind;
using catalogue::kPackageKind;
using catalogue::kPadstackKind;
using catalogue::kSymbolKind;

// Fixture on CatalogueTest that reads the catalogue's tree control directly.
class ExplorerTreeTest : public CatalogueTest {
 protected:
  controls::TreeModel& tree() { return controls.treLibTree; }
  // Child keys in tree order, or an empty vector when the key is not found, so a missing parent
  // shows as an empty list rather than a null dereference.
  std::vector<std::string> childKeys(const std::string& key) {
    std::vector<std::string> keys;
    if (controls::TreeNode* node = tree().find(key)) {
      for (const controls::TreeNode* child : node->children()) keys.push_back(child->key());
    }
    return keys;
  }
};

TEST_F(ExplorerTreeTest, BuildsElementAndSymbolBranchesWithProjectLibraryAndFiles) {
  writeElements("RES.PART", 1);
  writeElements("cap.PART", 1);
  writeLibrary("IC.SYMBOL", kernel::LibType::Symbol, {});
  // SO.PACKAGE is written with the Symbol library type but a PACKAGE extension. It gets no node in
  // any branch, and no package branch is built.
  writeLibrary("SO.PACKAGE", kernel::LibType::Symbol, {});
  catalogue->InitExplorer();

  EXPECT_EQ(tree().roots().size(), 2u);
  // Tree paths join node texts with a comma.
  EXPECT_EQ(tree().pathSeparator(), ",");
  // Children sorted by text: the project library's "(" comes first.
  EXPECT_EQ(childKeys("PART|1"),
            (std::vector<std::string>{"PART|4|(PROJECT LIBRARY)", "PART|2|cap.PART", "PART|2|RES.PART"}));
  EXPECT_EQ(childKeys("SYM|1"), (std::vector<std::string>{"SYM|4|(PROJECT LIBRARY)", "SYM|2|IC.SYMBOL"}));
  EXPECT_EQ(tree().find("PKG|1"), nullptr);
  EXPECT_EQ(tree().find("PKG|2|SO.PACKAGE"), nullptr);

  // Per node: branch folders use their kind image in both states with tag FOLD. Library and
  // project nodes switch to an OPEN image when selected and are tagged with their kind or LOCAL.
  struct NodeCase {
    const char* key;
    const char* text;
    const char* image;
    const char* selectedImage;
    const char* tag;
  };
  const NodeCase cases[] = {{"PART|1", "Elements", "PART", "PART", "FOLD"},
                            {"PART|4|(PROJECT LIBRARY)", "(PROJECT LIBRARY)", "FOLDERPART", "FOLDERPARTOPEN", "LOCAL"},
                            {"PART|2|RES.PART", "RES.PART", "FOLDERPART", "FOLDERPARTOPEN", "PART"},
                            {"SYM|1", "Symbols", "SYM", "SYM", "FOLD"},
                            {"SYM|4|(PROJECT LIBRARY)", "(PROJECT LIBRARY)", "FOLDERSYM", "FOLDERSYMOPEN", "LOCAL"},
                            {"SYM|2|IC.SYMBOL", "IC.SYMBOL", "FOLDERSYM", "FOLDERSYMOPEN", "SYM"}};
  for (const NodeCase& c : cases) {
    SCOPED_TRACE(c.key);
    const controls::TreeNode* node = tree().find(c.key);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(), c.text);
    EXPECT_EQ(node->image(), c.image);
    EXPECT_EQ(node->selectedImage(), c.selectedImage);
    EXPECT_EQ(node->tag(), c.tag);
  }
  // After a build, the first root is selected.
  ASSERT_NE(tree().selectedNode(), nullptr);
  EXPECT_EQ(tree().selectedNode()->key(), "PART|1");
  // One count per slot: the two 1s come from IC.SYMBOL and SO.PACKAGE, and the last slot is 0.
  EXPECT_EQ(catalogue->tree().LibraryFileCount(), (std::array<int16_t, 4>{2, 1, 1, 0}));
}

TEST_F(ExplorerTreeTest, FolderWithoutElementLibrariesHasOnlyTheProjectLibrary) {
  // An empty library folder still gets the project library node and raises no message box.
  catalogue->InitExplorer();
  EXPECT_EQ(childKeys("PART|1"), std::vector<std::string>{"PART|4|(PROJECT LIBRARY)"});
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_F(ExplorerTreeTest, RefreshKeepsNodesUntilAFileCountChanges) {
  writeElements("A.PART", 1);
  writeElements("B.PART", 1);
  catalogue->InitExplorer();
  controls::TreeNode* folder = tree().find("PART|1");
  folder->setExpanded(true);
  tree().select(tree().find("PART|2|B.PART"));
  const controls::TreeNode* before = tree().find("PART|2|A.PART");

  // force is passed by reference and is set true only when InitExplorer rebuilds. With equal file
  // counts it stays false and the existing nodes are kept.
  bool force = false;
  catalogue->InitExplorer(force);
  EXPECT_FALSE(force);
  // Same pointer: the node object is reused, not recreated.
  EXPECT_EQ(tree().find("PART|2|A.PART"), before);  // the same node
  EXPECT_TRUE(tree().find("PART|1")->expanded());
  EXPECT_EQ(tree().selectedNode()->key(), "PART|2|B.PART");

  // A rename keeps the counts: the old node stays and the new name is added.
  fs::rename(libDir / "A.PART", libDir / "C.PART");
  catalogue->InitExplorer(force);
  EXPECT_FALSE(force);
  EXPECT_NE(tree().find("PART|2|A.PART"), nullptr);
  EXPECT_NE(tree().find("PART|2|C.PART"), nullptr);
  EXPECT_TRUE(tree().find("PART|1")->expanded());

  // A new file changes the count: the tree is cleared and rebuilt.
  writeElements("D.PART", 1);
  // LibrariesChanged sees the new count before the refresh, and the rebuild resets it, as checked
  // after.
  EXPECT_TRUE(catalogue->tree().LibrariesChanged());
  catalogue->InitExplorer(force);
  EXPECT_TRUE(force);
  EXPECT_EQ(tree().find("PART|2|A.PART"), nullptr);
  EXPECT_NE(tree().find("PART|2|D.PART"), nullptr);
  // The rebuild loses expansion and returns the selection to the first root.
  EXPECT_FALSE(tree().find("PART|1")->expanded());
  EXPECT_EQ(tree().selectedNode()->key(), "PART|1");
  EXPECT_FALSE(catalogue->tree().LibrariesChanged());
}

TEST_F(ExplorerTreeTest, ForcedBuildClearsTheTreeAndMissingFolderIsReported) {
  writeElements("A.PART", 1);
  catalogue->InitExplorer();
  tree().find("PART|1")->setExpanded(true);
  // force = true clears and rebuilds even with unchanged counts, which collapses the folder.
  bool force = true;
  catalogue->InitExplorer(force);
  EXPECT_FALSE(tree().find("PART|1")->expanded());

  // A missing LibDir gives one "Path not found" box with flags 0 and title "Library Explorer". The
  // tree ends empty because the counts changed and it was cleared, yet nothing could be built.
  ctx->settings.dirs.LibDir = (dir / "missing").string();
  catalogue->InitExplorer(force);
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_EQ(desktop.messageBoxes[0].prompt, "Path not found");
  EXPECT_EQ(desktop.messageBoxes[0].flags, 0);
  EXPECT_EQ(desktop.messageBoxes[0].title, "Library Explorer");
  EXPECT_EQ(tree().count(), 0);  // cleared (the counts changed) and not built
}

TEST_F(ExplorerTreeTest, AddNodeAddsOrRetitles) {
  catalogue::ExplorerTree& t = catalogue->tree();
  // A parent key of " " makes a root node.
  controls::TreeNode* root = t.AddNode("R", "PART", "Root", " ");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->parent(), nullptr);
  controls::TreeNode* child = t.AddNode("C", "SYM", "Child", "R");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->parent(), root);
  EXPECT_EQ(child->image(), "SYM");
  // A duplicate key adds nothing and returns nullptr, but retitles the existing node, so the count
  // stays 2.
  EXPECT_EQ(t.AddNode("C", "SYM", "Renamed", "R"), nullptr);
  EXPECT_EQ(child->text(), "Renamed");
  EXPECT_EQ(tree().count(), 2);
  EXPECT_FALSE(t.NodeMissing("C"));
  EXPECT_TRUE(t.NodeMissing("X"));
  // An unknown parent key also returns nullptr.
  EXPECT_EQ(t.AddNode("X", "", "Orphan", "NOPE"), nullptr);
}

TEST_F(ExplorerTreeTest, SelectedKindFollowsTheSelectedKey) {
  // The kind comes from the text before the first bar, trimmed and matched without case (" pkg "
  // gives packages). Unknown prefixes, keys without a bar and an empty selection all fall back to
  // elements.
  const std::pair<const char*, int> cases[] = {{"PART|2|A.PART", kElementKind}, {"SYM|1", kSymbolKind},
                                               {" pkg |2|X", kPackageKind},     {"PAD|4|X", kPadstackKind},
                                               {"FOLD", kElementKind},          {"OTHER|1", kElementKind}};
  EXPECT_EQ(catalogue->SelectedKind(), kElementKind);  // nothing selected
  for (const auto& [key, kind] : cases) {
    tree().clear();
    // Each case clears the tree and selects a single root with that key.
    tree().select(tree().add({}, controls::TreeRelation::Last, key, "x"));
    EXPECT_EQ(catalogue->SelectedKind(), kind) << key;
  }
}

TEST_F(ExplorerTreeTest, RightPressIsRememberedForTheNextNodeClick) {
  catalogue->InitExplorer();
  std::vector<std::string> menus;
  catalogue->hooks.OpenTreeContextMenu = [&](const std::string& key, int32_t x, int32_t y) {
    menus.push_back(key + "@" + std::to_string(x) + "," + std::to_string(y));
  };
  // The fractional position reaches the hook rounded, 120.4 to 120 and 300.6 to 301.
  tree().userMouseDown({controls::kRightButton, 0, 120.4, 300.6});
  EXPECT_TRUE(view().rightClickPending);
  tree().userClickNode(*tree().find("SYM|1"));
  EXPECT_EQ(menus, std::vector<std::string>{"SYM|1@120,301"});
  EXPECT_FALSE(view().rightClickPending);
  // With no right press pending, a click opens no menu.
  tree().userClickNode(*tree().find("SYM|1"));
  EXPECT_EQ(menus.size(), 1u);
  // A left press clears a pending right press.
  tree().userMouseDown({controls::kRightButton, 0, 1, 1});
  tree().userMouseDown({controls::kLeftButton, 0, 1, 1});
  EXPECT_FALSE(view().rightClickPending);
}

TEST_F(ExplorerTreeTest, CollapseListsTheFolderThatTakesTheSelection) {
  writeElements("A.PART", 3);
  catalogue->InitExplorer();
  controls::TreeNode& folder = *tree().find("PART|1");
  folder.setExpanded(true);
  // Clicking A.PART lists its 3 elements.
  tree().userClickNode(*tree().find("PART|2|A.PART"));
  EXPECT_EQ(itemTexts().size(), 3u);
  // Collapsing the folder moves the selection off the hidden child onto the folder, which then
  // lists its library files.
  tree().userCollapse(folder);
  EXPECT_EQ(view().currentNodeKey, "PART|1");
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"A.PART", "(PROJECT LIBRARY)"}));
}

TEST_F(ExplorerTreeTest, LabelEditsOfLibraryNodes) {
  writeElements("A.PART", 1);
  // The T2K_DEVLIBS section names SYS.PART as a system library; reloadProfile lets the catalogue
  // read it before the tree is built.
  writeProfile("[T2K_DEVLIBS]\n1=SYS.PART\n");
  writeElements("SYS.PART", 1);
  reloadProfile();
  catalogue->InitExplorer();

  // A system library keeps its name.
  tree().userClickNode(*tree().find("PART|2|SYS.PART"));
  // Label edit is refused on a system library.
  EXPECT_FALSE(tree().startLabelEdit());

  std::vector<std::string> renames;
  bool renameSucceeds = false;
  // The hook gets the node key by reference. Returning true with an updated key is how the node
  // takes its new key. The edit text carries no extension, so this hook adds .PART itself.
  catalogue->hooks.RenameLibraryFile = [&](std::string& key, const std::string& oldName, const std::string& newName) {
    renames.push_back(key + ":" + oldName + ">" + newName);
    if (!renameSucceeds) return false;
    fs::rename(libDir / oldName, libDir / (newName + ".PART"));
    key = "PART|2|" + newName + ".PART";
    return true;
  };
  tree().userClickNode(*tree().find("PART|2|A.PART"));
  ASSERT_TRUE(tree().startLabelEdit());
  // Whitespace-only text cancels without calling the hook: renames still holds one entry below.
  EXPECT_FALSE(tree().userFinishLabelEdit("  "));  // blank cancels
  ASSERT_TRUE(tree().startLabelEdit());
  EXPECT_FALSE(tree().userFinishLabelEdit("B"));  // the rename failed
  EXPECT_EQ(tree().find("PART|2|A.PART")->text(), "A.PART");
  EXPECT_EQ(renames, std::vector<std::string>{"PART|2|A.PART:A.PART>B"});

  renameSucceeds = true;
  ASSERT_TRUE(tree().startLabelEdit());
  tree().userFinishLabelEdit("B");
  // The node took the new key and the refresh listed it again.
  EXPECT_EQ(tree().find("PART|2|A.PART"), nullptr);
  ASSERT_NE(tree().find("PART|2|B.PART"), nullptr);
  EXPECT_EQ(view().currentNodeKey, "PART|2|B.PART");
  // B.PART is the renamed A.PART, written with one element, now listed as E00001.
  EXPECT_EQ(itemTexts(), std::vector<std::string>{"E00001"});
}

TEST_F(ExplorerTreeTest, DragOverEffectFollowsKindFormatShiftAndSystemLibraries) {
  // The drag data below uses the first format for parts and the second for symbols.
  ctx->link.clipboardFormats = {49001, 49002, 49003, 49004};
  writeElements("A.PART", 1);
  writeElements("B.PART", 1);
  writeElements("SYS.PART", 1);
  writeLibrary("S.SYMBOL", kernel::LibType::Symbol, {});
  writeProfile("[T2K_DEVLIBS]\n1=SYS.PART\n");
  reloadProfile();
  catalogue->InitExplorer();
  controls::TreeNode* target = nullptr;
  // The hit tester ignores coordinates and returns whatever target holds, so each case sets the
  // drop node directly.
  tree().setHitTester([&](double, double) { return target; });

  controls::DragData partData;
  partData.setData(49001, "PART|3|1");
  controls::DragData symbolData;
  symbolData.setData(49002, "SYM|3|1");

  struct Case {
    const char* source;  // clicked node: the current library
    const char* target;
    const controls::DragData* data;
    int shift;
    int effect;
  };
  // The cases give copy by default and move with Shift. They give none for the other kind's
  // format, for the same library, for a system library as target, for a folder or for the project
  // library. A system library as source allows copy but not move.
  const Case cases[] = {
      {"PART|2|A.PART", "PART|2|B.PART", &partData, 0, controls::kDropEffectCopy},
      {"PART|2|A.PART", "PART|2|B.PART", &partData, controls::kShiftMask, controls::kDropEffectMove},
      {"PART|2|A.PART", "PART|2|B.PART", &symbolData, 0, controls::kDropEffectNone},  // other kind's format
      {"PART|2|A.PART", "PART|2|A.PART", &partData, 0, controls::kDropEffectNone},    // onto itself
      {"PART|2|A.PART", "PART|2|SYS.PART", &partData, 0, controls::kDropEffectNone},  // into a system library
      {"PART|2|SYS.PART", "PART|2|B.PART", &partData, 0, controls::kDropEffectCopy},
      {"PART|2|SYS.PART", "PART|2|B.PART", &partData, controls::kShiftMask, controls::kDropEffectNone},  // no move out
      {"PART|2|A.PART", "PART|1", &partData, 0, controls::kDropEffectNone},                              // a folder
      {"PART|2|A.PART", "PART|4|(PROJECT LIBRARY)", &partData, 0, controls::kDropEffectNone},
      {"PART|2|A.PART", "SYM|2|S.SYMBOL", &symbolData, 0, controls::kDropEffectCopy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
    tree().userClickNode(*tree().find(c.source));
    target = tree().find(c.target);
    controls::DragEvent event;
    event.data = c.data;
    event.shift = c.shift;
    // Each case offers Copy. The node under the pointer is highlighted even when the drop is
    // refused.
    event.effect = controls::kDropEffectCopy;
    EXPECT_EQ(tree().userOLEDragOver(event), c.effect);
    EXPECT_EQ(tree().dropHighlight(), target);
  }
  target = nullptr;
  controls::DragEvent nowhere;
  nowhere.data = &partData;
  // Over no node, the drop is refused and nothing is highlighted.
  EXPECT_EQ(tree().userOLEDragOver(nowhere), controls::kDropEffectNone);
  EXPECT_EQ(tree().dropHighlight(), nullptr);

  target = tree().find("PART|2|B.PART");
  controls::DragEvent over;
  over.data = &partData;
  tree().userOLEDragOver(over);
  desktop.setScreenPointer(controls::MousePointer::Hourglass);
  // Completing the drag clears the highlight and puts the screen pointer back from hourglass to
  // default.
  tree().userOLECompleteDrag(controls::kDropEffectCopy);
  EXPECT_EQ(tree().dropHighlight(), nullptr);
  EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
}

}  // namespace
}  // namespace kov::test

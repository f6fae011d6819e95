/*
 * Tests for TreeModel, a tree of TreeNode objects that are found by unique, case-sensitive key and
 * that report every change to a TreeObserver. Nodes are placed relative to an existing key by a
 * TreeRelation. They are kept in text order under sorted parents, removed together with their
 * descendants, and renamed through a label edit that the form can refuse. TreeRecorder turns each
 * observer callback into a short text, and the fixture attaches it before anything is added, so
 * tests can compare exact notification order. User entry points raise the form's handlers, while
 * programmatic calls such as select only notify the observer.
 */
#include "controls/TreeModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kov::controls {
namespace {

// "-" stands for no node: a root's parent, an empty selection or a sorted list of roots.
std::string KeyOf(const TreeNode* node) { return node != nullptr ? node->key() : std::string("-"); }

// Records what a view would be told, as short texts.
class TreeRecorder : public TreeObserver {
 public:
  std::vector<std::string> events;
  void treeReset() override { events.push_back("reset"); }
  void nodeAdded(const TreeNode& node) override {
    // Parent and index are taken when the add is reported, so the text shows where the node was
    // placed.
    events.push_back("added " + node.key() + " under " + KeyOf(node.parent()) + " at " +
                     std::to_string(node.indexInParent()));
  }
  void nodeAboutToBeRemoved(const TreeNode& node) override { events.push_back("removing " + node.key()); }
  void nodeChanged(const TreeNode& node) override { events.push_back("changed " + node.key()); }
  void nodeExpandedChanged(const TreeNode& node) override {
    events.push_back(std::string(node.expanded() ? "expanded " : "collapsed ") + node.key());
  }
  void childrenReordered(const TreeNode* parent) override { events.push_back("reordered " + KeyOf(parent)); }
  void selectionChanged(const TreeNode* node) override { events.push_back("selected " + KeyOf(node)); }
  void ensureVisibleRequested(const TreeNode& node) override { events.push_back("visible " + node.key()); }
  void labelEditStarted(const TreeNode& node) override { events.push_back("edit " + node.key()); }
  void labelEditEnded(const TreeNode& node) override { events.push_back("edit end " + node.key()); }
};

// Joins keys with single spaces; an empty list gives "".
std::string ChildKeys(const std::vector<TreeNode*>& nodes) {
  std::string keys;
  for (const TreeNode* node : nodes) keys += (keys.empty() ? "" : " ") + node->key();
  return keys;
}

class TreeModelTest : public testing::Test {
 protected:
  TreeModelTest() { tree_.setObserver(&recorder_); }

  // R with children A, B, C.
  void AddBasicTree() {
    // An empty relative with Last makes R a root. Clearing the events at the end means each test
    // sees only notifications caused by its own steps.
    ASSERT_NE(tree_.add("", TreeRelation::Last, "R", "Root"), nullptr);
    for (const char* key : {"A", "B", "C"}) ASSERT_NE(tree_.add("R", TreeRelation::Child, key, key), nullptr);
    recorder_.events.clear();
  }

  TreeModel tree_{"treLibTree"};
  TreeRecorder recorder_;
};

// One placement case: X is added relative to key `relative` in the tree R{A,B,C}. `name` also
// becomes the generated test name.
struct RelationCase {
  const char* name;
  const char* relative;
  TreeRelation relation;
  const char* parent;  // "" for the roots
  const char* order;   // keys of X's siblings afterwards
};

class TreeAddRelationTest : public TreeModelTest, public testing::WithParamInterface<RelationCase> {};

TEST_P(TreeAddRelationTest, PlacesTheNodeWhereTheRelationSays) {
  const RelationCase& c = GetParam();
  AddBasicTree();

  TreeNode* x = tree_.add(c.relative, c.relation, "X", "x", "FOLDERPART", "FOLDERPARTOPEN");

  ASSERT_NE(x, nullptr);
  EXPECT_EQ(KeyOf(x->parent()), std::string(*c.parent ? c.parent : "-"));
  // X has no parent when it was placed as a root; the roots are then its siblings.
  const auto& siblings = x->parent() != nullptr ? x->parent()->children() : tree_.roots();
  EXPECT_EQ(ChildKeys(siblings), c.order);
  EXPECT_EQ(x->image(), "FOLDERPART");
  EXPECT_EQ(x->selectedImage(), "FOLDERPARTOPEN");
  EXPECT_EQ(tree_.find("X"), x);
  EXPECT_EQ(tree_.count(), 5);
  // Each add sends exactly one notification, and the index it carries matches X's final position.
  ASSERT_EQ(recorder_.events.size(), 1u);
  EXPECT_EQ(recorder_.events[0], "added X under " + KeyOf(x->parent()) + " at " + std::to_string(x->indexInParent()));
}

// Child appends to the relative's children. Last and First put X at the end or the start of the
// relative's sibling list. Next and Previous insert X right after or right before the relative. R
// is a root, so Next and Previous on R make X a root. An empty relative always makes a root, even
// with Child.
INSTANTIATE_TEST_SUITE_P(
    Relations, TreeAddRelationTest,
    testing::Values(RelationCase{"ChildGoesLast", "R", TreeRelation::Child, "R", "A B C X"},
                    RelationCase{"LastSibling", "A", TreeRelation::Last, "R", "A B C X"},
                    RelationCase{"FirstSibling", "B", TreeRelation::First, "R", "X A B C"},
                    RelationCase{"NextAfterFirst", "A", TreeRelation::Next, "R", "A X B C"},
                    RelationCase{"NextAfterLast", "C", TreeRelation::Next, "R", "A B C X"},
                    RelationCase{"PreviousBeforeLast", "C", TreeRelation::Previous, "R", "A B X C"},
                    RelationCase{"PreviousBeforeFirst", "A", TreeRelation::Previous, "R", "X A B C"},
                    RelationCase{"NextToARoot", "R", TreeRelation::Next, "", "R X"},
                    RelationCase{"PreviousToARoot", "R", TreeRelation::Previous, "", "X R"},
                    RelationCase{"RootWithoutRelative", "", TreeRelation::Last, "", "R X"},
                    RelationCase{"FirstRootWithoutRelative", "", TreeRelation::First, "", "X R"},
                    RelationCase{"ChildWithoutRelativeIsARoot", "", TreeRelation::Child, "", "R X"}),
    [](const testing::TestParamInfo<RelationCase>& info) { return std::string(info.param.name); });

TEST_F(TreeModelTest, DuplicateKeyOrMissingRelativeAddsNothing) {
  AddBasicTree();

  // A duplicate key or an unknown relative makes add return null, with no change and no event. The
  // existing A keeps its text, and "r" does not find R.
  EXPECT_EQ(tree_.add("R", TreeRelation::Child, "A", "other"), nullptr);
  EXPECT_EQ(tree_.add("NOPE", TreeRelation::Child, "Y", "y"), nullptr);
  EXPECT_EQ(tree_.add("r", TreeRelation::Child, "Y", "y"), nullptr) << "keys are case-sensitive";

  EXPECT_EQ(tree_.count(), 4);
  EXPECT_EQ(tree_.find("A")->text(), "A");
  EXPECT_EQ(tree_.find("Y"), nullptr);
  EXPECT_TRUE(recorder_.events.empty());
  // A key that differs only in case is another key.
  EXPECT_NE(tree_.add("R", TreeRelation::Child, "a", "lower"), nullptr);
  EXPECT_NE(tree_.find("a"), tree_.find("A"));
}

TEST_F(TreeModelTest, SortedParentKeepsChildrenInTextOrderWithoutCase) {
  // Under a sorted parent, children are ordered by text without regard to case. Texts equal apart
  // from case keep their add order: k2 before k4 and k1 before k6. '(' sorts before letters, so k5
  // comes first. The Previous relation for k6 is overridden by the text order.
  TreeNode* folder = tree_.add("", TreeRelation::Last, "PART|1", "Elements");
  folder->setSorted(true);
  for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
           {"k1", "b.PART"}, {"k2", "A.PART"}, {"k3", "c.PART"}, {"k4", "a.part"}, {"k5", "(PROJECT LIBRARY)"}}) {
    ASSERT_NE(tree_.add("PART|1", TreeRelation::Child, key, text), nullptr);
  }
  // A sibling relation under a sorted parent still lands in text order.
  ASSERT_NE(tree_.add("k5", TreeRelation::Previous, "k6", "B.part"), nullptr);

  EXPECT_EQ(ChildKeys(folder->children()), "k5 k2 k4 k1 k6 k3");

  // A new text moves the node to its place.
  recorder_.events.clear();
  // "0.PART" sorts after "(" and before the letters. The observer hears the reordering of the
  // parent before the change of the node itself.
  tree_.find("k3")->setText("0.PART");
  EXPECT_EQ(ChildKeys(folder->children()), "k5 k3 k2 k4 k1 k6");
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"reordered PART|1", "changed k3"}));
}

TEST_F(TreeModelTest, SwitchingSortingOnSortsStablyOnce) {
  TreeNode* r = tree_.add("", TreeRelation::Last, "R", "R");
  for (const auto& [key, text] :
       std::vector<std::pair<std::string, std::string>>{{"1", "beta"}, {"2", "Alpha"}, {"3", "BETA"}, {"4", "alpha"}}) {
    tree_.add("R", TreeRelation::Child, key, text);
  }
  recorder_.events.clear();

  // Sorting is stable: Alpha(2) and alpha(4) keep their order, as do beta(1) and BETA(3). The
  // second call with the same value sends nothing, so only one "reordered R" is heard.
  r->setSorted(true);
  r->setSorted(true);

  EXPECT_EQ(ChildKeys(r->children()), "2 4 1 3");
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"reordered R"}));
}

TEST_F(TreeModelTest, RemoveTakesDescendantsAndClearsTheirSelection) {
  tree_.add("", TreeRelation::Last, "R", "R");
  tree_.add("R", TreeRelation::Child, "A", "A");
  tree_.add("A", TreeRelation::Child, "A1", "A1");
  tree_.add("A1", TreeRelation::Child, "A11", "A11");
  tree_.add("A", TreeRelation::Child, "A2", "A2");
  tree_.add("R", TreeRelation::Child, "B", "B");
  tree_.select(tree_.find("A11"));
  tree_.setDropHighlight(tree_.find("A2"));
  recorder_.events.clear();

  // The selection, A11, lies inside the removed branch, so it is cleared first ("selected -").
  // Then one "removing A" covers the whole branch, and descendants get no events of their own. The
  // drop highlight on A2 is cleared without an event, and all four keys can be used again.
  EXPECT_TRUE(tree_.remove("A"));

  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"selected -", "removing A"}));
  EXPECT_EQ(tree_.count(), 2);
  for (const char* key : {"A", "A1", "A11", "A2"}) EXPECT_EQ(tree_.find(key), nullptr) << key;
  EXPECT_EQ(tree_.selectedNode(), nullptr);
  EXPECT_EQ(tree_.dropHighlight(), nullptr);
  EXPECT_EQ(ChildKeys(tree_.find("R")->children()), "B");
  EXPECT_EQ(ChildKeys(tree_.nodes()), "R B");
  EXPECT_FALSE(tree_.remove("A"));
  // The keys are free again.
  EXPECT_NE(tree_.add("B", TreeRelation::Child, "A11", "again"), nullptr);
}

TEST_F(TreeModelTest, RemovingAnotherBranchKeepsTheSelection) {
  AddBasicTree();
  tree_.select(tree_.find("C"));
  recorder_.events.clear();

  // The selection C lies outside the removed branch, so it stays, and no selection event is sent.
  tree_.remove(*tree_.find("A"));

  EXPECT_EQ(tree_.selectedNode(), tree_.find("C"));
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"removing A"}));
}

TEST_F(TreeModelTest, FirstNodeIsTheEarliestAddedAndClearResets) {
  // Sorting the tree orders the roots by text, so "Elements" appears before "Symbols". firstNode
  // still returns the earliest added root that remains, not the first one shown.
  tree_.setSorted(true);
  tree_.add("", TreeRelation::Last, "SYM|1", "Symbols");
  tree_.add("", TreeRelation::Last, "PART|1", "Elements");
  EXPECT_EQ(ChildKeys(tree_.roots()), "PART|1 SYM|1");
  EXPECT_EQ(tree_.firstNode()->key(), "SYM|1");
  tree_.remove("SYM|1");
  EXPECT_EQ(tree_.firstNode()->key(), "PART|1");

  tree_.select(tree_.firstNode());
  recorder_.events.clear();
  // clear sends a single reset, with no separate selection event, and drops the nodes, their keys
  // and the selection.
  tree_.clear();
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"reset"}));
  EXPECT_EQ(tree_.count(), 0);
  EXPECT_EQ(tree_.firstNode(), nullptr);
  EXPECT_EQ(tree_.selectedNode(), nullptr);
  EXPECT_EQ(tree_.find("PART|1"), nullptr);
}

TEST_F(TreeModelTest, ClickSelectsBeforeTheFormHearsOfIt) {
  AddBasicTree();
  std::vector<std::string> clicks;
  // userClickNode selects the node before onNodeClick runs. Clicking B twice raises the handler
  // twice, but the observer hears the selection of B only once. The programmatic select of C
  // notifies only the observer.
  tree_.onNodeClick = [&](TreeNode& node) {
    EXPECT_EQ(tree_.selectedNode(), &node);
    clicks.push_back(node.key());
  };

  tree_.userClickNode(*tree_.find("B"));
  tree_.userClickNode(*tree_.find("B"));
  tree_.select(tree_.find("C"));  // programmatic: no event

  EXPECT_EQ(clicks, (std::vector<std::string>{"B", "B"}));
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"selected B", "selected C"}));
  EXPECT_TRUE(tree_.find("C")->selected());
}

TEST_F(TreeModelTest, CollapseMovesSelectionOutOfTheBranch) {
  AddBasicTree();
  tree_.add("B", TreeRelation::Child, "B1", "B1");
  tree_.userExpand(*tree_.find("R"));
  tree_.select(tree_.find("B1"));
  recorder_.events.clear();
  std::vector<std::string> events;
  tree_.onCollapse = [&](TreeNode& node) {
    events.push_back("collapse " + node.key() + " sel " + KeyOf(tree_.selectedNode()));
  };

  // The selection B1 lies inside R, so collapsing R moves the selection to R before onCollapse
  // runs. A was never expanded, so the observer hears no expansion change, yet onCollapse still
  // runs and the selection stays on R.
  tree_.userCollapse(*tree_.find("R"));
  tree_.userCollapse(*tree_.find("A"));  // selection elsewhere: kept

  EXPECT_EQ(events, (std::vector<std::string>{"collapse R sel R", "collapse A sel R"}));
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"collapsed R", "selected R"}));
}

TEST_F(TreeModelTest, EnsureVisibleExpandsAncestors) {
  AddBasicTree();
  tree_.add("B", TreeRelation::Child, "B1", "B1");
  recorder_.events.clear();

  // Each ancestor is expanded from the nearest upward (B, then R), but the node itself is not;
  // then the view is asked to show the node. fullPath joins the texts, not the keys, from the root
  // down, by default with a backslash.
  tree_.ensureVisible(*tree_.find("B1"));

  EXPECT_TRUE(tree_.find("B")->expanded());
  EXPECT_TRUE(tree_.find("R")->expanded());
  EXPECT_FALSE(tree_.find("B1")->expanded());
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"expanded B", "expanded R", "visible B1"}));
  EXPECT_EQ(tree_.find("B1")->fullPath(), "Root\\B\\B1");
  tree_.setPathSeparator(",");
  EXPECT_EQ(tree_.find("B1")->fullPath(), "Root,B,B1");
}

TEST_F(TreeModelTest, KeyCanChangeUnlessTaken) {
  AddBasicTree();
  TreeNode* a = tree_.find("A");
  // setKey refuses a key held by another node and returns false. On success the node is found only
  // under its new key.
  EXPECT_FALSE(a->setKey("B"));
  EXPECT_EQ(tree_.find("B")->text(), "B");
  EXPECT_TRUE(a->setKey("PART|2|NEW.PART"));
  EXPECT_EQ(tree_.find("PART|2|NEW.PART"), a);
  EXPECT_EQ(tree_.find("A"), nullptr);
}

struct LabelEditCase {
  const char* name;
  bool cancelBefore;
  bool cancelAfter;
  bool edited;  // the edit started
  const char* finalText;
};

class TreeLabelEditTest : public TreeModelTest, public testing::WithParamInterface<LabelEditCase> {};

// onBeforeLabelEdit can stop startLabelEdit on the selected node. onAfterLabelEdit sees the node
// and the proposed text and can reject it. userFinishLabelEdit returns true only when the new text
// is stored, and editing ends in every case.
TEST_P(TreeLabelEditTest, CancelKeepsTheOldText) {
  const LabelEditCase& c = GetParam();
  AddBasicTree();
  tree_.select(tree_.find("B"));
  std::string seen;
  tree_.onBeforeLabelEdit = [&](bool& cancel) { cancel = c.cancelBefore; };
  tree_.onAfterLabelEdit = [&](TreeNode& node, const std::string& newText, bool& cancel) {
    seen = node.key() + "=" + newText;
    cancel = c.cancelAfter;
  };

  EXPECT_EQ(tree_.startLabelEdit(), c.edited);
  EXPECT_EQ(tree_.editingNode() != nullptr, c.edited);
  EXPECT_EQ(tree_.userFinishLabelEdit("NEW.PART"), c.edited && !c.cancelAfter);

  EXPECT_EQ(seen, c.edited ? "B=NEW.PART" : "");
  EXPECT_EQ(tree_.find("B")->text(), c.finalText);
  EXPECT_EQ(tree_.editingNode(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(LabelEdit, TreeLabelEditTest,
                         testing::Values(LabelEditCase{"Accepted", false, false, true, "NEW.PART"},
                                         LabelEditCase{"CancelledAfter", false, true, true, "B"},
                                         LabelEditCase{"CancelledBefore", true, false, false, "B"}),
                         [](const testing::TestParamInfo<LabelEditCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(TreeModelTest, LabelEditSurvivesAHandlerThatRebuildsTheTree) {
  AddBasicTree();
  // With no selected node, startLabelEdit starts nothing.
  EXPECT_FALSE(tree_.startLabelEdit()) << "nothing selected";
  tree_.select(tree_.find("A"));
  ASSERT_TRUE(tree_.startLabelEdit());
  tree_.onAfterLabelEdit = [&](TreeNode&, const std::string&, bool&) {
    tree_.clear();
    tree_.add("", TreeRelation::Last, "A", "fresh");
  };

  // The handler replaces the edited node with a new node that has the same key. The finish then
  // reports false and leaves "renamed" off the new node.
  EXPECT_FALSE(tree_.userFinishLabelEdit("renamed"));
  EXPECT_EQ(tree_.find("A")->text(), "fresh");
}

TEST_F(TreeModelTest, EscapeEndsEditingWithoutTheAfterEvent) {
  AddBasicTree();
  tree_.select(tree_.find("A"));
  bool after = false;
  tree_.onAfterLabelEdit = [&](TreeNode&, const std::string&, bool&) { after = true; };
  ASSERT_TRUE(tree_.startLabelEdit());
  // cancelLabelEdit ends the edit without onAfterLabelEdit, so a later finish has nothing to apply
  // and returns false.
  tree_.cancelLabelEdit();
  EXPECT_FALSE(tree_.userFinishLabelEdit("late"));
  EXPECT_FALSE(after);
  EXPECT_EQ(tree_.find("A")->text(), "A");
}

TEST_F(TreeModelTest, DragOverReturnsTheEffectTheFormChose) {
  AddBasicTree();
  // The hit tester maps a point to a node for hitTest: every y below 100 hits A.
  tree_.setHitTester([this](double, double y) { return y < 100 ? tree_.find("A") : nullptr; });
  tree_.onOLEDragOver = [&](DragEvent& event) {
    TreeNode* target = tree_.hitTest(event.x, event.y);
    tree_.setDropHighlight(target);
    // The handler sets the effect and the drop highlight. Copy is allowed only when a node is hit
    // and the data carries the format the test stored; userOLEDragOver returns the effect the
    // handler chose.
    event.effect = target != nullptr && event.data->hasFormat(0xC100) ? kDropEffectCopy : kDropEffectNone;
  };
  DragData data;
  data.setData(0xC100, "PART|3|1");

  DragEvent over{&data, kDropEffectNone, kLeftButton, 0, 10, 50, 2};
  EXPECT_EQ(tree_.userOLEDragOver(over), kDropEffectCopy);
  EXPECT_EQ(tree_.dropHighlight(), tree_.find("A"));
  // y = 500 hits no node, so the handler clears the highlight and the effect is None.
  DragEvent outside{&data, kDropEffectNone, kLeftButton, 0, 10, 500, 2};
  EXPECT_EQ(tree_.userOLEDragOver(outside), kDropEffectNone);
  EXPECT_EQ(tree_.dropHighlight(), nullptr);
}

}  // namespace
}  // namespace kov::controls

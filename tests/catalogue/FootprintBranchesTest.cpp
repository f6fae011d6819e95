// The general option "Show Footprint Branches": package and padstack branches
// in the tree, built like the element and symbol branches; off by default.
#include "catalogue/CatalogueTestSupport.h"

namespace kov::test {
namespace {

class FootprintBranchesTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    writeElements("RES.PART", 1);
    writeLibrary("IC.SYMBOL", kernel::LibType::Symbol, {});
    writeLibrary("SO.PACKAGE", kernel::LibType::Symbol, {kernel::Package{"SO8", "", {}, {}}});
    writeLibrary("dip.PACKAGE", kernel::LibType::Symbol, {});
    writeLibrary("SMD.PADSTACK", kernel::LibType::Symbol, {});
  }
  controls::TreeModel& tree() { return controls.treLibTree; }

  // The general table with the given extra lines after the two usual entries.
  void writeGeneral(const std::string& number, const std::string& extra) {
    writeProfile("[Explorer General Options]\nNumber=" + number + "\n1=Display Mode,0\n2=Items in Page,50\n" + extra);
    reloadProfile();
  }

  // Every node as "key text image selectedImage tag", in tree order.
  std::vector<std::string> nodes() {
    std::vector<std::string> all;
    std::function<void(const controls::TreeNode&)> walk = [&](const controls::TreeNode& node) {
      all.push_back(node.key() + " " + node.text() + " " + node.image() + " " + node.selectedImage() + " " +
                    node.tag());
      for (const controls::TreeNode* child : node.children()) walk(*child);
    };
    for (const controls::TreeNode* root : tree().roots()) walk(*root);
    return all;
  }
};

TEST_F(FootprintBranchesTest, BranchesAreBuiltWithTheRulesOfTheOtherKinds) {
  writeGeneral("3", "3=Show Footprint Branches,1\n");
  ASSERT_TRUE(catalogue->options.footprintBranches());
  catalogue->InitExplorer();

  // Sorted children, the project library first, as in the element branch.
  const std::vector<std::string> expected = {
      "PART|1 Elements PART PART FOLD",
      "PART|4|(PROJECT LIBRARY) (PROJECT LIBRARY) FOLDERPART FOLDERPARTOPEN LOCAL",
      "PART|2|RES.PART RES.PART FOLDERPART FOLDERPARTOPEN PART",
      "SYM|1 Symbols SYM SYM FOLD",
      "SYM|4|(PROJECT LIBRARY) (PROJECT LIBRARY) FOLDERSYM FOLDERSYMOPEN LOCAL",
      "SYM|2|IC.SYMBOL IC.SYMBOL FOLDERSYM FOLDERSYMOPEN SYM",
      "PKG|1 Packages PKG PKG FOLD",
      "PKG|4|(PROJECT LIBRARY) (PROJECT LIBRARY) FOLDERPKG FOLDERPKGOPEN LOCAL",
      "PKG|2|dip.PACKAGE dip.PACKAGE FOLDERPKG FOLDERPKGOPEN PKG",
      "PKG|2|SO.PACKAGE SO.PACKAGE FOLDERPKG FOLDERPKGOPEN PKG",
      "PAD|1 Padstacks PAD PAD FOLD",
      "PAD|4|(PROJECT LIBRARY) (PROJECT LIBRARY) FOLDERPAD FOLDERPADOPEN LOCAL",
      "PAD|2|SMD.PADSTACK SMD.PADSTACK FOLDERPAD FOLDERPADOPEN PAD",
  };
  EXPECT_EQ(nodes(), expected);

  // A package library node lists its packages, the folder its files.
  tree().userClickNode(*tree().find("PKG|2|SO.PACKAGE"));
  EXPECT_EQ(itemTexts(), std::vector<std::string>{"SO8"});
  tree().userClickNode(*tree().find("PAD|1"));
  EXPECT_EQ(itemKeys(), (std::vector<std::string>{"PAD|2|SMD.PADSTACK", "PAD|4|(PROJECT LIBRARY)"}));
}

struct OffCase {
  const char* name;
  const char* number;
  const char* extra;
};

void PrintTo(const OffCase& c, std::ostream* os) { *os << c.name; }

class FootprintBranchesOff : public FootprintBranchesTest, public ::testing::WithParamInterface<OffCase> {};

// A profile without the entry (or with it off, or where position 3 holds
// something else) builds exactly the tree of a profile without the option.
TEST_P(FootprintBranchesOff, TreeIsTheOneWithoutTheOption) {
  writeProfile("");
  reloadProfile();
  catalogue->InitExplorer();
  const std::vector<std::string> plain = nodes();
  ASSERT_EQ(plain.size(), 6u);

  bool force = true;
  writeGeneral(GetParam().number, GetParam().extra);
  EXPECT_FALSE(catalogue->options.footprintBranches());
  catalogue->InitExplorer(force);
  EXPECT_EQ(nodes(), plain);
}

INSTANTIATE_TEST_SUITE_P(Profiles, FootprintBranchesOff,
                         ::testing::Values(OffCase{"Missing", "2", ""},
                                           OffCase{"Zero", "3", "3=Show Footprint Branches,0\n"},
                                           // Entry 3 missing: its default is "Items in Page,50".
                                           OffCase{"DefaultInItsPlace", "3", ""},
                                           OffCase{"OtherCaption", "3", "3=Show Footprints,1\n"},
                                           // Beyond "Number" the entry is not read.
                                           OffCase{"BeyondNumber", "2", "3=Show Footprint Branches,1\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FootprintBranchesTest, SwitchingTheOptionAddsOrRemovesTheBranchesAtTheNextRefresh) {
  catalogue->InitExplorer();
  tree().userClickNode(*tree().find("SYM|2|IC.SYMBOL"));
  tree().select(tree().find("SYM|2|IC.SYMBOL"));

  writeGeneral("3", "3=show footprint branches,-1\n");  // the dialog writes -1, captions without case
  catalogue->RefreshExplorer();
  ASSERT_NE(tree().find("PKG|2|SO.PACKAGE"), nullptr);
  ASSERT_NE(tree().find("PAD|4|(PROJECT LIBRARY)"), nullptr);
  EXPECT_EQ(tree().selectedNode()->key(), "SYM|2|IC.SYMBOL") << "the refresh keeps the selection";

  tree().select(tree().find("PAD|2|SMD.PADSTACK"));
  writeGeneral("3", "3=Show Footprint Branches,0\n");
  catalogue->RefreshExplorer();
  EXPECT_EQ(tree().find("PKG|1"), nullptr);
  EXPECT_EQ(tree().find("PAD|1"), nullptr);
  EXPECT_EQ(tree().find("PAD|2|SMD.PADSTACK"), nullptr);
  ASSERT_NE(tree().selectedNode(), nullptr);
  EXPECT_EQ(tree().selectedNode()->key(), "PART|1") << "the selection went with its branch";
}

}  // namespace
}  // namespace kov::test

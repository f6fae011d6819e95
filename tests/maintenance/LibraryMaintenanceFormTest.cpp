// Delete, new libraries and the library folder reached through the explorer
// form's commands over a sample workspace written by kovlib.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/ExplorerCommands.h"
#include "catalogue/SampleExplorerTest.h"
#include "dialogs/frmSearchSeq.h"
#include "host/ExplorerSettings.h"
#include "kernel/LibraryFile.h"

namespace kov::test {
namespace {

namespace fs = std::filesystem;

// Fixture over the sample workspace. Its helpers act as a user would: they select a tree node by
// its key, and they run a command by its tool name through the form's command object, so each test
// takes the same path as the form's menus.
class MaintenanceFormTest : public SampleExplorerTest {
 protected:
  MaintenanceFormTest() : SampleExplorerTest(20) {}

  void SetUp() override {
    SampleExplorerTest::SetUp();
    // The explorer component must load before any test touches the form; a failed load stops the
    // test here instead of at a later lookup.
    ASSERT_TRUE(component->Load(0));
  }
  fs::path lib() const { return workspace / "LIB"; }
  void command(const std::string& tool) { form().commands()->RunCommand(tool); }
  void selectInTree(const std::string& key) {
    // Library nodes are keyed as in "SYM|2|IC.SYMBOL"; a key with no node fails the test at this
    // call.
    controls::TreeNode* node = form().treLibTree.find(key);
    ASSERT_NE(node, nullptr) << key;
    form().treLibTree.select(node);
    // Both selection and focus are set before a command, as a click on the node would leave them.
    form().setFocus(&form().treLibTree);
  }
};

TEST_F(MaintenanceFormTest, DeleteCommandOnALibraryNodeAsksAndRemovesNodeAndFile) {
  selectInTree("SYM|2|IC.SYMBOL");
  command("MNUDELETE");  // answered No
  ASSERT_EQ(desktop.questions.size(), 1u);
  EXPECT_EQ(desktop.questions[0].title, "Confirm Libary Delete");
  EXPECT_NE(form().treLibTree.find("SYM|2|IC.SYMBOL"), nullptr);
  EXPECT_TRUE(fs::exists(lib() / "IC.SYMBOL"));

  // The node is selected again for the second command, and one yes answer is queued for its
  // question.
  selectInTree("SYM|2|IC.SYMBOL");
  desktop.questionAnswers = {true};
  command("MNUDELETE");
  EXPECT_EQ(form().treLibTree.find("SYM|2|IC.SYMBOL"), nullptr);
  EXPECT_FALSE(fs::exists(lib() / "IC.SYMBOL"));
}

TEST_F(MaintenanceFormTest, NewLibraryCommandAddsTheNodeInLabelEditing) {
  // The command writes an empty library under the first free name and leaves its node in label
  // editing; finishing the edit renames the file on disk, so the first name no longer exists.
  command("MNUSYMBOLLIBRARY");
  controls::TreeNode* node = form().treLibTree.find("SYM|2|NewSymbol1.SYMBOL");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->text(), "NewSymbol1");
  EXPECT_EQ(form().treLibTree.editingNode(), node);
  EXPECT_TRUE(fs::exists(lib() / "NewSymbol1.SYMBOL"));
  form().treLibTree.userFinishLabelEdit("Fresh");
  EXPECT_NE(form().treLibTree.find("SYM|2|Fresh.SYMBOL"), nullptr);
  EXPECT_TRUE(fs::exists(lib() / "Fresh.SYMBOL"));
  EXPECT_FALSE(fs::exists(lib() / "NewSymbol1.SYMBOL"));
}

TEST_F(MaintenanceFormTest, ChangeLibraryPathRebuildsForTheNewFolder) {
  const fs::path other = dir / "other";
  fs::create_directories(other);
  // Opening ONLY.PART for writing creates it, so the new folder holds one library that the sample
  // folder lacks.
  ASSERT_NE(kernel::LibraryFile::open((other / "ONLY.PART").string(), kernel::LibType::Element,
                                      kernel::LibraryFile::Mode::Write),
            nullptr);
  // The scripted folder dialog returns the new folder as the user's choice.
  desktop.folderAnswers = {other.string()};
  command("MNUCHGLIBPATH");
  EXPECT_EQ(component->settings.dirs.LibDir, other.string());
  EXPECT_NE(form().treLibTree.find("PART|2|ONLY.PART"), nullptr);
  EXPECT_EQ(form().treLibTree.find("PART|2|BULK.PART"), nullptr);
  // The list shows the new tree's selection, not the old folder's listing.
  std::vector<std::string> listed;
  for (std::size_t i = 0; i < form().lvwLibList.count(); ++i) listed.push_back(form().lvwLibList.item(i).text());
  const controls::TreeNode* selected = form().treLibTree.selectedNode();
  ASSERT_NE(selected, nullptr);
  // After the rebuild the element branch's "PART|1" node is selected, and the list shows that
  // node's contents.
  EXPECT_EQ(selected->key(), "PART|1");
  EXPECT_NE(std::find(listed.begin(), listed.end(), "ONLY.PART"), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "BULK.PART"), listed.end());
  // The search sequence dialog was filled for the new folder, its buttons enabled again.
  dialogs::frmSearchSeq& seq = form().searchSequenceForm();
  EXPECT_TRUE(seq.loaded());
  EXPECT_EQ(seq.filLibs[0].entries(), std::vector<std::string>{"ONLY.PART"});
  EXPECT_TRUE(seq.cmdOk.enabled());
  EXPECT_TRUE(seq.cmdCancel.enabled());

  // Back to the same folder: nothing is rebuilt.
  const std::size_t prompts = desktop.folderPrompts.size();
  controls::TreeNode* before = form().treLibTree.find("PART|2|ONLY.PART");
  desktop.folderAnswers = {other.string()};
  command("MNUCHGLIBPATH");
  EXPECT_EQ(desktop.folderPrompts.size(), prompts + 1);
  EXPECT_EQ(form().treLibTree.find("PART|2|ONLY.PART"), before);
}

}  // namespace
}  // namespace kov::test

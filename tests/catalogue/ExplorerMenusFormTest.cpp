// The menus and toolbar inside the explorer form: built at load, check marks
// that carry the view state both ways, keys that run menu commands, and the
// exit command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SampleExplorerTest.h"
#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/ExplorerCommands.h"

namespace kov::test {
namespace {

namespace fs = std::filesystem;

class ExplorerMenusFormTest : public SampleExplorerTest {
 protected:
  ExplorerMenusFormTest() : SampleExplorerTest(20) {}

  catalogue::ExplorerBands& bands() { return form().commands()->bands(); }
  bool choose(const std::string& tool) { return form().atvExplorer.userClickTool(*form().atvExplorer.tool(tool)); }
};

TEST_F(ExplorerMenusFormTest, ViewStateAndCheckMarksFollowEachOther) {
  support::UserSettings store(dir / "user");
  store.save("LOCK_TB", "1");
  store.save("Preview_TrueSize", "1");
  store.save("Preview_ViewMode", "2");
  ASSERT_TRUE(component->Load(0));
  ASSERT_NE(form().atvExplorer.band("SB_ExpProperty"), nullptr);
  EXPECT_FALSE(bands().visible("mnuProperties"));
  // Read at load: into the marks.
  EXPECT_TRUE(bands().checked("mnuLockTB"));
  EXPECT_TRUE(bands().toolbarLocked());
  EXPECT_TRUE(bands().checked("ATB_Truesize"));
  EXPECT_FALSE(bands().checked("ATB_Prevw"));
  EXPECT_TRUE(bands().checked("mnuList"));
  EXPECT_FALSE(bands().checked("mnuSmallIcons"));

  // Chosen by the user: into the view state, saved at unload.
  ASSERT_TRUE(choose("mnuLockTB"));
  ASSERT_TRUE(choose("ATB_Prevw"));
  ASSERT_TRUE(choose("ATB_Truesize"));
  EXPECT_FALSE(form().toggleCommand(explorer::ViewToggle::LockToolbar));
  EXPECT_TRUE(form().toggleCommand(explorer::ViewToggle::PreviewOn));
  EXPECT_FALSE(form().toggleCommand(explorer::ViewToggle::TrueSize));
  EXPECT_FALSE(bands().toolbarLocked());
  form().AP_ExeCmd("KOVEXPLR,EX");
  EXPECT_FALSE(form().loaded());
  const support::UserSettings saved(dir / "user");
  EXPECT_EQ(saved.get("LOCK_TB", ""), "0");
  EXPECT_EQ(saved.get("Preview_PreviewOn", ""), "1");
  EXPECT_EQ(saved.get("Preview_TrueSize", ""), "0");
}

TEST_F(ExplorerMenusFormTest, KeysRunTheirMenuCommandOnlyWhileItIsEnabled) {
  ASSERT_TRUE(component->Load(0));
  form().treLibTree.userClickNode(*form().treLibTree.find("PART|2|RESISTOR.PART"));
  controls::ListModel& list = form().lvwLibList;
  ASSERT_GT(list.count(), 1u);
  form().userFocus(list);
  list.setSelectedItem(&list.item(0));

  bands().setEnabled("mnuSelectAll", false);
  controls::KeyEvent ctrlA{65, controls::kCtrlMask};
  form().Form_KeyDown(ctrlA);
  EXPECT_EQ(list.selectedCount(), 1u);
  // Opening the Edit menu with a selected item enables Select All.
  form().atvExplorer.userOpenBand(*form().atvExplorer.band("SB_Edit"));
  EXPECT_TRUE(bands().enabled("mnuSelectAll"));
  controls::KeyEvent again{65, controls::kCtrlMask};
  form().Form_KeyDown(again);
  EXPECT_EQ(list.selectedCount(), list.count());
  EXPECT_EQ(form().staMessage.panelText("MSG1"), " " + std::to_string(list.count()) + " Objects(s) Selected");
}

TEST_F(ExplorerMenusFormTest, ExitHidesTheExplorerWhichStaysLoaded) {
  ASSERT_TRUE(component->Load(0));
  ASSERT_TRUE(choose("mnuExit"));
  EXPECT_FALSE(form().visible());
  EXPECT_TRUE(form().loaded());
  ASSERT_TRUE(component->Load(0));
  EXPECT_TRUE(form().visible());
}

}  // namespace
}  // namespace kov::test

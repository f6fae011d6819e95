// The catalogue inside the explorer form: start-up over a sample workspace
// written by kovlib, node clicks through the tree, paging through the form's
// controls, the options command and the pane layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SampleExplorerTest.h"
#include "catalogue/ExplorerCatalogue.h"
#include "dialogs/frmOptions.h"
#include "host/Commands.h"

namespace kov::test {
namespace {

namespace fs = std::filesystem;

// Fixture over the sample workspace. The tests below expect BULK.PART to hold 120 elements, which
// at the default 50 per page shows as pages of 50, 50 and 20.
class ExplorerFormTest : public SampleExplorerTest {
 protected:
  ExplorerFormTest() : SampleExplorerTest(120) {}

  // Dereferences the form's catalogue pointer without a check; every test here calls it only after
  // Load(0) has succeeded.
  catalogue::ExplorerCatalogue& cat() { return *form().catalogue(); }
  // Full path of a file in the workspace's LIB folder, the form in which the Library column and
  // one IsSystemLibrary check expect it.
  std::string libPath(const std::string& file) const { return (workspace / "LIB" / file).string(); }
  // Item texts in display order, so a whole listing is compared in one assertion.
  std::vector<std::string> itemTexts() {
    std::vector<std::string> texts;
    for (const auto& item : form().lvwLibList.items()) texts.push_back(item->text());
    return texts;
  }
  std::vector<std::string> columnCaptions() {
    std::vector<std::string> captions;
    for (const auto& column : form().lvwLibList.columns()) captions.push_back(column.caption);
    return captions;
  }
  // ASSERT_NE in a void helper returns only from the helper: a missing key is recorded as a
  // failure with the key in the message, and the test goes on.
  void click(const std::string& key) {
    controls::TreeNode* node = form().treLibTree.find(key);
    ASSERT_NE(node, nullptr) << key;
    form().treLibTree.userClickNode(*node);
  }
};

TEST_F(ExplorerFormTest, StartUpBuildsTheTreeAndListsTheFirstKind) {
  ASSERT_TRUE(component->Load(0));
  const controls::TreeModel& tree = form().treLibTree;
  // Only the element and symbol branches are built; no package branch exists, as the PKG|1 check
  // confirms.
  ASSERT_EQ(tree.roots().size(), 2u);
  EXPECT_EQ(tree.roots()[0]->key(), "PART|1");
  EXPECT_EQ(tree.roots()[1]->key(), "SYM|1");
  // Keys here read kind|level|text: level 1 is a branch folder, 2 a library file, 3 a listed
  // element by number and 4 the project library.
  for (const char* key : {"PART|2|BULK.PART", "PART|2|RESISTOR.PART", "PART|2|SYSTEM.PART", "PART|4|(PROJECT LIBRARY)",
                          "SYM|2|IC.SYMBOL", "SYM|4|(PROJECT LIBRARY)"}) {
    EXPECT_NE(tree.find(key), nullptr) << key;
  }
  EXPECT_EQ(tree.find("PKG|1"), nullptr);

  // The first node was clicked: the element library files.
  EXPECT_EQ(cat().view.currentNodeKey, "PART|1");
  EXPECT_EQ(columnCaptions(), std::vector<std::string>{"Library Name"});
  // The seven files come sorted by name with the project library last, and the status counts only
  // those seven.
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"BULK.PART", "CAPACITOR.PART", "CONNECTOR.PART", "DISCRETE.PART",
                                                   "IC.PART", "RESISTOR.PART", "SYSTEM.PART", "(PROJECT LIBRARY)"}));
  EXPECT_EQ(form().staMessage.panelText("MSG1"), " 7 Element Libraries found ");
  EXPECT_FALSE(host::IsModuleBusy(component->services, host::kModuleExplorer));
  // No message box means start-up raised no error.
  EXPECT_TRUE(desktop.messageBoxes.empty());
  // The system libraries were read: by bare name and by full path.
  EXPECT_TRUE(cat().IsSystemLibrary("SYSTEM.PART"));
  EXPECT_TRUE(cat().IsSystemLibrary(libPath("SYSTEM.PART")));
  EXPECT_FALSE(cat().IsSystemLibrary("BULK.PART"));
}

TEST_F(ExplorerFormTest, ClickingALibraryListsPageOneWithTheColumnsOfTheOptions) {
  ASSERT_TRUE(component->Load(0));
  click("PART|2|BULK.PART");
  EXPECT_EQ(columnCaptions(),
            (std::vector<std::string>{"Name", "Library", "Full Name", "Symbol", "Package", "Package Type",
                                      "Manufacturer", "Technology", "Type", "MM Sim Code", "Zel Element Code"}));
  // Page 1 holds the first 50 of the 120 elements, keyed from PART|3|1.
  ASSERT_EQ(form().lvwLibList.count(), 50u);
  EXPECT_EQ(form().lvwLibList.item(0).key(), "PART|3|1");
  EXPECT_EQ(form().txtPage.text(), "Page : 1 of 3");
  EXPECT_EQ(form().staMessage.panelText("MSG1"), " 120 Element(s) found ");
  EXPECT_EQ(cat().view.listedKind, 1);

  // Paging through the form's controls.
  form().cmdBrwse[3].userClick();
  // From page 1, cmdBrwse[3] lands on page 3, which starts at 101 and holds the remaining 20.
  EXPECT_EQ(form().lvwLibList.item(0).key(), "PART|3|101");
  EXPECT_EQ(form().lvwLibList.count(), 20u);
  form().txtBrwse.userEdit("2");
  form().txtBrwse.userKeyDown(controls::kKeyReturn, 0);
  // Page 2 starts at (2 - 1) * 50 + 1 = 51.
  EXPECT_EQ(form().lvwLibList.item(0).key(), "PART|3|51");

  // The report style shows the fields.
  form().SetListStyle(3);
  const controls::ListItem& first = form().lvwLibList.item(0);
  // ElementList index 51 matches item key PART|3|51, so the list is indexed from 1, as the loop
  // below also assumes.
  const catalogue::ElementRecord& record = cat().lists.ElementList[51];
  EXPECT_EQ(first.text(), record.Name);
  // Column 1 holds the library's full path rather than the bare file name.
  EXPECT_EQ(first.columnText(1), libPath("BULK.PART"));
  EXPECT_EQ(first.columnText(2), record.FullName);
  EXPECT_EQ(first.columnText(4), record.Package);
  EXPECT_FALSE(record.Package.empty());

  // The project library: placed elements carry status 6.
  click("PART|4|(PROJECT LIBRARY)");
  EXPECT_EQ(form().lvwLibList.count(), 10u);
  int used = 0;
  // Counts the elements of the element listing whose status is 6: nine of them, while the list
  // shows 10 items.
  for (int i = 1; i <= cat().lists.listing(catalogue::kElementKind).count(); ++i) {
    if (cat().lists.ElementList[static_cast<std::size_t>(i)].Status() == 6) ++used;
  }
  EXPECT_EQ(used, 9);
  EXPECT_EQ(form().lvwLibList.item(0).numericTag(), 145);
}

TEST_F(ExplorerFormTest, OptionsCommandRefreshesAfterAChange) {
  ASSERT_TRUE(component->Load(0));
  click("PART|2|BULK.PART");
  // The queued action runs when frmOptions is shown modally; it sets 20 per page and accepts.
  desktop.modalActions.push_back([](controls::Form& shown) {
    auto& options = dynamic_cast<dialogs::frmOptions&>(shown);
    options.SetPageSizeText("20");
    options.Accept();
  });
  form().ShowExplorerOptions();
  EXPECT_TRUE(form().OptionsChanged);
  EXPECT_EQ(desktop.modalForms, std::vector<std::string>{"frmOptions"});
  EXPECT_EQ(cat().view.itemsPerPage, 20);
  // 120 elements at 20 per page gives 6 pages, and the list is refilled at once with 20 items.
  EXPECT_EQ(cat().view.pageCount, 6);
  EXPECT_EQ(form().lvwLibList.count(), 20u);

  desktop.modalActions.push_back([](controls::Form& shown) { dynamic_cast<dialogs::frmOptions&>(shown).Cancel(); });
  // cmdBrwse[2] moves to page 2 before the options are cancelled, so the checks show that a cancel
  // leaves OptionsChanged false and keeps the current page.
  form().cmdBrwse[2].userClick();
  form().ShowExplorerOptions();
  EXPECT_FALSE(form().OptionsChanged);
  EXPECT_EQ(cat().view.currentPage, 2);
}

TEST_F(ExplorerFormTest, ResizeLaysOutThePanes) {
  ASSERT_TRUE(component->Load(0));
  form().staMessage.setHeight(300);
  form().userResize(9000, 6000);
  // The tree fills the space left of the separator, and the list starts just right of it and runs
  // to the right edge at 9000.
  EXPECT_DOUBLE_EQ(form().treLibTree.width(), form().picSep.left());
  EXPECT_DOUBLE_EQ(form().lvwLibList.left(), form().picSep.left() + form().picSep.width());
  EXPECT_DOUBLE_EQ(form().lvwLibList.width(), 9000 - form().lvwLibList.left());
  // The browse strip sits 50 below the list, and its last button is right-aligned to the strip.
  EXPECT_DOUBLE_EQ(form().picBrwse.top(), form().lvwLibList.height() + 50);
  EXPECT_GT(form().picBrwse.height(), 0);
  EXPECT_DOUBLE_EQ(form().cmdBrwse[4].left() + form().cmdBrwse[4].width(), form().picBrwse.width());
  // A resize to 1200 by 900 ends at 3000 by 3000, so the form does not go below that size here.
  form().userResize(1200, 900);
  EXPECT_DOUBLE_EQ(form().width(), 3000);
  EXPECT_DOUBLE_EQ(form().height(), 3000);
}

}  // namespace
}  // namespace kov::test

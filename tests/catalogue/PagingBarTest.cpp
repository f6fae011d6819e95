// The paging bar: enabling and captions, the paging buttons and the
// page-number box.
#include "catalogue/CatalogueTestSupport.h"
#include "catalogue/PagingBar.h"

namespace kov::test {
namespace {

// Fixture that opens the 120-element library BIG.PART before each test, with helpers to read the
// enabled state of the five paging buttons, read the first listed key, and type a page number and
// press Return.
class PagingBarTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // At 50 per page, the pages start at elements 1, 51 and 101, which is why the tests below
    // expect first keys ending in 1, 51 or 101.
    writeElements("BIG.PART", 120);  // three pages of 50
    clickKey("PART|2|BIG.PART");
  }
  std::vector<bool> enabledButtons() const {
    std::vector<bool> enabled;
    for (const controls::Button& b : controls.cmdBrwse) enabled.push_back(b.enabled());
    return enabled;
  }
  // Gives an empty string when nothing is listed, so a step that leaves the list empty fails on
  // the compared key instead of reading past the end.
  std::string firstKey() const {
    return controls.lvwLibList.empty() ? std::string() : controls.lvwLibList.item(0).key();
  }
  // Edits the text and then sends Return separately, because the box acts on the Enter key and not
  // on the edit itself.
  void typePage(const std::string& text) {
    controls.txtBrwse.userEdit(text);
    controls.txtBrwse.userKeyDown(controls::kKeyReturn, 0);
  }
};

TEST_F(PagingBarTest, EnablingFollowsThePagePosition) {
  struct Case {
    int page;
    int pages;
    std::vector<bool> enabled;
  };
  // Buttons 0 and 1 move back and are off on page 1. Buttons 2 and 3 move forward and are off on
  // the last page. With a single page all four are off.
  const Case cases[] = {{1, 3, {false, false, true, true, true}},
                        {2, 3, {true, true, true, true, true}},
                        {3, 3, {true, true, false, false, true}},
                        {1, 1, {false, false, false, false, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " of " + std::to_string(c.pages));
    // Each case first turns every button on and the box and picture off, so the expectations prove
    // that UpdatePageBar sets each state itself rather than inheriting it from the previous case.
    for (controls::Button& b : controls.cmdBrwse) b.setEnabled(true);
    controls.txtBrwse.setEnabled(false);
    controls.picBrwse.setEnabled(false);
    view().currentPage = c.page;
    view().pageCount = c.pages;
    catalogue->UpdatePageBar();
    // Button 4 is never disabled by the bar: it keeps its state.
    EXPECT_EQ(enabledButtons(), c.enabled);
    EXPECT_TRUE(controls.txtBrwse.enabled());
    EXPECT_TRUE(controls.picBrwse.enabled());
    EXPECT_EQ(controls.txtBrwse.text(), std::to_string(c.page));
    EXPECT_EQ(controls.txtPage.text(), "Page : " + std::to_string(c.page) + " of " + std::to_string(c.pages));
  }
  // showAll overrides the page position: all four paging buttons go off, the box is emptied and
  // disabled, and the caption shows no numbers.
  view().showAll = true;
  catalogue->UpdatePageBar();
  EXPECT_EQ(enabledButtons(), (std::vector<bool>{false, false, false, false, true}));
  EXPECT_FALSE(controls.txtBrwse.enabled());
  EXPECT_EQ(controls.txtBrwse.text(), "");
  EXPECT_EQ(controls.txtPage.text(), "All Pages...");
}

TEST_F(PagingBarTest, ButtonsMoveThroughThePagesAndRelist) {
  struct Step {
    int button;
    int page;
    const char* firstKey;
  };
  // Starting on page 1 of 3, button 2 steps forward to page 2 and then 3, and a third press on the
  // last page stays on 3. Button 1 steps back to 2, button 0 jumps to 1, button 1 on page 1 stays
  // there, and button 3 jumps to the last page.
  const Step steps[] = {{2, 2, "PART|3|51"}, {2, 3, "PART|3|101"}, {2, 3, "PART|3|101"}, {1, 2, "PART|3|51"},
                        {0, 1, "PART|3|1"},  {1, 1, "PART|3|1"},   {3, 3, "PART|3|101"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    // The disabled ones are pressed through the form's entry point.
    catalogue->cmdBrwse_Click(s.button);
    EXPECT_EQ(view().currentPage, s.page);
    EXPECT_EQ(firstKey(), s.firstKey);
    EXPECT_EQ(controls.txtBrwse.text(), std::to_string(s.page));
  }
  // Paging changes only which slice is shown; the status still counts all 120 elements.
  EXPECT_EQ(status(), " 120 Element(s) found ");
}

TEST_F(PagingBarTest, ToggleSwitchesBetweenPagesAndAll) {
  EXPECT_EQ(controls.cmdBrwse[4].caption(), "All");
  controls.cmdBrwse[4].userClick();
  EXPECT_TRUE(view().showAll);
  EXPECT_EQ(controls.cmdBrwse[4].caption(), "Page");
  EXPECT_EQ(controls.lvwLibList.count(), 120u);
  EXPECT_EQ(controls.txtPage.text(), "All Pages...");
  controls.cmdBrwse[4].userClick();
  EXPECT_FALSE(view().showAll);
  EXPECT_EQ(controls.cmdBrwse[4].caption(), "All");
  EXPECT_EQ(controls.lvwLibList.count(), 50u);
  // The next node click takes the display mode from the options again.
  controls.cmdBrwse[4].userClick();
  clickKey("PART|2|BIG.PART");
  EXPECT_FALSE(view().showAll);
  EXPECT_EQ(controls.cmdBrwse[4].caption(), "All");
}

TEST_F(PagingBarTest, AnyOtherIndexOnlyRelists) {
  controls.lvwLibList.clear();
  // The read count is taken after the list is cleared, so the check below shows the relist came
  // from elements already held, not from a new kernel read; index 7 is none of the five buttons,
  // so the page stays 1.
  const int reads = kernel.calls("E_GetPartInfoRange");
  catalogue->cmdBrwse_Click(7);
  EXPECT_EQ(view().currentPage, 1);
  EXPECT_EQ(controls.lvwLibList.count(), 50u);
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), reads);  // the unchanged library is not read again

  // A kind tag other than the four does nothing.
  view().currentKindTag = "FOLD";
  // With an unknown kind tag, index 7 leaves the cleared list empty.
  controls.lvwLibList.clear();
  catalogue->cmdBrwse_Click(7);
  EXPECT_TRUE(controls.lvwLibList.empty());
}

TEST_F(PagingBarTest, PageNumberBoxTakesPagesInRangeOnEnter) {
  struct Case {
    const char* typed;
    int page;
  };
  // Starting on page 1, "2" moves to page 2. Text that is not a number, 0, numbers past 3 and
  // negatives all leave page 2 in place. "3" moves to page 3, " 1 " is read despite its blanks,
  // "2.6" lands on page 3, and an empty box stays on 3.
  const Case cases[] = {{"2", 2},  {"abc", 2}, {"0", 2},   {"4", 2},   {"99", 2},
                        {"-1", 2}, {"3", 3},   {" 1 ", 1}, {"2.6", 3}, {"", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    typePage(c.typed);
    EXPECT_EQ(view().currentPage, c.page);
    EXPECT_EQ(controls.txtBrwse.text(), std::to_string(c.page));
    EXPECT_EQ(controls.txtBrwse.selectedText(), std::to_string(c.page));
    // First key is (page - 1) * 50 + 1; for example, page 3 gives PART|3|101, so each accepted
    // Enter also relists.
    EXPECT_EQ(firstKey(), "PART|3|" + std::to_string((c.page - 1) * 50 + 1));
  }
  // Other keys leave the box alone.
  controls.txtBrwse.userEdit("1");
  controls.txtBrwse.userKeyDown('1', 0);
  EXPECT_EQ(controls.txtBrwse.text(), "1");
  EXPECT_EQ(view().currentPage, 3);
}

TEST_F(PagingBarTest, LayoutPlacesTheControlsInOrder) {
  // The bar sits at left 3000, but the lefts below are checked from 0, so the controls are placed
  // relative to the bar.
  controls.picBrwse.move(3000, 2000, 6000, catalogue::kPagingBarHeight);
  catalogue->pagingBar().Layout();
  const controls::Control* order[] = {&controls.cmdBrwse[0], &controls.cmdBrwse[1], &controls.txtBrwse,
                                      &controls.txtPage,     &controls.cmdBrwse[2], &controls.cmdBrwse[3],
                                      &controls.cmdBrwse[4]};
  double x = 0;
  for (const controls::Control* control : order) {
    EXPECT_DOUBLE_EQ(control->left(), x) << control->name() << control->index();
    EXPECT_DOUBLE_EQ(control->height(), catalogue::kPagingBarHeight);
    x += control->width();
  }
  // Each control starts where the previous one ends and the widths add up to the bar's 6000, so
  // the row fills the bar with no gap or overlap.
  EXPECT_DOUBLE_EQ(x, 6000);
  EXPECT_GT(controls.txtPage.width(), 0);
}

}  // namespace
}  // namespace kov::test

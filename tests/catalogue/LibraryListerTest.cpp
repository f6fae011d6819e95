/*
 * Checks how the catalogue lists the library files of a kind, and the objects of one library file,
 * in the list view. Each test drives it through tree node keys with clickKey and through the page
 * buttons cmdBrwse. The page size and display mode come from the [Explorer General Options]
 * section built by generalOptions, and the columns come from each kind's options section. Node
 * keys, numeric tags, column texts, status and page texts are compared with the library contents.
 * The counted E_GetPartInfoRange calls show when a listing is read again and when its pages are
 * reused, and the failure cases check the message boxes, the busy state and the empty list.
 */
#include <fstream>
// Listing library files and the objects of library files: pages, keys, tags,
// columns, status texts, failures and the busy state.
#include "catalogue/CatalogueTestSupport.h"
#include "host/LibraryHeader.h"

namespace kov::test {
namespace {

using catalogue::kElementKind;

// Builds the general section with its two entries: display mode 1 turns on Show All, and 0 pages
// the list. For example, generalOptions(0, 50) gives "Number= 2", "1=Display Mode,0" and "2=Items
// in Page,50".
std::string generalOptions(int displayMode, int perPage) {
  return "[Explorer General Options]\nNumber= 2\n1=Display Mode," + std::to_string(displayMode) + "\n2=Items in Page," +
         std::to_string(perPage) + "\n";
}

// Counts what the list tells its view.
class ListWatcher : public controls::ListObserver {
 public:
  // Counts whole-list resets and single additions, so a test can tell a one-step fill from items
  // added one by one.
  int resets = 0;
  int added = 0;
  void listReset() override { ++resets; }
  void itemAdded(const controls::ListItem&) override { ++added; }
};

class LibraryListerTest : public CatalogueTest {
 protected:
  const controls::ListItem& item(std::size_t i) const { return controls.lvwLibList.item(i); }
  // Gives the enabled flags of the page buttons in index order. In these tests, buttons 1 and 2
  // step one page back and forward, 3 goes to the last page, 0 goes back from page 2 to page 1,
  // and 4 is the toggle captioned "Page" under Show All.
  std::vector<bool> enabledButtons() const {
    std::vector<bool> enabled;
    for (const controls::Button& b : controls.cmdBrwse) enabled.push_back(b.enabled());
    return enabled;
  }
};

// Describes one paging scenario: the library size, the page size and the page current before the
// click, together with the page count, the clamped page and the 1-based object numbers the list
// must then show.
struct PageCase {
  int objects;
  int perPage;
  int page;  // current page before the click
  int expectedPages;
  int expectedPage;
  int firstIndex;  // 0: no items
  int lastIndex;
};

void PrintTo(const PageCase& c, std::ostream* os) {
  *os << c.objects << " objects, " << c.perPage << " per page, page " << c.page;
}

class PageArithmeticTest : public LibraryListerTest, public ::testing::WithParamInterface<PageCase> {};

// The page is set before the click, so the click must clamp it into 1..pageCount. Asking for page
// 3 of 100 objects at 50 per page lands on page 2, which shows objects 51 to 100.
TEST_P(PageArithmeticTest, PageShowsItsSliceOfTheLibrary) {
  const PageCase& c = GetParam();
  writeProfile(generalOptions(0, c.perPage));
  reloadProfile();
  writeElements("L.PART", c.objects);
  view().currentPage = c.page;
  clickKey("PART|2|L.PART");

  EXPECT_EQ(view().pageCount, c.expectedPages);
  EXPECT_EQ(view().currentPage, c.expectedPage);
  // Gives the number of rows from the inclusive range: 101 to 120 gives 20.
  const int shown = c.firstIndex == 0 ? 0 : c.lastIndex - c.firstIndex + 1;
  ASSERT_EQ(controls.lvwLibList.count(), static_cast<std::size_t>(shown));
  if (shown > 0) {
    EXPECT_EQ(item(0).key(), "PART|3|" + std::to_string(c.firstIndex));
    EXPECT_EQ(item(0).text(), numberedName("E", c.firstIndex));
    EXPECT_EQ(item(static_cast<std::size_t>(shown - 1)).key(), "PART|3|" + std::to_string(c.lastIndex));
  }
  // The listing holds the whole library while the list shows one page, and the status counts the
  // whole library.
  EXPECT_EQ(catalogue->lists.listing(kElementKind).count(), c.objects);
  EXPECT_EQ(status(), " " + std::to_string(c.objects) + " Element(s) found ");
  EXPECT_EQ(controls.txtPage.text(),
            "Page : " + std::to_string(c.expectedPage) + " of " + std::to_string(c.expectedPages));
  EXPECT_EQ(controls.txtBrwse.text(), std::to_string(c.expectedPage));
}

// For example, 120 objects at 50 per page give 3 pages, the last holding 101..120. An empty
// library still has one page, a page size of 0 puts all 5 objects on one page, and 51 objects
// leave a last page with the single object 51.
INSTANTIATE_TEST_SUITE_P(Pages, PageArithmeticTest,
                         ::testing::Values(PageCase{120, 50, 1, 3, 1, 1, 50}, PageCase{120, 50, 3, 3, 3, 101, 120},
                                           PageCase{100, 50, 2, 2, 2, 51, 100}, PageCase{100, 50, 3, 2, 2, 51, 100},
                                           PageCase{0, 50, 1, 1, 1, 0, 0}, PageCase{0, 50, 4, 1, 1, 0, 0},
                                           PageCase{7, 3, 3, 3, 3, 7, 7}, PageCase{5, 0, 1, 1, 1, 1, 5},
                                           PageCase{51, 50, 2, 2, 2, 51, 51}));

// A page past the end of the newly clicked library is clamped. SMALL.PART's 40 objects fit on one
// page, so page 3 of BIG.PART becomes page 1.
TEST_F(LibraryListerTest, SwitchingLibrariesClampsThePage) {
  writeElements("BIG.PART", 120);
  writeElements("SMALL.PART", 40);
  clickKey("PART|2|BIG.PART");
  controls.cmdBrwse[3].userClick();
  EXPECT_EQ(view().currentPage, 3);
  clickKey("PART|2|SMALL.PART");
  EXPECT_EQ(view().currentPage, 1);
  EXPECT_EQ(view().pageCount, 1);
  EXPECT_EQ(controls.txtPage.text(), "Page : 1 of 1");
  EXPECT_EQ(controls.lvwLibList.count(), 40u);
  EXPECT_EQ(item(0).key(), "PART|3|1");
}

// Object keys carry the 1-based position in the whole listing, not on the page, so the first row
// of page 2 is "PART|3|51" with the element tag 129. OTHER.PART has 60 objects, so page 2 stays
// valid and again starts at 51. ElementList is indexed by that same number and records the library
// each object came from.
TEST_F(LibraryListerTest, KeysCountFromOneInEveryListingWhicheverPageShowsThem) {
  writeElements("BIG.PART", 120);
  writeElements("OTHER.PART", 60);
  clickKey("PART|2|BIG.PART");
  controls.cmdBrwse[2].userClick();
  ASSERT_EQ(controls.lvwLibList.count(), 50u);
  EXPECT_EQ(item(0).key(), "PART|3|51");
  EXPECT_EQ(item(0).text(), "E00051");
  EXPECT_EQ(item(0).numericTag(), 129);
  EXPECT_EQ(item(0).smallIcon(), "PART");
  EXPECT_EQ(controls.lvwLibList.find("PART|3|51"), &item(0));

  clickKey("PART|2|OTHER.PART");  // stays on page 2 of 2
  EXPECT_EQ(item(0).key(), "PART|3|51");
  controls.cmdBrwse[0].userClick();
  EXPECT_EQ(item(0).key(), "PART|3|1");
  EXPECT_EQ(catalogue->lists.ElementList[51].Name, "E00051");
  EXPECT_EQ(catalogue->lists.ElementList[51].Library, libPath("OTHER.PART"));
}

// Show All lists every object and disables the page box and every page button but the last, whose
// caption becomes "Page". pageCount keeps the paged value, 3 for 120 objects.
TEST_F(LibraryListerTest, ShowAllListsEveryObjectAndEmptiesTheBox) {
  writeProfile(generalOptions(1, 50));
  reloadProfile();
  writeElements("BIG.PART", 120);
  clickKey("PART|2|BIG.PART");
  EXPECT_TRUE(view().showAll);
  EXPECT_EQ(controls.lvwLibList.count(), 120u);
  EXPECT_EQ(item(119).key(), "PART|3|120");
  EXPECT_EQ(controls.txtBrwse.text(), "");
  EXPECT_EQ(controls.txtPage.text(), "All Pages...");
  EXPECT_FALSE(controls.txtBrwse.enabled());
  EXPECT_EQ(enabledButtons(), (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(controls.cmdBrwse[4].caption(), "Page");
  EXPECT_EQ(view().pageCount, 3);
}

// Show All of more objects than a large page: the list's rows are virtual,
// read from the library as they are asked for, with the keys and texts an
// ordinary listing gives them.
TEST_F(LibraryListerTest, ShowAllOfALargeLibraryReadsOnlyTheRowsShown) {
  writeProfile(generalOptions(1, 50));
  reloadProfile();
  constexpr int kCount = 3000;
  writeElements("BIG.PART", kCount);
  clickKey("PART|2|BIG.PART");
  kov::controls::ListModel& list = controls.lvwLibList;
  // With 3000 objects the list takes virtual rows. count reports all of them, while rows are read
  // from the library in ranges as item or find asks for them.
  ASSERT_TRUE(list.virtualRows());
  ASSERT_EQ(list.count(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 1);  // the first rows, when listed

  EXPECT_EQ(item(kCount - 1).key(), "PART|3|3000");
  EXPECT_EQ(item(kCount - 1).text(), "E03000");
  EXPECT_EQ(item(kCount - 1).smallIcon(), "PART");
  // Reading the last row costs one more range read.
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 2);
  // Both lookups of row 2000 cost a single read between them. Keys that match no row, namely a
  // zero-padded number, a number past the end or another kind's tag, cost none, so the total is 3.
  ASSERT_NE(list.find("PART|3|2000"), nullptr);
  EXPECT_EQ(list.find("PART|3|2000")->text(), "E02000");
  EXPECT_EQ(list.find("PART|3|02000"), nullptr);
  EXPECT_EQ(list.find("PART|3|3001"), nullptr);
  EXPECT_EQ(list.find("SYM|3|5"), nullptr);
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 3);
  // ElementList still answers for rows that no page has shown.
  EXPECT_EQ(catalogue->lists.ElementList.at(2000).Library, libPath("BIG.PART"));
  EXPECT_EQ(status(), " 3000 Element(s) found ");
}

// 2000 objects at 50 per page give 40 pages, and the last page starts at 39 × 50 + 1 = 1951. The
// observer must see only resets, never additions of single items.
TEST_F(LibraryListerTest, OnlyThePageGoesIntoTheListInOneUpdate) {
  writeElements("BIG.PART", 2000);
  ListWatcher watcher;
  controls.lvwLibList.setObserver(&watcher);
  clickKey("PART|2|BIG.PART");
  EXPECT_EQ(controls.lvwLibList.count(), 50u);
  EXPECT_EQ(watcher.added, 0);  // told as one reset, not item by item
  EXPECT_TRUE(controls.lvwLibList.visible());
  const int resets = watcher.resets;
  controls.cmdBrwse[3].userClick();
  EXPECT_EQ(controls.lvwLibList.count(), 50u);
  EXPECT_EQ(item(0).key(), "PART|3|1951");
  EXPECT_EQ(watcher.added, 0);
  EXPECT_GT(watcher.resets, resets);
  // The watcher lives on this test's stack, so it is detached before it goes out of scope.
  controls.lvwLibList.setObserver(nullptr);
}

// A listing reads its pages through the kernel's range read once each: a
// page read before comes from the listing while the file is unchanged.
TEST_F(LibraryListerTest, PagingKeepsTheListingWhileTheFileIsUnchanged) {
  writeElements("BIG.PART", 120);
  clickKey("PART|2|BIG.PART");
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 1);
  // Page 2 costs a second range read. Going back to page 1 and forward to page 2 again costs none,
  // because both pages are kept.
  controls.cmdBrwse[2].userClick();
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 2);
  EXPECT_EQ(item(0).text(), "E00051");
  controls.cmdBrwse[1].userClick();
  controls.cmdBrwse[2].userClick();
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 2);

  // Another writer changes the library: the next page lists it anew, and
  // the pages read before are read again.
  {
    // Saving E00000 puts it first in name order, so the library grows to 121 objects.
    auto lib =
        kernel::LibraryFile::open(libPath("BIG.PART"), kernel::LibType::Element, kernel::LibraryFile::Mode::Write);
    ASSERT_TRUE(lib->save("E00000", sampleElement("E00000")));
  }
  // The changed file makes the listing read again. Page 3 now holds objects 101..121, 21 rows
  // starting at E00100.
  controls.cmdBrwse[2].userClick();
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 3);
  EXPECT_EQ(view().currentPage, 3);
  EXPECT_EQ(item(0).text(), "E00100");  // one more object in front
  EXPECT_EQ(controls.lvwLibList.count(), 21u);
  // Page 2 was read from the old file, so it is read again, while page 3, just read, is kept.
  controls.cmdBrwse[1].userClick();
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 4);
  EXPECT_EQ(item(0).text(), "E00050");
  controls.cmdBrwse[2].userClick();
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 4);

  // A repeat node click on the unchanged library keeps the listing too (and
  // its page); after another writer's delete it reads the library.
  clickKey("PART|2|BIG.PART");
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 4);
  EXPECT_EQ(view().currentPage, 3);
  EXPECT_EQ(item(0).text(), "E00100");
  EXPECT_EQ(controls.lvwLibList.count(), 21u);
  {
    auto lib =
        kernel::LibraryFile::open(libPath("BIG.PART"), kernel::LibType::Element, kernel::LibraryFile::Mode::Write);
    ASSERT_TRUE(lib->remove("E00000"));
  }
  // After the removal, page 3 again holds objects 101..120, starting at E00101.
  clickKey("PART|2|BIG.PART");
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 5);
  EXPECT_EQ(item(0).text(), "E00101");
  EXPECT_EQ(controls.lvwLibList.count(), 20u);
}

// Nonzero flags, -1 as well as 1, show a column after the fixed "Name" column, and zeros hide it.
// In the List style, items carry no sub-items.
TEST_F(LibraryListerTest, ColumnsFollowTheKindTableAndSubItemsOnlyTheReportStyle) {
  writeProfile(
      "[Explorer Part Options]\nNumber= 13\n1=Library,1\n2=Full Name,0\n3=Symbol,-1\n4=Package,1\n5=PT,0\n"
      "6=Maker,1\n7=Tech,0\n8=Type,0\n9=Ext,0\n10=MM,0\n11=ZSR,0\n12=ZEC,1\n13=Extra,1\n");
  reloadProfile();
  writeElements("L.PART", 3);
  controls.lvwLibList.setViewStyle(controls::ListViewStyle::List);
  clickKey("PART|2|L.PART");
  EXPECT_EQ(columnCaptions(),
            (std::vector<std::string>{"Name", "Library", "Symbol", "Package", "Maker", "ZEC", "Extra"}));
  EXPECT_EQ(item(0).subItemCount(), 0);

  catalogue->InitExplorer();
  controls.treLibTree.select(controls.treLibTree.find("PART|2|L.PART"));
  catalogue->SetListStyle(3);  // the report style lists the node again
  ASSERT_EQ(controls.lvwLibList.count(), 3u);
  EXPECT_EQ(controls.lvwLibList.viewStyle(), controls::ListViewStyle::Report);
  const controls::ListItem& first = item(0);
  // Column texts follow the caption order: 1 is the full library path, then Symbol, Package, Maker
  // and ZEC. Column 6, Extra, is empty.
  EXPECT_EQ(first.columnText(1), libPath("L.PART"));
  EXPECT_EQ(first.columnText(2), "RSYM");
  EXPECT_EQ(first.columnText(3), "0603");
  EXPECT_EQ(first.columnText(4), "Acme");
  EXPECT_EQ(first.columnText(5), "zec-E00001");
  EXPECT_EQ(first.columnText(6), "");
}

// The kind folder lists its library files sorted without case, "A.PART" before "b.PART", then the
// project library with an empty tag and a folder icon. The status counts only the files, 2 here.
// Pages do not apply, so the page box is blank and picBrwse, enabled just before, is disabled.
TEST_F(LibraryListerTest, LibraryFilesOfAKindWithTheProjectLibraryLast) {
  writeElements("b.PART", 1);
  writeElements("A.PART", 1);
  writeLibrary("S.SYMBOL", kernel::LibType::Symbol, {});
  catalogue->InitExplorer();
  controls.picBrwse.setEnabled(true);
  clickKey("PART|1");
  EXPECT_EQ(columnCaptions(), std::vector<std::string>{"Library Name"});
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"A.PART", "b.PART", "(PROJECT LIBRARY)"}));
  EXPECT_EQ(itemKeys(), (std::vector<std::string>{"PART|2|A.PART", "PART|2|b.PART", "PART|4|(PROJECT LIBRARY)"}));
  EXPECT_EQ(item(0).tag(), "PART");
  EXPECT_EQ(item(2).tag(), "");
  EXPECT_EQ(item(2).smallIcon(), "FOLDERPART");
  EXPECT_EQ(status(), " 2 Element Libraries found ");
  EXPECT_EQ(controls.txtPage.text(), "No Pagination...");
  EXPECT_EQ(controls.txtBrwse.text(), "");
  EXPECT_FALSE(controls.picBrwse.enabled());
  EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);

  // FillExplorerList takes the kind index: 1 for symbols, 2 for packages and 3 for padstacks. Each
  // list ends with that kind's project library, even when the kind has no files.
  const std::pair<int, const char*> kinds[] = {
      {1, " 1 Symbol Libraries found "}, {2, " 0 Package Libraries found "}, {3, " 0 Padstack Libraries found "}};
  for (const auto& [kind, text] : kinds) {
    catalogue->FillExplorerList(kind);
    EXPECT_EQ(status(), text);
    EXPECT_EQ(itemKeys().back(), catalogue::projectLibraryKey(kind));
  }
}

// A missing file gives one message naming its full path, shown while busy. Busy is cleared
// afterwards, and no range read is made.
TEST_F(LibraryListerTest, MissingLibraryReportsError200AndListsNothing) {
  bool busyAtMessage = false;
  desktop.onMessageBox = [&] { busyAtMessage = busy(); };
  clickKey("PART|2|GONE.PART");
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_EQ(desktop.messageBoxes[0].prompt, "Library File: " + libPath("GONE.PART") + " not found");
  EXPECT_EQ(desktop.messageBoxes[0].flags, 48 | 0x1000);
  EXPECT_TRUE(busyAtMessage);
  EXPECT_TRUE(controls.lvwLibList.empty());
  EXPECT_EQ(status(), " 0 Element(s) found ");
  EXPECT_FALSE(busy());
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 0);
}

// A failing range read of either kind gives one "File access error" box while busy. The status is
// left at the library's "Scanning:" text, and the kind's listing is empty.
TEST_F(LibraryListerTest, KernelFailureShowsFileAccessErrorAndClearsBusy) {
  writeElements("L.PART", 3);
  writeLibrary("S.SYMBOL", kernel::LibType::Symbol, {kernel::Symbol{"S1", "d", {}, {}}});
  const std::pair<const char*, const char*> cases[] = {{"E_GetPartInfoRange", "PART|2|L.PART"},
                                                       {"E_GetSymbolInfoRange", "SYM|2|S.SYMBOL"}};
  for (const auto& [call, key] : cases) {
    SCOPED_TRACE(call);
    desktop.messageBoxes.clear();
    // clear resets the call counts and the failure set for the previous case.
    kernel.clear();
    kernel.failOn(call);
    bool busyAtMessage = false;
    desktop.onMessageBox = [&] { busyAtMessage = busy(); };
    clickKey(key);
    ASSERT_EQ(desktop.messageBoxes.size(), 1u);
    EXPECT_EQ(desktop.messageBoxes[0].prompt, "File access error");
    EXPECT_EQ(desktop.messageBoxes[0].flags, 16);
    EXPECT_EQ(desktop.messageBoxes[0].title, "Library Explorer");
    EXPECT_TRUE(busyAtMessage);
    EXPECT_FALSE(busy());
    EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
    EXPECT_TRUE(controls.lvwLibList.empty());
    EXPECT_EQ(status(), "Scanning: " + libPath(catalogue::NodeKey::Parse(key).rest));
    EXPECT_EQ(catalogue->lists.listing(catalogue::NodeKey::Parse(key).kind()).count(), 0);
  }
  // The next listing works again.
  kernel.clear();
  // Once the failure is cleared, the same library lists its 3 objects, so a failure leaves nothing
  // that blocks the next listing.
  clickKey("PART|2|L.PART");
  EXPECT_EQ(controls.lvwLibList.count(), 3u);
}

TEST_F(LibraryListerTest, HeaderCountTooLargeForTheFileIsRefusedBeforeAnyAllocation) {
  writeElements("BIG.PART", 3);
  {
    // In both header copies: with one intact copy, that copy is in effect.
    std::fstream f(libPath("BIG.PART"), std::ios::in | std::ios::out | std::ios::binary);
    const unsigned char huge[4] = {0x7f, 0x7f, 0x7f, 0x7f};
    for (const int at : {16, 96 + 16}) {
      f.seekp(at);
      f.write(reinterpret_cast<const char*>(huge), 4);
    }
  }
  // The patched count must be refused from the header alone: no range read, nothing listed and
  // busy cleared.
  clickKey("PART|2|BIG.PART");
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_EQ(desktop.messageBoxes[0].prompt, "File access error");
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 0);
  EXPECT_TRUE(controls.lvwLibList.empty());
  EXPECT_FALSE(busy());
}

// Earlier writers wrote header copy B before copy A: a commit stopped between
// them leaves copy B a commit ahead, and in effect. Its count is the library's.
TEST_F(LibraryListerTest, HeaderCopyBAheadOfCopyAIsListedByCopyB) {
  std::string before;
  {
    auto lib = kernel::LibraryFile::open(libPath("L.PART"), kernel::LibType::Element, kernel::LibraryFile::Mode::Write);
    ASSERT_TRUE(lib && lib->save("E1", sampleElement("E1")));
    std::ifstream in(libPath("L.PART"), std::ios::binary);
    // The first 96 bytes, copy A as it stands after the first save, are kept to be written back
    // after the second save.
    before.assign(96, '\0');
    in.read(before.data(), 96);
    ASSERT_TRUE(lib->save("E2", sampleElement("E2")));
  }
  {
    std::fstream f(libPath("L.PART"), std::ios::in | std::ios::out | std::ios::binary);
    f.write(before.data(), 96);  // copy A a commit behind
  }
  // The header reader goes by copy B, which counts both objects.
  ASSERT_EQ(host::readLibraryHeader(libPath("L.PART"))->count, 2);
  clickKey("PART|2|L.PART");
  EXPECT_TRUE(desktop.messageBoxes.empty());
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"E1", "E2"}));
}

// The object tag gets the system 32 (161) only when [T2K_DEVLIBS] names the library by its full
// path, and a bare name leaves 129. view().systemLibrary is decided from the bare name at the node
// click, so it is true for BARE.PART and false for SYS.PART. With the inHouse setting, the tag
// stays 129.
TEST_F(LibraryListerTest, SystemLibraryTagNeedsTheFullPathInTheSettings) {
  writeElements("SYS.PART", 2);
  writeElements("BARE.PART", 2);
  writeProfile("[T2K_DEVLIBS]\n1=" + libPath("SYS.PART") + ",0\n2=BARE.PART,0\n");
  reloadProfile();
  clickKey("PART|2|SYS.PART");
  EXPECT_EQ(item(0).numericTag(), 161);
  EXPECT_FALSE(view().systemLibrary);  // the node click tests the bare name
  clickKey("PART|2|BARE.PART");
  EXPECT_EQ(item(0).numericTag(), 129);
  EXPECT_TRUE(view().systemLibrary);
  ctx->settings.inHouse = true;
  clickKey("PART|2|SYS.PART");
  EXPECT_EQ(item(0).numericTag(), 129);
}

TEST_F(LibraryListerTest, SymbolPackageAndPadstackLibraries) {
  const std::string sep = "\xC2\x80";
  // Each description is split at sep into parts, and the parts fill the later columns.
  writeLibrary("S.SYMBOL", kernel::LibType::Symbol,
               {kernel::Symbol{"NAND", "Gate" + sep + "Logic" + sep + "4" + sep + "IEC", {}, {}},
                kernel::Symbol{"AND", "Gate", {}, {}}});
  writeLibrary("P.PACKAGE", kernel::LibType::Symbol,
               {kernel::Package{"SO8", "Small" + sep + "SMD" + sep + "8", {}, {}}});
  kernel::Padstack pad;
  pad.name = "R50";
  pad.description = "first" + sep + "Round" + sep + "50";
  writeLibrary("D.PADSTACK", kernel::LibType::Symbol, {pad});
  writeProfile(
      "[Explorer Symbol Options]\nNumber= 5\n1=Library,0\n2=Description,1\n3=Category,1\n4=Pins,1\n5=Std,1\n"
      "[Explorer Padstack Options]\nNumber= 3\n1=Library,0\n2=Type,1\n3=Shape,1\n");
  reloadProfile();
  controls.lvwLibList.setViewStyle(controls::ListViewStyle::Report);

  // Symbols are listed in name order, AND before NAND, whatever the write order. Tag 132 is 128
  // plus the symbol bit 4. NAND's fourth part "IEC" fills Std, and AND's one-part description
  // leaves Category empty.
  clickKey("SYM|2|S.SYMBOL");
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"AND", "NAND"}));
  EXPECT_EQ(item(1).key(), "SYM|3|2");
  EXPECT_EQ(item(1).numericTag(), 132);
  EXPECT_EQ(item(1).smallIcon(), "SYM");
  EXPECT_EQ(columnCaptions(), (std::vector<std::string>{"Name", "Description", "Category", "Pins", "Std"}));
  EXPECT_EQ(item(1).columnText(4), "IEC");
  EXPECT_EQ(item(0).columnText(2), "");
  EXPECT_EQ(status(), " 2 Symbol(s) found ");
  EXPECT_EQ(view().listedKind, 0);

  // With no package options section, the default table shows the Library column. PackageList keeps
  // the third description part, "8".
  clickKey("PKG|2|P.PACKAGE");
  EXPECT_EQ(itemTexts(), std::vector<std::string>{"SO8"});
  EXPECT_EQ(item(0).numericTag(), 130);
  EXPECT_EQ(item(0).columnText(1), libPath("P.PACKAGE"));  // the default table shows the library
  EXPECT_EQ(catalogue->lists.PackageList[1].Description3, "8");
  EXPECT_EQ(status(), " 1 Package(s) found ");

  // Library is off for padstacks, so column 1, Type, holds the second part, "Round", and column 2,
  // Shape, holds the third, "50".
  clickKey("PAD|2|D.PADSTACK");
  EXPECT_EQ(item(0).numericTag(), 136);
  EXPECT_EQ(item(0).columnText(1), "Round");
  EXPECT_EQ(item(0).columnText(2), "50");
  EXPECT_EQ(status(), " 1 Padstack(s) found ");
  EXPECT_EQ(view().listedKind, 4);
}

}  // namespace
}  // namespace kov::test

// Library names taken from keys are file names of the library folder: a name
// that leads out of it (or is no file name at all) is a missing library, even
// when a library lies where the name leads.
#include "catalogue/CatalogueTestSupport.h"

namespace kov::test {
namespace {

using catalogue::kElementKind;

struct NameCase {
  const char* what;
  std::string name;  // field 3 of the key (may hold a NUL); a leading "@" stands for the test's folder
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class LibraryNamesTest : public CatalogueTest, public ::testing::WithParamInterface<NameCase> {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // Real libraries that the refused names would reach: beside the library
    // folder and in a folder below it. Each holds a different count from the
    // one in the folder, so a listing of either would show.
    writeElements("GOOD.PART", 3);
    fs::create_directories(dir / "elsewhere");
    fs::create_directories(libDir / "sub");
    writeOutside(dir / "elsewhere" / "X.PART", 5);
    writeOutside(libDir / "sub" / "X.PART", 7);
    writeOutside(dir / "elsewhere" / "GOOD.PART", 9);
  }
  static void writeOutside(const fs::path& file, int count) {
    auto lib = kernel::LibraryFile::open(file.string(), kernel::LibType::Element, kernel::LibraryFile::Mode::Write);
    ASSERT_NE(lib, nullptr) << file;
    std::vector<kernel::LibObject> objects;
    for (int i = 1; i <= count; ++i) objects.emplace_back(sampleElement(numberedName("O", i)));
    ASSERT_TRUE(lib->saveMany(objects)) << file;
  }
  // What a missing library shows, and nothing listed, nothing read.
  void expectMissing(const std::string& name) {
    ASSERT_EQ(desktop.messageBoxes.size(), 1u);
    EXPECT_EQ(desktop.messageBoxes[0].prompt, "Library File: " + name + " not found");
    EXPECT_EQ(desktop.messageBoxes[0].flags, 48 | 0x1000);
    EXPECT_TRUE(controls.lvwLibList.empty());
    EXPECT_EQ(catalogue->lists.listing(kElementKind).count(), 0);
    EXPECT_EQ(status(), " 0 Element(s) found ");
    EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 0);
    EXPECT_FALSE(busy());
  }
};

TEST_P(LibraryNamesTest, ANameOutsideTheLibraryFolderIsAMissingLibrary) {
  NameCase c = GetParam();
  if (!c.name.empty() && c.name.front() == '@') c.name = dir.path().string() + c.name.substr(1);
  const std::string key = "PART|2|" + c.name;
  clickKey(key);
  expectMissing(c.name);

  // Paging re-lists the current library by its name: still nothing. (Without
  // a name the current library is the project library.)
  if (!c.name.empty()) {
    desktop.messageBoxes.clear();
    catalogue->cmdBrwse_Click(catalogue::kRelistButton);
    expectMissing(c.name);
  }

  // A list item carrying the key opens it as the node click does.
  desktop.messageBoxes.clear();
  catalogue->FillExplorerList(kElementKind);
  controls.lvwLibList.add(key, c.name, "FOLDERPART");
  controls.lvwLibList.userClickItem(*controls.lvwLibList.find(key));
  controls.lvwLibList.userDoubleClick();
  EXPECT_EQ(view().currentNodeKey, key);
  expectMissing(c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LibraryNamesTest,
    ::testing::Values(NameCase{"parent", "../elsewhere/X.PART"}, NameCase{"parent_backslash", "..\\elsewhere\\X.PART"},
                      NameCase{"subfolder", "sub/X.PART"}, NameCase{"subfolder_backslash", "sub\\X.PART"},
                      NameCase{"dot_dot_in_the_middle", "sub/../GOOD.PART"}, NameCase{"absolute", "@/elsewhere/X.PART"},
                      NameCase{"absolute_in_the_folder", "@/lib/GOOD.PART"}, NameCase{"dot", "."},
                      NameCase{"dot_dot", ".."}, NameCase{"empty", ""},
                      NameCase{"nul", std::string("GOOD.PART\0/x", 11)},
                      NameCase{"nul_then_parent", std::string("../elsewhere/GOOD.PART\0", 23)}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.what); });

TEST_F(CatalogueTest, APlainNameOfTheLibraryFolderIsListed) {
  writeElements("GOOD.PART", 3);
  for (const char* name : {"GOOD.PART", "..GOOD.PART", "GOOD..PART"}) {
    SCOPED_TRACE(name);
    if (std::string(name) != "GOOD.PART") fs::copy_file(libPath("GOOD.PART"), libPath(name));
    desktop.messageBoxes.clear();
    clickKey(std::string("PART|2|") + name);
    EXPECT_TRUE(desktop.messageBoxes.empty());
    EXPECT_EQ(catalogue->lists.listing(kElementKind).count(), 3);
    EXPECT_EQ(controls.lvwLibList.count(), 3u);
    EXPECT_EQ(status(), " 3 Element(s) found ");
  }
}

}  // namespace
}  // namespace kov::test

// System-library lists and test; the file-list boxes over the library folder;
// the header count read from a library file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalogue/SystemLibraries.h"
#include "controls/FileListBox.h"
#include "host/LibraryHeader.h"
#include "kernel/LibraryFile.h"
#include "support/ProfileAccess.h"
#include "testsupport/TempFolder.h"

namespace kov::catalogue {
namespace {

namespace fs = std::filesystem;

// Fixture over a temporary folder. read() writes the given profile text as suite.ini and fills a
// SystemLibraries from it.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override { kernel::LibraryFile::setSyncWrites(false); }
  void write(const fs::path& file, const std::string& text) {
    // Binary and truncating, so the text is written byte for byte and replaces any earlier
    // content; the hand-built header below depends on exact bytes.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }
  SystemLibraries read(const std::string& profileText) {
    write(dir / "suite.ini", profileText);
    SystemLibraries libs;
    libs.Fill(support::ProfileAccess((dir / "suite.ini").string()));
    return libs;
  }
  test::TempFolder dir;
};

TEST_F(FolderTest, ListsStopAtTheFirstMissingKey) {
  // DEVLIBS keys 1 and 2 are read and key 3 is missing, so 4=LATE.PART is never reached. Each list
  // begins with an empty entry 0, so two names give size 3. PADLIBS lacks key 1 and keeps only
  // that entry. A name without ",n" gets number 0.
  const SystemLibraries libs = read(
      "[T2K_DEVLIBS]\n1=SYSTEM.PART,7\n2=BASIC.PART\n4=LATE.PART,1\n"
      "[T2K_SCHLIBS]\n1=SYSTEM.SYMBOL,2\n[T2K_PADLIBS]\n2=NOFIRST.PADSTACK\n");
  ASSERT_EQ(libs.lists[kElementKind].size(), 3u);
  EXPECT_EQ(libs.lists[kElementKind][0].name, "");
  EXPECT_EQ(libs.lists[kElementKind][1].name, "SYSTEM.PART");
  EXPECT_EQ(libs.lists[kElementKind][1].number, 7);
  EXPECT_EQ(libs.lists[kElementKind][2].name, "BASIC.PART");
  EXPECT_EQ(libs.lists[kElementKind][2].number, 0);
  ASSERT_EQ(libs.lists[kSymbolKind].size(), 2u);
  EXPECT_EQ(libs.lists[kPackageKind].size(), 1u);
  EXPECT_EQ(libs.lists[kPadstackKind].size(), 1u);
}

TEST_F(FolderTest, SystemLibraryTestComparesTheWholeNameWithoutCase) {
  const SystemLibraries libs =
      read("[T2K_DEVLIBS]\n1=SYSTEM.PART,0\n2=/lib/FULL.PART,0\n[T2K_LAYLIBS]\n1=sys.package\n");
  // Listed names match only as whole strings without case, so a path and a bare name never match
  // each other. Names of no known kind, blank names and the project library name all answer true.
  const std::pair<const char*, bool> cases[] = {{"SYSTEM.PART", true},
                                                {"system.part", true},
                                                {"SYSTEM.SYMBOL", false},  // same stem, other kind
                                                {"OTHER.PART", false},
                                                {"/lib/SYSTEM.PART", false},  // a path is another name
                                                {"/lib/FULL.PART", true},
                                                {"FULL.PART", false},
                                                {"SYS.PACKAGE", true},
                                                {"NOTES.TXT", true},
                                                {"NOEXTENSION", true},
                                                {"", true},
                                                {"   ", true},
                                                {"(PROJECT LIBRARY)", true}};
  for (const auto& [name, system] : cases) EXPECT_EQ(libs.IsSystemLibrary(name, false), system) << name;
  // With the second argument true, every name answers false.
  for (const auto& [name, system] : cases) EXPECT_FALSE(libs.IsSystemLibrary(name, true)) << name;
}

TEST_F(FolderTest, FileListBoxListsMatchingFilesSortedWithoutCase) {
  // The .kovtmp and .bak files end past .PART, so the pattern leaves them out; the DIRECTORY.PART
  // folder is left out too. Sorting ignores case, giving A, b, c.
  for (const char* name : {"b.PART", "A.PART", "c.part", "D.SYMBOL", "E.PART.kovtmp", "F.PART.bak"})
    write(dir / name, "x");
  fs::create_directories(dir / "DIRECTORY.PART");
  controls::FileListBox box(dir.path().string(), "*.PART");
  ASSERT_TRUE(box.Refresh());
  EXPECT_EQ(box.entries(), (std::vector<std::string>{"A.PART", "b.PART", "c.part"}));
  EXPECT_EQ(box.ListCount(), 3);
  box.setPattern("*.SYMBOL");
  ASSERT_TRUE(box.Refresh());
  EXPECT_EQ(box.entries(), std::vector<std::string>{"D.SYMBOL"});

  // A missing folder makes Refresh fail, with an empty list and "Path not found" as the error.
  controls::FileListBox missing((dir / "nowhere").string(), "*.PART");
  EXPECT_FALSE(missing.Refresh());
  EXPECT_EQ(missing.ListCount(), 0);
  EXPECT_EQ(missing.error(), "Path not found");
}

TEST_F(FolderTest, HeaderCountIsTheIntegerAtOffset16) {
  const std::string path = (dir / "R.PART").string();
  {
    // Three saves and one removal leave two live entries, and the header counts those. The block
    // ends lib's lifetime before the header is read.
    auto lib = kernel::LibraryFile::open(path, kernel::LibType::Element, kernel::LibraryFile::Mode::Write);
    ASSERT_NE(lib, nullptr);
    for (const char* name : {"A", "B", "C"}) {
      kernel::Element e;
      e.name = name;
      ASSERT_TRUE(lib->save(name, e));
    }
    ASSERT_TRUE(lib->remove("B"));
  }
  auto header = host::readLibraryHeader(path);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->count, 2);

  // Little-endian bytes written by hand.
  std::string bytes(24, '\0');
  bytes[16] = '\x10';
  bytes[17] = '\x27';  // 10000
  write(dir / "HAND.PART", bytes);
  header = host::readLibraryHeader((dir / "HAND.PART").string());
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->count, 10000);

  // Eighteen bytes are too short to hold the count at offset 16, so no header is returned.
  write(dir / "SHORT.PART", std::string(18, '\0'));
  EXPECT_FALSE(host::readLibraryHeader((dir / "SHORT.PART").string()).has_value());
  EXPECT_FALSE(host::readLibraryHeader((dir / "MISSING.PART").string()).has_value());
  // True for the saved library, false for a missing file and for the folder itself.
  EXPECT_TRUE(host::canOpenForReading(path));
  EXPECT_FALSE(host::canOpenForReading((dir / "MISSING.PART").string()));
  EXPECT_FALSE(host::canOpenForReading(dir.path().string()));
}

}  // namespace
}  // namespace kov::catalogue

// Deleting and renaming whole library files: refused while a writer of this
// or another process holds the library, never replacing another file.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "LibTestUtil.h"

namespace kov::kernel {
namespace {

namespace fs = std::filesystem;

class LibraryFileMovesTest : public TempDirTest {
 protected:
  // Every test starts with A.PART holding E1 and E2.
  void SetUp() override { makeLibrary("A.PART", {"E1", "E2"}); }

  void makeLibrary(const std::string& name, const std::vector<std::string>& objects) {
    auto lib = LibraryFile::open(file(name), LibType::Element, LibraryFile::Mode::Write);
    // A fatal assertion here only returns from this helper, so SetUp goes on afterwards.
    ASSERT_NE(lib, nullptr);
    for (const std::string& object : objects) {
      Element e;
      e.name = object;
      e.package = name;
      ASSERT_TRUE(lib->save(object, e));
    }
  }
  // The objects a library holds, or "-" when it does not open.
  std::string contents(const std::string& name) {
    auto lib = LibraryFile::open(file(name), LibType::Element, LibraryFile::Mode::Read);
    if (!lib) return "-";
    std::string out;
    // A failed listing counts as empty. Names are joined with a trailing space, for example "E1 E2
    // ".
    for (const LibEntryInfo& entry : lib->list().value_or(std::vector<LibEntryInfo>{})) out += entry.name + " ";
    return out;
  }
};

TEST_F(LibraryFileMovesTest, RemoveAndRenameAreRefusedWhileAWriterHoldsTheLibrary) {
  auto writer = LibraryFile::open(file("A.PART"), LibType::Element, LibraryFile::Mode::Write);
  ASSERT_NE(writer, nullptr);
  std::string error;
  EXPECT_FALSE(LibraryFile::removeFile(file("A.PART"), &error));
  // The refusal must name the held writer in its message.
  EXPECT_NE(error.find("open for writing"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(LibraryFile::renameFile(file("A.PART"), file("B.PART"), &error));
  EXPECT_NE(error.find("open for writing"), std::string::npos) << error;
  // The refused rename creates no target.
  EXPECT_FALSE(fs::exists(file("B.PART")));
  // The writer still works on the file under its name.
  Element e;
  e.name = "E3";
  // The writer keeps working on A.PART after both refusals.
  ASSERT_TRUE(writer->save("E3", e));
  writer.reset();
  EXPECT_EQ(contents("A.PART"), "E1 E2 E3 ");

  // The rename succeeds once the writer is released.
  EXPECT_TRUE(LibraryFile::renameFile(file("A.PART"), file("B.PART"), &error)) << error;
  EXPECT_EQ(contents("B.PART"), "E1 E2 E3 ");
  EXPECT_FALSE(fs::exists(file("A.PART")));
  EXPECT_TRUE(LibraryFile::removeFile(file("B.PART"), &error)) << error;
  EXPECT_FALSE(fs::exists(file("B.PART")));
}

TEST_F(LibraryFileMovesTest, ReadersDoNotHoldTheLibrary) {
  auto reader = LibraryFile::open(file("A.PART"), LibType::Element, LibraryFile::Mode::Read);
  ASSERT_NE(reader, nullptr);
  std::string error;
  // An open reader does not stop removal.
  EXPECT_TRUE(LibraryFile::removeFile(file("A.PART"), &error)) << error;
  EXPECT_FALSE(fs::exists(file("A.PART")));
}

TEST_F(LibraryFileMovesTest, RenameNeverReplacesAnExistingFile) {
  makeLibrary("B.PART", {"OTHER"});
  std::string error;
  EXPECT_FALSE(LibraryFile::renameFile(file("A.PART"), file("B.PART"), &error));
  // errno must still hold EEXIST from the refused rename.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(contents("A.PART"), "E1 E2 ");
  EXPECT_EQ(contents("B.PART"), "OTHER ");
}

TEST_F(LibraryFileMovesTest, MissingOrForeignFilesAreRefused) {
  // A folder gets a library-like name.
  fs::create_directories(file("DIR.PART"));
  for (const std::string& name : {std::string("NONE.PART"), std::string("DIR.PART")}) {
    std::string error;
    EXPECT_FALSE(LibraryFile::removeFile(file(name), &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_FALSE(LibraryFile::renameFile(file(name), file("X.PART"), &error)) << name;
  }
  // The refused remove left the folder in place.
  EXPECT_TRUE(fs::is_directory(file("DIR.PART")));
  EXPECT_FALSE(fs::exists(file("X.PART")));
}

TEST_F(LibraryFileMovesTest, AWriterOfAnotherProcessHoldsTheLibrary) {
  // The child writes to ready once its write open is done; the parent writes to release when its
  // checks are finished.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto writer = LibraryFile::open(file("A.PART"), LibType::Element, LibraryFile::Mode::Write);
    // Sends 'w' when the open worked and 'x' when it did not, which the parent asserts on.
    char c = writer ? 'w' : 'x';
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    // _exit skips destructors and atexit handlers, so the fixture copied into the child is not
    // torn down there.
    _exit(0);
  }
  char c = 0;
  // Blocks until the child holds the writer.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'w');
  std::string error;
  EXPECT_FALSE(LibraryFile::removeFile(file("A.PART"), &error));
  EXPECT_FALSE(LibraryFile::renameFile(file("A.PART"), file("B.PART"), &error));
  // The refused remove and rename left the contents unchanged.
  EXPECT_EQ(contents("A.PART"), "E1 E2 ");
  ASSERT_EQ(write(release[1], &c, 1), 1);
  int status = 0;
  // Reaps the child, so its writer is gone before the final remove.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
  EXPECT_TRUE(LibraryFile::removeFile(file("A.PART"), &error)) << error;
}

}  // namespace
}  // namespace kov::kernel

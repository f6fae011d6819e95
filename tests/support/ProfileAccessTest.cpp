/*
 * Tests ProfileAccess against a profile file in a fresh temporary folder. The areas covered are:
 * yes/no questions routed through a settable asker, two text helpers, reads, writes and deletes
 * that land in the INI file with section and key matched regardless of case, failures reported
 * through return values, and messages looked up by number once a language file is loaded.
 */
#include "support/ProfileAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/TempFolder.h"

namespace kov::support {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

class ProfileAccessTest : public testing::Test {
 protected:
  // access_ builds its path from folder_, which is declared first and so constructed first;
  // swapping the two fields would build the path from a folder not yet made.
  ProfileAccessTest() : access_((folder_ / "Tavro2K.ini").string()) {}
  TempFolder folder_;
  ProfileAccess access_;
};

// With no asker set, question returns false, forces answer to false even when it started true, and
// leaves the title as it was.
TEST_F(ProfileAccessTest, QuestionWithoutAskerAnswersNo) {
  std::string title = "bracket";
  bool answer = true;
  EXPECT_FALSE(access_.question("Delete Element?", title, answer));
  EXPECT_FALSE(answer);
  EXPECT_EQ(title, "bracket");
}

TEST_F(ProfileAccessTest, QuestionGoesThroughAsker) {
  std::vector<std::pair<std::string, std::string>> asked;
  // Each pass installs a new asker that returns yes, and answer starts at the opposite value, so
  // the check proves that question overwrites it.
  for (bool yes : {true, false}) {
    access_.setAsker([&](const std::string& text, const std::string& title) {
      asked.emplace_back(text, title);
      return yes;
    });
    std::string title;
    bool answer = !yes;
    EXPECT_EQ(access_.question("Element is used in the project. Delete?", title, answer), yes);
    EXPECT_EQ(answer, yes);
    EXPECT_EQ(title, "");
  }
  // Two passes give exactly two asker calls, and the caller's empty title reaches the asker
  // unchanged.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].first, "Element is used in the project. Delete?");
  EXPECT_EQ(asked[1].second, "");
}

TEST(ProfileAccessText, StringFromPointer) {
  // A null pointer and an empty string both give an empty string.
  EXPECT_EQ(ProfileAccess::stringFromPointer(nullptr), "");
  EXPECT_EQ(ProfileAccess::stringFromPointer(""), "");
  EXPECT_EQ(ProfileAccess::stringFromPointer("KOV 2000"), "KOV 2000");
}

TEST(ProfileAccessText, DirWithSeparator) {
  // A separator is added only when the last character is not one already; a trailing backslash
  // counts too, so "C:\KOV\LIB\" stays as it is, and an empty directory becomes "/".
  const std::pair<const char*, const char*> cases[] = {{"/kov/lib", "/kov/lib/"},
                                                       {"/kov/lib/", "/kov/lib/"},
                                                       {"C:\\KOV\\LIB\\", "C:\\KOV\\LIB\\"},
                                                       {"lib", "lib/"},
                                                       {"", "/"},
                                                       {"/", "/"}};
  for (const auto& [dir, expected] : cases) EXPECT_EQ(ProfileAccess::dirWithSeparator(dir), expected) << dir;
}

TEST_F(ProfileAccessTest, ReadWriteAndDeleteGoToTheProfileFile) {
  EXPECT_EQ(access_.IniFile(), (folder_ / "Tavro2K.ini").string());
  // The file does not exist yet, so the read gives back the default.
  EXPECT_EQ(access_.read("Tavro2K", "LibDir", "/KOV/LIB"), "/KOV/LIB");
  ASSERT_TRUE(access_.write("Tavro2K", "LibDir", "/data/lib"));
  ASSERT_TRUE(access_.write("INHOUSE", "Enabled", "1"));
  // The section and key are found although written as "Tavro2K"/"LibDir" and read as
  // "TAVRO2K"/"libdir".
  EXPECT_EQ(access_.read("TAVRO2K", "libdir", ""), "/data/lib");
  // Sections appear in the order of their first write, separated by one blank line.
  EXPECT_EQ(TempFolder::readFile(folder_ / "Tavro2K.ini"), "[Tavro2K]\nLibDir=/data/lib\n\n[INHOUSE]\nEnabled=1\n");
  EXPECT_EQ(access_.snapshot().read("inhouse", "enabled", "0"), "1");

  ASSERT_TRUE(access_.deleteKey("Tavro2K", "LibDir"));
  EXPECT_EQ(access_.read("Tavro2K", "LibDir", "gone"), "gone");
  EXPECT_TRUE(access_.deleteKey("Tavro2K", "LibDir"));  // nothing left to remove is no failure

  // Another profile file: reads and writes follow the path.
  TempFolder::writeFile(folder_ / "other.ini", "[Tavro2K]\nLibDir=/other\n");
  // After setIniFile, reads come from the new file; the old file keeps what it held.
  access_.setIniFile((folder_ / "other.ini").string());
  EXPECT_EQ(access_.read("Tavro2K", "LibDir", ""), "/other");
}

TEST_F(ProfileAccessTest, FailuresAreReportedNotThrown) {
  // A directory in the profile's place makes write and deleteKey return false rather than throw,
  // and read falls back to its default.
  fs::create_directory(folder_ / "dir.ini");
  access_.setIniFile((folder_ / "dir.ini").string());
  EXPECT_FALSE(access_.write("Tavro2K", "LibDir", "/x"));
  EXPECT_FALSE(access_.deleteKey("Tavro2K", "LibDir"));
  EXPECT_EQ(access_.read("Tavro2K", "LibDir", "dflt"), "dflt");

  // A default-constructed ProfileAccess has an empty path, so writes fail and reads give the
  // default.
  ProfileAccess unset;
  EXPECT_EQ(unset.IniFile(), "");
  EXPECT_FALSE(unset.write("Tavro2K", "LibDir", "/x"));
  EXPECT_EQ(unset.read("Tavro2K", "LibDir", "dflt"), "dflt");
}

TEST_F(ProfileAccessTest, MessageUsesTheLookup) {
  // With no message file loaded, message gives back the English text. After loading a file of
  // "number<TAB>text" lines, the number's text replaces it, and a number missing from the file
  // still gives the English text.
  EXPECT_EQ(access_.message("Can't create/write to file: ", "99335"), "Can't create/write to file: ");
  TempFolder::writeFile(folder_ / "messages.de.txt", "99335\tDatei kann nicht geschrieben werden: \n");
  ASSERT_TRUE(access_.messages().loadForLanguage(folder_.path(), "de"));
  EXPECT_EQ(access_.message("Can't create/write to file: ", "99335"), "Datei kann nicht geschrieben werden: ");
  EXPECT_EQ(access_.message("Unknown Error", "991362"), "Unknown Error");
}

}  // namespace
}  // namespace kov::support

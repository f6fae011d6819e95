// Settings: directories with their defaults, library lists, profile key
// removal, window placement, unique file names and the folder chooser.
#include <sys/stat.h>

#include "controls/Form.h"
#include "host/HostTestSupport.h"
#include "host/Settings.h"
#include "support/PrivateProfile.h"
#include "testsupport/ExplorerParts.h"

namespace kov::host {
namespace {

// Fixture that gives each test fresh ExplorerParts backed by a user settings store in userDir. The
// profile helpers below then read the test's ini file directly.
class SettingsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ctx = std::make_unique<test::ExplorerParts>(kernel, desktop, support::UserSettings(userDir));
    // Called in every SetUp because the tests write iniPath and expect the settings functions to
    // read and write that same file.
    setProfileFile(ctx->services);
  }
  void TearDown() override {
    ctx.reset();
    HostTest::TearDown();
  }
  std::string profileValue(const std::string& section, const std::string& key) {
    // Absent keys read as "<missing>", so a test can tell a removed key from an empty value.
    return support::PrivateProfile(iniPath).find(section, key).value_or("<missing>");
  }
  std::vector<std::string> keysOf(const std::string& section) { return support::PrivateProfile(iniPath).keys(section); }

  std::unique_ptr<test::ExplorerParts> ctx;
};

// Only SysDir comes from the ini. The other defaults are the product name folder plus a suffix,
// except QRN3JobDir, which has a fixed "/CADJOB" without the product name.
TEST_F(SettingsTest, DirectoriesDefaultToProductFoldersWithoutDrive) {
  writeFile(iniPath, "[Tavro2K]\nSysDir=/srv/sys\n");
  ReadDirectories(ctx->services, ctx->settings);
  const Directories& d = ctx->settings.dirs;
  const std::vector<std::pair<std::string, std::string>> expected = {
      {d.JobDir, "/TavroCAD/JOB"},     {d.LibDir, "/TavroCAD/LIB"},     {d.SysDir, "/srv/sys"},
      {d.QRN3JobDir, "/CADJOB"},       {d.ZELcml, "/TavroCAD/ZEL_CML"}, {d.ZELudn, "/TavroCAD/ZEL_UDN"},
      {d.ZELmod, "/TavroCAD/ZEL_MOD"}, {d.ZELsbk, "/TavroCAD/ZEL_SBK"}, {d.ZELwrk, "/TavroCAD/ZEL_WRK"},
  };
  for (const auto& [actual, wanted] : expected) EXPECT_EQ(actual, wanted);
}

TEST_F(SettingsTest, ProductNameIsReadForEachDefault) {
  writeFile(iniPath, "");
  kernel.clearLog();
  // Only the second E_GetString call fails, which is the product name lookup for LibDir. That
  // leaves nothing between the slashes in "//LIB", while the neighbouring defaults are still
  // correct.
  kernel.failOn("E_GetString", 2);  // the product name of the library directory only
  ReadDirectories(ctx->services, ctx->settings);
  EXPECT_EQ(ctx->settings.dirs.JobDir, "/TavroCAD/JOB");
  EXPECT_EQ(ctx->settings.dirs.LibDir, "//LIB");
  EXPECT_EQ(ctx->settings.dirs.SysDir, "/TavroCAD/SYS");
  // Eight calls for nine directories: one for each product-folder default, and none for the fixed
  // QRN3JobDir.
  EXPECT_EQ(kernel.calls("E_GetString"), 8);
}

TEST_F(SettingsTest, SaveDirsWritesTheLibraryDirectory) {
  ctx->settings.dirs.LibDir = "/new/lib";
  SaveDirs(ctx->services, ctx->settings);
  EXPECT_EQ(profileValue("Tavro2K", "LibDir"), "/new/lib");
}

// Each list keeps an empty entry at index 0, and count is the number of real entries. Reading
// stops at the first missing key (DEVLIBS has no 3, so 4 is never read) or empty value (SCHLIBS
// 2). The lowercase "[laylibs]" section is still found, and the fourth list reads nothing.
TEST_F(SettingsTest, LibraryListsEndAtTheFirstMissingOrEmptyKey) {
  writeFile(iniPath,
            "[DEVLIBS]\n1=/l/A.PART\n2=/l/B.PART\n4=/l/D.PART\n"
            "[SCHLIBS]\n1=/l/S.SYMBOL\n2=\n3=/l/T.SYMBOL\n"
            "[laylibs]\n1=/l/P.PACKAGE\n");
  ReadLibraryLists(ctx->services, ctx->settings);
  const std::vector<std::vector<std::string>> expected = {
      {"", "/l/A.PART", "/l/B.PART"}, {"", "/l/S.SYMBOL"}, {"", "/l/P.PACKAGE"}, {""}};
  for (std::size_t kind = 0; kind < 4; ++kind) {
    EXPECT_EQ(ctx->settings.libraryLists[kind].entries, expected[kind]) << kind;
    EXPECT_EQ(ctx->settings.libraryLists[kind].count, static_cast<int32_t>(expected[kind].size()) - 1) << kind;
  }
}

// Writing renumbers the keys from 1. Keys left over from the longer list read earlier (DEVLIBS 3
// to 5) are deleted, and PADLIBS, read from the file, is written back unchanged.
TEST_F(SettingsTest, WritingAShorterListRemovesTheSurplusKeys) {
  writeFile(iniPath,
            "[DEVLIBS]\n1=/l/1.PART\n2=/l/2.PART\n3=/l/3.PART\n4=/l/4.PART\n5=/l/5.PART\n"
            "[PADLIBS]\n1=/l/P.PADSTACK\n");
  ReadLibraryLists(ctx->services, ctx->settings);
  ctx->settings.libraryLists[0].entries = {"", "/l/5.PART", "/l/1.PART"};
  ctx->settings.libraryLists[1].entries = {"", "/l/S.SYMBOL"};
  WriteLibraryLists(ctx->services, ctx->presentation, ctx->settings);
  EXPECT_EQ(keysOf("DEVLIBS"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(profileValue("DEVLIBS", "1"), "/l/5.PART");
  EXPECT_EQ(profileValue("DEVLIBS", "2"), "/l/1.PART");
  EXPECT_EQ(profileValue("SCHLIBS", "1"), "/l/S.SYMBOL");
  EXPECT_EQ(profileValue("PADLIBS", "1"), "/l/P.PADSTACK");

  // The keys written last are the ones the next write removes.
  ctx->settings.libraryLists[1].entries = {""};
  WriteLibraryLists(ctx->services, ctx->presentation, ctx->settings);
  EXPECT_TRUE(keysOf("SCHLIBS").empty());
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

// A path that matches an existing entry ignoring case is not added again. Each new path gets the
// next key number, and upperBound tracks the number of keys.
TEST_F(SettingsTest, AddElementLibraryIgnoresPathsDifferingOnlyInCase) {
  writeFile(iniPath, "[DEVLIBS]\n1=/lib/Parts.PART\n");
  ReadLibraryLists(ctx->services, ctx->settings);
  struct Row {
    const char* path;
    std::vector<std::string> keys;
  };
  const std::vector<Row> rows = {
      {"/LIB/parts.part", {"1"}},      {"/lib/Parts.PART", {"1"}},           {"/lib/Other.PART", {"1", "2"}},
      {"/lib/other.part", {"1", "2"}}, {"/lib/Third.PART", {"1", "2", "3"}},
  };
  for (const Row& row : rows) {
    AddElementLibrary(ctx->services, ctx->settings, row.path);
    EXPECT_EQ(keysOf("DEVLIBS"), row.keys) << row.path;
    EXPECT_EQ(ctx->settings.libraryLists[0].upperBound(), static_cast<int32_t>(row.keys.size())) << row.path;
  }
  EXPECT_EQ(profileValue("DEVLIBS", "3"), "/lib/Third.PART");
}

// Deleting returns 0 on success and also for a key that does not exist. When the profile cannot be
// written it returns 1 and shows the write error box naming the profile path.
TEST_F(SettingsTest, DeleteProfileKeyReportsAFileItCannotWrite) {
  writeFile(iniPath, "[DEVLIBS]\n1=/l/A.PART\n2=/l/B.PART\n");
  EXPECT_EQ(DeleteProfileKey(ctx->services, ctx->presentation, "DEVLIBS", "1"), 0);
  EXPECT_EQ(DeleteProfileKey(ctx->services, ctx->presentation, "DEVLIBS", "9"), 0);
  EXPECT_EQ(keysOf("DEVLIBS"), std::vector<std::string>{"2"});
  EXPECT_TRUE(desktop.messageBoxes.empty());

  ctx->services.profile.setIniFile(dir.path().string());  // a folder: neither readable nor writable as a profile
  EXPECT_EQ(DeleteProfileKey(ctx->services, ctx->presentation, "DEVLIBS", "2"), 1);
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_EQ(desktop.messageBoxes[0].prompt, "Can't create/write to file: " + dir.path().string());
  EXPECT_EQ(desktop.messageBoxes[0].flags, 48);
  EXPECT_FALSE(desktop.messageBoxes[0].title.empty());
}

// Files are created in libDir so that UniqueFileName sees their names as taken.
class UniqueFileNameTest : public SettingsTest {
 protected:
  void touch(const std::string& name) { writeFile(libDir / name, ""); }
};

// The search takes the first free number rather than one past the highest: base1 to 3 exist, so
// base4 is chosen although base5 exists. Each extension is numbered on its own. The directory may
// or may not end in "/", and the extension may or may not start with a dot.
TEST_F(UniqueFileNameTest, FirstFreeNumberWins) {
  for (const char* name : {"base1.PART", "base2.PART", "base3.PART", "base5.PART", "base4.SYMBOL"}) touch(name);
  struct Row {
    std::string directory;
    std::string extension;
    std::string result;
  };
  const std::string folder = libDir.string();
  const std::vector<Row> rows = {
      {folder, ".PART", folder + "/base4.PART"},
      {folder + "/", "PART", folder + "/base4.PART"},
      {folder, ".SYMBOL", folder + "/base1.SYMBOL"},
  };
  for (const Row& row : rows) {
    std::string base = "base";
    EXPECT_EQ(UniqueFileName(row.directory, base, row.extension), row.result);
    // The base argument is updated to the chosen name without its folder and extension, e.g.
    // "base" becomes "base4".
    EXPECT_EQ(base + row.result.substr(row.result.rfind('.')), row.result.substr(folder.size() + 1));
  }
}

// A folder that does not exist makes the search fall back to "/", where the first number is taken.
TEST_F(UniqueFileNameTest, MissingFolderFallsBackToTheRoot) {
  std::string base = "kov-no-such-library-";
  EXPECT_EQ(UniqueFileName((dir / "missing").string(), base, ".PART"), "/kov-no-such-library-1.PART");
  EXPECT_EQ(base, "kov-no-such-library-1");
}

// With lib1 to lib499 taken, lib500 is returned and base keeps "lib" instead of becoming "lib500".
// Past that point free numbers are still searched, so lib502 follows the taken lib500 and lib501.
TEST_F(UniqueFileNameTest, FromTheFiveHundredthNameBaseStaysAndNothingIsOverwritten) {
  for (int n = 1; n < 500; ++n) touch("lib" + std::to_string(n) + ".PART");
  std::string base = "lib";
  EXPECT_EQ(UniqueFileName(libDir.string(), base, ".PART"), libDir.string() + "/lib500.PART");
  EXPECT_EQ(base, "lib");

  touch("lib500.PART");
  touch("lib501.PART");
  EXPECT_EQ(UniqueFileName(libDir.string(), base, ".PART"), libDir.string() + "/lib502.PART");
  EXPECT_EQ(base, "lib");
}

// Values stored under the form name plus a suffix, and the placement GetWindowPlacement is
// expected to return for them.
struct PlacementRow {
  std::vector<std::pair<std::string, std::string>> stored;
  int32_t top, left, width, height;
  bool result;
};

// The rows set the limits: top may be 0 to 10822 and left at most 14625. An out-of-range top or
// left becomes 0 while the other value is kept, and the result is false. Missing keys give 0, 0
// with the form's size. Width 0 or height -1 is replaced by the form's size but still gives true.
TEST_F(SettingsTest, GetWindowPlacementResetsPositionsOutsideTheWorkArea) {
  // Work area 1000 x 740 pixels: 15000 x 11100 twips.
  const std::vector<PlacementRow> rows = {
      {{}, 0, 0, 3000, 2000, false},
      {{{"_TOP", "-10"}, {"_LEFT", "500"}, {"_WIDTH", "4000"}, {"_HEIGHT", "2500"}}, 0, 500, 4000, 2500, false},
      {{{"_TOP", "300"}, {"_LEFT", "600"}, {"_WIDTH", "4000"}, {"_HEIGHT", "2500"}}, 300, 600, 4000, 2500, true},
      {{{"_TOP", "10822"}, {"_LEFT", "14625"}, {"_WIDTH", "0"}, {"_HEIGHT", "-1"}}, 10822, 14625, 3000, 2000, true},
      {{{"_TOP", "10823"}, {"_LEFT", "600"}}, 0, 600, 3000, 2000, false},
      {{{"_TOP", "300"}, {"_LEFT", "14626"}}, 300, 0, 3000, 2000, false},
  };
  controls::Form form("frmPreview");
  // The arguments are left, top, width and height, as the readback test confirms; only the size
  // 3000 x 2000 reaches the expected rows.
  form.move(100, 200, 3000, 2000);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    // A separate store per row keeps values from one row leaking into the next.
    support::UserSettings store(userDir / std::to_string(i));
    ctx->services.userSettings = store;
    for (const auto& [suffix, value] : rows[i].stored) store.save("frmPreview" + suffix, value);
    // Outputs start at 1, so every expected value proves the function wrote it.
    int32_t top = 1, left = 1, width = 1, height = 1;
    EXPECT_EQ(GetWindowPlacement(ctx->services, form, top, left, width, height), rows[i].result);
    EXPECT_EQ(top, rows[i].top);
    EXPECT_EQ(left, rows[i].left);
    EXPECT_EQ(width, rows[i].width);
    EXPECT_EQ(height, rows[i].height);
  }
}

// The four values are saved as strings under the form name plus _TOP, _LEFT, _WIDTH and _HEIGHT. A
// different form object with the same name reads them back in top, left, width, height order.
TEST_F(SettingsTest, SavedPlacementReadsBack) {
  controls::Form form("frmPreview");
  form.move(450, 300, 5200, 3100);
  SaveWindowPlacement(ctx->services, form);
  EXPECT_EQ(getUserSetting(ctx->services, "frmPreview_TOP", ""), "300");
  EXPECT_EQ(getUserSetting(ctx->services, "frmPreview_LEFT", ""), "450");
  EXPECT_EQ(getUserSetting(ctx->services, "frmPreview_WIDTH", ""), "5200");
  EXPECT_EQ(getUserSetting(ctx->services, "frmPreview_HEIGHT", ""), "3100");
  controls::Form other("frmPreview");
  int32_t top = 0, left = 0, width = 0, height = 0;
  EXPECT_TRUE(GetWindowPlacement(ctx->services, other, top, left, width, height));
  EXPECT_EQ(std::vector<int32_t>({top, left, width, height}), std::vector<int32_t>({300, 450, 5200, 3100}));
}

TEST_F(SettingsTest, BrowseForFolderReturnsTheTextBeforeTheFirstZero) {
  // The first scripted answer has text after an embedded zero. The explicit length 16 keeps the
  // junk in the string, so the test can show that only the part before the zero is returned.
  desktop.folderAnswers = {std::string("/home/u/lib\0junk", 16), "/plain"};
  EXPECT_EQ(BrowseForFolder(ctx->services, "Library folder"), "/home/u/lib");
  EXPECT_EQ(BrowseForFolder(ctx->services, "Again"), "/plain");
  // With no scripted answer left, the chooser behaves as cancelled and returns an empty path,
  // while the prompt is still recorded.
  EXPECT_EQ(BrowseForFolder(ctx->services, "Cancelled"), "");
  EXPECT_EQ(desktop.folderPrompts, (std::vector<std::string>{"Library folder", "Again", "Cancelled"}));
}

}  // namespace
}  // namespace kov::host

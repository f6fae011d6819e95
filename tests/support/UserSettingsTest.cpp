/*
 * Tests UserSettings: values saved under one section of KOVWinXP.ini inside a settings folder,
 * then read back by a later instance regardless of key case. A save fails when the folder cannot
 * be made, and the default folder is chosen from environment variables. ScopedEnv changes one
 * variable for a test and restores it on destruction. In the parameterized cases, "@" stands for
 * the test's temporary folder.
 */
#include "support/UserSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <ostream>
#include <string>

#include "testsupport/TempFolder.h"

namespace kov::support {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Sets or clears an environment variable for one test and restores it after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied into old_ before setenv or unsetenv can change the storage that
    // getenv pointed into.
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // Copying is deleted so that no two destructors restore the same variable.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // The name is borrowed, not copied; the string literals used in the tests outlive the object.
  const char* name_;
  std::optional<std::string> old_;
};

class UserSettingsTest : public testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(UserSettingsTest, SaveAndGetRoundTripInOwnFile) {
  // The nested folder does not exist: get leaves it absent, and save creates it.
  const fs::path store = folder_ / "nested" / "kovexplr";
  UserSettings settings(store);
  EXPECT_EQ(settings.filePath(), store / "KOVWinXP.ini");
  EXPECT_EQ(settings.get("LOCK_TB", "0"), "0");
  EXPECT_FALSE(fs::exists(store));  // reading creates nothing

  ASSERT_TRUE(settings.save("LOCK_TB", "1"));
  ASSERT_TRUE(settings.save("frmPreview_TOP", "1440"));
  // Saving LOCK_TB again changes its value in place; keys stay in the order of their first save.
  ASSERT_TRUE(settings.save("LOCK_TB", "0"));
  EXPECT_EQ(TempFolder::readFile(store / "KOVWinXP.ini"), "[KOVEXPLR]\nLOCK_TB=0\nfrmPreview_TOP=1440\n");

  UserSettings again(store);  // a later session
  // A new instance reads the same file, and "lock_tb" finds the key saved as "LOCK_TB".
  EXPECT_EQ(again.get("lock_tb", "1"), "0");
  EXPECT_EQ(again.get("frmPreview_TOP", "-1"), "1440");
  EXPECT_EQ(again.get("frmPreview_LEFT", "-1"), "-1");
}

TEST_F(UserSettingsTest, SaveFailsWhenFolderCannotBeMade) {
  // A plain file where the folder should go makes creating the folder fail, so save returns false
  // and get still gives the default.
  TempFolder::writeFile(folder_ / "file", "x");
  UserSettings settings(folder_ / "file" / "kovexplr");
  EXPECT_FALSE(settings.save("LOCK_TB", "1"));
  EXPECT_EQ(settings.get("LOCK_TB", "0"), "0");
}

struct FolderCase {
  const char* name;
  std::optional<std::string> own;   // KOV_USER_CONFIG_DIR
  std::optional<std::string> xdg;   // XDG_CONFIG_HOME
  std::optional<std::string> home;  // HOME
  std::string expected;             // "@" stands for the test's folder
  friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }
};

class UserSettingsFolderTest : public UserSettingsTest, public testing::WithParamInterface<FolderCase> {
 protected:
  std::optional<std::string> resolve(const std::optional<std::string>& value) const {
    // Only values starting with "@" are rewritten, so "@/own" becomes the temporary folder plus
    // "/own". Unset, empty and other values pass through unchanged, which keeps the empty-variable
    // case empty.
    if (!value || value->empty() || value->front() != '@') return value;
    return folder_.path().string() + value->substr(1);
  }
};

TEST_P(UserSettingsFolderTest, FolderFromEnvironment) {
  const FolderCase& c = GetParam();
  ScopedEnv own("KOV_USER_CONFIG_DIR", resolve(c.own));
  ScopedEnv xdg("XDG_CONFIG_HOME", resolve(c.xdg));
  ScopedEnv home("HOME", resolve(c.home));
  // c.expected is always a set string, so resolve always returns a value here.
  const fs::path expected = *resolve(c.expected);
  EXPECT_EQ(UserSettings::defaultFolder(), expected);

  UserSettings settings;
  EXPECT_EQ(settings.folder(), expected);
  ASSERT_TRUE(settings.save("Preview_ViewMode", "3"));
  EXPECT_EQ(TempFolder::readFile(expected / "KOVWinXP.ini"), "[KOVEXPLR]\nPreview_ViewMode=3\n");
}

// The cases show the order: a non-empty KOV_USER_CONFIG_DIR is used as it is. Otherwise an
// absolute XDG_CONFIG_HOME plus "kovexplr" is used, and otherwise HOME plus "/.config/kovexplr".
// An empty own variable or a relative XDG value is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserSettingsFolderTest,
    testing::Values(FolderCase{"OwnVariableFirst", "@/own", "@/xdg", "@/home", "@/own"},
                    FolderCase{"XdgConfigHome", std::nullopt, "@/xdg", "@/home", "@/xdg/kovexplr"},
                    FolderCase{"EmptyOwnVariableCountsAsUnset", "", "@/xdg", "@/home", "@/xdg/kovexplr"},
                    FolderCase{"RelativeXdgIgnored", std::nullopt, "relative/xdg", "@/home", "@/home/.config/kovexplr"},
                    FolderCase{"HomeConfig", std::nullopt, std::nullopt, "@/home", "@/home/.config/kovexplr"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kov::support

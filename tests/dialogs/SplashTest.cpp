// The splash window shown while the explorer rebuilds itself.
#include <gtest/gtest.h>

#include <memory>

#include "dialogs/frmSplash.h"
#include "kernel/RealKernel.h"
#include "testsupport/ExplorerParts.h"
#include "testsupport/ScriptedDesktop.h"
#include "testsupport/TempFolder.h"

namespace kov::dialogs {
namespace {

// The splash caption is built from the kernel's MAKER_NAME and PRODUCT_NAME strings, and the
// splash is built over the context's services.
class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel.E_SetString("PRODUCT_NAME", "TavroCAD");
    kernel.E_SetString("MAKER_NAME", "Tavro Systems");
    ctx = std::make_unique<test::ExplorerParts>(kernel, desktop, support::UserSettings(dir.path()));
    splash = std::make_unique<frmSplash>(ctx->services, ctx->presentation);
  }
  // The splash is reset before ctx, the parts it was built from.
  void TearDown() override {
    splash.reset();
    ctx.reset();
  }

  test::TempFolder dir;
  kernel::RealKernel kernel;
  test::ScriptedDesktop desktop;
  std::unique_ptr<test::ExplorerParts> ctx;
  std::unique_ptr<frmSplash> splash;
};

// The window is centred with the design size, drawn above other windows, and shows the message
// label but no OK button. The name label is the maker, a blank, then the product.
TEST_F(SplashTest, ShowsTheLoadingTextWithoutButtonCentredAndOnTop) {
  desktop.screenRect = {0, 0, 1280, 800};
  splash->ShowAsSplash(true);
  EXPECT_TRUE(splash->loaded());
  EXPECT_TRUE(splash->visible());
  EXPECT_TRUE(splash->topmost());
  EXPECT_TRUE(splash->lblMsg.visible());
  EXPECT_EQ(splash->lblMsg.caption(), "Loading application...");
  EXPECT_FALSE(splash->cmdOk.visible());
  EXPECT_TRUE(splash->lblSystemName.visible());
  EXPECT_EQ(splash->lblSystemName.caption(), "Tavro Systems TavroCAD");
  EXPECT_DOUBLE_EQ(splash->left(), (1280 * 15 - frmSplash::kDesignWidth) / 2);
  EXPECT_DOUBLE_EQ(splash->top(), (800 * 15 - frmSplash::kDesignHeight) / 2);
  EXPECT_DOUBLE_EQ(splash->imgPicture.left(), 0);
  EXPECT_DOUBLE_EQ(splash->imgPicture.top(), 0);
  EXPECT_EQ(desktop.log, std::vector<std::string>{"load frmSplash"});

  splash->Unload();
  EXPECT_FALSE(splash->loaded());
  EXPECT_FALSE(splash->visible());
  EXPECT_EQ(desktop.log.back(), "unload frmSplash");
}

// With an empty maker the label keeps its separating blank. ShowAsSplash(false) hides the message
// label.
TEST_F(SplashTest, NameLabelStartsWithABlankWithoutMaker) {
  kernel.E_SetString("MAKER_NAME", "");
  splash->ShowAsSplash(false);
  EXPECT_EQ(splash->lblSystemName.caption(), " TavroCAD");
  EXPECT_FALSE(splash->lblMsg.visible());
}

// Message key 10301 replaces the design loading text. With desktop.locale set to 1041, the test
// expects charset 128 and a dialog font size of 9.
TEST_F(SplashTest, MessageChangesAtOnceAndEveryLoadStartsFromTheDesign) {
  ctx->services.profile.messages().add("10301", "Lade Anwendung...");
  desktop.locale = 1041;
  splash->ShowAsSplash(true);
  EXPECT_EQ(splash->lblMsg.caption(), "Lade Anwendung...");
  EXPECT_EQ(splash->lblMsg.font().charset, 128);
  EXPECT_EQ(ctx->presentation.dialogFont.size, 9);

  const int paintsBefore = desktop.processEventsCalls;
  // SetMessage processes events once, so the new text is painted at once.
  splash->SetMessage("Reading libraries");
  EXPECT_EQ(splash->lblMsg.caption(), "Reading libraries");
  EXPECT_EQ(desktop.processEventsCalls, paintsBefore + 1);

  // After the messages are cleared, reloading gives the design text again, not the earlier one.
  splash->Unload();
  ctx->services.profile.messages().clear();
  splash->ShowAsSplash(true);
  EXPECT_EQ(splash->lblMsg.caption(), "Loading application...");
}

TEST_F(SplashTest, ResizeCloseAndHelpKeys) {
  std::vector<int32_t> topics;
  kernel.setHelpDisplay([&](int32_t, const std::string&, int32_t topic) { topics.push_back(topic); });
  splash->ShowAsSplash(true);

  // A resize puts a moved picture back at the origin.
  splash->imgPicture.move(300, 200, splash->imgPicture.width(), splash->imgPicture.height());
  splash->userResize(7000, 4000);
  EXPECT_DOUBLE_EQ(splash->imgPicture.left(), 0);
  EXPECT_DOUBLE_EQ(splash->imgPicture.top(), 0);

  ctx->presentation.helpTopic = 42;
  splash->userKeyUp(controls::kKeyF1, 0);
  // Only one of the two F1 releases shows help, with topic 42.
  splash->userKeyUp(controls::kKeyF1, controls::kCtrlMask);
  EXPECT_EQ(topics, std::vector<int32_t>{42});

  // The close box is accepted. It hides cmdOk and unloads the splash.
  splash->cmdOk.setVisible(true);
  EXPECT_TRUE(splash->userRequestClose());
  EXPECT_FALSE(splash->cmdOk.visible());
  EXPECT_FALSE(splash->loaded());

  splash->ShowAsSplash(true);
  splash->cmdOk.setVisible(true);
  // Clicking OK also unloads, so the log holds two unloads.
  EXPECT_TRUE(splash->cmdOk.userClick());
  EXPECT_FALSE(splash->loaded());
  EXPECT_EQ(desktop.logCount("unload frmSplash"), 2);
}

TEST(SplashDetached, WithoutContextNothingLoads) {
  // A splash built without services loads nothing on ShowAsSplash, but its design caption and tags
  // are still there.
  frmSplash splash;
  splash.ShowAsSplash(true);
  EXPECT_FALSE(splash.loaded());
  EXPECT_FALSE(splash.visible());
  EXPECT_EQ(splash.lblMsg.caption(), "Loading application...");
  EXPECT_EQ(splash.lblMsg.tag(), "10301");
  EXPECT_EQ(splash.cmdOk.tag(), "991451");
}

}  // namespace
}  // namespace kov::dialogs

// The Qt desktop: twips and locale numbers, the explorer's images and help
// file, the four-button box window and the standard message box.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "explorer/ExplorerComponent.h"
#include "host/Help.h"
#include "kernel/RealKernel.h"
#include "kovexplr/clsKOVexplr.h"
#include "testsupport/TempFolder.h"
#include "ui/FormWindows.h"
#include "ui/HelpWindow.h"
#include "ui/Icons.h"
#include "ui/LocaleMapping.h"
#include "ui/QtDesktop.h"
#include "ui/Twips.h"

namespace kov::ui {
namespace {

namespace fs = std::filesystem;

// The factor is 1440 divided by the DPI, so 96 gives 15, 120 gives 12 and 144 gives 10. Conversion
// rounds to the nearest pixel: 7300/15 is 486.67, which becomes 487, and 4100/15 is 273.33, which
// becomes 273. Negative values scale the same way, so -150/15 is -10.
TEST(TwipsTest, ScreenFactorAndConversions) {
  EXPECT_DOUBLE_EQ(twipsPerPixelForDpi(96), 15.0);
  EXPECT_DOUBLE_EQ(twipsPerPixelForDpi(120), 12.0);
  EXPECT_DOUBLE_EQ(twipsPerPixelForDpi(144), 10.0);
  EXPECT_DOUBLE_EQ(twipsPerPixelForDpi(0), 15.0);  // unknown DPI reads as 96
  EXPECT_EQ(twipsToPixels(7300, 15), 487);         // rounded, not cut
  EXPECT_EQ(twipsToPixels(4100, 15), 273);
  EXPECT_EQ(twipsToPixels(-150, 15), -10);
  // Going back from 487 pixels gives 487*15 = 7305, not the 7300 it started from. The loop below
  // checks that the round trip in the other direction, pixels to twips and back, returns exactly
  // the starting pixel count for every factor.
  EXPECT_DOUBLE_EQ(pixelsToTwips(487, 15), 7305);
  for (double factor : {15.0, 12.0, 10.0}) {
    for (int pixels : {0, 1, 333, 1920}) EXPECT_EQ(twipsToPixels(pixelsToTwips(pixels, factor), factor), pixels);
  }
}

// The desktop factor should equal 1440 over the primary screen's logical horizontal DPI. The work
// area should have a positive width and height.
TEST(TwipsTest, DesktopFactorFollowsTheScreensLogicalDpi) {
  QtDesktop desktop;
  const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
  EXPECT_DOUBLE_EQ(desktop.twipsPerPixelX(), 1440.0 / dpi);
  const host::PixelRect work = desktop.workArea();
  EXPECT_GT(work.right - work.left, 0);
  EXPECT_GT(work.bottom - work.top, 0);
}

TEST(LocaleMappingTest, LanguageIdentifiersOfTheDialogFontTable) {
  struct Case {
    QLocale locale;
    uint32_t identifier;
    int charset;
  };
  // Each identifier packs the language number into the low ten bits and the sublanguage above
  // them, so 4 | 1 << 10 is 1028. US English's 1033 is 9 | 1 << 10. The C locale falls back to
  // that same 1033 with charset 0.
  const Case cases[] = {
      {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), 4 | 1 << 10, 136},
      {QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China), 4 | 2 << 10, 134},
      {QLocale(QLocale::Japanese, QLocale::Japan), 17 | 1 << 10, 128},
      {QLocale(QLocale::Korean, QLocale::SouthKorea), 18 | 1 << 10, 129},
      {QLocale(QLocale::English, QLocale::UnitedStates), 1033, 0},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), 9 | 2 << 10, 0},
      {QLocale(QLocale::German, QLocale::Germany), 7 | 1 << 10, 0},
      {QLocale(QLocale::German, QLocale::Austria), 7 | 3 << 10, 0},
      {QLocale(QLocale::Russian, QLocale::Russia), 25 | 1 << 10, 204},
      {QLocale::c(), 1033, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    EXPECT_EQ(languageIdentifier(c.locale), c.identifier);
    EXPECT_EQ(localeCharset(c.locale), c.charset);
  }
}

// Each of the four kinds needs three keys: the folder, the open folder and the bare tag. For PART
// these are FOLDERPART, FOLDERPARTOPEN and PART. Each key must render a 16x16 pixmap.
TEST(IconsTest, EveryImageKeyOfTheTreeAndListHasAnIcon) {
  for (const char* kind : {"PART", "SYM", "PKG", "PAD"}) {
    const std::string tag = kind;
    for (const std::string& key : {"FOLDER" + tag, "FOLDER" + tag + "OPEN", tag}) {
      SCOPED_TRACE(key);
      EXPECT_TRUE(hasIcon(key));
      EXPECT_FALSE(iconForKey(key).pixmap(16, 16).isNull());
    }
  }
  // An unknown key reports no icon, and an empty key yields a null icon rather than a default one.
  EXPECT_FALSE(hasIcon("NOSUCHIMAGE"));
  EXPECT_TRUE(iconForKey("").isNull());
  EXPECT_FALSE(productPicture().isNull());
}

// An .HLP path is served by the .html file with the same stem in the same folder. When that file
// is absent the result is an empty string, which is why Other.HLP maps to nothing.
TEST(HelpTest, HlpPathIsServedByTheHtmlFileBesideIt) {
  const test::TempFolder folder;
  std::ofstream(folder / "KOVexplr.html") << "<a id=\"topic-160\"></a><a id=\"contents\"></a>";
  const std::string hlp = (folder / "KOVexplr.HLP").string();
  EXPECT_EQ(helpHtmlFile(hlp).toStdString(), (folder / "KOVexplr.html").string());
  EXPECT_EQ(helpHtmlFile((folder / "Other.HLP").string()), QString());

  // Anchors may use either id or name. The topic number must match whole, and anything unmatched,
  // including 0, falls back to "contents".
  const QString html = QStringLiteral("<a id=\"topic-160\"></a> <a name=\"topic-7\"></a>");
  EXPECT_EQ(helpAnchor(html, 160), "topic-160");
  EXPECT_EQ(helpAnchor(html, 7), "topic-7");
  EXPECT_EQ(helpAnchor(html, 16), "contents");  // not a prefix match of 160
  EXPECT_EQ(helpAnchor(html, 0), "contents");

  // showTopic succeeds for an unknown topic by showing the contents anchor. It fails only when no
  // HTML file stands beside the .HLP. Of the two commands, PositionWindow is accepted and
  // CloseWindow is not.
  HelpWindow window;
  EXPECT_TRUE(window.showTopic(hlp, 160));
  EXPECT_EQ(window.currentAnchor(), "topic-160");
  EXPECT_TRUE(window.showTopic(hlp, 99999));
  EXPECT_EQ(window.currentAnchor(), "contents");
  EXPECT_FALSE(window.showTopic((folder / "Missing.HLP").string(), 1));
  EXPECT_TRUE(window.runCommand("PositionWindow(600, 150, 400, 800, 1, \"main\")"));
  EXPECT_FALSE(window.runCommand("CloseWindow(\"main\")"));
}

// Each listed menu position must resolve to its own topic anchor. A fallback to "contents" would
// fail the comparison.
TEST(HelpTest, ShippedHelpHoldsATopicForEveryMenuPosition) {
  QFile file(QStringLiteral(KOV_SHARE_DIR "/KOVexplr.html"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the build copies the help into share/kovexplr";
  const QString html = QString::fromUtf8(file.readAll());
  struct Position {
    int menu, subMenu, tool;
  };
  // File, New and its four kinds, library path, delete; Edit 1-5; View 1-7.
  const Position positions[] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 1, 4}, {1, 2, 0}, {1, 3, 0},
                                {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {2, 3, 0}, {2, 4, 0}, {2, 5, 0}, {3, 0, 0}, {3, 1, 0},
                                {3, 2, 0}, {3, 3, 0}, {3, 4, 0}, {3, 5, 0}, {3, 6, 0}, {3, 7, 0}};
  for (const Position& p : positions) {
    const int32_t topic = host::helpTopicNumber(p.menu, p.subMenu, p.tool, 0);
    SCOPED_TRACE(topic);
    EXPECT_EQ(helpAnchor(html, topic), QStringLiteral("topic-%1").arg(topic));
  }
  EXPECT_TRUE(html.contains(QStringLiteral("id=\"contents\"")));
}

// The explorer component over a Qt desktop, with its own per-user folder.
class QtComponentTest : public testing::Test {
 protected:
  // The product name is stored in the kernel before the component is built from that kernel.
  void SetUp() override {
    kernel_.E_SetString("PRODUCT_NAME", "Tavro2K");
    component_ = std::make_unique<explorer::ExplorerComponent>(kernel_, desktop_, userFolder_.path());
  }
  // The component is destroyed first. Flushing deferred deletes then destroys any widgets
  // scheduled with deleteLater before the next test starts.
  void TearDown() override {
    component_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Runs `act` once the box's window is up, then returns what ShowMe returned.
  int showBoxAndThen(int32_t flags, const std::function<void(MessageBoxWindow&)>& act) {
    // ShowMe blocks in a modal loop, so the zero-delay timer is queued first and runs inside that
    // loop. If no visible window is found, hiding the box ends the loop so the test cannot hang.
    host::frmTVRMsgBox& box = component_->msgBox();
    bool acted = false;
    QTimer::singleShot(0, [&] {
      auto* view = dynamic_cast<MessageBoxWindow*>(desktop_.viewFor(box));
      if (view != nullptr && view->window().isVisible()) {
        acted = true;
        act(*view);
      } else {
        box.setVisible(false);  // ends the modal loop; the test fails below
      }
    });
    const int result = box.ShowMe("Overwrite R100?", flags, "Tavro2K");
    EXPECT_TRUE(acted);
    return result;
  }

  // Members are destroyed in reverse order. The component, which is given references to kernel_
  // and desktop_, therefore goes before them, and the user folder outlives all three.
  test::TempFolder userFolder_;
  kernel::RealKernel kernel_;
  QtDesktop desktop_;
  std::unique_ptr<explorer::ExplorerComponent> component_;
};

// With flags 40 the four buttons, by index, return 6, 7, 8 and 2. After each click the box's view
// is gone, so the next pass opens a fresh window.
TEST_F(QtComponentTest, FourButtonBoxReturnsTheClickedButtonsResult) {
  const int expected[] = {6, 7, 8, 2};
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    const int result = showBoxAndThen(40, [&](MessageBoxWindow& view) {
      EXPECT_EQ(view.prompt().text(), "Overwrite R100?");
      EXPECT_EQ(view.window().windowTitle(), "Tavro2K");
      view.button(index).click();
    });
    EXPECT_EQ(result, expected[index]);
    EXPECT_EQ(desktop_.viewFor(component_->msgBox()), nullptr);  // unloaded with its window
  }
}

// Closing the window and pressing Escape both give 2, the same result as the fourth button.
TEST_F(QtComponentTest, FourButtonBoxClosedWithoutAButtonReturnsCancel) {
  EXPECT_EQ(showBoxAndThen(40, [](MessageBoxWindow& view) { view.window().close(); }), 2);
  EXPECT_EQ(showBoxAndThen(40, [](MessageBoxWindow& view) { QTest::keyClick(&view.window(), Qt::Key_Escape); }), 2);
}

// T picks the third button, whose result is 8. Adding 0x100 makes the second button the default,
// so Return yields 7.
TEST_F(QtComponentTest, FourButtonBoxLetterAndEnterChooseButtons) {
  // "Yes &To All" underlines T.
  EXPECT_EQ(showBoxAndThen(40, [](MessageBoxWindow& view) { QTest::keyClick(&view.window(), Qt::Key_T); }), 8);
  // Default button 2 (flags 0x100): Enter presses No.
  EXPECT_EQ(showBoxAndThen(40 | 0x100, [](MessageBoxWindow& view) { QTest::keyClick(&view.window(), Qt::Key_Return); }),
            7);
}

// The result for a closed box depends on the button set: Escape gives 2 with flags 35 but 7 with
// flags 4. Retry returns 4 under both flags 2 and 5.
TEST(QtDesktopTest, StandardMessageBoxReturnsThePlatformNumbers) {
  QtDesktop desktop;
  struct Case {
    int32_t flags;
    QMessageBox::StandardButton press;  // NoButton: close the box
    int result;
  };
  const Case cases[] = {{35, QMessageBox::Yes, 6},     {35, QMessageBox::No, 7},  {35, QMessageBox::NoButton, 2},
                        {4, QMessageBox::NoButton, 7}, {0, QMessageBox::Ok, 1},   {1, QMessageBox::Cancel, 2},
                        {2, QMessageBox::Retry, 4},    {5, QMessageBox::Retry, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // messageBox blocks, so the queued callback searches the top-level widgets for the visible
    // QMessageBox. It then either presses Escape or clicks the chosen button.
    QTimer::singleShot(0, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible()) continue;
        if (c.press == QMessageBox::NoButton)
          QTest::keyClick(box, Qt::Key_Escape);
        else
          box->button(c.press)->click();
      }
    });
    EXPECT_EQ(desktop.messageBox("Delete?", c.flags, "Tavro2K"), c.result);
  }
}

// Clearing the clipboard leaves it reading as an empty string.
TEST(QtDesktopTest, ClipboardAndBusyPointer) {
  QtDesktop desktop;
  desktop.setClipboardText("PART|3|1");
  EXPECT_EQ(desktop.clipboardText(), "PART|3|1");
  desktop.clearClipboard();
  EXPECT_EQ(desktop.clipboardText(), "");

  // A second hourglass request must not stack another override cursor. A single Default call has
  // to leave no override cursor at all.
  desktop.setScreenPointer(controls::MousePointer::Hourglass);
  desktop.setScreenPointer(controls::MousePointer::Hourglass);  // once only
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  desktop.setScreenPointer(controls::MousePointer::Default);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace kov::ui

namespace kov::ui {
namespace {

// Pointing the user configuration at a temporary folder before constructing the class keeps the
// test out of the real per-user settings. The variable is unset again after the deferred deletes
// are flushed.
TEST(QtConstructorTest, ClassBuildsItsOwnQtDesktop) {
  const test::TempFolder folder;
  qputenv("KOV_USER_CONFIG_DIR", folder.path().c_str());
  kernel::RealKernel kernel;
  {
    clsKOVexplr explorer(kernel);
    EXPECT_NE(dynamic_cast<QtDesktop*>(&explorer.component().services.desktop), nullptr);
    // The server path is stored and returned exactly as given, surrounding spaces included.
    explorer.SeverPath(" /opt/kov ");
    EXPECT_EQ(explorer.SeverPath(), " /opt/kov ");
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  qunsetenv("KOV_USER_CONFIG_DIR");
}

}  // namespace
}  // namespace kov::ui

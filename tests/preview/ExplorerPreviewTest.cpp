// The preview from the explorer's side: a clicked list item is previewed when
// the toggle is on, the toggles switch and place it, library error 76 shows,
// a user close hides it, and the explorer's unload unloads it, switches the
// toggle off and deletes every temporary object.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "PreviewTestSupport.h"
#include "catalogue/ExplorerBands.h"
#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/ExplorerCommands.h"
#include "catalogue/ProjectUsage.h"
#include "explorer/ExplorerComponent.h"
#include "host/Settings.h"
#include "preview/frmPreview.h"

namespace kov::test {
namespace {

using explorer::ViewToggle;

class ExplorerPreviewTest : public PreviewTest {
 protected:
  // Adds two padstack libraries that are not in the ini's padstack sequence, named so that their
  // sorted order (AA before ZZ) differs from the order they are written in. The ini gives one
  // library per sequence, with two symbol libraries. Kernel strings and the user-config variable
  // are set before the component is created, and Load must succeed.
  void SetUp() override {
    PreviewTest::SetUp();
    writeLibrary("ZZ.PADSTACK", kernel::LibType::Symbol, {samplePadstack("Z1")});
    writeLibrary("AA.PADSTACK", kernel::LibType::Symbol, {samplePadstack("A1")});
    const fs::path ini = dir / "suite.ini";
    std::ofstream(ini) << "[Tavro2K]\nLibDir=" << libDir.string()
                       << "\n[DEVLIBS]\n1=PARTS.PART\n[SCHLIBS]\n1=SYMS.SYMBOL\n2=MORE.SYMBOL\n"
                          "[LAYLIBS]\n1=PKGS.PACKAGE\n[PADLIBS]\n1=PADS.PADSTACK\n";
    ::setenv("KOV_USER_CONFIG_DIR", (dir / "user").c_str(), 1);
    real.E_SetString("IniFile", ini.string());
    real.E_SetString("PRODUCT_NAME", "TavroCAD");
    component = std::make_unique<explorer::ExplorerComponent>(kernel, desktop, dir / "user");
    ASSERT_TRUE(component->Load(0));
  }
  // The component is destroyed, and so unloaded, while KOV_USER_CONFIG_DIR still points at the
  // test folder. Only then is the variable removed.
  void TearDown() override {
    component.reset();
    ::unsetenv("KOV_USER_CONFIG_DIR");
  }

  explorer::frmLibexplr& form() { return component->explorer(); }
  preview::frmPreview& preview() { return form().previewForm(); }
  void command(const std::string& tool) { form().commands()->RunCommand(tool); }
  // ATB_Prevw flips the toggle, so it is sent only when the toggle is off. This keeps the helper
  // idempotent.
  void switchPreviewOn() {
    if (!form().toggleCommand(ViewToggle::PreviewOn)) command("ATB_Prevw");
  }
  // Lists a library and clicks the item with that text.
  void clickItem(const std::string& libraryKey, const std::string& text) {
    form().catalogue()->NodeClick(libraryKey);
    for (const auto& item : form().lvwLibList.items()) {
      if (item->text() == text) {
        form().lvwLibList.userClickItem(*item);
        return;
      }
    }
    ADD_FAILURE() << text << " not listed under " << libraryKey;
  }

  std::unique_ptr<explorer::ExplorerComponent> component;
};

// An element yields one temporary object per symbol, starting at -73000, and its package in
// kTempObject0. The combo box lists the symbols numbered from 1 and selects the first.
TEST_F(ExplorerPreviewTest, ClickingAnElementPreviewsItsSymbolsAndPackage) {
  switchPreviewOn();
  clickItem("PART|2|PARTS.PART", "QUAD");
  ASSERT_TRUE(preview().loaded());
  EXPECT_TRUE(preview().visible());
  EXPECT_EQ(preview().kind(), preview::PreviewKind::Element);
  EXPECT_EQ(preview().cboSyms.entries(),
            (std::vector<std::string>{"(1) U1A", "(2) U1B", "(3) U1C", "(4) U1D", "(5) U1E"}));
  EXPECT_EQ(preview().cboSyms.listIndex(), 0);
  EXPECT_EQ(preview().objectNumbers(), (std::vector<int32_t>{-73000, -73001, -73002, -73003, -73004}));
  EXPECT_EQ(preview().secondObject(), kernel::kTempObject0);
  EXPECT_EQ(nameOf(-73003), "U1D");
  EXPECT_EQ(nameOf(kernel::kTempObject0), "0603");
  EXPECT_EQ(preview().caption(), "Element : QUAD (U1A,U1B,U1C,U1D,U1E : 0603)");
  // No library stays open once the preview has copied its objects.
  EXPECT_EQ(real.openLibraryCount(), 0);
  // The pads' padstacks: the sequence, then the folder's other padstack files by name.
  EXPECT_EQ(component->services.kernelString(kernel::kPadstackLibrariesKey),
            libPath("PADS.PADSTACK") + "\n" + libPath("AA.PADSTACK") + "\n" + libPath("ZZ.PADSTACK"));

  // Three symbols: three entries.
  clickItem("PART|2|PARTS.PART", "TRIO");
  EXPECT_EQ(preview().cboSyms.entries(), (std::vector<std::string>{"(1) U1A", "(2) U1B", "(3) U1C"}));
  // TRIO reuses the same numbering from -73000, and its package replaces QUAD's in kTempObject0.
  EXPECT_EQ(preview().currentObject(), -73000);
  EXPECT_EQ(nameOf(kernel::kTempObject0), "SOT");
}

// Library symbols and packages go to their own temporary slots. A project-library object is
// previewed under its own design number, as both the current and the second object, with no
// temporary copy.
TEST_F(ExplorerPreviewTest, SymbolsPackagesAndProjectObjectsArePreviewed) {
  switchPreviewOn();
  clickItem("SYM|2|SYMS.SYMBOL", "RES");
  EXPECT_EQ(preview().objectNumbers(), std::vector<int32_t>{kernel::kTempSymbol0});
  EXPECT_EQ(preview().caption(), "Symbol : RES");

  clickItem("PKG|2|PKGS.PACKAGE", "SOT");
  EXPECT_EQ(preview().objectNumbers(), std::vector<int32_t>{kernel::kTempObject0});
  EXPECT_EQ(preview().caption(), "Package : SOT");

  const int32_t own = catalogue::findInProject(kernel, 1, "DSYM");
  clickItem("SYM|4|(PROJECT LIBRARY)", "DSYM");
  EXPECT_EQ(preview().objectNumbers(), std::vector<int32_t>{own});
  EXPECT_EQ(preview().secondObject(), own);

  clickItem("PAD|2|PADS.PADSTACK", "VIA");
  EXPECT_EQ(preview().objectNumbers(), std::vector<int32_t>{kernel::kTempObject2});
  EXPECT_EQ(preview().caption(), "Padstack : VIA");
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_F(ExplorerPreviewTest, APadstackThatCannotBeWrappedShowsLibraryError76) {
  switchPreviewOn();
  // With S_MakePadStack failing, one message box reports it and the preview holds the single
  // number 0, so only the background is drawn.
  kernel.failOn("S_MakePadStack");
  clickItem("PAD|2|PADS.PADSTACK", "VIA");
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_NE(desktop.messageBoxes[0].prompt.find("Can't create temporary Padstack"), std::string::npos);
  EXPECT_EQ(preview().objectNumbers(), std::vector<int32_t>{0});
}

TEST_F(ExplorerPreviewTest, WithTheToggleOffOrTheExplorerMinimisedNothingIsPreviewed) {
  // With the toggle off the click neither loads the form nor fills the temporary symbol slot.
  clickItem("SYM|2|SYMS.SYMBOL", "RES");
  EXPECT_FALSE(preview().loaded());
  EXPECT_EQ(real.S_Symbol(kernel::kTempSymbol0), 0);

  // Switched on: the selected item shows.
  command("ATB_Prevw");
  EXPECT_TRUE(form().toggleCommand(ViewToggle::PreviewOn));
  ASSERT_TRUE(preview().loaded());
  EXPECT_EQ(preview().caption(), "Symbol : RES");

  // While the explorer is minimised a click leaves the caption unchanged. The same click after
  // restoring shows the new item.
  form().setWindowState(controls::WindowState::Minimized);
  clickItem("SYM|2|MORE.SYMBOL", "EXTRA");
  EXPECT_EQ(preview().caption(), "Symbol : RES");
  form().setWindowState(controls::WindowState::Normal);
  clickItem("SYM|2|MORE.SYMBOL", "EXTRA");
  EXPECT_EQ(preview().caption(), "Symbol : EXTRA");

  // Switched off: unloaded.
  command("ATB_Prevw");
  EXPECT_FALSE(form().toggleCommand(ViewToggle::PreviewOn));
  EXPECT_FALSE(preview().loaded());
  EXPECT_EQ(desktop.logCount("unload frmPreview"), 1);
}

TEST_F(ExplorerPreviewTest, OnlyObjectItemsArePreviewed) {
  switchPreviewOn();
  clickItem("SYM|2|SYMS.SYMBOL", "RES");
  ASSERT_EQ(preview().caption(), "Symbol : RES");
  // Library files and the project library item are no objects.
  for (const char* text : {"PARTS.PART", "(PROJECT LIBRARY)"}) {
    clickItem("PART|1", text);
    EXPECT_EQ(preview().caption(), "Symbol : RES") << text;
  }
  // Nothing selected in the list: nothing changes.
  form().catalogue()->NodeClick("PKG|2|PKGS.PACKAGE");
  // With nothing selected, an explicit ShowPrevw leaves the preview as it was.
  form().lvwLibList.userSetSelection({}, nullptr);
  form().ShowPrevw();
  EXPECT_EQ(preview().caption(), "Symbol : RES");
}

TEST_F(ExplorerPreviewTest, RelocalisingShowsTheObjectsCaptionInTheNewLanguage) {
  switchPreviewOn();
  clickItem("PKG|2|PKGS.PACKAGE", "SOT");
  ASSERT_EQ(preview().caption(), "Package : SOT");
  // The test adds translated messages. The LZ command then re-localises, so the caption prefix
  // changes while the object name and the combo entry stay.
  component->services.profile.messages().add("991075", "Vorschau");
  component->services.profile.messages().add("99802", "Bauform : ");
  form().AP_ExeCmd("KOVEXPLR,LZ");
  EXPECT_EQ(preview().caption(), "Bauform : SOT");
  EXPECT_EQ(preview().cboSyms.entries(), std::vector<std::string>{"SOT"});
}

TEST_F(ExplorerPreviewTest, TheTogglesSetFlagsAndTopmost) {
  switchPreviewOn();
  clickItem("SYM|2|SYMS.SYMBOL", "RES");
  // Expected values: 32 with both toggles off, 0 after Truesize, 128 after Padframe is added. They
  // match the flag table in PreviewFormTest.
  EXPECT_EQ(preview().drawingFlags(), 32);
  EXPECT_FALSE(preview().topmost());
  command("ATB_Truesize");
  EXPECT_EQ(preview().drawingFlags(), 0);
  command("ATB_Padframe");
  EXPECT_EQ(preview().drawingFlags(), 128);
  // Sent twice, the always-on-top command flips topmost on and then off.
  command("ATB_AlwaysOnTopPrivew");
  EXPECT_TRUE(preview().topmost());
  command("ATB_AlwaysOnTopPrivew");
  EXPECT_FALSE(preview().topmost());
}

TEST_F(ExplorerPreviewTest, ThePreviewOpensBesideTheExplorer) {
  switchPreviewOn();
  clickItem("SYM|2|SYMS.SYMBOL", "RES");
  // The preview's left edge is the explorer's right edge unless that edge reaches the work area's
  // right edge (pixels times twips per pixel). In that case it takes the explorer's left. It also
  // takes the explorer's top and height.
  const double right = form().left() + form().width();
  const double workRight = desktop.work.right * desktop.twipsPerPixelX();
  EXPECT_DOUBLE_EQ(preview().left(), right >= workRight ? form().left() : right);
  EXPECT_DOUBLE_EQ(preview().top(), form().top());
  EXPECT_DOUBLE_EQ(preview().height(), form().height());
}

TEST_F(ExplorerPreviewTest, AUserCloseOfThePreviewSwitchesTheToggleOff) {
  switchPreviewOn();
  clickItem("SYM|2|SYMS.SYMBOL", "RES");
  // Closing the preview is accepted and unloads it, and it clears both the toggle state and the
  // band button's check.
  EXPECT_TRUE(preview().userRequestClose());
  EXPECT_FALSE(preview().loaded());
  EXPECT_FALSE(form().toggleCommand(ViewToggle::PreviewOn));
  EXPECT_FALSE(form().commands()->bands().checked("ATB_Prevw"));
}

TEST_F(ExplorerPreviewTest, AUserCloseOfTheExplorerHidesThePreview) {
  switchPreviewOn();
  clickItem("SYM|2|SYMS.SYMBOL", "RES");
  // Closing the explorer is refused and only hides it. The preview is hidden but stays loaded, and
  // the toggle stays on.
  EXPECT_FALSE(form().userRequestClose());
  EXPECT_FALSE(preview().visible());
  EXPECT_TRUE(preview().loaded());
  EXPECT_TRUE(form().toggleCommand(ViewToggle::PreviewOn));
}

TEST_F(ExplorerPreviewTest, TheExplorersUnloadUnloadsThePreviewAndDeletesEveryTemporary) {
  switchPreviewOn();
  clickItem("PAD|2|PADS.PADSTACK", "VIA");
  clickItem("PKG|2|PKGS.PACKAGE", "SOT");
  clickItem("PART|2|PARTS.PART", "QUAD");
  // After the three clicks the reserved temporaries still held are the element's five symbols plus
  // the other slots filled by the package and the padstack. Any slot not released at unload would
  // remain in this list.
  EXPECT_EQ(heldReserved(), (std::vector<int32_t>{-73000, -73001, -73002, -73003, -73004, -73100, -73200, -73201}));
  const int designObjects = symbolMapCount();

  // The EX command unloads the explorer. This unloads the preview, which switches the toggle off.
  form().AP_ExeCmd("KOVEXPLR,EX");
  EXPECT_FALSE(form().loaded());
  EXPECT_FALSE(preview().loaded());
  EXPECT_FALSE(form().toggleCommand(ViewToggle::PreviewOn));
  // The view state was saved before the preview switched its toggle off.
  EXPECT_EQ(host::getUserSetting(component->services, "Preview_PreviewOn", ""), "1");
  EXPECT_FALSE(host::getUserSetting(component->services, "frmPreview_LEFT", "").empty());
  EXPECT_TRUE(heldReserved().empty());
  // Deleting the temporaries returns the symbol map to the design's own count.
  EXPECT_EQ(symbolMapCount(), designObjects);
}

// With only a package shown, the held list is kTempObject0 alone, and unload still releases it.
TEST_F(ExplorerPreviewTest, ATemporaryPackageAloneIsDeletedAtUnload) {
  switchPreviewOn();
  clickItem("PKG|2|PKGS.PACKAGE", "SOT");
  EXPECT_EQ(heldReserved(), std::vector<int32_t>{kernel::kTempObject0});
  form().AP_ExeCmd("KOVEXPLR,EX");
  EXPECT_TRUE(heldReserved().empty());
}

}  // namespace
}  // namespace kov::test

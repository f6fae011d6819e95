/*
 * Tests the Bands toolbar and menu model through a fixture that mimics an explorer layout, with
 * one shared cut tool and a copy of it in the context menu. The fixture builds a toolbar and two
 * popup bands and creates cut and copy tools at control level. It places the same Tool objects
 * into the toolbar and the edit menu, and gives the context band its own copy. BandsRecorder is
 * set as the observer before setup, and its log is emptied at the end of the constructor. Each
 * test therefore compares only the notifications its own steps cause.
 */
#include "controls/Bands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kov::controls {
namespace {

// Records each observer callback as one string, so a test can check the exact order of
// notifications by comparing a single vector.
class BandsRecorder : public BandsObserver {
 public:
  std::vector<std::string> events;
  void bandAdded(const Band& band) override { events.push_back("band " + band.name()); }
  void bandAboutToBeRemoved(const Band& band) override { events.push_back("removing " + band.name()); }
  void bandChanged(const Band& band) override { events.push_back("band changed " + band.name()); }
  void bandToolsChanged(const Band& band) override { events.push_back("tools " + band.name()); }
  void toolChanged(const Tool& tool) override { events.push_back("tool " + tool.name()); }
  void popupRequested(const Band& band, double x, double y) override {
    // Coordinates are truncated to int before printing, so a popup at (1200.0, 300.0) is logged as
    // "popup SB_ExpProperty 1200,300".
    events.push_back("popup " + band.name() + " " + std::to_string(static_cast<int>(x)) + "," +
                     std::to_string(static_cast<int>(y)));
  }
};

// A small part of the explorer's layout: the cut tool in the toolbar, the
// edit menu and the list's context menu, where it has a copy of its own.
class BandsTest : public testing::Test {
 protected:
  BandsTest() {
    bands_.setObserver(&recorder_);
    standard_ = bands_.addBand("B_Standard", "Standard", BandType::Toolbar);
    edit_ = bands_.addBand("SB_Edit", "Edit", BandType::Popup);
    context_ = bands_.addBand("SB_ExpProperty", "Explorer Properties", BandType::Popup);
    cut_ = bands_.addTool("mnuCut", "Cu&t");
    copy_ = bands_.addTool("mnuCopy", "&Copy");
    standard_->addTool(*cut_);
    standard_->addTool(*copy_);
    edit_->addTool(*cut_);
    edit_->addSeparator();
    edit_->addTool(*copy_);
    // addToolCopy returns a reference to a new tool held by the context band, distinct from cut_.
    // It keeps the name and caption but has its own id and state.
    contextCut_ = &context_->addToolCopy(*cut_);
    // Setup caused band and tool notifications; dropping them lets every test start from an empty
    // log.
    recorder_.events.clear();
  }

  Bands bands_{"atvExplorer"};
  BandsRecorder recorder_;
  Band* standard_ = nullptr;
  Band* edit_ = nullptr;
  Band* context_ = nullptr;
  Tool* cut_ = nullptr;
  Tool* copy_ = nullptr;
  Tool* contextCut_ = nullptr;
};

// Both bands hold the same Tool, so a setter called through one band is seen through the other.
// Each setter gives exactly one "tool" event and no band event. Looking up "MNUCUT" also shows
// that band lookup ignores case.
TEST_F(BandsTest, OneToolInTwoBandsHasOneState) {
  ASSERT_TRUE(standard_ && edit_ && context_ && cut_ && copy_);
  EXPECT_EQ(standard_->tool("mnuCut"), cut_);
  EXPECT_EQ(edit_->tool("MNUCUT"), cut_);

  standard_->tool("mnuCut")->setEnabled(false);
  edit_->tool("mnuCut")->setChecked(true);

  EXPECT_FALSE(edit_->tool("mnuCut")->enabled());
  EXPECT_TRUE(standard_->tool("mnuCut")->checked());
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"tool mnuCut", "tool mnuCut"}));
}

// The context copy is independent: disabling cut_ leaves the copy enabled, and renaming the copy
// leaves cut_'s caption alone. The context band's lookup by name finds the copy.
TEST_F(BandsTest, TheContextMenuCopyIsSwitchedOnItsOwn) {
  EXPECT_NE(contextCut_, cut_);
  EXPECT_EQ(contextCut_->name(), "mnuCut");
  EXPECT_EQ(contextCut_->caption(), "Cu&t");
  EXPECT_NE(contextCut_->id(), cut_->id());

  cut_->setEnabled(false);
  contextCut_->setCaption("Ausschneiden");
  EXPECT_TRUE(contextCut_->enabled());
  EXPECT_EQ(cut_->caption(), "Cu&t");
  EXPECT_EQ(context_->tool("mnuCut"), contextCut_);
}

TEST_F(BandsTest, FindsToolsAndBandsByNameWithoutCase) {
  // The control's own tool is searched before the copies in bands, so the case-blind lookup
  // returns cut_ rather than contextCut_.
  EXPECT_EQ(bands_.tool("MNUCUT"), cut_) << "the control's tool comes before band copies";
  EXPECT_EQ(bands_.band("sb_edit"), edit_);
  EXPECT_EQ(bands_.tool("mnuPaste"), nullptr);
  EXPECT_EQ(bands_.band("SB_File"), nullptr);
  // Adding a band or tool whose name matches an existing one apart from case is refused with
  // nullptr.
  EXPECT_EQ(bands_.addBand("SB_EDIT"), nullptr);
  EXPECT_EQ(bands_.addTool("MNUcopy"), nullptr);

  // A tool only a band holds is found through the bands.
  Band* groups = bands_.addBand("SB_SymbolGroups");
  // Within a band, addOwnTool accepts a repeated name; both tools are kept, and lookup through the
  // control returns the first.
  Tool& first = groups->addOwnTool("MNUVIEWSYMBOLGROUPS", "SYM_A");
  groups->addOwnTool("MNUVIEWSYMBOLGROUPS", "SYM_B");
  EXPECT_EQ(bands_.tool("mnuViewSymbolGroups"), &first);
  EXPECT_EQ(groups->tools().size(), 2u);
}

TEST_F(BandsTest, OnlyTheControlsToolsCanBeShared) {
  Band* other = bands_.addBand("SB_Other");
  // Only tools owned by the control can be shared. Adding a band's copy fails and leaves the band
  // unchanged, so it ends up holding just cut_.
  EXPECT_FALSE(other->addTool(*contextCut_));
  EXPECT_TRUE(other->addTool(*cut_));
  EXPECT_EQ(other->tools().size(), 1u);
}

// removeBand matches names without case and returns false once the band is gone. It sends only
// "removing". Tools the band owned vanish from lookup, and shared tools stay in their other bands.
TEST_F(BandsTest, RemovingABandDeletesItsOwnToolsOnly) {
  Band* groups = bands_.addBand("SB_SymbolGroups");
  groups->addOwnTool("MNUVIEWSYMBOLGROUPS", "SYM_A");
  groups->addTool(*cut_);
  recorder_.events.clear();

  EXPECT_TRUE(bands_.removeBand("sb_symbolgroups"));
  EXPECT_FALSE(bands_.removeBand("SB_SymbolGroups"));

  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"removing SB_SymbolGroups"}));
  EXPECT_EQ(bands_.tool("MNUVIEWSYMBOLGROUPS"), nullptr);
  EXPECT_EQ(bands_.tool("mnuCut"), cut_);
  EXPECT_EQ(edit_->tool("mnuCut"), cut_);
  // Built again under the same name.
  ASSERT_NE(bands_.addBand("SB_SymbolGroups"), nullptr);
}

// onToolClick runs only for a tool that is enabled, visible and not a separator. userClickTool's
// result reports whether the click got through.
TEST_F(BandsTest, ClicksReachTheFormOnlyForUsableTools) {
  std::vector<std::string> clicked;
  bands_.onToolClick = [&](Tool& tool) { clicked.push_back(tool.name()); };

  EXPECT_TRUE(bands_.userClickTool(*cut_));
  copy_->setEnabled(false);
  EXPECT_FALSE(bands_.userClickTool(*copy_));
  contextCut_->setVisible(false);
  EXPECT_FALSE(bands_.userClickTool(*contextCut_));
  // In the fixture, edit_'s second entry is the separator added between cut and copy.
  EXPECT_FALSE(bands_.userClickTool(*edit_->tools()[1])) << "a separator";

  EXPECT_EQ(clicked, (std::vector<std::string>{"mnuCut"}));
}

TEST_F(BandsTest, OpeningAndPopupAndBandState) {
  std::vector<std::string> opened;
  bands_.onBandOpen = [&](Band& band) {
    opened.push_back(band.name());
    // Inside the context band, "mnuCut" resolves to the band's copy, so the handler disables
    // contextCut_ and leaves cut_ untouched.
    band.tool("mnuCut")->setEnabled(false);
  };
  bands_.userOpenBand(*context_);
  EXPECT_EQ(opened, (std::vector<std::string>{"SB_ExpProperty"}));
  EXPECT_FALSE(contextCut_->enabled());

  recorder_.events.clear();
  bands_.showPopup(*context_, 1200, 300);
  Band& menuBar = *bands_.addBand("B_MainMenu", "", BandType::MenuBar);
  // XOR with 0x100 turns on a bit that was clear, giving 0x100. Setting the same flags again sends
  // no event, so the log holds one "band changed".
  menuBar.setFlags(menuBar.flags() ^ 0x100);
  menuBar.setFlags(menuBar.flags());
  EXPECT_EQ(menuBar.flags(), 0x100);
  EXPECT_EQ(recorder_.events,
            (std::vector<std::string>{"popup SB_ExpProperty 1200,300", "band B_MainMenu", "band changed B_MainMenu"}));
}

TEST_F(BandsTest, SubBandMakesASubBandTool) {
  Tool* file = bands_.addTool("mnuFile", "&File");
  // A non-empty sub-band name makes the tool a SubBand tool, and setting it back to "" restores
  // Button.
  file->setSubBand("SB_File");
  EXPECT_EQ(file->type(), ToolType::SubBand);
  EXPECT_EQ(file->subBand(), "SB_File");
  file->setSubBand("");
  EXPECT_EQ(file->type(), ToolType::Button);
}

}  // namespace
}  // namespace kov::controls

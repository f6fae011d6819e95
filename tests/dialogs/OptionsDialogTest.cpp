// The options dialog: what it shows per Mode, the editing rules of its
// lists and grid, Accept and Cancel, and the explorer's options command.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "OptionsTestSupport.h"
#include "controls/TextNoCase.h"
#include "dialogs/frmOptions.h"
#include "host/Commands.h"

namespace kov::dialogs {
namespace {

// Records every popup request from the tool bands as one string, the band name then the position
// as integers "x,y", so a test can compare the whole sequence of requests at once.
class PopupRecorder : public controls::BandsObserver {
 public:
  void popupRequested(const controls::Band& band, double x, double y) override {
    // The casts truncate the coordinates, so a request at 150.7, 40.2 is recorded as "150,40".
    popups.push_back(band.name() + " " + std::to_string(static_cast<int>(x)) + "," +
                     std::to_string(static_cast<int>(y)));
  }
  std::vector<std::string> popups;
};

// Fixture for the dialog tests: SetUp rebuilds the sample options before each test, and openDialog
// replaces any earlier form, so a test that opens the dialog again gets a new form that edits the
// same options object.
class OptionsDialog : public OptionsFixture {
 protected:
  void SetUp() override {
    OptionsFixture::SetUp();
    // Four column tables of 12, 5, 4 and 3 entries, display mode 0 and 50 items per page; later
    // checks depend on these numbers, such as the five symbol checks, the three padstack checks
    // and treating a page size of 50 as unchanged.
    options = SampleOptions({12, 5, 4, 3}, 0, 50);
  }
  // A dialog loaded with Mode 2 on the explorer's tables.
  frmOptions& openDialog(int32_t mode = 2) {
    // Passing a mode lets a test open the dialog outside the explorer's mode 2; setMode is what
    // fills the controls, so observers attached before it see the whole fill.
    form = std::make_unique<frmOptions>(ctx->services, ctx->presentation, options);
    form->setMode(mode);
    return *form;
  }
  // Reads the check states of list number kind in entry order; kinds 0 to 3 index the four column
  // lists in lstOptions.
  std::vector<bool> checks(int kind) const {
    std::vector<bool> result;
    for (const auto& entry : form->lstOptions[static_cast<std::size_t>(kind)].entries()) {
      result.push_back(entry.checked);
    }
    return result;
  }

  // The options every dialog opened by this fixture edits; tests read it after Accept to see what
  // the dialog wrote back.
  host::ExplorerOptions options;
  std::unique_ptr<frmOptions> form;
};

// ---- loading per Mode

TEST_F(OptionsDialog, ModeTwoShowsEveryTabWithTheTablesOfTheExplorer) {
  // Messages registered before loading become captions: the first tab and the popup's first tool
  // show these texts, so those captions come from the profile's messages and not from fixed text.
  ctx->services.profile.messages().add("99645", "Bauteil");
  ctx->services.profile.messages().add("505", "Alles &wählen");
  frmOptions& dlg = openDialog(2);
  EXPECT_TRUE(dlg.loaded());
  EXPECT_EQ(desktop.log, std::vector<std::string>{"load frmOptions"});
  ASSERT_EQ(dlg.tabOptions.count(), 5);
  const std::vector<std::string> captions = {"Bauteil", "Symbol", "Package", "Padstack", "General"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dlg.tabOptions.tabCaption(i), captions[static_cast<std::size_t>(i)]);
  for (const controls::Label& label : dlg.lblDisp) EXPECT_EQ(label.caption(), "Select Display Settings");
  EXPECT_EQ(dlg.cmdOk.caption(), "Accept");
  EXPECT_EQ(dlg.cmdCancel.caption(), "Cancel");
  // The copies, with our own general entry offered off.
  host::ExplorerOptions offered = options;
  // The sample's general table has only the two paging entries, so the working copies should hold
  // one more general entry, footprint branches, with value 0.
  offered.general.push_back({"Show Footprint Branches", 0});
  EXPECT_EQ(dlg.workingCopies(), offered);

  // Each column list mirrors its table: the same count, the same caption per row, and a row is
  // checked exactly where its stored value is nonzero, so both -1 and 1 show as checked.
  for (int kind = 0; kind < 4; ++kind) {
    const host::OptionTable& table = options.columns[static_cast<std::size_t>(kind)];
    const controls::CheckList& list = dlg.lstOptions[static_cast<std::size_t>(kind)];
    ASSERT_EQ(static_cast<std::size_t>(list.count()), table.size());
    for (int j = 0; j < list.count(); ++j) {
      EXPECT_EQ(list.text(j), table[static_cast<std::size_t>(j)].caption);
      EXPECT_EQ(list.checked(j), table[static_cast<std::size_t>(j)].value != 0);
    }
  }
  // The grid has one row per general entry, with captions in column 0 and values in column 1; rows
  // 0 and 2 offer two choices each, and row 1, the page size, offers none because it is edited as
  // free text.
  ASSERT_EQ(dlg.TvrOptions.rows(), 3);
  ASSERT_EQ(dlg.TvrOptions.columns(), 2);
  EXPECT_EQ(dlg.TvrOptions.cell(0, 0), "Display Mode");
  EXPECT_EQ(dlg.TvrOptions.cell(0, 1), "Show Pages");
  EXPECT_EQ(dlg.TvrOptions.choices(0, 1), (std::vector<std::string>{"Show Pages", "Show All"}));
  EXPECT_EQ(dlg.TvrOptions.cell(1, 0), "Items in Page");
  EXPECT_EQ(dlg.PageSizeText(), "50");
  EXPECT_TRUE(dlg.TvrOptions.choices(1, 1).empty());
  EXPECT_EQ(dlg.TvrOptions.cell(2, 0), "Show Footprint Branches");
  EXPECT_EQ(dlg.TvrOptions.cell(2, 1), "No");
  EXPECT_EQ(dlg.TvrOptions.choices(2, 1), (std::vector<std::string>{"No", "Yes"}));

  // The popup band holds two tools; the first takes its caption from the message added above, and
  // the second keeps its own caption.
  const controls::Band* popup = dlg.atvOptions.band("mnuOptions");
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->tools().size(), 2u);
  EXPECT_EQ(popup->tools()[0]->name(), "ATB_SelectAll");
  EXPECT_EQ(popup->tools()[0]->caption(), "Alles &wählen");
  EXPECT_EQ(popup->tools()[1]->name(), "ATB_UnSelectAll");
  EXPECT_EQ(popup->tools()[1]->caption(), "&UnSelect All");

  // Only the container of the shown tab is visible.
  for (int tab = 0; tab < 5; ++tab) {
    ASSERT_TRUE(dlg.SelectTab(tab));
    for (int pic = 0; pic < 5; ++pic) EXPECT_EQ(dlg.picOptions[static_cast<std::size_t>(pic)].visible(), pic == tab);
  }
  // SelectTab also accepts a name, matched without regard to case; "pkg" selects index 2, and an
  // unknown name or the out-of-range index 5 returns false.
  EXPECT_TRUE(dlg.SelectTab("pkg"));
  EXPECT_EQ(dlg.tabOptions.selectedIndex(), 2);
  EXPECT_TRUE(dlg.SelectTab("bauteil"));
  EXPECT_EQ(dlg.tabOptions.selectedIndex(), 0);
  EXPECT_FALSE(dlg.SelectTab("Nothing"));
  EXPECT_FALSE(dlg.SelectTab(5));
}

// Counts the content changes a view would redraw.
class ContentCounter : public controls::ControlObserver {
 public:
  // Counts only Content changes; other kinds of change leave the count alone.
  int contents = 0;
  void controlChanged(const controls::Control&, controls::ControlChange change) override {
    if (change == controls::ControlChange::Content) ++contents;
  }
};

// A damaged "Number" neither blows the dialog up nor makes it redraw once per
// entry: one content change per list and for the grid, however many entries.
TEST_F(OptionsDialog, DamagedNumbersGiveTheEntriesThereAreFilledAtOnce) {
  // Number is the largest 32-bit int, but the section holds 300 entries, and the assert below
  // shows that only those 300 are loaded.
  std::string part = "[Explorer Part Options]\nNumber=2147483647\n";
  for (int i = 1; i <= 300; ++i) part += std::to_string(i) + "=Field " + std::to_string(i) + ",1\n";
  writeProfile(part +
               "[Explorer General Options]\nNumber=2147483647\n1=Display Mode,1\n2=Items in Page,30\n"
               "3=Show Footprint Branches,1\n");
  host::LoadExplorerOptions(ctx->services.profile, options);
  ASSERT_EQ(options.columns[0].size(), 300u);
  ASSERT_EQ(options.general.size(), 3u);

  form = std::make_unique<frmOptions>(ctx->services, ctx->presentation, options);
  ContentCounter list, grid;
  // The observers are attached before setMode, so the counts below cover the whole fill: one
  // Content change for the 300-entry list and one for the grid.
  form->lstOptions[0].setObserver(&list);
  form->TvrOptions.setObserver(&grid);
  form->setMode(2);

  EXPECT_EQ(form->lstOptions[0].count(), 300);
  EXPECT_EQ(form->lstOptions[0].text(299), "Field 300");
  ASSERT_EQ(form->TvrOptions.rows(), 3);
  // A stored display mode of 1 shows as "Show All", and a footprint value of 1 shows as "Yes".
  EXPECT_EQ(form->TvrOptions.cell(0, 1), "Show All");
  EXPECT_EQ(form->TvrOptions.cell(2, 0), "Show Footprint Branches");
  EXPECT_EQ(form->TvrOptions.cell(2, 1), "Yes");
  EXPECT_EQ(list.contents, 1);
  EXPECT_EQ(grid.contents, 1);

  // Accept keeps the table as loaded: nothing changed.
  EXPECT_TRUE(form->Accept());
  EXPECT_FALSE(form->OptionsChanged);
  EXPECT_EQ(key("Explorer General Options", "Number"), "3");
  EXPECT_EQ(key("Explorer Part Options", "Number"), "300");
}

TEST_F(OptionsDialog, OtherModesHideTheGeneralTabAndTakeNoCopies) {
  // Only mode 2 shows the general tab and fills the controls; modes 1, 0, 3 and -1 give four tabs,
  // empty lists and an empty grid.
  for (int32_t mode : {1, 0, 3, -1}) {
    frmOptions& dlg = openDialog(mode);
    EXPECT_EQ(dlg.Mode(), mode);
    EXPECT_EQ(dlg.tabOptions.count(), 4) << "mode " << mode;
    EXPECT_EQ(dlg.tabOptions.indexOf("GEN"), -1);
    EXPECT_FALSE(dlg.SelectTab("General"));
    for (const controls::CheckList& list : dlg.lstOptions) EXPECT_EQ(list.count(), 0) << "mode " << mode;
    EXPECT_EQ(dlg.TvrOptions.rows(), 0);
  }
}

// Below mode 1, Accept still returns true but shows one error box; the dialog stays loaded, the
// options keep their sample values and the profile gets no Number key.
TEST_F(OptionsDialog, AcceptBelowModeOneReportsError300AndDoesNothing) {
  for (int32_t mode : {0, -3}) {
    desktop.messageBoxes.clear();
    frmOptions& dlg = openDialog(mode);
    EXPECT_TRUE(dlg.Accept());
    ASSERT_EQ(desktop.messageBoxes.size(), 1u) << "mode " << mode;
    EXPECT_EQ(desktop.messageBoxes[0].prompt, "Library Browser Options Error ");
    // Only the bits of the box's flags under the mask 0x70 are compared.
    EXPECT_EQ(desktop.messageBoxes[0].flags & 0x70, 48);
    EXPECT_TRUE(dlg.loaded());
    EXPECT_FALSE(dlg.OptionsChanged);
    EXPECT_EQ(options, SampleOptions({12, 5, 4, 3}, 0, 50));
    EXPECT_EQ(key("Explorer Part Options", "Number"), "<missing>");
  }
}

// ---- the grid

struct PageSizeCase {
  // The case's label in the test name; typed is the text entered in the page-size cell, shown is
  // the cell's text after normalising, and saved is what Accept stores.
  const char* name;
  const char* typed;
  const char* shown;
  int32_t saved;
};

class OptionsPageSize : public OptionsDialog, public ::testing::WithParamInterface<PageSizeCase> {};

// NormalisePageSize and ending an edit give the same text, and Accept saves it rounded to an
// integer: "7,5" shows as "7.5" and saves 8. OptionsChanged is true exactly when the saved number
// differs from the loaded 50.
TEST_P(OptionsPageSize, EndOfEditNormalisesAndAcceptSavesTheNumber) {
  const PageSizeCase& c = GetParam();
  EXPECT_EQ(frmOptions::NormalisePageSize(c.typed), c.shown);
  frmOptions& dlg = openDialog();
  ASSERT_TRUE(dlg.SetPageSizeText(c.typed));
  EXPECT_EQ(dlg.PageSizeText(), c.shown);
  ASSERT_TRUE(dlg.Accept());
  EXPECT_EQ(options.itemsPerPage(), c.saved);
  EXPECT_EQ(dlg.OptionsChanged, c.saved != 50);
  // The general entry at key 2 is written as its caption, a comma, then the saved number.
  EXPECT_EQ(key("Explorer General Options", "2"), "Items in Page," + std::to_string(c.saved));
}

TEST_P(OptionsPageSize, EnterInThePageSizeCellNormalises) {
  const PageSizeCase& c = GetParam();
  frmOptions& dlg = openDialog();
  // Text in the cell that no edit has ended yet.
  dlg.TvrOptions.setCell(1, 1, c.typed);
  // The preceding setCell puts text into the cell without ending an edit, so only the Return press
  // on cell (1,1) can normalise it.
  dlg.TvrOptions.userSelectCell(1, 1);
  dlg.TvrOptions.userKeyDown(controls::kKeyReturn, 0);
  EXPECT_EQ(dlg.PageSizeText(), c.shown);
}

// What the cases show: above 10000 the text falls back to 50 while 10000 itself stays; non-numeric
// or empty text gives 0; a leading blank is dropped; trailing text is cut off; negatives stay; a
// decimal comma becomes a point.
INSTANTIATE_TEST_SUITE_P(
    Texts, OptionsPageSize,
    ::testing::Values(PageSizeCase{"Above10000", "10001", "50", 50}, PageSizeCase{"FarAbove", "20000", "50", 50},
                      PageSizeCase{"Largest", "10000", "10000", 10000}, PageSizeCase{"Zero", "0", "0", 0},
                      PageSizeCase{"NotANumber", "abc", "0", 0}, PageSizeCase{"LeadingBlank", " 25", "25", 25},
                      PageSizeCase{"TrailingText", "12abc", "12", 12}, PageSizeCase{"Negative", "-5", "-5", -5},
                      PageSizeCase{"DecimalComma", "7,5", "7.5", 8}, PageSizeCase{"Empty", "", "0", 0},
                      PageSizeCase{"Unchanged", "50", "50", 50}),
    [](const auto& info) { return std::string(info.param.name); });

// Return on another cell, or Escape on the page-size cell itself, leaves "20000" as typed, because
// only Return on cell (1,1) normalises.
TEST_F(OptionsDialog, EnterElsewhereLeavesThePageSizeCellAlone) {
  frmOptions& dlg = openDialog();
  dlg.TvrOptions.setCell(1, 1, "20000");
  for (auto [row, column] : {std::pair{0, 1}, std::pair{1, 0}}) {
    dlg.TvrOptions.userSelectCell(row, column);
    dlg.TvrOptions.userKeyDown(controls::kKeyReturn, 0);
    EXPECT_EQ(dlg.PageSizeText(), "20000");
  }
  dlg.TvrOptions.userSelectCell(1, 1);
  dlg.TvrOptions.userKeyDown(controls::kKeyEscape, 0);
  EXPECT_EQ(dlg.PageSizeText(), "20000");
}

// Each case sets the stored mode, checks its text, shows that an unknown text or mode 2 is
// refused, picks a value, accepts, and checks the saved value, the change flag and the profile
// key.
TEST_F(OptionsDialog, DisplayModeChoiceCell) {
  struct Case {
    int32_t stored;
    const char* shown;
    std::function<bool(frmOptions&)> pick;
    int32_t saved;
    bool changed;
  };
  // Text picks ignore case, so "show pages" selects mode 0; picking the mode that is already
  // stored gives no change; a stored 5 shows as paging and is saved as 0, which counts as a
  // change.
  const std::vector<Case> cases = {
      {0, "Show Pages", [](frmOptions& d) { return d.SetDisplayMode(1); }, 1, true},
      {1, "Show All", [](frmOptions& d) { return d.SetDisplayModeText("show pages"); }, 0, true},
      {1, "Show All", [](frmOptions& d) { return d.SetDisplayMode(1); }, 1, false},
      // A stored value other than 0 or 1 shows as paging and saves as 0.
      {5, "Show Pages", [](frmOptions&) { return true; }, 0, true},
  };
  for (const Case& c : cases) {
    options.general[0].value = c.stored;
    frmOptions& dlg = openDialog();
    EXPECT_EQ(dlg.TvrOptions.cell(0, 1), c.shown);
    EXPECT_FALSE(dlg.SetDisplayModeText("Show Some"));
    EXPECT_FALSE(dlg.SetDisplayMode(2));
    ASSERT_TRUE(c.pick(dlg));
    ASSERT_TRUE(dlg.Accept());
    EXPECT_EQ(options.displayMode(), c.saved);
    EXPECT_EQ(dlg.OptionsChanged, c.changed) << "stored " << c.stored;
    EXPECT_EQ(key("Explorer General Options", "1"), "Display Mode," + std::to_string(c.saved));
  }
}

// Our own entry: offered off when the profile lacks it, kept where it stands.
TEST_F(OptionsDialog, FootprintBranchesRow) {
  // Each case appends extra general entries after the two paging ones, then checks the row and
  // text where the footprint entry shows, an optional pick, and what Accept saves.
  struct Case {
    host::OptionTable extra;  // general entries after the paging two
    const char* shown;
    int row;
    std::optional<bool> pick;
    int32_t saved;
    bool changed;
  };
  const host::OptionEntry other{"Sort Order", 4};
  // With no entry, it is offered at row 2 as "No"; a stored -1 shows "Yes" and is saved as 1 with
  // no change counted; a lower-case caption is still found; after another entry it sits at row 3
  // while that entry stays at row 2.
  const std::vector<Case> cases = {
      {{}, "No", 2, true, 1, true},
      {{}, "No", 2, std::nullopt, 0, false},
      {{{"Show Footprint Branches", -1}}, "Yes", 2, std::nullopt, 1, false},
      {{{"show footprint branches", 1}}, "Yes", 2, false, 0, true},
      {{other, {"Show Footprint Branches", 0}}, "No", 3, true, 1, true},
      {{other}, "No", 3, true, 1, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Options are rebuilt each round because Accept writes into them.
    options = SampleOptions({12, 5, 4, 3}, 0, 50);
    options.general.insert(options.general.end(), c.extra.begin(), c.extra.end());
    frmOptions& dlg = openDialog();
    ASSERT_GT(dlg.TvrOptions.rows(), c.row) << "case " << i;
    EXPECT_TRUE(controls::equalsNoCase(dlg.TvrOptions.cell(c.row, 0), "Show Footprint Branches")) << "case " << i;
    EXPECT_EQ(dlg.TvrOptions.cell(c.row, 1), c.shown) << "case " << i;
    if (c.pick) {
      ASSERT_TRUE(dlg.SetFootprintBranches(*c.pick));
    }
    ASSERT_TRUE(dlg.Accept());
    EXPECT_EQ(dlg.OptionsChanged, c.changed) << "case " << i;
    EXPECT_EQ(options.footprintBranches(), c.saved != 0) << "case " << i;
    EXPECT_EQ(options.general[static_cast<std::size_t>(c.row)].value, c.saved) << "case " << i;
    if (c.row == 3) {
      EXPECT_EQ(options.general[2], other) << "case " << i;
    }
    // Reloading the profile gives exactly the accepted options, so what Accept put into options is
    // what it saved.
    host::ExplorerOptions loaded;
    host::LoadExplorerOptions(ctx->services.profile, loaded);
    EXPECT_EQ(loaded, options) << "case " << i;
  }
  // Outside the explorer's mode there is no general grid to pick in.
  EXPECT_FALSE(openDialog(1).SetFootprintBranches(true));
}

// ---- the lists

TEST_F(OptionsDialog, SelectAllAndUnSelectAllActOnTheShownTabOnly) {
  // Each trigger runs select all and unselect all either through the dialog's methods or as Ctrl+A
  // and Ctrl+U; userKeyDown returns 0 when it consumes a key.
  struct Trigger {
    const char* name;
    std::function<void(frmOptions&)> selectAll;
    std::function<void(frmOptions&)> unSelectAll;
  };
  const std::vector<Trigger> triggers = {
      {"tools", [](frmOptions& d) { EXPECT_TRUE(d.SelectAll()); }, [](frmOptions& d) { EXPECT_TRUE(d.UnSelectAll()); }},
      {"keys", [](frmOptions& d) { EXPECT_EQ(d.userKeyDown('A', controls::kCtrlMask), 0); },
       [](frmOptions& d) { EXPECT_EQ(d.userKeyDown('U', controls::kCtrlMask), 0); }},
  };
  for (const Trigger& t : triggers) {
    SCOPED_TRACE(t.name);
    frmOptions& dlg = openDialog();
    // Snapshots of the part and package lists, used to show that only the list on the shown tab
    // changes.
    const std::vector<bool> elements = checks(0), packages = checks(2);
    dlg.SelectTab(1);
    t.selectAll(dlg);
    EXPECT_EQ(checks(1), std::vector<bool>(5, true));
    EXPECT_EQ(checks(0), elements);
    t.unSelectAll(dlg);
    EXPECT_EQ(checks(1), std::vector<bool>(5, false));
    EXPECT_EQ(checks(2), packages);
    dlg.SelectTab(3);
    t.selectAll(dlg);
    EXPECT_EQ(checks(3), std::vector<bool>(3, true));
    // On the general tab there is no list to change.
    dlg.SelectTab(4);
    t.unSelectAll(dlg);
    EXPECT_EQ(checks(3), std::vector<bool>(3, true));
    EXPECT_EQ(checks(0), elements);
  }
}

TEST_F(OptionsDialog, KeysWithoutControlAndRightClicks) {
  frmOptions& dlg = openDialog();
  PopupRecorder recorder;
  dlg.atvOptions.setObserver(&recorder);
  dlg.SelectTab(1);
  const std::vector<bool> before = checks(1);
  // Without Ctrl, or with Shift added to Ctrl, the key comes back unconsumed and no check changes.
  EXPECT_EQ(dlg.userKeyDown('A', 0), 'A');
  EXPECT_EQ(dlg.userKeyDown('A', controls::kCtrlMask | controls::kShiftMask), 'A');
  EXPECT_EQ(checks(1), before);

  // A left click opens nothing; a right click asks for the popup at the click offset added to the
  // list's left and top, here 100 and 50.
  dlg.lstOptions[1].userMouseUp({controls::kLeftButton, 0, 100, 50});
  EXPECT_TRUE(recorder.popups.empty());
  dlg.lstOptions[1].userMouseUp({controls::kRightButton, 0, 100, 50});
  const controls::CheckList& list = dlg.lstOptions[1];
  const std::string where =
      std::to_string(static_cast<int>(list.left()) + 100) + "," + std::to_string(static_cast<int>(list.top()) + 50);
  EXPECT_EQ(recorder.popups, std::vector<std::string>{"mnuOptions " + where});
  // The recorder is a local that the fixture-owned dialog outlives, so it is detached here.
  dlg.atvOptions.setObserver(nullptr);

  std::vector<int32_t> topics;
  // F1 with no modifier shows help for the presentation's help topic, while Ctrl+F1 shows nothing,
  // so topic 77 is recorded once.
  kernel.setHelpDisplay([&](int32_t, const std::string&, int32_t topic) { topics.push_back(topic); });
  ctx->presentation.helpTopic = 77;
  dlg.userKeyUp(controls::kKeyF1, 0);
  dlg.userKeyUp(controls::kKeyF1, controls::kCtrlMask);
  EXPECT_EQ(topics, std::vector<int32_t>{77});

  // Activating the dialog makes it topmost.
  dlg.userActivate();
  EXPECT_TRUE(dlg.topmost());
}

TEST_F(OptionsDialog, AcceptRebuildsTheTablesFromTheDialog) {
  frmOptions& dlg = openDialog();
  // Entries are addressed by tab and either a caption, matched without case ("c12" finds C12), or
  // a zero-based index; index 3 of the three padstack entries, tab 4 and an unknown caption all
  // return false.
  ASSERT_TRUE(dlg.SetEntryChecked(1, "c12", true));  // symbol entry 2 was hidden
  ASSERT_TRUE(dlg.SetEntryChecked(3, 0, false));     // padstack entry 1 was shown
  EXPECT_FALSE(dlg.SetEntryChecked(3, 3, true));
  EXPECT_FALSE(dlg.SetEntryChecked(4, 0, true));
  EXPECT_FALSE(dlg.SetEntryChecked(0, "Nothing", true));
  ASSERT_TRUE(dlg.SetPageSizeText("120"));
  // An accepted change sets OptionsChanged, unloads the form (last log line) and saves the tables.
  ASSERT_TRUE(dlg.Accept());
  EXPECT_TRUE(dlg.OptionsChanged);
  EXPECT_FALSE(dlg.loaded());
  EXPECT_EQ(desktop.log.back(), "unload frmOptions");

  // The rebuilt tables hold -1 for each checked entry and 0 for each unchecked one; general values
  // come from the grid.
  EXPECT_EQ(options.columns[1], (host::OptionTable{{"C11", -1}, {"C12", -1}, {"C13", -1}, {"C14", 0}, {"C15", -1}}));
  EXPECT_EQ(options.columns[3], (host::OptionTable{{"C31", 0}, {"C32", 0}, {"C33", -1}}));
  EXPECT_EQ(options.general,
            (host::OptionTable{{"Display Mode", 0}, {"Items in Page", 120}, {"Show Footprint Branches", 0}}));
  host::ExplorerOptions saved;
  host::LoadExplorerOptions(ctx->services.profile, saved);
  EXPECT_EQ(saved, options);
}

TEST_F(OptionsDialog, TogglingBackAndForthIsNoChange) {
  frmOptions& dlg = openDialog();
  // Toggling entry 4 twice restores its state, and the page size is set to the value it already
  // had, so change is judged by comparing values and not by whether anything was touched.
  dlg.lstOptions[0].userToggleCheck(4);
  dlg.lstOptions[0].userToggleCheck(4);
  ASSERT_TRUE(dlg.SetPageSizeText("50"));
  ASSERT_TRUE(dlg.Accept());
  EXPECT_FALSE(dlg.OptionsChanged);
  // Still written back, shown columns as -1.
  EXPECT_EQ(key("Explorer Part Options", "1"), "C01,-1");
  EXPECT_EQ(key("Explorer Part Options", "2"), "C02,0");
}

// ---- the explorer's options command

TEST_F(OptionsDialog, ShowExplorerOptionsRunsTheDialogModally) {
  // Each case scripts what happens while the dialog runs modally; changed is the expected result
  // of ShowExplorerOptions, and saved is whether the profile file exists afterwards.
  struct Case {
    const char* name;
    test::ScriptedDesktop::ModalAction action;  // empty: nothing is pressed
    bool changed;
    bool saved;
  };
  // Builds an action that unchecks the first package entry and then presses the named button, so
  // that Cancel is shown to discard a real edit.
  auto uncheckThen = [](const char* button) -> test::ScriptedDesktop::ModalAction {
    return [button](controls::Form& form) {
      auto& dlg = dynamic_cast<frmOptions&>(form);
      ASSERT_TRUE(dlg.SetEntryChecked(2, 0, false));
      test::ScriptedDesktop::clickButton(button)(form);
    };
  };
  const std::vector<Case> cases = {
      {"AcceptWithChange", uncheckThen("cmdOk"), true, true},
      {"AcceptWithoutChange", test::ScriptedDesktop::clickButton("cmdOk"), false, true},
      {"Cancel", uncheckThen("cmdCancel"), false, false},
      {"CloseBox", [](controls::Form& form) { form.userRequestClose(); }, false, false},
      {"NothingPressed", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile file is removed first, so whether it exists afterwards tells whether the dialog
    // saved.
    std::filesystem::remove(iniPath);
    desktop.log.clear();
    options = SampleOptions({12, 5, 4, 3}, 0, 50);
    const host::ExplorerOptions before = options;
    int shownTab = -1;
    bool generalTab = false;
    std::string caption;
    // Runs while the dialog is modal: it records the selected tab, whether the general tab exists
    // and the caption, checks mode 2, centring within 1280*15 by 800*15 and that only container 2
    // is visible, then runs the case's action if it has one.
    desktop.modalActions.push_back([&, action = c.action](controls::Form& form) {
      auto& dlg = dynamic_cast<frmOptions&>(form);
      shownTab = dlg.tabOptions.selectedIndex();
      generalTab = dlg.tabOptions.count() == 5;
      caption = dlg.caption();
      EXPECT_TRUE(dlg.picOptions[2].visible());
      EXPECT_FALSE(dlg.picOptions[0].visible());
      EXPECT_EQ(dlg.Mode(), 2);
      EXPECT_DOUBLE_EQ(dlg.left(), (1280 * 15 - dlg.width()) / 2);
      EXPECT_DOUBLE_EQ(dlg.top(), (800 * 15 - dlg.height()) / 2);
      if (action) action(form);
    });
    // Kind 2 opens the dialog on tab 2 in mode 2; the result is true only for an accepted change,
    // while an accept without change still saves.
    EXPECT_EQ(ShowExplorerOptions(ctx->services, ctx->presentation, options, 2), c.changed);
    EXPECT_EQ(shownTab, 2);
    EXPECT_TRUE(generalTab);
    EXPECT_EQ(caption, "Library Explorer Options...");
    EXPECT_EQ(desktop.log, (std::vector<std::string>{"load frmOptions", "modal frmOptions", "unload frmOptions"}));
    EXPECT_EQ(std::filesystem::exists(iniPath), c.saved);
    if (c.saved) {
      host::ExplorerOptions saved;
      host::LoadExplorerOptions(ctx->services.profile, saved);
      EXPECT_EQ(saved, options);
      // The first package entry reads 0 after an accepted uncheck and -1 otherwise, -1 being how a
      // shown column is written back.
      EXPECT_EQ(options.columns[2][0].value, c.changed ? 0 : -1);
    } else {
      // Cancel, the close box and pressing nothing all leave the options as they were.
      EXPECT_EQ(options, before);
    }
  }
}

TEST_F(OptionsDialog, ShowExplorerOptionsWhileBusyOrOnAnUnknownKind) {
  ctx->services.profile.messages().add("5080", "Optionen...");
  // While the state record stored under KOVEXPLR has its flag set, the command returns false and
  // shows no modal form.
  kernel.E_SetString("KOVEXPLR", host::explorerStateRecord("Library Explorer", 0, true));
  EXPECT_FALSE(ShowExplorerOptions(ctx->services, ctx->presentation, options, 1));
  EXPECT_TRUE(desktop.modalForms.empty());

  kernel.E_SetString("KOVEXPLR", host::explorerStateRecord("Library Explorer", 0, false));
  int shownTab = -1;
  std::string caption;
  desktop.modalActions.push_back([&](controls::Form& form) {
    shownTab = dynamic_cast<frmOptions&>(form).tabOptions.selectedIndex();
    caption = form.caption();
  });
  // Kind 7 opens on the first tab; with nothing pressed the result is false, and the caption comes
  // from the message added above.
  EXPECT_FALSE(ShowExplorerOptions(ctx->services, ctx->presentation, options, 7));
  EXPECT_EQ(shownTab, 0);
  EXPECT_EQ(caption, "Optionen...");
}

}  // namespace
}  // namespace kov::dialogs

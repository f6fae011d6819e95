// The library search sequence dialog: how the lists are filled from the
// library directory and the stored sequences, the editing rules, Accept with
// the part-fields marks and the stored sections, Cancel, and the explorer's
// command that shows it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OptionsTestSupport.h"
#include "dialogs/frmSearchSeq.h"
#include "host/Commands.h"
#include "host/Settings.h"

namespace kov::dialogs {
namespace {

// Records what Accept asks of the part-fields database.
class RecordingDatabase : public SearchSeqDatabase {
 public:
  // One call to MarkSearchSequence, holding the names Accept asked to mark and the names it asked
  // to unmark.
  struct Call {
    std::vector<std::string> on;
    std::vector<std::string> off;
  };
  // Keeps every call in order and answers with hasDatabase, so a test can make Accept meet a
  // database that refuses while the call is still recorded.
  bool MarkSearchSequence(const std::vector<std::string>& on, const std::vector<std::string>& off) override {
    calls.push_back({on, off});
    return hasDatabase;
  }
  bool hasDatabase = true;
  std::vector<Call> calls;
};

// Records each popup request as the band name followed by "x,y", both cut to whole numbers, so a
// test can compare where a popup would open with a plain string.
class PopupRecorder : public controls::BandsObserver {
 public:
  void popupRequested(const controls::Band& band, double x, double y) override {
    popups.push_back(band.name() + " " + std::to_string(static_cast<int>(x)) + "," +
                     std::to_string(static_cast<int>(y)));
  }
  std::vector<std::string> popups;
};

using Entries = std::vector<std::pair<std::string, bool>>;
using Names = std::vector<std::string>;

// Each test gets a LIB folder with three part files, two symbols, one package and one padstack.
// Each kind's list is filled from the files of its own extension.
class SearchSeq : public OptionsFixture {
 protected:
  void SetUp() override {
    OptionsFixture::SetUp();
    // The folder lives inside the fixture's temporary folder, so every test starts with the same
    // seven files and nothing else.
    libDir = folder / "LIB";
    std::filesystem::create_directory(libDir);
    for (const char* file : {"A.PART", "B.PART", "C.PART", "S1.SYMBOL", "S2.SYMBOL", "K.PACKAGE", "P.PADSTACK"})
      addFile(file);
    // NotifyClass is replaced so the module notifications sent after Accept land in sent as
    // "module:command" and are not delivered anywhere.
    ctx->link.NotifyClass = [this](std::string& module, std::string& command) {
      sent.push_back(module + ":" + command);
    };
  }

  void addFile(const std::string& name) { test::TempFolder::writeFile(libDir / name, "x"); }

  // A profile with the library directory and DEVLIBS = B.PART, A.PART,
  // SCHLIBS = S2.SYMBOL, read as ShowSearchSequence reads it.
  void writeSuiteProfile() {
    // Only DEVLIBS and SCHLIBS are present, so after loading, the package and padstack lists start
    // with nothing checked.
    writeProfile("[Tavro2K]\nLibDir=" + libDir.string() + "\n[DEVLIBS]\n1=B.PART\n2=A.PART\n[SCHLIBS]\n1=S2.SYMBOL\n");
    // Both reads fill ctx->settings, which every dialog built by openDialog or by a test reads its
    // directory and sequences from.
    host::ReadDirectories(ctx->services, ctx->settings);
    host::ReadLibraryLists(ctx->services, ctx->settings);
  }

  // Rewrites the profile, reads it back, then builds and loads a new form. This replaces any
  // earlier form, which is destroyed first. db may be null.
  frmSearchSeq& openDialog(SearchSeqDatabase* db) {
    writeSuiteProfile();
    form = std::make_unique<frmSearchSeq>(ctx->services, ctx->presentation, ctx->link, ctx->settings, db);
    form->Load();
    return *form;
  }

  Entries entries(int kind) const { return entries(*form, kind); }
  // Gives one list's entries as (text, checked) pairs in the order shown, so a test can compare a
  // whole list with a single EXPECT_EQ.
  static Entries entries(const frmSearchSeq& dlg, int kind) {
    Entries result;
    for (const auto& entry : dlg.lstSearchSeq[static_cast<std::size_t>(kind)].entries())
      result.emplace_back(entry.text, entry.checked);
    return result;
  }

  // A section as the profile file holds it now.
  Names stored(int kind) const {
    // Fresh settings read from the file show what Accept wrote, without anything ctx->settings
    // holds in memory.
    host::ExplorerSettings fresh;
    host::ReadLibraryLists(ctx->services, fresh);
    const auto& list = fresh.libraryLists[static_cast<std::size_t>(kind)].entries;
    return Names(list.begin() + 1, list.end());
  }

  std::filesystem::path libDir;
  RecordingDatabase database;
  std::vector<std::string> sent;
  std::unique_ptr<frmSearchSeq> form;
};

// ---- filling the lists

// A form destroyed while loaded (the explorer going away with the dialog
// filled) tells the desktop first, whose window would otherwise let go of
// controls that are gone.
TEST_F(SearchSeq, DestroyedWhileLoadedTheFormIsUnloadedFromTheDesktop) {
  // The log is cleared after loading, so only what the destructor reports is checked.
  openDialog(&database);
  desktop.log.clear();
  form.reset();
  EXPECT_EQ(desktop.log, std::vector<std::string>{"unload frmSearchSeq"});
}

// The case table shows the fill rules. Checked names come first in stored order and keep their
// stored text. Matching with files ignores case and surrounding blanks. A name without a file is
// dropped, and a repeat that differs only in case is kept once. The other files follow unchecked.
TEST_F(SearchSeq, FormFillPutsTheSequenceFirstAndTheOtherFilesAfter) {
  struct Case {
    const char* name;
    Names sequence;
    Entries expected;
  };
  const std::vector<Case> cases = {
      {"SequenceOrder", {"B.PART", "A.PART"}, {{"B.PART", true}, {"A.PART", true}, {"C.PART", false}}},
      {"StoredTextShown", {"c.part", "a.Part"}, {{"c.part", true}, {"a.Part", true}, {"B.PART", false}}},
      {"BlanksAroundTheName", {" C.PART "}, {{" C.PART ", true}, {"B.PART", false}, {"A.PART", false}}},
      {"WithoutFileDropped", {"X.PART", "B.PART", "Y.PART"}, {{"B.PART", true}, {"A.PART", false}, {"C.PART", false}}},
      {"RepeatedEntryDropped", {"A.PART", "a.part"}, {{"A.PART", true}, {"B.PART", false}, {"C.PART", false}}},
      {"EmptySequence", {}, {{"A.PART", false}, {"B.PART", false}, {"C.PART", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own settings, so the fixture's settings and profile play no part in
    // FormFill here.
    host::ExplorerSettings settings;
    settings.dirs.LibDir = libDir.string();
    for (const std::string& entry : c.sequence) settings.libraryLists[0].entries.push_back(entry);
    // A lowercase symbol name still matches S1.SYMBOL. It is shown first, checked, ahead of the
    // unchecked S2.SYMBOL.
    settings.libraryLists[1].entries.push_back("s1.symbol");
    form = std::make_unique<frmSearchSeq>(ctx->services, ctx->presentation, ctx->link, settings, &database);
    form->FormFill();
    EXPECT_EQ(entries(0), c.expected);
    // The previous sequence is the stored one, files or not.
    EXPECT_EQ(form->previousElementSequence(), c.sequence);
    EXPECT_EQ(form->lstSearchSeq[0].listIndex(), 0);
    EXPECT_FALSE(form->accepted());
    // Each kind reads its own pattern.
    EXPECT_EQ(entries(1), (Entries{{"s1.symbol", true}, {"S2.SYMBOL", false}}));
    // With no stored sequences, the package and padstack lists each show their single file
    // unchecked.
    EXPECT_EQ(entries(2), (Entries{{"K.PACKAGE", false}}));
    EXPECT_EQ(entries(3), (Entries{{"P.PADSTACK", false}}));
  }
}

// A LibDir that does not exist gives four empty lists with no current entry (-1). Moves are
// refused, yet Accept still succeeds. The element list in memory is left with only its
// placeholder.
TEST_F(SearchSeq, FormFillWithoutLibraryDirectoryLeavesEmptyLists) {
  ctx->settings.dirs.LibDir = (folder / "missing").string();
  ctx->settings.libraryLists[0].entries.push_back("A.PART");
  frmSearchSeq dlg(ctx->services, ctx->presentation, ctx->link, ctx->settings, &database);
  dlg.Load();
  for (const controls::CheckList& list : dlg.lstSearchSeq) {
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.listIndex(), -1);
  }
  EXPECT_FALSE(dlg.MoveDown(0));
  ASSERT_TRUE(dlg.Accept());
  // A.PART has no file: it leaves the sequence.
  EXPECT_EQ(ctx->settings.libraryLists[0].entries, Names{""});
  EXPECT_TRUE(dlg.accepted());
}

// ---- loading and the editing rules

TEST_F(SearchSeq, LoadLocalisesAndLeavesTheButtonsDisabledUntilAClick) {
  // Message keys added to the profile replace design captions. Here they change the first tab and
  // the second popup tool, and every other caption keeps its design text.
  ctx->services.profile.messages().add("99645", "Bauteil");
  ctx->services.profile.messages().add("5047", "&Nichts wählen");
  frmSearchSeq& dlg = openDialog(&database);
  EXPECT_TRUE(dlg.loaded());
  EXPECT_EQ(desktop.log, std::vector<std::string>{"load frmSearchSeq"});
  ASSERT_EQ(dlg.tabSearchSeq.count(), 4);
  const Names captions = {"Bauteil", "Symbol", "Package", "Padstack"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.tabSearchSeq.tabCaption(i), captions[static_cast<std::size_t>(i)]);
  EXPECT_EQ(dlg.cmdOk.caption(), "Accept");
  EXPECT_EQ(dlg.cmdCancel.caption(), "Cancel");
  const controls::Band* popup = dlg.atvSearchSeq.band("mnuOptions");
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->tools().size(), 2u);
  EXPECT_EQ(popup->tools()[0]->name(), "ATB_SelectAll");
  EXPECT_EQ(popup->tools()[0]->caption(), "Select &All");
  EXPECT_EQ(popup->tools()[1]->name(), "ATB_UnSelectAll");
  EXPECT_EQ(popup->tools()[1]->caption(), "&Nichts wählen");

  // After Load each list's current entry is 0, but the up and down buttons stay disabled until
  // SelectEntry is called.
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(dlg.cmdUp[static_cast<std::size_t>(kind)].enabled());
    EXPECT_FALSE(dlg.cmdDown[static_cast<std::size_t>(kind)].enabled());
    EXPECT_EQ(dlg.lstSearchSeq[static_cast<std::size_t>(kind)].listIndex(), 0);
  }
  // The move follows the disabled button: it is refused even though entry 0 is current and is not
  // the last.
  EXPECT_FALSE(dlg.MoveDown(0));
  EXPECT_EQ(entries(0), (Entries{{"B.PART", true}, {"A.PART", true}, {"C.PART", false}}));

  struct Click {
    int entry;
    bool up;
    bool down;
  };
  // In a list of three, entry 0 enables only down, entry 2 only up, and entry 1 both.
  for (const Click& click : {Click{0, false, true}, Click{2, true, false}, Click{1, true, true}}) {
    SCOPED_TRACE(click.entry);
    ASSERT_TRUE(dlg.SelectEntry(0, click.entry));
    EXPECT_EQ(dlg.cmdUp[0].enabled(), click.up);
    EXPECT_EQ(dlg.cmdDown[0].enabled(), click.down);
  }
  // A list of one entry: neither way.
  ASSERT_TRUE(dlg.SelectEntry(2, "k.package"));
  EXPECT_FALSE(dlg.cmdUp[2].enabled());
  EXPECT_FALSE(dlg.cmdDown[2].enabled());
  // The other tabs did not follow.
  EXPECT_FALSE(dlg.cmdDown[1].enabled());
  // Entry 3 of a three-entry list and kind 4 of four kinds are both refused.
  EXPECT_FALSE(dlg.SelectEntry(0, 3));
  EXPECT_FALSE(dlg.SelectEntry(4, 0));
}

TEST_F(SearchSeq, MovingAnEntryTakesItsCheckAlongAndKeepsItCurrent) {
  frmSearchSeq& dlg = openDialog(&database);
  // C.PART at index 2 moves to index 1. Its unchecked mark and its current position move with it.
  ASSERT_TRUE(dlg.SelectEntry(0, "C.PART"));
  ASSERT_TRUE(dlg.MoveUp(0));
  EXPECT_EQ(entries(0), (Entries{{"B.PART", true}, {"C.PART", false}, {"A.PART", true}}));
  EXPECT_EQ(dlg.lstSearchSeq[0].listIndex(), 1);
  ASSERT_TRUE(dlg.MoveUp(0));
  EXPECT_EQ(entries(0), (Entries{{"C.PART", false}, {"B.PART", true}, {"A.PART", true}}));
  EXPECT_EQ(dlg.lstSearchSeq[0].listIndex(), 0);
  // At the top: up is disabled again.
  EXPECT_FALSE(dlg.cmdUp[0].enabled());
  EXPECT_FALSE(dlg.MoveUp(0));
  // Two moves down bring C.PART back to the bottom, restoring the loaded order. Down is disabled
  // once it is last.
  ASSERT_TRUE(dlg.MoveDown(0));
  ASSERT_TRUE(dlg.MoveDown(0));
  EXPECT_EQ(entries(0), (Entries{{"B.PART", true}, {"A.PART", true}, {"C.PART", false}}));
  EXPECT_EQ(dlg.lstSearchSeq[0].listIndex(), 2);
  EXPECT_FALSE(dlg.cmdDown[0].enabled());
  EXPECT_FALSE(dlg.MoveDown(0));
}

TEST_F(SearchSeq, SelectAllAndUnSelectAllActOnTheShownTabOnly) {
  frmSearchSeq& dlg = openDialog(&database);
  PopupRecorder recorder;
  dlg.atvSearchSeq.setObserver(&recorder);
  // SelectTab takes a name, ignoring case. "sym" reaches the symbol tab, "Element" the first tab
  // and "PAD" the padstack tab, while "GEN" reaches none.
  ASSERT_TRUE(dlg.SelectTab("sym"));
  ASSERT_TRUE(dlg.SelectAll());
  EXPECT_EQ(entries(1), (Entries{{"S2.SYMBOL", true}, {"S1.SYMBOL", true}}));
  // SelectAll changed only the shown symbol list. The part list keeps its loaded checks.
  EXPECT_EQ(entries(0), (Entries{{"B.PART", true}, {"A.PART", true}, {"C.PART", false}}));
  // Ctrl+U and Ctrl+A typed on the dialog, swallowed.
  EXPECT_EQ(dlg.userKeyDown('U', controls::kCtrlMask), 0);
  EXPECT_EQ(entries(1), (Entries{{"S2.SYMBOL", false}, {"S1.SYMBOL", false}}));
  ASSERT_TRUE(dlg.SelectTab("Element"));
  // Only the shown tab's picture is visible, which is how the dialog switches the lists.
  EXPECT_TRUE(dlg.picSearchSeq[0].visible());
  EXPECT_FALSE(dlg.picSearchSeq[1].visible());
  EXPECT_EQ(dlg.userKeyDown('A', controls::kCtrlMask), 0);
  EXPECT_EQ(entries(0), (Entries{{"B.PART", true}, {"A.PART", true}, {"C.PART", true}}));
  // A plain A is returned unchanged and checks nothing.
  EXPECT_EQ(dlg.userKeyDown('A', 0), 'A');
  EXPECT_EQ(entries(1), (Entries{{"S2.SYMBOL", false}, {"S1.SYMBOL", false}}));

  // The right button opens the popup where it was released; the left does not.
  const controls::CheckList& list = dlg.lstSearchSeq[0];
  // The left release adds no popup. The right release asks for mnuOptions at the list's left plus
  // 30 and top plus 40.
  dlg.lstSearchSeq[0].userMouseUp({controls::kLeftButton, 0, 30, 40});
  dlg.lstSearchSeq[0].userMouseUp({controls::kRightButton, 0, 30, 40});
  EXPECT_EQ(recorder.popups,
            std::vector<std::string>{"mnuOptions " + std::to_string(static_cast<int>(list.left() + 30)) + "," +
                                     std::to_string(static_cast<int>(list.top() + 40))});
  // The observer is detached before the recorder on the stack goes away.
  dlg.atvSearchSeq.setObserver(nullptr);

  // A tab whose list has no current entry gets its first one.
  dlg.lstSearchSeq[3].setListIndex(-1);
  ASSERT_TRUE(dlg.SelectTab("PAD"));
  EXPECT_EQ(dlg.lstSearchSeq[3].listIndex(), 0);
  EXPECT_FALSE(dlg.SelectTab("GEN"));
  // Tab indexes run from 0 to 3, so 4 is refused.
  EXPECT_FALSE(dlg.SelectTab(4));
}

TEST_F(SearchSeq, CloseBoxIsRefusedAndCtrlF1AsksForHelp) {
  frmSearchSeq& dlg = openDialog(&database);
  // The close box is refused and the dialog stays loaded.
  EXPECT_FALSE(dlg.userRequestClose());
  EXPECT_TRUE(dlg.loaded());
  dlg.userActivate();
  EXPECT_TRUE(dlg.topmost());
  std::vector<int32_t> topics;
  kernel.setHelpDisplay([&](int32_t, const std::string&, int32_t topic) { topics.push_back(topic); });
  ctx->presentation.helpTopic = 78;
  // Only one of the two F1 releases, plain or with Ctrl, reaches the help display. It passes the
  // presentation's helpTopic.
  dlg.userKeyUp(controls::kKeyF1, 0);
  dlg.userKeyUp(controls::kKeyF1, controls::kCtrlMask);
  EXPECT_EQ(topics, std::vector<int32_t>{78});
}

// ---- Accept and Cancel

TEST_F(SearchSeq, AcceptMarksTheElementLibrariesThatEnteredOrLeft) {
  // Accept compares the checked part entries with the sequence loaded from the profile. on lists
  // names that entered and off lists names that left. The stored DEVLIBS order is the checked
  // entries in list order, for example A, C after swapping B for C.
  struct Case {
    const char* name;
    std::function<void(frmSearchSeq&)> edit;
    Names on;
    Names off;
    Names devlibs;
  };
  const std::vector<Case> cases = {
      {"CheckC",
       [](frmSearchSeq& d) { ASSERT_TRUE(d.SetEntryChecked(0, "C.PART", true)); },
       {"C.PART"},
       {},
       {"B.PART", "A.PART", "C.PART"}},
      {"UncheckAAndB",
       [](frmSearchSeq& d) {
         ASSERT_TRUE(d.SetEntryChecked(0, "A.PART", false));
         ASSERT_TRUE(d.SetEntryChecked(0, "B.PART", false));
       },
       {},
       {"B.PART", "A.PART"},
       {}},
      {"ReorderOnly",
       [](frmSearchSeq& d) {
         ASSERT_TRUE(d.SelectEntry(0, "A.PART"));
         ASSERT_TRUE(d.MoveUp(0));
       },
       {},
       {},
       {"A.PART", "B.PART"}},
      {"SwapOneForAnother",
       [](frmSearchSeq& d) {
         ASSERT_TRUE(d.SetEntryChecked(0, "B.PART", false));
         ASSERT_TRUE(d.SetEntryChecked(0, "C.PART", true));
       },
       {"C.PART"},
       {"B.PART"},
       {"A.PART", "C.PART"}},
      {"OtherKindsOnly",
       [](frmSearchSeq& d) {
         ASSERT_TRUE(d.SelectTab(1));
         ASSERT_TRUE(d.SelectAll());
         ASSERT_TRUE(d.SetEntryChecked(3, 0, true));
         ASSERT_TRUE(d.SetEntryChecked(2, 0, true));
       },
       {},
       {},
       {"B.PART", "A.PART"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    database.calls.clear();
    // openDialog rewrites the profile, so every case starts again from B.PART, A.PART.
    frmSearchSeq& dlg = openDialog(&database);
    c.edit(dlg);
    ASSERT_TRUE(dlg.Accept());
    EXPECT_TRUE(dlg.accepted());
    EXPECT_FALSE(dlg.loaded());
    // The database hears of every Accept, with nothing to mark when only the order changed.
    ASSERT_EQ(database.calls.size(), 1u);
    EXPECT_EQ(database.calls[0].on, c.on);
    EXPECT_EQ(database.calls[0].off, c.off);
    EXPECT_EQ(stored(0), c.devlibs);
    // In memory the element list is the stored names after an empty placeholder.
    EXPECT_EQ(ctx->settings.libraryLists[0].entries, [&] {
      Names withPlaceholder{""};
      withPlaceholder.insert(withPlaceholder.end(), c.devlibs.begin(), c.devlibs.end());
      return withPlaceholder;
    }());
  }
}

// Accept rewrites all four sections and deletes keys beyond the new count. Z.PART has no file, so
// it was never shown, and it appears in neither the on list nor the off list.
TEST_F(SearchSeq, AcceptStoresEveryKindAndRemovesTheOldKeys) {
  writeProfile("[Tavro2K]\nLibDir=" + libDir.string() +
               "\n[DEVLIBS]\n1=B.PART\n2=A.PART\n3=Z.PART\n[SCHLIBS]\n1=S2.SYMBOL\n[PADLIBS]\n1=P.PADSTACK\n");
  host::ReadDirectories(ctx->services, ctx->settings);
  host::ReadLibraryLists(ctx->services, ctx->settings);
  frmSearchSeq dlg(ctx->services, ctx->presentation, ctx->link, ctx->settings, &database);
  dlg.Load();
  ASSERT_TRUE(dlg.SetEntryChecked(1, "S1.SYMBOL", true));
  ASSERT_TRUE(dlg.SetEntryChecked(2, "K.PACKAGE", true));
  ASSERT_TRUE(dlg.SetEntryChecked(3, "P.PADSTACK", false));
  ASSERT_TRUE(dlg.Accept());
  // Z.PART has no file: it is no longer in the sequence, and its key is gone.
  EXPECT_EQ(stored(0), (Names{"B.PART", "A.PART"}));
  EXPECT_EQ(key("DEVLIBS", "3"), "<missing>");
  EXPECT_EQ(stored(1), (Names{"S2.SYMBOL", "S1.SYMBOL"}));
  EXPECT_EQ(stored(2), (Names{"K.PACKAGE"}));
  EXPECT_EQ(stored(3), Names{});
  EXPECT_EQ(key("PADLIBS", "1"), "<missing>");
  ASSERT_EQ(database.calls.size(), 1u);
  EXPECT_TRUE(database.calls[0].on.empty());
  EXPECT_TRUE(database.calls[0].off.empty());
}

// The database answering false and a null database both leave Accept storing and closing. A null
// database is simply not called. A disabled Cancel does not block Accept.
TEST_F(SearchSeq, AcceptWithoutADatabaseStillStoresAndCloses) {
  database.hasDatabase = false;
  for (SearchSeqDatabase* db : {static_cast<SearchSeqDatabase*>(&database), static_cast<SearchSeqDatabase*>(nullptr)}) {
    SCOPED_TRACE(db == nullptr ? "null" : "no file");
    database.calls.clear();
    frmSearchSeq& dlg = openDialog(db);
    dlg.cmdCancel.setEnabled(false);
    ASSERT_TRUE(dlg.SetEntryChecked(0, "C.PART", true));
    ASSERT_TRUE(dlg.Accept());
    EXPECT_TRUE(dlg.accepted());
    EXPECT_FALSE(dlg.loaded());
    EXPECT_EQ(stored(0), (Names{"B.PART", "A.PART", "C.PART"}));
    EXPECT_EQ(database.calls.size(), db == nullptr ? 0u : 1u);
  }
}

// Checking, selecting and moving before Cancel proves that Cancel throws all of them away. The
// profile stays byte for byte the same and the element list in memory is unchanged.
TEST_F(SearchSeq, CancelStoresNothingAndIsRefusedWhileDisabled) {
  frmSearchSeq& dlg = openDialog(&database);
  const std::string before = fileText();
  const host::ExplorerSettings settingsBefore = ctx->settings;
  ASSERT_TRUE(dlg.SetEntryChecked(0, "C.PART", true));
  ASSERT_TRUE(dlg.SelectEntry(0, 1));
  ASSERT_TRUE(dlg.MoveUp(0));

  dlg.cmdCancel.setEnabled(false);
  // While cmdCancel is disabled, Cancel is refused and the form stays loaded.
  EXPECT_FALSE(dlg.Cancel());
  EXPECT_TRUE(dlg.loaded());
  dlg.cmdCancel.setEnabled(true);
  ASSERT_TRUE(dlg.Cancel());
  EXPECT_FALSE(dlg.loaded());
  EXPECT_FALSE(dlg.accepted());
  EXPECT_EQ(fileText(), before);
  EXPECT_EQ(ctx->settings.libraryLists[0].entries, settingsBefore.libraryLists[0].entries);
  EXPECT_TRUE(database.calls.empty());
  EXPECT_EQ(desktop.log.back(), "unload frmSearchSeq");
}

// ---- the explorer's command

TEST_F(SearchSeq, ShowSearchSequenceNotifiesTheModulesOnlyAfterAccept) {
  writeSuiteProfile();
  ctx->services.profile.messages().add("5043", "Bibliotheksreihenfolge");
  // With a KOVSCHED record present, an accepted dialog also notifies that module, as the Accept
  // case expects.
  kernel.E_SetString("KOVSCHED", "Schematic,0,0,0,0");
  struct Case {
    const char* name;
    test::ScriptedDesktop::ModalAction action;
    bool accepted;
    std::vector<std::string> sent;
  };
  // Builds a modal action that checks C.PART and then clicks the named button.
  auto checkCThen = [](const char* button) -> test::ScriptedDesktop::ModalAction {
    return [button](controls::Form& f) {
      ASSERT_TRUE(dynamic_cast<frmSearchSeq&>(f).SetEntryChecked(0, "C.PART", true));
      test::ScriptedDesktop::clickButton(button)(f);
    };
  };
  const std::vector<Case> cases = {
      {"Accept", checkCThen("cmdOk"), true, {"KOVEXPLR:All,SSQ", "KOVSCHED:KOVSCHED,UP"}},
      {"Cancel", checkCThen("cmdCancel"), false, {}},
      {"CloseBox", test::ScriptedDesktop::closeForm(), false, {}},
      {"NothingPressed", {}, false, {}},
  };
  // One dialog object is reused for all cases, so each ShowSearchSequence must load it afresh and
  // unload it again.
  frmSearchSeq dlg(ctx->services, ctx->presentation, ctx->link, ctx->settings, &database);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSuiteProfile();
    // The command reads the profile again, not the lists in memory.
    ctx->settings.libraryLists[0].entries = {"", "C.PART"};
    sent.clear();
    desktop.log.clear();
    int shownTab = -1;
    Entries shown;
    desktop.modalActions.push_back([&, action = c.action](controls::Form& f) {
      auto& d = dynamic_cast<frmSearchSeq&>(f);
      shownTab = d.tabSearchSeq.selectedIndex();
      shown = entries(d, 0);
      EXPECT_EQ(d.caption(), "Bibliotheksreihenfolge");
      // The dialog is centred with the expression the test uses for the screen size, minus the
      // dialog's own size, halved.
      EXPECT_DOUBLE_EQ(d.left(), (1280 * 15 - d.width()) / 2);
      EXPECT_DOUBLE_EQ(d.top(), (800 * 15 - d.height()) / 2);
      if (action) action(f);
    });
    EXPECT_EQ(ShowSearchSequence(dlg, 3), c.accepted);
    EXPECT_EQ(shownTab, 3);
    EXPECT_EQ(shown, (Entries{{"B.PART", true}, {"A.PART", true}, {"C.PART", false}}));
    EXPECT_EQ(sent, c.sent);
    EXPECT_FALSE(dlg.loaded());
    // Every outcome, including a modal that returns with nothing pressed, logs the same load,
    // pointer, modal and unload sequence.
    EXPECT_EQ(desktop.log, (std::vector<std::string>{"load frmSearchSeq", "pointer 0", "modal frmSearchSeq",
                                                     "unload frmSearchSeq"}));
    // C.PART reaches the profile only through Accept.
    EXPECT_EQ(stored(0), c.accepted ? (Names{"B.PART", "A.PART", "C.PART"}) : (Names{"B.PART", "A.PART"}));
  }
}

TEST_F(SearchSeq, ShowSearchSequenceDoesNothingWhileTheExplorerIsBusy) {
  writeSuiteProfile();
  // The explorer state record with its last flag set makes the command return false before the
  // dialog is loaded. The queued cmdOk action stays unused.
  kernel.E_SetString("KOVEXPLR", host::explorerStateRecord("Library Explorer", 0, true));
  kernel.E_SetString("KOVLAYED", "Layout,0,0,0,0");
  frmSearchSeq dlg(ctx->services, ctx->presentation, ctx->link, ctx->settings, &database);
  desktop.modalActions.push_back(test::ScriptedDesktop::clickButton("cmdOk"));
  EXPECT_FALSE(ShowSearchSequence(dlg, 0));
  EXPECT_TRUE(desktop.modalForms.empty());
  EXPECT_FALSE(dlg.loaded());
  EXPECT_TRUE(sent.empty());

  // Idle again: Accept reaches the layout editor, not the schematic one that does not run.
  kernel.E_SetString("KOVEXPLR", host::explorerStateRecord("Library Explorer", 0, false));
  // The queued action now runs. Tab 9 is out of range, so tab 0 is shown. Notifications go to
  // KOVLAYED, whose record is set, and not to the schematic module, which has none.
  EXPECT_TRUE(ShowSearchSequence(dlg, 9));
  EXPECT_EQ(dlg.tabSearchSeq.selectedIndex(), 0);
  EXPECT_EQ(sent, (std::vector<std::string>{"KOVEXPLR:All,SSQ", "KOVLAYED:KOVLAYED,UP"}));
}

TEST_F(SearchSeq, PendingRequestCanOnlyBeLeftWithAccept) {
  writeSuiteProfile();
  frmSearchSeq dlg(ctx->services, ctx->presentation, ctx->link, ctx->settings, &database);
  // What the explorer does for a pending request around the command.
  dlg.cmdCancel.setEnabled(false);
  dlg.FormFill();
  bool cancelled = true;
  desktop.modalActions.push_back([&](controls::Form& f) {
    auto& d = dynamic_cast<frmSearchSeq&>(f);
    // With Cancel and the close box both refused, Accept is the only way the modal ends.
    cancelled = d.Cancel();
    EXPECT_FALSE(f.userRequestClose());
    ASSERT_TRUE(d.Accept());
  });
  EXPECT_TRUE(ShowSearchSequence(dlg, 0));
  // The button is enabled again, because the same dialog object outlives the command.
  dlg.cmdCancel.setEnabled(true);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(sent.front(), "KOVEXPLR:All,SSQ");
}

}  // namespace
}  // namespace kov::dialogs

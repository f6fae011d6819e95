// The host entry object and the explorer window's life: start-up, Load modes,
// hiding on a user close, the exit command, drop records, keys.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>

#include "dialogs/frmSearchSeq.h"
#include "explorer/ExplorerComponent.h"
#include "host/Commands.h"
#include "host/HostTestSupport.h"
#include "host/InstanceLock.h"
#include "support/UserSettings.h"

namespace kov::host {
namespace {

using controls::MousePointer;
using controls::WindowState;

// Unlike the command tests, this fixture does not load anything. Each test calls makeExplorer and
// Load itself, so start-up can be arranged or made to fail first.
class LifecycleTest : public HostTest {
 protected:
  explorer::frmLibexplr& form() { return explorer->component().explorer(); }
  // The library directory is the temporary one that HostTest::SetUp writes into the profile.
  std::string expectedCaption() const { return "Library Explorer : ( " + libDir.string() + " )"; }
};

TEST_F(LifecycleTest, StartUpShowsTheRebuiltWindowAndPublishesIdle) {
  clsKOVexplr& host = makeExplorer();
  std::string recordDuringRebuild;
  bool visibleDuringRebuild = true;
  std::string splashText;
  // The desktop calls this hook whenever the explorer yields during start-up. It captures the
  // record, the visibility and the splash text as they are midway through the rebuild.
  desktop.onProcessEvents = [&] {
    recordDuringRebuild = kernelString("KOVEXPLR");
    visibleDuringRebuild = form().visible();
    splashText = host.component().splash().lblMsg.caption();
  };

  ASSERT_TRUE(host.Load(0));

  EXPECT_TRUE(form().loaded());
  EXPECT_TRUE(form().visible());
  EXPECT_EQ(form().caption(), expectedCaption());
  EXPECT_EQ(host.component().presentation.explorerTitle, "Library Explorer");
  EXPECT_EQ(host.component().link.mainForm, &form());
  EXPECT_EQ(kernelString("KOVEXPLR"), expectedCaption() + ",0,0,0,0");
  // While rebuilding, the explorer publishes itself as busy (-1) under the bare title, and the
  // window is still hidden.
  EXPECT_EQ(recordDuringRebuild, "Library Explorer,0,0,-1,0");
  EXPECT_FALSE(visibleDuringRebuild);
  EXPECT_EQ(splashText, "Loading application...");
  EXPECT_EQ(desktop.screenPointer(), MousePointer::Default);
  EXPECT_EQ(form().picBrwse.mousePointer(), MousePointer::Arrow);
  // The window is activated once, and only after it has its final caption.
  EXPECT_EQ(desktop.activatedWindows, std::vector<std::string>{expectedCaption()});
  EXPECT_TRUE(desktop.messageBoxes.empty());
  EXPECT_EQ(shutdowns(), 0);

  // Hourglass first, the splash inside the rebuild, the default pointer when
  // start-up proper ends (the first node click that follows lists under its own
  // hourglass).
  const std::vector<std::string> expected = {"pointer 11", "load frmSplash", "unload frmSplash", "pointer 0"};
  // The loop picks out the four expected entries in the order they were logged and ignores all
  // other entries. It stops after four, so pointer changes from later activity do not count.
  std::vector<std::string> seen;
  for (const std::string& entry : desktop.log) {
    if (seen.size() == expected.size()) break;
    if (std::find(expected.begin(), expected.end(), entry) != expected.end()) seen.push_back(entry);
  }
  EXPECT_EQ(seen, expected);
  // The form itself is loaded before the hourglass is set.
  EXPECT_EQ(desktop.log.front(), "load frmLibexplr");
}

// The four clipboard format strings are read from the kernel at start-up. The profile's INHOUSE
// flag is read at the same time.
TEST_F(LifecycleTest, StartUpReadsClipboardFormatsAndInHouseFlag) {
  real.E_SetString("OLEPARTLIBFORMAT", "49321");
  real.E_SetString("OLESYMLIBFORMAT", "49322,6");
  real.E_SetString("OLEPKGLIBFORMAT", "abc");
  real.E_SetString("OLEPADLIBFORMAT", " 12x");
  writeFile(iniPath, "[Tavro2K]\nLibDir=" + libDir.string() + "\n[INHOUSE]\nEnabled=1\n");
  clsKOVexplr& host = makeExplorer();
  ASSERT_TRUE(host.Load(0));
  const ClipboardFormats& formats = host.component().link.clipboardFormats;
  EXPECT_EQ(formats.part, 49321);
  EXPECT_EQ(formats.symbol, 49323);
  // A string that does not start with a number gives 0.
  EXPECT_EQ(formats.package, 0);
  // Leading blanks are skipped and trailing non-digits are dropped, so " 12x" gives 12.
  EXPECT_EQ(formats.padstack, 12);
  EXPECT_TRUE(host.component().settings.inHouse);
  // The profile path comes from the kernel's IniFile string set in HostTest::SetUp.
  EXPECT_EQ(host.component().services.profile.IniFile(), iniPath.string());
}

// arrange runs before the explorer exists. messages holds the prompt and title of each box in
// order. flags is expected on every box shown.
struct StartupFailureCase {
  const char* name;
  std::function<void(LifecycleTest&)> arrange;
  std::vector<std::string> messages;  // prompt and title of each box shown
  int32_t flags;
};

void PrintTo(const StartupFailureCase& c, std::ostream* os) { *os << c.name; }

// The case lambdas take a LifecycleTest& and cast it back to this type. That holds because every
// test that runs them is a StartupFailureTest.
class StartupFailureTest : public LifecycleTest, public ::testing::WithParamInterface<StartupFailureCase> {
 public:
  void closeDesign() { real.closeDesign(); }
  // The FaultKernel makes the nth DB_DataBase call fail. Failing the first and failing the second
  // call give different message boxes.
  void failDatabase(int nth) { kernel.failOn("DB_DataBase", nth); }
  // Takes an exclusive, non-blocking flock on the instance lock file in the user folder. The
  // explorer's own lock attempt then fails as it would with another instance running. The
  // descriptor stays open for the whole test and is closed in the destructor, which releases the
  // lock.
  void holdLock() {
    fs::create_directories(userDir);
    lockFd_ = ::open((userDir / InstanceLock::kFileName).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lockFd_, 0);
    ASSERT_EQ(::flock(lockFd_, LOCK_EX | LOCK_NB), 0);
  }
  ~StartupFailureTest() override {
    if (lockFd_ >= 0) ::close(lockFd_);
  }

 private:
  int lockFd_ = -1;
};

// Every start-up failure ends the same way. Load returns false, the form is unloaded and hidden,
// it was unloaded exactly once, one SHUTDOWN was sent, the splash is gone and the pointer is
// default.
TEST_P(StartupFailureTest, LoadFailsAndTheExplorerShutsDown) {
  const StartupFailureCase& c = GetParam();
  c.arrange(*this);
  clsKOVexplr& host = makeExplorer();

  EXPECT_FALSE(host.Load(0));

  EXPECT_FALSE(form().loaded());
  EXPECT_FALSE(form().visible());
  EXPECT_EQ(shutdowns(), 1);
  EXPECT_EQ(desktop.logCount("unload frmLibexplr"), 1);
  EXPECT_FALSE(host.component().splash().loaded());
  EXPECT_EQ(desktop.screenPointer(), MousePointer::Default);
  std::vector<std::string> shown;
  for (const auto& box : desktop.messageBoxes) {
    shown.push_back(box.prompt);
    shown.push_back(box.title);
    EXPECT_EQ(box.flags, c.flags);
  }
  EXPECT_EQ(shown, c.messages);
}

// A missing design and a failed first design query show the same box. A failure at the rebuild
// shows the other box. A second instance fails silently, so its flags value is never compared.
INSTANTIATE_TEST_SUITE_P(
    Failures, StartupFailureTest,
    ::testing::Values(StartupFailureCase{"NoDesign",
                                         [](LifecycleTest& t) { static_cast<StartupFailureTest&>(t).closeDesign(); },
                                         {"Unknown Error", "TavroCAD - Library Explorer ()"},
                                         16 | 0x1000},
                      StartupFailureCase{"DesignQueryFails",
                                         [](LifecycleTest& t) { static_cast<StartupFailureTest&>(t).failDatabase(1); },
                                         {"Unknown Error", "TavroCAD - Library Explorer ()"},
                                         16 | 0x1000},
                      StartupFailureCase{"DesignGoneAtRebuild",
                                         [](LifecycleTest& t) { static_cast<StartupFailureTest&>(t).failDatabase(2); },
                                         {"Start Main Application", "TavroCAD - Library Search Engine"},
                                         16},
                      StartupFailureCase{"SecondInstance",
                                         [](LifecycleTest& t) { static_cast<StartupFailureTest&>(t).holdLock(); },
                                         {},
                                         0}),
    [](const ::testing::TestParamInfo<StartupFailureCase>& info) { return std::string(info.param.name); });

// A start-up that ends before the view state was read leaves the user's
// saved view state as it was.
TEST_P(StartupFailureTest, TheSavedViewStateIsLeftAsItWas) {
  // The store reads and writes the same user folder the explorer uses through KOV_USER_CONFIG_DIR.
  support::UserSettings store(userDir);
  const std::vector<std::pair<std::string, std::string>> saved = {
      {"Preview_ViewMode", "3"},  {"Preview_TrueSize", "1"}, {"Preview_Padframes", "1"},  {"Preview_AlwaysTop", "1"},
      {"Preview_PreviewOn", "1"}, {"LOCK_TB", "1"},          {"frmLibexplr_LEFT", "700"}, {"ColWidth_PART_0", "1800"}};
  // The values are saved before the failure is arranged, so any write by the failed start-up would
  // replace them.
  for (const auto& [key, value] : saved) store.save(key, value);
  GetParam().arrange(*this);
  clsKOVexplr& host = makeExplorer();
  EXPECT_FALSE(host.Load(0));
  EXPECT_EQ(shutdowns(), 1);
  // "<missing>" as the default also catches a key that was deleted.
  for (const auto& [key, value] : saved) EXPECT_EQ(store.get(key, "<missing>"), value) << key;
}

TEST_F(LifecycleTest, SecondComponentOfTheSameUserIsRefusedUntilTheFirstUnloads) {
  support::UserSettings store(userDir);
  store.save("Preview_ViewMode", "3");
  store.save("LOCK_TB", "1");
  clsKOVexplr& first = makeExplorer();
  ASSERT_TRUE(first.Load(0));
  // The second host shares the kernel, the desktop and the user folder, so it meets the first
  // one's instance lock.
  clsKOVexplr second(kernel, desktop);
  EXPECT_FALSE(second.Load(0));
  EXPECT_TRUE(desktop.messageBoxes.empty());
  // The refused one wrote nothing over the first one's view state.
  EXPECT_EQ(store.get("Preview_ViewMode", ""), "3");
  EXPECT_EQ(store.get("LOCK_TB", ""), "1");

  // The first one saves what it shows.
  form().lvwLibList.setViewStyle(controls::ListViewStyle::List);
  // EX unloads the first host and releases the lock, so the second host can now load.
  first.NotifyMe("KOVWINXP", "KOVEXPLR,EX");
  EXPECT_EQ(store.get("Preview_ViewMode", ""), "2");
  EXPECT_EQ(store.get("LOCK_TB", ""), "1");
  EXPECT_TRUE(second.Load(0));
}

struct LoadModeCase {
  int16_t mode;
  WindowState before;
  WindowState after;
};

class LoadModeTest : public LifecycleTest, public ::testing::WithParamInterface<LoadModeCase> {};

// The explorer is loaded first, so the mode applies to an existing window whose state the user has
// already changed.
TEST_P(LoadModeTest, ModeSetsOrKeepsTheWindowState) {
  clsKOVexplr& host = makeExplorer();
  ASSERT_TRUE(host.Load(0));
  form().userChangeWindowState(GetParam().before);
  EXPECT_TRUE(host.Load(GetParam().mode));
  EXPECT_EQ(form().windowState(), GetParam().after);
  EXPECT_TRUE(form().visible());
}

// Mode 0 forces Normal and 1 forces Minimized. Mode 2, and -1 too, keep whatever state the window
// had.
INSTANTIATE_TEST_SUITE_P(Modes, LoadModeTest,
                         ::testing::Values(LoadModeCase{0, WindowState::Maximized, WindowState::Normal},
                                           LoadModeCase{1, WindowState::Maximized, WindowState::Minimized},
                                           LoadModeCase{2, WindowState::Maximized, WindowState::Maximized},
                                           LoadModeCase{2, WindowState::Minimized, WindowState::Minimized},
                                           LoadModeCase{-1, WindowState::Maximized, WindowState::Maximized}));

TEST_F(LifecycleTest, UserCloseHidesAndLoadShowsTheSameWindowWithoutReReading) {
  clsKOVexplr& host = makeExplorer();
  // The server path is set before Load. The help file path is built from it.
  host.SeverPath("/opt/tavro");
  ASSERT_TRUE(host.Load(0));
  const std::string caption = form().caption();

  // userRequestClose returns false: the close is refused and the window is only hidden. The
  // explorer stays loaded, publishes itself idle and sends no shutdown.
  EXPECT_FALSE(form().userRequestClose());
  EXPECT_TRUE(form().loaded());
  EXPECT_FALSE(form().visible());
  EXPECT_EQ(shutdowns(), 0);
  EXPECT_EQ(kernelString("KOVEXPLR"), caption + ",0,0,0,0");
  ASSERT_FALSE(desktop.helpCalls.empty());
  EXPECT_EQ(desktop.helpCalls.back().helpFile, "/opt/tavro/KOVexplr.HLP");
  // The help call on hide goes to the server path's help file with an empty command.
  EXPECT_EQ(desktop.helpCalls.back().command, "");  // the help engine quits

  // The profile changes while the window is hidden. The second Load shows the same window without
  // reading it again: the caption is unchanged and the form was loaded only once.
  writeFile(iniPath, "[Tavro2K]\nLibDir=/elsewhere\n");
  EXPECT_TRUE(host.Load(0));
  EXPECT_TRUE(form().visible());
  EXPECT_EQ(form().caption(), caption);
  EXPECT_EQ(desktop.logCount("load frmLibexplr"), 1);
  EXPECT_EQ(shutdowns(), 0);
}

TEST_F(LifecycleTest, ExitSendsExactlyOneShutdownAndALaterLoadStartsAgain) {
  clsKOVexplr& host = makeExplorer();
  ASSERT_TRUE(host.Load(0));
  // A user close only hides, so the later EX is what sends the shutdown.
  form().userRequestClose();
  EXPECT_EQ(shutdowns(), 0);

  host.NotifyMe("KOVWINXP", "KOVEXPLR,EX");
  EXPECT_FALSE(form().loaded());
  EXPECT_EQ(shutdowns(), 1);
  EXPECT_TRUE(host.component().explorer().CanQuit);
  // A second EX on an unloaded form sends nothing more and logs no second unload.
  host.NotifyMe("KOVWINXP", "KOVEXPLR,EX");
  EXPECT_EQ(shutdowns(), 1);
  EXPECT_EQ(desktop.logCount("unload frmLibexplr"), 1);

  // A Load after EX loads the form afresh and clears CanQuit.
  EXPECT_TRUE(host.Load(0));
  EXPECT_FALSE(host.component().explorer().CanQuit);
  EXPECT_EQ(desktop.logCount("load frmLibexplr"), 2);
  // Destroying the host does not send another SHUTDOWN.
  explorer.reset();  // destruction only hides
  EXPECT_EQ(shutdowns(), 1);
}

// Before the first Load, commands are dropped without touching the desktop at all. After it, an
// empty command changes nothing.
TEST_F(LifecycleTest, CommandsBeforeTheFirstLoadAndEmptyCommandsDoNothing) {
  clsKOVexplr& host = makeExplorer();
  host.NotifyMe("KOVWINXP", "KOVEXPLR,MN");
  host.NotifyMe("KOVWINXP", "KOVEXPLR,EX");
  EXPECT_FALSE(form().loaded());
  EXPECT_TRUE(desktop.log.empty());
  ASSERT_TRUE(host.Load(0));
  host.NotifyMe("KOVWINXP", "");
  EXPECT_EQ(form().windowState(), WindowState::Normal);
  EXPECT_EQ(shutdowns(), 0);
}

struct ChkPathCase {
  const char* value;
  bool refreshes;
};

class ChkPathTest : public LifecycleTest, public ::testing::WithParamInterface<ChkPathCase> {};

// The window is hidden and the design switched to page 2. A second Load then rereads the design
// only when ChkPathExplr holds exactly "1".
TEST_P(ChkPathTest, OnlyExactlyOneRefreshesTheLibraryLocation) {
  clsKOVexplr& host = makeExplorer();
  ASSERT_TRUE(host.Load(0));
  form().userRequestClose();
  ASSERT_EQ(host.component().design.pageName, "Page1");

  ASSERT_TRUE(real.setCurrentPage(2));
  real.E_SetString("ChkPathExplr", GetParam().value);
  EXPECT_TRUE(host.Load(0));
  EXPECT_EQ(host.component().design.pageName, GetParam().refreshes ? "Page2" : "Page1");
}

// Leading zeros, words, empty and trailing blanks all count as not "1".
INSTANTIATE_TEST_SUITE_P(Values, ChkPathTest,
                         ::testing::Values(ChkPathCase{"1", true}, ChkPathCase{"01", false}, ChkPathCase{"true", false},
                                           ChkPathCase{"", false}, ChkPathCase{"1 ", false}));

// work is in pixels. The expected placement is in twips.
struct PlacementCase {
  PixelRect work;
  const char* mainWidth;
  double left, top, width, height;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
  *os << "work " << c.work.left << "," << c.work.top << "," << c.work.right << "," << c.work.bottom;
}

class PlacementTest : public LifecycleTest, public ::testing::WithParamInterface<PlacementCase> {};

// Without a saved placement: two thirds of the work area (never below the
// design size, never beyond the work area), centred in it, wherever the
// host's main window is.
TEST_P(PlacementTest, WithoutASavedPlacementTheExplorerOpensCentredInTheWorkArea) {
  desktop.work = GetParam().work;
  // The expected results are the same for every MAINWIDTH, so the main window's size does not move
  // the explorer.
  real.E_SetString("MAINWIDTH", GetParam().mainWidth);
  clsKOVexplr& host = makeExplorer();
  ASSERT_TRUE(host.Load(0));
  // Case one: 933 by 680 pixels is 13995 by 10200 twips. Two thirds is 9330 by 6800. left is
  // 100·15 + (13995−9330)/2 = 3832.5, expected as 3833, and top is 20·15 + (10200−6800)/2 = 2000.
  // The 600 by 400 case gives 6000 by 4000, below the smallest size of 7300 by 4100 that the
  // expected values imply, so it is centred at 850, 950. The 400 by 200 case clamps to 6000 by
  // 3000.
  EXPECT_DOUBLE_EQ(form().left(), GetParam().left);
  EXPECT_DOUBLE_EQ(form().top(), GetParam().top);
  EXPECT_DOUBLE_EQ(form().width(), GetParam().width);
  EXPECT_DOUBLE_EQ(form().height(), GetParam().height);
}

// 933 by 680 pixels are 13995 by 10200 twips.
INSTANTIATE_TEST_SUITE_P(WorkAreas, PlacementTest,
                         ::testing::Values(PlacementCase{{100, 20, 1033, 700}, "8000", 3833, 2000, 9330, 6800},
                                           PlacementCase{{100, 20, 1033, 700}, "6000", 3833, 2000, 9330, 6800},
                                           PlacementCase{{0, 0, 1000, 700}, "", 2500, 1750, 10000, 7000},
                                           // Two thirds would be below the design size.
                                           PlacementCase{{0, 0, 600, 400}, "0", 850, 950, 7300, 4100},
                                           // The design size would not fit.
                                           PlacementCase{{10, 10, 410, 210}, "0", 150, 150, 6000, 3000}));

TEST_F(LifecycleTest, ThePlacementLeftAtUnloadIsRestoredAtTheNextStart) {
  support::UserSettings store(userDir);
  clsKOVexplr& host = makeExplorer();
  ASSERT_TRUE(host.Load(0));
  // move takes left, top, width and height in twips. EX saves all four under frmLibexplr_ keys.
  form().move(1200, 900, 8000, 5000);
  host.NotifyMe("KOVWINXP", "KOVEXPLR,EX");
  EXPECT_EQ(store.get("frmLibexplr_TOP", ""), "900");
  EXPECT_EQ(store.get("frmLibexplr_LEFT", ""), "1200");
  EXPECT_EQ(store.get("frmLibexplr_WIDTH", ""), "8000");
  EXPECT_EQ(store.get("frmLibexplr_HEIGHT", ""), "5000");

  ASSERT_TRUE(host.Load(0));
  EXPECT_DOUBLE_EQ(form().left(), 1200);
  EXPECT_DOUBLE_EQ(form().top(), 900);
  EXPECT_DOUBLE_EQ(form().width(), 8000);
  EXPECT_DOUBLE_EQ(form().height(), 5000);
  // This EX unloads again, so the next Load starts afresh from the edited store.
  host.NotifyMe("KOVWINXP", "KOVEXPLR,EX");

  // A saved position outside the work area counts as none.
  store.save("frmLibexplr_LEFT", "99999");
  // The area is 15000 twips wide, so a left of 99999 is outside it. The whole saved placement,
  // width and height included, gives way to the default 10000 by 7000 centred at 2500, 1750.
  desktop.work = {0, 0, 1000, 700};
  ASSERT_TRUE(host.Load(0));
  EXPECT_DOUBLE_EQ(form().left(), 2500);
  EXPECT_DOUBLE_EQ(form().top(), 1750);
  EXPECT_DOUBLE_EQ(form().width(), 10000);
  EXPECT_DOUBLE_EQ(form().height(), 7000);
}

TEST_F(LifecycleTest, DropRecordsPassInAndOutAsCopies) {
  const std::vector<std::vector<EXP_SEARCHRESULT>> inputs = {
      {}, {{0, "R1K", "/lib/A.PART"}, {3, "C100N", "/lib/B.PART"}, {-1, "", ""}}};
  clsKOVexplr& host = makeExplorer();
  for (const auto& input : inputs) {
    desktop.pointerChanges.clear();
    // SetDropData stores the records under an hourglass and then restores the default pointer.
    host.SetDropData(input);
    EXPECT_EQ(host.component().link.dropData, input);
    EXPECT_EQ(desktop.pointerChanges, (std::vector<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));

    // raiseUploadDropData hands link.dropResults to the LoadDropData callback, which the fixture
    // records in drops.
    host.component().link.dropResults = input;
    raiseUploadDropData(host.component().link);
    ASSERT_FALSE(drops.empty());
    EXPECT_EQ(drops.back(), input);
  }
}

TEST_F(LifecycleTest, ServerPathWithBlanksGivesTheHelpFileWithoutThem) {
  std::vector<std::pair<std::string, int32_t>> shownTopics;
  real.setHelpDisplay([&](int32_t, const std::string& file, int32_t topic) { shownTopics.emplace_back(file, topic); });
  clsKOVexplr& host = makeExplorer();
  // The getter returns the path as given. The link keeps a trimmed copy, and the help file path is
  // built from that copy.
  host.SeverPath("  /opt/tavro suite  ");
  EXPECT_EQ(host.SeverPath(), "  /opt/tavro suite  ");
  ASSERT_TRUE(host.Load(0));
  EXPECT_EQ(host.component().link.trimmedServerPath, "/opt/tavro suite");
  EXPECT_EQ(host.component().presentation.helpFilePath, "/opt/tavro suite/KOVexplr.HLP");

  // The topic is set directly, so the keys below only decide whether it is shown.
  host.component().presentation.helpTopic = 160;
  // F1 with Ctrl and Shift shows nothing. F1 with Ctrl alone shows the topic once through the
  // kernel's help display. The desktop's help engine is then told where to place its window.
  form().userKeyUp(controls::kKeyF1, controls::kCtrlMask | controls::kShiftMask);
  EXPECT_TRUE(shownTopics.empty());
  form().userKeyUp(controls::kKeyF1, controls::kCtrlMask);
  ASSERT_EQ(shownTopics.size(), 1u);
  EXPECT_EQ(shownTopics[0], std::make_pair(std::string("/opt/tavro suite/KOVexplr.HLP"), 160));
  EXPECT_EQ(desktop.helpCalls.back().command, "PositionWindow(600, 150, 400, 800, 1, \"main\")");
}

// Each row pairs a key code and modifier mask with an action. Some actions tolerate extra
// modifiers, such as Ctrl with Alt for ClearGhosts, Shift added to SelectAll and Ctrl added to
// Delete. A missing required modifier or a wrong one gives None.
TEST(KeyTable, KeysAndModifiersChooseTheirCommands) {
  using A = explorer::ExplorerKeyAction;
  constexpr int kShift = controls::kShiftMask;
  constexpr int kCtrl = controls::kCtrlMask;
  constexpr int kAlt = controls::kAltMask;
  struct Row {
    int key;
    int shift;
    A action;
  };
  const std::vector<Row> rows = {
      {27, 0, A::ClearGhosts},
      {27, kCtrl | kAlt, A::ClearGhosts},
      {65, kCtrl, A::SelectAll},
      {65, kCtrl | kShift, A::SelectAll},
      {65, 0, A::None},
      {65, kShift, A::None},
      {70, kCtrl, A::Find},
      {70, kAlt, A::None},
      {88, kCtrl, A::Cut},
      {67, kCtrl, A::Copy},
      {86, kCtrl, A::Paste},
      {46, kShift, A::Delete},
      {46, kShift | kCtrl, A::Delete},
      {46, 0, A::None},
      {46, kCtrl, A::None},
      {66, kCtrl, A::None},
      {112, kCtrl, A::None},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(explorer::keyTableAction(row.key, row.shift), row.action) << row.key << " shift " << row.shift;
  }
  // This key gives Refresh for every mask from 0 to 7.
  for (int shift = 0; shift < 8; ++shift) EXPECT_EQ(explorer::keyTableAction(116, shift), A::Refresh) << shift;
}

TEST_F(LifecycleTest, KeysAreIgnoredWhileTheExplorerIsBusy) {
  clsKOVexplr& host = makeExplorer();
  ASSERT_TRUE(host.Load(0));
  // The added item stands in the list for the ghosting checks. Its key is how the loop finds it
  // again.
  controls::ListItem* item = form().lvwLibList.add("PART|3|A.PART|1", "R1K");
  ASSERT_NE(item, nullptr);

  struct Row {
    bool busy;
    int key;
    int shift;
    explorer::ExplorerKeyAction action;
    bool ghostStays;
  };
  const std::vector<Row> rows = {
      {true, 65, controls::kCtrlMask, explorer::ExplorerKeyAction::None, true},
      {true, 116, 0, explorer::ExplorerKeyAction::None, true},
      {true, 27, 0, explorer::ExplorerKeyAction::None, true},
      {false, 65, controls::kCtrlMask, explorer::ExplorerKeyAction::SelectAll, true},
      {false, 116, controls::kShiftMask, explorer::ExplorerKeyAction::Refresh, true},
      {false, 27, 0, explorer::ExplorerKeyAction::ClearGhosts, false},
  };
  for (const Row& row : rows) {
    // The refresh command lists the node again: the item is put back when it went.
    item = form().lvwLibList.find("PART|3|A.PART|1");
    if (item == nullptr) item = form().lvwLibList.add("PART|3|A.PART|1", "R1K");
    ASSERT_NE(item, nullptr);
    // The ghost is set again each row, so each row shows only its own key's effect.
    item->setGhosted(true);
    // The busy flag goes into the kernel record. Form_KeyDown returns None for every busy row.
    PublishExplorerState(host.component().services, host.component().link, true, row.busy);
    controls::KeyEvent event{row.key, row.shift};
    EXPECT_EQ(form().Form_KeyDown(event), row.action) << row.key << " busy " << row.busy;
    item = form().lvwLibList.find("PART|3|A.PART|1");
    // A refresh rebuilds the list from the node, which drops the added item, so the lookup finds
    // nothing.
    if (row.action == explorer::ExplorerKeyAction::Refresh) {
      // The refresh ran: the list was built again without the added item.
      EXPECT_EQ(item, nullptr);
      continue;
    }
    ASSERT_NE(item, nullptr) << row.key << " busy " << row.busy;
    // Only ClearGhosts on an idle explorer removes the ghost. SelectAll leaves it.
    EXPECT_EQ(item->ghosted(), row.ghostStays) << row.key << " busy " << row.busy;
  }
}

TEST_F(LifecycleTest, ViewStateIsReadAtStartUpAndSavedAtUnload) {
  support::UserSettings store(userDir);
  store.save("Preview_ViewMode", "3");
  store.save("Preview_PreviewOn", "1");
  // "-1" reads as on and is saved back as "1". View mode "3" gives Report, and List is saved as
  // "2".
  store.save("Preview_Padframes", "-1");
  store.save("Preview_TrueSize", "0");
  store.save("LOCK_TB", "1");
  clsKOVexplr& host = makeExplorer();
  ASSERT_TRUE(host.Load(0));
  EXPECT_EQ(form().lvwLibList.viewStyle(), controls::ListViewStyle::Report);
  EXPECT_TRUE(form().toggleCommand(explorer::ViewToggle::PreviewOn));
  EXPECT_TRUE(form().toggleCommand(explorer::ViewToggle::Padframes));
  EXPECT_FALSE(form().toggleCommand(explorer::ViewToggle::TrueSize));
  // AlwaysTop has no saved value, so it starts off and is saved as "0".
  EXPECT_FALSE(form().toggleCommand(explorer::ViewToggle::AlwaysTop));
  EXPECT_TRUE(form().toggleCommand(explorer::ViewToggle::LockToolbar));

  form().setToggleCommand(explorer::ViewToggle::TrueSize, true);
  form().setToggleCommand(explorer::ViewToggle::LockToolbar, false);
  form().lvwLibList.setViewStyle(controls::ListViewStyle::List);
  host.NotifyMe("KOVWINXP", "KOVEXPLR,EX");

  EXPECT_EQ(store.get("Preview_ViewMode", ""), "2");
  EXPECT_EQ(store.get("Preview_TrueSize", ""), "1");
  EXPECT_EQ(store.get("Preview_Padframes", ""), "1");
  EXPECT_EQ(store.get("Preview_AlwaysTop", ""), "0");
  EXPECT_EQ(store.get("Preview_PreviewOn", ""), "1");
  EXPECT_EQ(store.get("LOCK_TB", ""), "0");
}

TEST_F(LifecycleTest, ColumnWidthsTheUserGaveAreSavedAtUnloadAndAppliedAtTheNextStart) {
  support::UserSettings store(userDir);
  clsKOVexplr& host = makeExplorer();
  ASSERT_TRUE(host.Load(0));
  // Start-up lists the element libraries: one column, sized to its content.
  ASSERT_EQ(form().lvwLibList.columnCount(), 1);
  // Each column starts auto-sized when no width has been saved.
  EXPECT_EQ(form().lvwLibList.columns()[0].width, controls::kAutoColumnWidth);
  form().lvwLibList.userResizeColumn(0, 2600);
  host.NotifyMe("KOVWINXP", "KOVEXPLR,EX");
  // The width is saved under the key of the list that was shown, ColWidth_PART_FILES.
  EXPECT_EQ(store.get("ColWidth_PART_FILES", ""), "2600");

  ASSERT_TRUE(host.Load(0));
  ASSERT_EQ(form().lvwLibList.columnCount(), 1);
  EXPECT_EQ(form().lvwLibList.columns()[0].width, 2600);
  // A rebuild keeps the widths of the run.
  form().lvwLibList.userResizeColumn(0, 3100);
  // RF rebuilds, then clicking PART|1 lists again. The column keeps this run's 3100 rather than
  // the 2600 from the store.
  host.NotifyMe("KOVWINXP", "KOVEXPLR,RF");
  form().treLibTree.userClickNode(*form().treLibTree.find("PART|1"));
  EXPECT_EQ(form().lvwLibList.columns()[0].width, 3100);
}

TEST_F(LifecycleTest, PendingSearchSequenceRequestIsClearedAtStartUp) {
  struct Row {
    const char* value;
    const char* after;
  };
  // Each pair gives the SSQ value before start-up and the value the test expects after it. "1",
  // "0,6" and "-2" are reset to "0", while "0,4" and "abc" are left as they were.
  const std::vector<Row> rows = {{"1", "0"}, {"0,6", "0"}, {"-2", "0"}, {"0,4", "0,4"}, {"abc", "abc"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    real.E_SetString("SSQ", row.value);
    // Each row makes a new host. The EX at the end of the row releases the lock for the next one.
    clsKOVexplr& host = makeExplorer();
    ASSERT_TRUE(host.Load(0));
    EXPECT_EQ(kernelString("SSQ"), row.after);
    host.NotifyMe("KOVWINXP", "KOVEXPLR,EX");
  }
}

// A pending request shows the search sequence dialog at start-up; until it is
// accepted Cancel is off and the close box is refused.
TEST_F(LifecycleTest, PendingSearchSequenceRequestCanOnlyBeAccepted) {
  real.E_SetString("SSQ", "1");
  std::vector<bool> cancelOffered;
  // The desktop runs the queued action when a modal form is shown. Here Cancel is disabled, and
  // both Cancel and the close box are refused until Accept.
  desktop.modalActions.push_back([&](controls::Form& form) {
    auto& dialog = dynamic_cast<dialogs::frmSearchSeq&>(form);
    cancelOffered.push_back(dialog.cmdCancel.enabled());
    EXPECT_FALSE(dialog.Cancel());
    EXPECT_FALSE(form.userRequestClose());
    EXPECT_TRUE(dialog.Accept());
  });
  clsKOVexplr& host = makeExplorer();
  ASSERT_TRUE(host.Load(0));
  EXPECT_EQ(desktop.modalForms, std::vector<std::string>{"frmSearchSeq"});
  EXPECT_EQ(cancelOffered, std::vector<bool>{false});
  // Accepting the dialog clears the pending request.
  EXPECT_EQ(kernelString("SSQ"), "0");
  // Later, from the menu, Cancel is offered again.
  desktop.modalActions.push_back([&](controls::Form& form) {
    auto& dialog = dynamic_cast<dialogs::frmSearchSeq&>(form);
    cancelOffered.push_back(dialog.cmdCancel.enabled());
    EXPECT_TRUE(dialog.Cancel());
  });
  // Opened from the form, the dialog enables Cancel, and Cancel succeeds.
  form().ShowSearchSequence();
  EXPECT_EQ(cancelOffered, (std::vector<bool>{false, true}));
  host.NotifyMe("KOVWINXP", "KOVEXPLR,EX");
}

TEST_F(LifecycleTest, UnloadDeletesThePreviewObjectsOfTheKernel) {
  clsKOVexplr& host = makeExplorer();
  ASSERT_TRUE(host.Load(0));
  // The kernel symbols are created directly in the kernel, as a preview would leave them. Each
  // call returns non-zero on success.
  ASSERT_NE(real.S_CreateSymbol(kernel::kTempSymbol0, "TMP0"), 0);
  ASSERT_NE(real.S_CreateSymbol(kernel::kTempObject0, "TMP0B"), 0);
  ASSERT_NE(real.S_CreateSymbol(kernel::kTempSymbol1, "TMP1"), 0);
  // Objects whose paired symbol is not there go too, and further element symbols.
  ASSERT_NE(real.S_CreateSymbol(kernel::kTempObject2, "TMP2B"), 0);
  ASSERT_NE(real.S_CreateSymbol(kernel::kTempSymbolFurthest, "TMPN"), 0);

  // EX deletes every one of them, including the object with no paired symbol and the furthest
  // element symbol. S_Symbol then gives 0 for each.
  host.NotifyMe("KOVWINXP", "KOVEXPLR,EX");

  for (int32_t n : {kernel::kTempSymbol0, kernel::kTempObject0, kernel::kTempSymbol1, kernel::kTempObject2,
                    kernel::kTempSymbolFurthest})
    EXPECT_EQ(real.S_Symbol(n), 0) << n;
}

}  // namespace
}  // namespace kov::host

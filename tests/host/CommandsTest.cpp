// Commands between suite modules: the verbs the explorer runs, the commands it
// sends through the host, its state record and the busy test.
#include "explorer/ExplorerComponent.h"
#include "host/Commands.h"
#include "host/HostTestSupport.h"

namespace kov::host {
namespace {

using controls::WindowState;

// Every test here starts with an explorer that is already loaded in mode 0. The ASSERT in SetUp
// stops the test if that first Load fails, so no command runs against a half-started host.
class CommandsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_TRUE(makeExplorer().Load(0));
  }
  explorer::ExplorerComponent& component() { return explorer->component(); }
  explorer::frmLibexplr& form() { return component().explorer(); }
};

// The test sets before on the window before it sends the command. It checks after only when the
// form stays loaded. unloads means the form is gone and exactly one SHUTDOWN reached the host.
struct ExeCmdCase {
  const char* command;
  WindowState before;
  WindowState after;
  bool unloads;
};

// Prints the command in quotes, so a failing case with a leading blank or a quoted module name can
// be told apart in the output.
void PrintTo(const ExeCmdCase& c, std::ostream* os) { *os << '"' << c.command << '"'; }

class ExeCmdTest : public CommandsTest, public ::testing::WithParamInterface<ExeCmdCase> {};

TEST_P(ExeCmdTest, ModuleAndVerbDecideWhatRuns) {
  const ExeCmdCase& c = GetParam();
  form().setWindowState(c.before);
  // Each command arrives from the module KOVWINXP as "module,verb", with any further comma fields
  // after the verb.
  explorer->NotifyMe("KOVWINXP", c.command);
  EXPECT_EQ(form().loaded(), !c.unloads);
  EXPECT_EQ(shutdowns(), c.unloads ? 1 : 0);
  // Once the form has unloaded its window state is no longer meaningful, so it is compared only
  // for cases that keep the window.
  if (!c.unloads) {
    EXPECT_EQ(form().windowState(), c.after);
  }
}

// Short aliases keep each table row on one line.
constexpr auto N = WindowState::Normal;
constexpr auto M = WindowState::Minimized;

// The rows fix the parsing rules. The module must be exactly KOVEXPLR or "All", matched by case,
// and it may be quoted. A leading blank, an empty or missing verb, or a lower-case verb does
// nothing. Fields after the verb are ignored. MN minimises, DF restores Normal and an unknown verb
// keeps the state. EX unloads only when it is addressed to the explorer or to All.
INSTANTIATE_TEST_SUITE_P(
    Commands, ExeCmdTest,
    ::testing::Values(ExeCmdCase{"KOVEXPLR,MN", N, M, false}, ExeCmdCase{"All,MN", N, M, false},
                      ExeCmdCase{"KOVSCHED,MN", N, N, false}, ExeCmdCase{"kovexplr,MN", N, N, false},
                      ExeCmdCase{"ALL,MN", N, N, false}, ExeCmdCase{"KOVEXPLR,mn", N, N, false},
                      ExeCmdCase{"\"KOVEXPLR\",MN", N, M, false}, ExeCmdCase{"KOVEXPLR,MN,1,2", N, M, false},
                      ExeCmdCase{" KOVEXPLR,MN", N, N, false}, ExeCmdCase{"KOVEXPLR", N, N, false},
                      ExeCmdCase{"KOVEXPLR,", N, N, false}, ExeCmdCase{",MN", N, N, false},
                      ExeCmdCase{"KOVEXPLR,DF", M, N, false}, ExeCmdCase{"All,DF", M, N, false},
                      ExeCmdCase{"KOVEXPLR,XYZ", M, M, false}, ExeCmdCase{"KOVEXPLR,ex", N, N, false},
                      ExeCmdCase{"KOVLAYED,EX", N, N, false}, ExeCmdCase{"KOVEXPLR,EX", N, N, true},
                      ExeCmdCase{"All,EX", N, N, true}, ExeCmdCase{"\"KOVEXPLR\",EX", N, N, true}));

// The flags say which parts of the explorer a verb reads again, judged by the caption, the library
// list count, the splash count, the design page and the SSQ string.
struct RebuildCase {
  const char* verb;
  bool rebuilds;         // caption and library lists from the profile
  bool refreshesDesign;  // current page read again
  // When set, the SSQ kernel string goes from "1" back to "0".
  bool clearsSsq;
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.verb; }

class RebuildTest : public CommandsTest, public ::testing::WithParamInterface<RebuildCase> {};

// The fixture has already loaded the explorer. Everything the verb might read again is therefore
// changed only after load, so an unchanged value shows that the verb left that part alone.
TEST_P(RebuildTest, VerbRereadsWhatItShould) {
  const RebuildCase& c = GetParam();
  const std::string oldCaption = form().caption();
  // The new profile moves LibDir, adds one DEVLIBS entry and sets the INHOUSE flag. A verb that
  // rebuilds then shows "/moved/lib" in the caption and a library list with one entry.
  writeFile(iniPath, "[Tavro2K]\nLibDir=/moved/lib\n[DEVLIBS]\n1=/moved/lib/A.PART\n[INHOUSE]\nEnabled=1\n");
  ASSERT_TRUE(real.setCurrentPage(2));
  real.E_SetString("SSQ", "1");
  // Splashes are counted from here, so the one shown at start-up is not included.
  const int splashesBefore = desktop.logCount("load frmSplash");

  explorer->NotifyMe("KOVWINXP", std::string("KOVEXPLR,") + c.verb);

  EXPECT_EQ(form().caption(), c.rebuilds ? "Library Explorer : ( /moved/lib )" : oldCaption);
  EXPECT_EQ(component().settings.libraryLists[0].count, c.rebuilds ? 1 : 0);
  EXPECT_EQ(desktop.logCount("load frmSplash") - splashesBefore, c.rebuilds ? 1 : 0);
  EXPECT_EQ(component().design.pageName, c.refreshesDesign ? "Page2" : "Page1");
  EXPECT_EQ(kernelString("SSQ"), c.clearsSsq ? "0" : "1");
  // Only RF picks up the INHOUSE flag, although SSQ and CHGLIB rebuild the caption and lists too.
  EXPECT_EQ(component().settings.inHouse, std::string(c.verb) == "RF");
  // Whatever the verb did, the pointer is back to default and the window is still loaded.
  EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
  EXPECT_TRUE(form().loaded());
}

// SSQ, RF and CHGLIB rebuild and reread the page, and only RF clears SSQ. UP only rereads the
// page, and LZ touches neither.
INSTANTIATE_TEST_SUITE_P(Verbs, RebuildTest,
                         ::testing::Values(RebuildCase{"SSQ", true, true, false}, RebuildCase{"RF", true, true, true},
                                           RebuildCase{"CHGLIB", true, true, false},
                                           RebuildCase{"UP", false, true, false},
                                           RebuildCase{"LZ", false, false, false}));

// Each pass closes the design, sends one refresh verb, then reopens the design and loads again.
// The next verb therefore starts from a loaded explorer, and shutdowns add up to one per verb, so
// three in all.
TEST_F(CommandsTest, RefreshWithoutADesignTellsTheUserAndShutsDown) {
  for (const char* verb : {"UP", "CHGLIB", "SSQ"}) {
    SCOPED_TRACE(verb);
    // Boxes are cleared each pass, so exactly one box must come from this verb.
    desktop.messageBoxes.clear();
    real.closeDesign();
    explorer->NotifyMe("KOVWINXP", std::string("KOVEXPLR,") + verb);
    ASSERT_EQ(desktop.messageBoxes.size(), 1u);
    EXPECT_EQ(desktop.messageBoxes[0].prompt, "Start Main Application");
    EXPECT_EQ(desktop.messageBoxes[0].title, "TavroCAD - Library Search Engine");
    EXPECT_EQ(desktop.messageBoxes[0].flags, 16);
    EXPECT_FALSE(form().loaded());
    EXPECT_FALSE(component().splash().loaded());
    EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);

    // openDesign returns a positive value on success. The reload brings the form back for the next
    // verb.
    ASSERT_GT(real.openDesign(smallDesign()), 0);
    ASSERT_TRUE(explorer->Load(0));
  }
  EXPECT_EQ(shutdowns(), 3);
}

TEST_F(CommandsTest, LanguageChangeAppliesTheLocaleFontAgain) {
  // The locale is set on the desktop before the command, so LZ reapplies the font for that locale.
  // Every control and the form itself are checked.
  desktop.locale = 1041;
  explorer->NotifyMe("KOVWINXP", "All,LZ");
  for (const controls::Control* control : form().controls()) {
    EXPECT_EQ(control->font().charset, 128) << control->name();
    EXPECT_EQ(control->font().name, "ＭＳ Ｐゴシック") << control->name();
  }
  EXPECT_EQ(form().font().charset, 128);
}

// An empty record stands for a module with no state record. sent holds the (module, command) pairs
// expected at the host.
struct SendCase {
  const char* name;
  const char* record;  // the module's state record
  std::vector<std::pair<std::string, std::string>> sent;
};

// Only modules with a non-empty state record, other than the explorer itself, receive "NAME,UP".
TEST_F(CommandsTest, SendToModuleOnlyReachesOtherRunningModules) {
  const std::vector<SendCase> rows = {
      {"KOVSCHED", "", {}},
      {"KOVSCHED", "Schematic,0,0,0,0", {{"KOVSCHED", "KOVSCHED,UP"}}},
      {"KOVLAYED", "Layout,2,0,-1,0", {{"KOVLAYED", "KOVLAYED,UP"}}},
      {"KOVEXPLR", "Explorer,0,0,0,0", {}},
  };
  for (const SendCase& row : rows) {
    SCOPED_TRACE(row.name + std::string(" ") + row.record);
    // Records written by earlier rows stay in the kernel. Only notified is reset between rows.
    notified.clear();
    // The KOVEXPLR row writes nothing. Its record is the one published at load, so this row shows
    // the explorer does not send to itself even while it is running.
    if (std::string(row.name) != "KOVEXPLR") real.E_SetString(row.name, row.record);
    SendToModule(component().services, component().link, row.name, "UP");
    EXPECT_EQ(notified, row.sent);
  }
}

TEST_F(CommandsTest, BroadcastsAndDirectSendsReachTheHostUnchanged) {
  notified.clear();
  // A broadcast goes to the host under the module name KOVEXPLR with "All," put in front of the
  // verb. Direct and all-module sends from the form pass their strings through as given.
  SendToAll(component().link, "SSQ");
  form().AP_SendCmd("KOVSCHED", "KOVSCHED,SENDTO");
  form().AP_SendCmdAll("All,CLOSE_ACCESS");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"KOVEXPLR", "All,SSQ"}, {"KOVSCHED", "KOVSCHED,SENDTO"}, {"KOVEXPLR", "All,CLOSE_ACCESS"}};
  EXPECT_EQ(notified, expected);

  // What the host does to the strings it receives stays with it.
  explorer->NotifyServer = [](std::string& module, std::string& command) {
    module = "changed";
    command.clear();
  };
  const std::string module = "KOVWINXP";
  const std::string command = "KOVWINXP,DROP,KOVEXPLR";
  // The caller's strings are const and stay unchanged after the callback wrote to its own, so the
  // host is handed separate strings.
  AP_SendCmd(component().link, module, command);
  EXPECT_EQ(module, "KOVWINXP");
  EXPECT_EQ(command, "KOVWINXP,DROP,KOVEXPLR");
}

// The record reads caption, window state, 0, busy flag, 0. Busy is written as -1 and idle as 0.
// Maximized shows as 2.
TEST_F(CommandsTest, StateRecordCarriesCaptionWindowStateAndBusy) {
  form().setCaption("Lib");
  form().setWindowState(WindowState::Maximized);
  PublishExplorerState(component().services, component().link, true, true);
  EXPECT_EQ(kernelString("KOVEXPLR"), "Lib,2,0,-1,0");
  EXPECT_TRUE(IsModuleBusy(component().services, "KOVEXPLR"));
  PublishExplorerState(component().services, component().link, true, false);
  EXPECT_EQ(kernelString("KOVEXPLR"), "Lib,2,0,0,0");
  EXPECT_FALSE(IsModuleBusy(component().services, "KOVEXPLR"));
  // A false third argument publishes an empty record, whatever the busy flag says.
  PublishExplorerState(component().services, component().link, false, true);
  EXPECT_EQ(kernelString("KOVEXPLR"), "");
  // The caption is written verbatim even when it contains a comma. That is what shifts the fields
  // in the busy test below.
  EXPECT_EQ(explorerStateRecord("A, B", 1, true), "A, B,1,0,-1,0");
}

// Fields are counted from the caption as field 1. Any non-zero value in fields 3, 4 or 5 reads as
// busy, and field 2, the window state, is not read.
TEST(StateRecord, BusyTestReadsFieldsThreeToFive) {
  struct Row {
    const char* record;
    bool busy;
  };
  const std::vector<Row> rows = {
      {"", false},
      {"Lib,0,0,0,0", false},
      {"Lib,0,0,-1,0", true},
      {"Lib,2,1,0,0", true},
      {"Lib,1,0,0,3", true},
      {"Lib,1,0,0,0,7", false},    // field 6 is not read
      {"Lib,2", false},            // missing fields count as 0
      {"Lib,0, 0 ,abc,0", false},  // not a number: 0
      {"Lib,0,0,0,5", true},
      {"A,B,0,0,0,0", false},     // a comma in the caption shifts the fields ...
      {"A,B,2,0,0,0", true},      // ... so an idle, maximised explorer reads as busy
      {"A,B,C,0,0,-1,0", false},  // ... and a busy one as idle
  };
  // The record is printed with a failure, so the failing row can be identified.
  for (const Row& row : rows) EXPECT_EQ(isStateRecordBusy(row.record), row.busy) << row.record;
}

}  // namespace
}  // namespace kov::host

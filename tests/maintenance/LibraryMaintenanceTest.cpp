// Delete and rename of objects and library files, new libraries and the
// library folder, over the catalogue of a library folder with a real kernel
// (wrapped for fault injection), the scripted desktop and a parts database.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TransferTestSupport.h"
#include "catalogue/NameRules.h"
#include "host/Commands.h"
#include "host/Settings.h"
#include "maintenance/LibraryMaintenance.h"
#include "partsdb/PartsDbTestSupport.h"

namespace kov::test {
namespace {

using maintenance::LibraryMaintenance;
using Outcome = LibraryMaintenance::Outcome;
using Strings = std::vector<std::string>;

// Fixture that adds a parts database, two search sequences and a LibraryMaintenance built over the
// context, catalogue, operations and parts of TransferTest. The maintenance hooks append to
// `events`, so a test can check the order in which the form would be updated. The catalogue's
// rename hooks forward to the maintenance, so label edits in the list and tree reach it as they do
// in the form.
class MaintenanceTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    // E2 has rows in both A.PART and B.PART, so a test can show that a change to one library
    // leaves the row of the same name in the other.
    createPartsDatabase(
        "INSERT INTO PartFields (Name, Library, SSQOn, SSQNum) VALUES ('E1', 'A.PART', 1, 1), "
        "('E2', 'A.PART', 1, 1), ('E3', 'A.PART', 1, 1), ('E2', 'B.PART', 1, 2)");
    // Kind 0 is the element sequence and kind 1 the symbol sequence; the library tests check these
    // lists after deletes and renames.
    setSequence(0, {"A.PART", "B.PART"});
    setSequence(1, {"S1.SYMBOL", "S2.SYMBOL"});
    maintenance = std::make_unique<LibraryMaintenance>(ctx->services, ctx->presentation, ctx->link, ctx->settings,
                                                       *catalogue, *operations, *parts);
    maintenance->hooks.FormUpdate = [this] { events.push_back("form update"); };
    maintenance->hooks.SetSearchSeqButtonsEnabled = [this](bool on) {
      events.push_back(on ? "buttons on" : "buttons off");
    };
    maintenance->hooks.SearchSeqFormFill = [this] { events.push_back("fill"); };
    // The label edits reach the maintenance as the explorer form wires them.
    catalogue->hooks.RenameObject = [this](const std::string& key, const std::string& oldName,
                                           const std::string& newName) {
      return maintenance->RenameObject(key, oldName, newName);
    };
    catalogue->hooks.RenameLibraryFile = [this](std::string& key, const std::string& oldName,
                                                const std::string& newName) {
      return maintenance->RenameLibraryFile(key, oldName, newName);
    };
  }
  void TearDown() override {
    // The maintenance was built from references into the base fixture, so it is destroyed before
    // the base tears those objects down.
    maintenance.reset();
    TransferTest::TearDown();
  }

  void setSequence(int kind, const Strings& files) {
    host::LibraryList& list = ctx->settings.libraryLists[static_cast<std::size_t>(kind)];
    // The list is reset before filling, so a second call replaces the sequence instead of
    // extending it.
    list = host::LibraryList();
    for (const std::string& file : files) list.entries.push_back(file);
    list.count = static_cast<int32_t>(files.size());
  }
  Strings sequence(int kind) const {
    const auto& entries = ctx->settings.libraryLists[static_cast<std::size_t>(kind)].entries;
    // The first entry is skipped. Since the tests expect exactly the files given to setSequence,
    // the freshly built list must already hold one entry ahead of them.
    return Strings(entries.begin() + 1, entries.end());
  }
  // "Name@Library" of every row, sorted.
  Strings rows() {
    Strings out;
    for (const DbRow& row :
         TestConnection(libDir / "Parts.abd").query("SELECT Name, Library FROM PartFields ORDER BY Library, Name"))
      out.push_back(row[0].value_or("") + "@" + row[1].value_or(""));
    return out;
  }
  Strings files() const {
    Strings out;
    for (const auto& entry : fs::directory_iterator(libDir)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  Strings questionTexts() const {
    Strings out;
    for (const auto& q : desktop.questions) out.push_back(q.text);
    return out;
  }
  controls::ListItem* item(const std::string& text) const {
    // Matches the item text exactly, so " R1" and "R1" are told apart; returns nullptr when no
    // item has that text.
    for (const auto& it : controls.lvwLibList.items())
      if (it->text() == text) return it.get();
    return nullptr;
  }
  // Lists the library and renames one object through the list's label edit.
  bool editObjectLabel(const std::string& libraryKey, const std::string& oldName, const std::string& newText) {
    // Returns false when the edit cannot start or when the finished label is rejected; in both
    // cases the item keeps its old text.
    listAndSelect(libraryKey, {oldName});
    if (!controls.lvwLibList.startLabelEdit()) return false;
    return controls.lvwLibList.userFinishLabelEdit(newText);
  }
  std::vector<bool> done() const {
    std::vector<bool> out;
    // One flag for each outcome of the last maintenance call, in the order the objects were
    // handled.
    for (const Outcome& o : maintenance->lastOutcomes()) out.push_back(o.done);
    return out;
  }
  Strings outcomeNames() const {
    Strings out;
    for (const Outcome& o : maintenance->lastOutcomes()) out.push_back(o.name);
    return out;
  }

  std::unique_ptr<LibraryMaintenance> maintenance;
  Strings events;
};

// --- rename an object

TEST_F(MaintenanceTest, RenamedObjectKeepsItsContentAndTheListingAndRowFollow) {
  ASSERT_TRUE(editObjectLabel("PART|2|A.PART", "E1", "E9"));
  EXPECT_EQ(names("A.PART"), (Strings{"E2", "E3", "E9"}));
  EXPECT_EQ(copyOf("A.PART", "E9"), "NEW");
  ASSERT_NE(item("E9"), nullptr);
  // The part of the item key after the library is an index into the first listing, which must now
  // name the renamed object.
  const catalogue::NodeKey key = catalogue::NodeKey::Parse(item("E9")->key());
  EXPECT_EQ(catalogue->lists.listing(0).nameAt(std::stoi(key.rest)), "E9");
  EXPECT_EQ(rows(), (Strings{"E2@A.PART", "E3@A.PART", "E9@A.PART", "E2@B.PART"}));
  // Nothing of the library stays behind in the design.
  EXPECT_FALSE(inDesign(0, "E9"));
  EXPECT_FALSE(inDesign(0, "E1"));
  EXPECT_TRUE(desktop.messageBoxes.empty());
  EXPECT_EQ(done(), std::vector<bool>{true});

  // The typed name is trimmed.
  EXPECT_TRUE(maintenance->RenameObject(item("E9")->key(), "E9", "  E8 "));
  EXPECT_EQ(names("A.PART"), (Strings{"E2", "E3", "E8"}));
  EXPECT_EQ(item("E8")->text(), "E8");
  EXPECT_EQ(rows(), (Strings{"E2@A.PART", "E3@A.PART", "E8@A.PART", "E2@B.PART"}));
}

struct ExistsCase {
  const char* what;
  int kind;
  std::string library;
  std::string oldName;
  std::string newName;
  // Gives each parameter its `what` text, so gtest names the failing case readably instead of
  // dumping the struct's bytes.
  std::string prompt;  // after the library path: "\n" and the cannot-rename line
  std::string head;    // before the new name
};

void PrintTo(const ExistsCase& c, std::ostream* os) { *os << c.what; }

class RenameOntoExistingTest : public MaintenanceTest, public ::testing::WithParamInterface<ExistsCase> {};

TEST_P(RenameOntoExistingTest, LeavesBothObjectsAndSaysSo) {
  const ExistsCase& c = GetParam();
  // Kind 0 addresses an element library under "PART", any other kind a symbol library under "SYM".
  const std::string key = std::string(c.kind == 0 ? "PART" : "SYM") + "|2|" + c.library;
  const Strings before = names(c.library);
  EXPECT_FALSE(editObjectLabel(key, c.oldName, c.newName));
  EXPECT_EQ(names(c.library), before);
  // The sample content of elements is "NEW" and of symbols "new"; the old object must keep it.
  EXPECT_EQ(copyOf(c.library, c.oldName), c.kind == 0 ? "NEW" : "new");
  ASSERT_EQ(prompts().size(), 1u);
  // The prompt is compared as a whole, including its double blank before "in library".
  EXPECT_EQ(prompts()[0], c.head + c.newName + " already exists  in library: " + libPath(c.library) + c.prompt);
  EXPECT_NE(item(c.oldName), nullptr);
  EXPECT_EQ(rows(), (Strings{"E1@A.PART", "E2@A.PART", "E3@A.PART", "E2@B.PART"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenameOntoExistingTest,
    ::testing::Values(ExistsCase{"element", 0, "A.PART", "E1", "E2", "\nCannot rename element", "Element: "},
                      ExistsCase{"symbol", 1, "S1.SYMBOL", "G1", "G2", "\nCannot rename Symbol", "Symbol: "},
                      // Names match without case: saving "e1" would replace E1 and the delete would lose it.
                      ExistsCase{"case_only", 0, "A.PART", "E1", "e1", "\nCannot rename element", "Element: "}));

TEST_F(MaintenanceTest, InvalidOrUnchangedLabelsRevertWithoutTouchingTheLibrary) {
  // 64 characters is one more than the longest name allowed; the 63-character rename at the end
  // succeeds.
  const std::string tooLong(64, 'X');
  listAndSelect("PART|2|A.PART", {"E1"});
  for (const std::string& label :
       {tooLong, std::string("E#1"), std::string("   "), std::string("E1"), std::string("a.b"), std::string("../E1")}) {
    kernel.clearLog();
    EXPECT_FALSE(maintenance->RenameObject(item("E1")->key(), "E1", label)) << label;
    EXPECT_EQ(kernel.calls("E_OpenLibrary"), 0) << label;
  }
  // Through the label edit the old text stays.
  for (const std::string& label : {tooLong, std::string("E#1")}) {
    EXPECT_FALSE(editObjectLabel("PART|2|A.PART", "E1", label)) << label;
    EXPECT_NE(item("E1"), nullptr) << label;
  }
  EXPECT_EQ(names("A.PART"), (Strings{"E1", "E2", "E3"}));
  EXPECT_TRUE(desktop.messageBoxes.empty());
  // 63 characters are allowed.
  EXPECT_TRUE(editObjectLabel("PART|2|A.PART", "E1", std::string(63, 'X')));
  EXPECT_EQ(names("A.PART"), (Strings{"E2", "E3", std::string(63, 'X')}));
}

struct FailedStepCase {
  const char* what;
  // The kernel call made to fail, and the exact prompt expected.
  std::string call;
  std::string message;  // "{lib}" stands for the library's path
};

void PrintTo(const FailedStepCase& c, std::ostream* os) { *os << c.what; }

class RenameFailureTest : public MaintenanceTest, public ::testing::WithParamInterface<FailedStepCase> {};

TEST_P(RenameFailureTest, KeepsTheOldObject) {
  const FailedStepCase& c = GetParam();
  listAndSelect("PART|2|A.PART", {"E1"});
  const std::string key = item("E1")->key();
  // The wrapped kernel fails the named call. `clear` afterwards restores normal calls, so the
  // checks below read the real library.
  kernel.failOn(c.call);
  EXPECT_FALSE(maintenance->RenameObject(key, "E1", "E9"));
  kernel.clear();
  EXPECT_EQ(names("A.PART"), (Strings{"E1", "E2", "E3"}));
  EXPECT_EQ(copyOf("A.PART", "E1"), "NEW");
  std::string message = c.message;
  // "{lib}" is five characters long; the first occurrence is replaced by the full path of A.PART.
  if (const auto at = message.find("{lib}"); at != std::string::npos) message.replace(at, 5, libPath("A.PART"));
  EXPECT_EQ(prompts(), Strings{message});
  EXPECT_EQ(item("E1")->text(), "E1");
  EXPECT_EQ(rows(), (Strings{"E1@A.PART", "E2@A.PART", "E3@A.PART", "E2@B.PART"}));
  EXPECT_FALSE(inDesign(0, "E9"));
  EXPECT_EQ(done(), std::vector<bool>{false});
}

// A failure at the load, at the open for writing, or at the save leaves E1 in place with its row
// and nothing new in the design.
INSTANTIATE_TEST_SUITE_P(Steps, RenameFailureTest,
                         ::testing::Values(FailedStepCase{"load", "D_LoadDevice", "Can't find Element: E1"},
                                           FailedStepCase{"open_to_write", "E_OpenLibToWrite",
                                                          "Can't rename Symbol/Package: E9 to lib: {lib}"},
                                           FailedStepCase{"save", "D_SaveDevice",
                                                          "Can't rename Symbol/Package: E9 to lib: {lib}"}));

TEST_F(MaintenanceTest, FailedDeleteOfTheOldNameLeavesBothAndSaysSo) {
  listAndSelect("PART|2|A.PART", {"E1"});
  kernel.failOn("E_DeleteLibObject");
  // The new object is already saved when deleting the old one fails, so the rename still reports
  // success. Both names stay in the library, and the message lands both in the prompt and in the
  // outcome.
  EXPECT_TRUE(maintenance->RenameObject(item("E1")->key(), "E1", "E9"));
  kernel.clear();
  EXPECT_EQ(names("A.PART"), (Strings{"E1", "E2", "E3", "E9"}));
  EXPECT_EQ(prompts(), Strings{"Can't delete Element: E1 from disk library"});
  ASSERT_EQ(maintenance->lastOutcomes().size(), 1u);
  EXPECT_EQ(maintenance->lastOutcomes()[0].message, "Can't delete Element: E1 from disk library");
  // The old object keeps its row; the new one has its own.
  EXPECT_EQ(rows(), (Strings{"E1@A.PART", "E2@A.PART", "E3@A.PART", "E9@A.PART", "E2@B.PART"}));
}

// --- delete objects

TEST_F(MaintenanceTest, SelectedSymbolsGoLastToFirstAndAFailureDoesNotStopTheOthers) {
  // Four symbols, three of them selected. With `failOn(..., 2)` the second delete call fails,
  // which the outcomes show: G3 and G1 go, G2 stays.
  replaceLibrary("S1.SYMBOL", {symbolNamed("G1"), symbolNamed("G2"), symbolNamed("G3"), symbolNamed("G4")});
  listAndSelect("SYM|2|S1.SYMBOL", {"G1", "G2", "G3"});
  desktop.questionAnswers = {true};
  kernel.failOn("E_DeleteLibObject", 2);
  maintenance->DeleteSelectedObjects();
  EXPECT_EQ(questionTexts(), Strings{"Permanently Delete Selected Symbol(s)?"});
  // Objects are handled from the last selected to the first, so the names read in reverse order.
  EXPECT_EQ(outcomeNames(), (Strings{"G3", "G2", "G1"}));
  EXPECT_EQ(done(), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(names("S1.SYMBOL"), (Strings{"G2", "G4"}));
  EXPECT_EQ(prompts(), Strings{"Can't delete Symbol/Package: G2 from disk library"});
  EXPECT_EQ(itemTexts(), Strings{"G4"});
  // The busy pointer is reset on both the screen and the list, even after a failed delete.
  EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
  EXPECT_EQ(controls.lvwLibList.mousePointer(), controls::MousePointer::Default);
  // Symbols have no rows.
  EXPECT_EQ(rows(), (Strings{"E1@A.PART", "E2@A.PART", "E3@A.PART", "E2@B.PART"}));
}

TEST_F(MaintenanceTest, DeletedElementsLeaveTheDatabaseAndADeclinedQuestionKeepsThem) {
  listAndSelect("PART|2|A.PART", {"E1", "E3"});
  // The scripted desktop answers No unless an answer is queued. The declined question leaves the
  // library and all three list items.
  maintenance->DeleteSelectedObjects();  // answered No
  EXPECT_EQ(questionTexts(), Strings{"Permanently Delete Selected Element(s)?"});
  EXPECT_EQ(names("A.PART"), (Strings{"E1", "E2", "E3"}));
  EXPECT_EQ(itemTexts().size(), 3u);

  desktop.questionAnswers = {true};
  maintenance->DeleteSelectedObjects();
  EXPECT_EQ(names("A.PART"), Strings{"E2"});
  EXPECT_EQ(rows(), (Strings{"E2@A.PART", "E2@B.PART"}));
  EXPECT_EQ(sequence(0), (Strings{"A.PART", "B.PART"}));
}

// Names may start or end with a blank (objects copied from the design keep
// one): the selected item's own name is deleted or renamed, never a neighbour
// whose name is the trimmed text.
TEST_F(MaintenanceTest, NamesWithBlanksAtTheEndsAreAddressedExactly) {
  replaceLibrary("A.PART", {elementIn(" R1", "BLANK"), elementIn("R1", "PLAIN"), elementIn("R2 ", "TAIL")});
  createPartsDatabase("INSERT INTO PartFields (Name, Library) VALUES (' R1', 'A.PART'), ('R2 ', 'A.PART')");

  listAndSelect("PART|2|A.PART", {" R1"});
  desktop.questionAnswers = {true};
  maintenance->DeleteSelectedObjects();
  EXPECT_EQ(done(), std::vector<bool>{true});
  EXPECT_EQ(names("A.PART"), (Strings{"R1", "R2 "}));
  EXPECT_EQ(copyOf("A.PART", "R1"), "PLAIN");
  EXPECT_TRUE(desktop.messageBoxes.empty());

  // A rename of "R2 " to a typed name; the old row follows.
  ASSERT_TRUE(editObjectLabel("PART|2|A.PART", "R2 ", " R3"));
  EXPECT_EQ(names("A.PART"), (Strings{"R1", "R3"}));
  EXPECT_EQ(copyOf("A.PART", "R3"), "TAIL");
  EXPECT_EQ(rows(), (Strings{"R3@A.PART"}));
}

TEST_F(MaintenanceTest, NothingSelectedAsksNothing) {
  listAndSelect("PART|2|A.PART", {});
  maintenance->DeleteSelectedObjects();
  EXPECT_TRUE(desktop.questions.empty());
  EXPECT_EQ(names("A.PART"), (Strings{"E1", "E2", "E3"}));
}

// --- delete from the drop records

TEST_F(MaintenanceTest, ProjectElementUsedOnASheetIsOnlyDeletedAfterTheUsedQuestion) {
  // The library field "Project Library " carries a trailing blank, and the later "PROJECT LIBRARY"
  // differs in case. Both reach the project element in the design.
  ctx->link.dropData = {EXP_SEARCHRESULT{0, "PE1", "Project Library "}};
  maintenance->OLEDeleteFromLib(0);  // answered No
  const std::string used =
      "Selected Element Used in Project\nDeleting this Part will cause NetList corruption\nDelete anyway ?";
  EXPECT_EQ(questionTexts(), Strings{used});
  EXPECT_TRUE(inDesign(0, "PE1"));
  EXPECT_EQ(done(), std::vector<bool>{false});

  desktop.questionAnswers = {true};
  maintenance->OLEDeleteFromLib(0);
  // The used question is asked again on the second call; only the yes answer lets the delete go
  // through.
  EXPECT_EQ(questionTexts(), (Strings{used, used}));
  EXPECT_FALSE(inDesign(0, "PE1"));
  EXPECT_EQ(done(), std::vector<bool>{true});

  // An unused one goes without a question.
  desktop.questions.clear();
  ctx->link.dropData = {EXP_SEARCHRESULT{0, "PE2", "PROJECT LIBRARY"}};
  maintenance->OLEDeleteFromLib(0);
  EXPECT_TRUE(desktop.questions.empty());
  EXPECT_FALSE(inDesign(0, "PE2"));
}

TEST_F(MaintenanceTest, LibraryRecordsAreDeletedOneByOneWithTheirRows) {
  Strings statuses;
  // The status line is captured at each delete call, which shows the text set before each delete.
  // EX gets no entry: its failure is reported without any delete call.
  kernel.onCall = [&](const std::string& call) {
    if (call == "E_DeleteLibObject") statuses.push_back(status());
  };
  ctx->link.dropData = {record("E1", "A.PART"), record("EX", "A.PART"), record("E2", "B.PART")};
  maintenance->OLEDeleteFromLib(0);
  kernel.onCall = nullptr;
  // The failure for EX, which is not in A.PART, does not stop E2 of B.PART from going after it.
  EXPECT_EQ(done(), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(prompts(), Strings{"Can't delete Element: EX from disk library"});
  EXPECT_EQ(statuses, (Strings{"Deleting Element E1 from " + libPath("A.PART"),
                               "Deleting Element E2 from " + libPath("B.PART")}));
  EXPECT_EQ(names("A.PART"), (Strings{"E2", "E3"}));
  EXPECT_TRUE(names("B.PART").empty());
  EXPECT_EQ(rows(), (Strings{"E2@A.PART", "E3@A.PART"}));
  EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
}

// --- delete a library file

TEST_F(MaintenanceTest, DeclinedLibraryDeleteKeepsTheFile) {
  // No answer is queued, so the question is declined and nothing changes: file, sequence and rows
  // stay.
  EXPECT_FALSE(maintenance->DeleteLibraryFile("PART|2|A.PART", "A.PART"));
  ASSERT_EQ(desktop.questions.size(), 1u);
  EXPECT_EQ(desktop.questions[0].text,
            "Are you sure you want to remove the library file " + libPath("A.PART") + "\nand all it's contents");
  EXPECT_EQ(desktop.questions[0].title, "Confirm Libary Delete");
  EXPECT_EQ(names("A.PART"), (Strings{"E1", "E2", "E3"}));
  EXPECT_EQ(sequence(0), (Strings{"A.PART", "B.PART"}));
  EXPECT_EQ(rows().size(), 4u);
}

TEST_F(MaintenanceTest, DeletedElementLibraryLeavesTheSequenceAndTheDatabase) {
  desktop.questionAnswers = {true};
  EXPECT_TRUE(maintenance->DeleteLibraryFile("PART|2|A.PART", "A.PART"));
  EXPECT_FALSE(fs::exists(libDir / "A.PART"));
  EXPECT_EQ(sequence(0), Strings{"B.PART"});
  EXPECT_EQ(rows(), Strings{"E2@B.PART"});
  // The sequence in memory changed; the profile was not written.
  EXPECT_EQ(ctx->services.profile.read("DEVLIBS", "1", ""), "");

  desktop.questionAnswers = {true};
  // A symbol library leaves its sequence too; the directory then holds only B.PART, the database
  // and S1.SYMBOL.
  EXPECT_TRUE(maintenance->DeleteLibraryFile("SYM|2|S2.SYMBOL", "S2.SYMBOL"));
  EXPECT_EQ(sequence(1), Strings{"S1.SYMBOL"});
  EXPECT_EQ(files(), (Strings{"B.PART", "Parts.abd", "S1.SYMBOL"}));
}

TEST_F(MaintenanceTest, MissingLibraryFileStillLeavesTheSequence) {
  setSequence(1, {"S1.SYMBOL", "GONE.SYMBOL", "S2.SYMBOL"});
  desktop.questionAnswers = {true};
  // GONE.SYMBOL has no file, yet the delete reports success and removes its sequence entry; every
  // file on disk stays.
  EXPECT_TRUE(maintenance->DeleteLibraryFile("SYM|2|GONE.SYMBOL", "GONE.SYMBOL"));
  EXPECT_EQ(sequence(1), (Strings{"S1.SYMBOL", "S2.SYMBOL"}));
  EXPECT_EQ(files(), (Strings{"A.PART", "B.PART", "Parts.abd", "S1.SYMBOL", "S2.SYMBOL"}));
}

TEST_F(MaintenanceTest, LibraryHeldOpenForWritingIsNotDeleted) {
  // A writer is opened through the unwrapped kernel and kept open until the first delete has been
  // refused.
  const int32_t writer = real.E_OpenLibrary(libPath("A.PART"), "TavroDLL20", -1);
  ASSERT_GT(writer, 0);
  desktop.questionAnswers = {true};
  EXPECT_FALSE(maintenance->DeleteLibraryFile("PART|2|A.PART", "A.PART"));
  EXPECT_EQ(names("A.PART"), (Strings{"E1", "E2", "E3"}));
  EXPECT_EQ(sequence(0), (Strings{"A.PART", "B.PART"}));
  EXPECT_EQ(rows().size(), 4u);
  // The user sees only the generic cannot-write prompt; the outcome's message says that the file
  // is open for writing.
  EXPECT_EQ(prompts(), Strings{"Can't create/write to file: " + libPath("A.PART")});
  ASSERT_EQ(maintenance->lastOutcomes().size(), 1u);
  EXPECT_NE(maintenance->lastOutcomes()[0].message.find("open for writing"), std::string::npos);

  // Once the writer is done the delete goes through.
  real.E_CloseLibrary(writer);
  desktop.questionAnswers = {true};
  EXPECT_TRUE(maintenance->DeleteLibraryFile("PART|2|A.PART", "A.PART"));
  EXPECT_FALSE(fs::exists(libDir / "A.PART"));
}

TEST_F(MaintenanceTest, LibraryNamesOutsideTheFolderAreRefusedBeforeAnyQuestion) {
  fs::create_directories(dir / "outside");
  // A real library outside the folder, so the test can show that no name reaching it deletes it.
  writeLibrary("../outside/X.PART", kernel::LibType::Element, {elementIn("X1", "OUT")});
  for (const std::string& name : {std::string("../outside/X.PART"), std::string("/etc/passwd"), std::string(".."),
                                  std::string("sub\\X.PART"), std::string("")}) {
    desktop.questionAnswers = {true};
    EXPECT_FALSE(maintenance->DeleteLibraryFile("PART|2|" + name, name)) << name;
  }
  EXPECT_TRUE(desktop.questions.empty());
  EXPECT_TRUE(fs::exists(dir / "outside" / "X.PART"));
}

// --- rename a library file

struct LibraryRenameCase {
  const char* what;
  std::string key;
  std::string oldName;
  std::string typed;
  std::string newFile;  // "" when refused
};

void PrintTo(const LibraryRenameCase& c, std::ostream* os) { *os << c.what; }

class LibraryRenameTest : public MaintenanceTest, public ::testing::WithParamInterface<LibraryRenameCase> {};

TEST_P(LibraryRenameTest, RenamesTheFileAndItsSequenceEntryOrNothing) {
  const LibraryRenameCase& c = GetParam();
  fs::create_directories(dir / "outside");
  const Strings before = files();
  // The key is passed by reference: on success it names the new file, and on refusal it stays as
  // it was.
  std::string key = c.key;
  const bool renamed = maintenance->RenameLibraryFile(key, c.oldName, c.typed);
  EXPECT_EQ(renamed, !c.newFile.empty());
  if (c.newFile.empty()) {
    EXPECT_EQ(files(), before);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(sequence(1), (Strings{"S1.SYMBOL", "S2.SYMBOL"}));
    // The "parent" case aims at this folder, so it must stay empty when that rename is refused.
    EXPECT_TRUE(fs::is_empty(dir / "outside"));
    return;
  }
  EXPECT_FALSE(fs::exists(libDir / c.oldName));
  EXPECT_EQ(key, "SYM|2|" + c.newFile);
  // The renamed file keeps its two symbols, and the sequence entry takes the new name in the old
  // position.
  EXPECT_EQ(names(c.newFile), (Strings{"G1", "G2"}));
  EXPECT_EQ(sequence(1), (Strings{c.newFile, "S2.SYMBOL"}));
}

// A typed name without an extension is trimmed and gets ".SYMBOL"; a typed extension is kept in
// its own case. A change only in the library's own case is allowed. A name matching another
// library in any case, any path, control character, blank name or "|" is refused, and so is a
// missing old file.
INSTANTIATE_TEST_SUITE_P(
    Names, LibraryRenameTest,
    ::testing::Values(LibraryRenameCase{"without_extension", "SYM|2|S1.SYMBOL", "S1.SYMBOL", " Mine ", "Mine.SYMBOL"},
                      LibraryRenameCase{"with_extension", "SYM|2|S1.SYMBOL", "S1.SYMBOL", "Mine.symbol", "Mine.symbol"},
                      LibraryRenameCase{"case_of_itself", "SYM|2|S1.SYMBOL", "S1.SYMBOL", "s1", "s1.SYMBOL"},
                      LibraryRenameCase{"onto_existing", "SYM|2|S1.SYMBOL", "S1.SYMBOL", "S2", ""},
                      LibraryRenameCase{"onto_case_variant", "SYM|2|S1.SYMBOL", "S1.SYMBOL", "s2.Symbol", ""},
                      LibraryRenameCase{"parent", "SYM|2|S1.SYMBOL", "S1.SYMBOL", "../outside/X", ""},
                      LibraryRenameCase{"absolute", "SYM|2|S1.SYMBOL", "S1.SYMBOL", "/tmp/X", ""},
                      LibraryRenameCase{"backslash", "SYM|2|S1.SYMBOL", "S1.SYMBOL", "..\\X", ""},
                      LibraryRenameCase{"control", "SYM|2|S1.SYMBOL", "S1.SYMBOL", "A\tB", ""},
                      LibraryRenameCase{"blank", "SYM|2|S1.SYMBOL", "S1.SYMBOL", "   ", ""},
                      LibraryRenameCase{"key_separator", "SYM|2|S1.SYMBOL", "S1.SYMBOL", "A|B", ""},
                      LibraryRenameCase{"missing_old", "SYM|2|NONE.SYMBOL", "NONE.SYMBOL", "Mine", ""}));

TEST_F(MaintenanceTest, RenameOntoAnExistingLibraryShowsTheMessageAndCancelsTheEdit) {
  for (const std::string& typed : {std::string("S2"), std::string("s2")}) {
    desktop.messageBoxes.clear();
    // The rename goes through the tree's label edit. The refused edit keeps the node text, and the
    // prompt shows the typed name with ".SYMBOL" added.
    selectNode("SYM|2|S1.SYMBOL");
    ASSERT_TRUE(controls.treLibTree.startLabelEdit());
    EXPECT_FALSE(controls.treLibTree.userFinishLabelEdit(typed)) << typed;
    EXPECT_EQ(prompts(), Strings{typed + ".SYMBOL already exists  in library: " + libDir.string()});
    EXPECT_EQ(controls.treLibTree.find("SYM|2|S1.SYMBOL")->text(), "S1.SYMBOL");
    EXPECT_EQ(names("S1.SYMBOL"), (Strings{"G1", "G2"}));
    EXPECT_EQ(names("S2.SYMBOL"), Strings{"G9"});
  }
}

TEST_F(MaintenanceTest, RenamedElementLibraryTakesItsRowsAlong) {
  std::string key = "PART|2|A.PART";
  // The key passed in is rewritten to the new file name.
  ASSERT_TRUE(maintenance->RenameLibraryFile(key, "A.PART", "Main"));
  EXPECT_EQ(key, "PART|2|Main.PART");
  // Each row of A.PART moves to Main.PART; B.PART's row is untouched.
  EXPECT_EQ(rows(), (Strings{"E2@B.PART", "E1@Main.PART", "E2@Main.PART", "E3@Main.PART"}));
  EXPECT_EQ(sequence(0), (Strings{"Main.PART", "B.PART"}));
}

// A profile that cannot take the renamed entry (here: its folder is gone,
// which stops a root writer too) has the file renamed back, so that the
// sequence the profile holds still finds it; a library outside the sequence
// has no entry to save and is renamed.
TEST_F(MaintenanceTest, RenameIsUndoneWhenTheProfileCannotFollow) {
  // The profile's folder does not exist, so the renamed sequence entry cannot be saved and the
  // file is renamed back.
  ctx->services.profile.setIniFile((libDir / "gone" / "suite.ini").string());
  std::string key = "PART|2|A.PART";
  EXPECT_FALSE(maintenance->RenameLibraryFile(key, "A.PART", "Main"));
  EXPECT_EQ(key, "PART|2|A.PART");
  EXPECT_TRUE(fs::exists(libDir / "A.PART"));
  EXPECT_FALSE(fs::exists(libDir / "Main.PART"));
  EXPECT_EQ(names("A.PART"), (Strings{"E1", "E2", "E3"}));
  EXPECT_EQ(sequence(0), (Strings{"A.PART", "B.PART"}));
  EXPECT_EQ(rows(), (Strings{"E1@A.PART", "E2@A.PART", "E3@A.PART", "E2@B.PART"}));
  const std::string cannotWrite = "Can't create/write to file: " + (libDir / "gone" / "suite.ini").string();
  EXPECT_EQ(prompts(), Strings{cannotWrite});
  ASSERT_EQ(maintenance->lastOutcomes().size(), 1u);
  EXPECT_FALSE(maintenance->lastOutcomes()[0].done);
  // `rfind(..., 0) == 0` checks only that the message starts with the prompt text; more may
  // follow.
  EXPECT_EQ(maintenance->lastOutcomes()[0].message.rfind(cannotWrite, 0), 0u);

  // S1.SYMBOL is left out of the sequence, so no profile entry has to change and the rename goes
  // through.
  setSequence(1, {"S2.SYMBOL"});
  key = "SYM|2|S1.SYMBOL";
  EXPECT_TRUE(maintenance->RenameLibraryFile(key, "S1.SYMBOL", "Gates"));
  EXPECT_EQ(key, "SYM|2|Gates.SYMBOL");
  EXPECT_EQ(names("Gates.SYMBOL"), (Strings{"G1", "G2"}));
}

TEST_F(MaintenanceTest, LibraryHeldOpenForWritingIsNotRenamed) {
  // The open writer blocks the rename: the file, key, sequence and rows all stay, and exactly one
  // prompt is shown.
  const int32_t writer = real.E_OpenLibrary(libPath("A.PART"), "TavroDLL20", -1);
  ASSERT_GT(writer, 0);
  std::string key = "PART|2|A.PART";
  EXPECT_FALSE(maintenance->RenameLibraryFile(key, "A.PART", "Main"));
  EXPECT_EQ(key, "PART|2|A.PART");
  EXPECT_EQ(names("A.PART"), (Strings{"E1", "E2", "E3"}));
  EXPECT_FALSE(fs::exists(libDir / "Main.PART"));
  EXPECT_EQ(sequence(0), (Strings{"A.PART", "B.PART"}));
  EXPECT_EQ(rows().size(), 4u);
  EXPECT_EQ(prompts().size(), 1u);
  real.E_CloseLibrary(writer);
}

// --- new libraries

TEST_F(MaintenanceTest, NewSymbolLibraryTakesTheFirstFreeNumberAndIsPutIntoLabelEditing) {
  writeLibrary("NewSymbol1.SYMBOL", kernel::LibType::Symbol, {});
  writeLibrary("NewSymbol2.SYMBOL", kernel::LibType::Symbol, {});
  // The explorer is rebuilt so that the two new files are known; the next free number is then 3.
  catalogue->InitExplorer();
  maintenance->NewLibrary(1);
  ASSERT_TRUE(fs::exists(libDir / "NewSymbol3.SYMBOL"));
  EXPECT_TRUE(names("NewSymbol3.SYMBOL").empty());
  // `check` returns an empty string for a library file it accepts, so the new file is a valid
  // empty symbol library.
  EXPECT_EQ(kernel::LibraryFile::check(libPath("NewSymbol3.SYMBOL")), "");
  controls::TreeNode* node = controls.treLibTree.find("SYM|2|NewSymbol3.SYMBOL");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->text(), "NewSymbol3");
  EXPECT_EQ(node->image(), "FOLDERSYM");
  EXPECT_EQ(node->selectedImage(), "FOLDERSYMOPEN");
  EXPECT_EQ(node->tag(), "SYM");
  ASSERT_NE(node->parent(), nullptr);
  // The new node is placed under the symbol branch node "SYM|1", is selected, and is in label
  // editing.
  EXPECT_EQ(node->parent()->key(), "SYM|1");
  EXPECT_EQ(controls.treLibTree.selectedNode(), node);
  EXPECT_EQ(controls.treLibTree.editingNode(), node);
  EXPECT_EQ(view().currentNodeKey, "SYM|2|NewSymbol3.SYMBOL");
  EXPECT_FALSE(view().systemLibrary);
  EXPECT_TRUE(desktop.messageBoxes.empty());

  // The name the user types becomes the file name.
  // (The refresh after the rename rebuilds the tree: the edited node is a new one.)
  controls.treLibTree.userFinishLabelEdit("Logic");
  EXPECT_TRUE(fs::exists(libDir / "Logic.SYMBOL"));
  EXPECT_FALSE(fs::exists(libDir / "NewSymbol3.SYMBOL"));
  EXPECT_NE(controls.treLibTree.find("SYM|2|Logic.SYMBOL"), nullptr);
}

TEST_F(MaintenanceTest, NewElementLibraryIsAnElementLibrary) {
  maintenance->NewLibrary(0);
  ASSERT_TRUE(fs::exists(libDir / "NewElement1.PART"));
  EXPECT_NE(
      kernel::LibraryFile::open(libPath("NewElement1.PART"), kernel::LibType::Element, kernel::LibraryFile::Mode::Read),
      nullptr);
  controls::TreeNode* node = controls.treLibTree.find("PART|2|NewElement1.PART");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->image(), "FOLDERPART");
  EXPECT_EQ(node->selectedImage(), "FOLDERPARTOPEN");
  EXPECT_EQ(node->tag(), "PART");
}

TEST_F(MaintenanceTest, FailedCreateIsReportedAndAddsNoNode) {
  const int before = controls.treLibTree.count();
  // Every library open fails, so the create is reported and no node is added or left in editing.
  kernel.failOn("E_OpenLibrary");
  maintenance->NewLibrary(1);
  kernel.clear();
  EXPECT_EQ(prompts(), Strings{"Can't open library: " + libPath("NewSymbol1.SYMBOL")});
  EXPECT_EQ(controls.treLibTree.count(), before);
  EXPECT_EQ(controls.treLibTree.find("SYM|2|NewSymbol1.SYMBOL"), nullptr);
  EXPECT_EQ(controls.treLibTree.editingNode(), nullptr);
  EXPECT_EQ(done(), std::vector<bool>{false});
}

TEST_F(MaintenanceTest, NoNewLibraryWithoutTheLibraryFolder) {
  const int before = controls.treLibTree.count();
  // With the folder missing, no library open is tried; the prompt names the folder itself rather
  // than a file.
  ctx->settings.dirs.LibDir = (dir / "missing").string();
  kernel.clearLog();
  maintenance->NewLibrary(0);
  EXPECT_EQ(kernel.calls("E_OpenLibrary"), 0);
  EXPECT_EQ(prompts(), Strings{"Can't open library: " + (dir / "missing").string()});
  EXPECT_EQ(controls.treLibTree.count(), before);
}

TEST(NewLibraryKindTest, TableOfTheFourKinds) {
  const char* const rows[4][7] = {{"NewElement", ".PART", "PART|1", "PART|2|", "FOLDERPART", "FOLDERPARTOPEN", "PART"},
                                  {"NewSymbol", ".SYMBOL", "SYM|1", "SYM|2|", "FOLDERSYM", "FOLDERSYMOPEN", "SYM"},
                                  {"NewPackage", ".PACKAGE", "PKG|1", "PKG|2|", "FOLDERPKG", "FOLDERPKGOPEN", "PKG"},
                                  {"NewPadstack", ".PADSTACK", "PAD|1", "PAD|2|", "FOLDERPAD", "FOLDERPADOPEN", "PAD"}};
  for (int kind = 0; kind < 4; ++kind) {
    // Kinds 0 to 3 give element, symbol, package and padstack, each with its file base name,
    // extension, parent and node keys, images and tag.
    const maintenance::NewLibraryKind& k = maintenance::NewLibraryKindOf(kind);
    const char* const fields[7] = {k.baseName, k.extension, k.parentKey, k.keyPrefix, k.image, k.openImage, k.tag};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(fields[i], rows[kind][i]) << kind << " " << i;
  }
}

struct FileNameCase {
  std::string name;
  bool valid;
};

TEST(LibraryFileNameRuleTest, OnlyPlainNamesOfTheLibraryFolder) {
  // A valid name stays inside the library folder as typed. Path separators of either kind, "." and
  // "..", blanks at either end, control characters, an embedded NUL and the key separator "|" make
  // it invalid, while dots inside the name are allowed.
  const FileNameCase cases[] = {
      {"A.PART", true},       {"my lib (2).SYMBOL", true},
      {"..A..PART", true},    {"", false},
      {".", false},           {"..", false},
      {"../X.PART", false},   {"sub/X.PART", false},
      {"sub\\X.PART", false}, {"/etc/X.PART", false},
      {" X.PART", false},     {"X.PART ", false},
      {"X\tY.PART", false},   {"X\nY.PART", false},
      {"X\x7fY.PART", false}, {std::string("X\0Y", 3), false},
      {"A|B.PART", false},    {"|.PART", false},
  };
  for (const FileNameCase& c : cases) EXPECT_EQ(catalogue::IsValidLibraryFileName(c.name), c.valid) << c.name;
}

// --- the library folder

TEST_F(MaintenanceTest, ChangingToTheSameOrAMissingFolderChangesNothing) {
  const std::string original = libDir.string();
  // The same folder, the same folder with blanks around it, a missing folder and an empty answer
  // all leave the folder unchanged. The dialog is shown each time, which gives four prompts, and
  // the maintenance hooks never fire.
  for (const std::string& answer : {original, " " + original + " ", (dir / "missing").string(), std::string()}) {
    desktop.folderAnswers = {answer};
    maintenance->SelectLibraryLocation();
    EXPECT_EQ(ctx->settings.dirs.LibDir, original) << answer;
  }
  EXPECT_EQ(desktop.folderPrompts.size(), 4u);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
}

TEST_F(MaintenanceTest, ChangingToANewFolderSavesItAndRebuilds) {
  const fs::path other = dir / "lib2";
  fs::create_directories(other);
  // The answer is trimmed before use. The folder is then stored in the settings, in every entry of
  // the folder array and in the profile.
  desktop.folderAnswers = {"  " + other.string() + " "};
  maintenance->SelectLibraryLocation();
  EXPECT_EQ(desktop.folderPrompts, Strings{"Select Location of Library files"});
  EXPECT_EQ(ctx->settings.dirs.LibDir, other.string());
  for (const std::string& folder : ctx->settings.libraryFolders) EXPECT_EQ(folder, other.string());
  EXPECT_EQ(ctx->services.profile.read("Tavro2K", "LibDir", ""), other.string());
  // The form is updated first, and the search sequence buttons stay off while the dialog is
  // filled.
  EXPECT_EQ(events, (Strings{"form update", "buttons off", "fill", "buttons on"}));
  EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
}

TEST_F(MaintenanceTest, NoFolderDialogWhileBusy) {
  // With both flags of the published explorer state set, no folder dialog is shown and nothing is
  // rebuilt.
  host::PublishExplorerState(ctx->services, ctx->link, true, true);
  desktop.folderAnswers = {(dir / "lib2").string()};
  maintenance->SelectLibraryLocation();
  EXPECT_TRUE(desktop.folderPrompts.empty());
  EXPECT_TRUE(events.empty());
}

TEST_F(MaintenanceTest, ReadingTheDirectoriesFillsTheFolderArray) {
  // Each entry of the folder array takes the library folder read from the settings.
  host::ReadDirectories(ctx->services, ctx->settings);
  for (const std::string& folder : ctx->settings.libraryFolders) EXPECT_EQ(folder, libDir.string());
}

}  // namespace
}  // namespace kov::test

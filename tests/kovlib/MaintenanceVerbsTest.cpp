// kovlib delete, rename, rmlib, renlib and newlib on a sample workspace: what
// each prints, its exit code, and what the libraries, the parts database and
// the search sequences hold afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "KovlibTestSupport.h"
#include "kernel/LibraryFile.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A fixture whose SetUp stores the paths of the "ws" sample and its LIB folder. Its helpers run
// kovlib against that workspace and read back names, Parts.abd rows, search sequences and the
// bytes of the folder.
class MaintenanceVerbsTest : public KovlibTest {
 protected:
  void SetUp() override {
    ws = sample("ws");
    lib = ws / "LIB";
  }

  // Runs a verb as: name, --workspace, the workspace path, then the given arguments.
  RunResult verb(const std::string& name, const Lines& args) {
    Lines all = {name, "--workspace", ws.string()};
    all.insert(all.end(), args.begin(), args.end());
    return run(all);
  }
  Lines names(const std::string& library) { return listedNames(ws, library); }
  bool holds(const std::string& library, const std::string& name) {
    const Lines all = names(library);
    return std::find(all.begin(), all.end(), name) != all.end();
  }
  // The names of a library's rows in Parts.abd.
  Lines rows(const std::string& library) {
    const RunResult r = run({"db", "rows", "--workspace", ws.string(), library});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    Lines out;
    const Lines lines = r.lines();
    for (size_t i = 1; i < lines.size(); ++i) out.push_back(splitTabs(lines[i])[0]);  // after the header
    return out;
  }
  // One library file name per line, in search order.
  Lines sequence(const std::string& kind) {
    const RunResult r = run({"seq", "show", "--workspace", ws.string(), kind});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.lines();
  }
  // Checks all the given library files in one run and requires exit 0.
  void expectChecked(const std::vector<std::string>& libraries) {
    Lines args = {"check"};
    for (const std::string& l : libraries) args.push_back((lib / l).string());
    const RunResult r = run(args);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  }
  // Every file of the library folder with its bytes.
  std::map<std::string, std::string> folder() { return folderBytes(lib); }
  static bool contains(const Lines& lines, const std::string& name) {
    return std::find(lines.begin(), lines.end(), name) != lines.end();
  }

  fs::path ws, lib;
};

TEST_F(MaintenanceVerbsTest, DeleteRemovesTheNamedObjectsLastToFirst) {
  // Taken before the delete so the expected rows can be derived from it.
  const Lines before = rows("IC.PART");
  ASSERT_TRUE(contains(before, "74HC00D") && contains(before, "74HC02D") && contains(before, "74HC04D"));
  const RunResult r = verb("delete", {"IC.PART", "74HC00D", "NOPE", "74HC02D"});
  // One unknown name makes the exit code 1, even though the other two objects are deleted.
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // The list's last selected item goes first.
  EXPECT_EQ(r.lines(), (Lines{"Failed NOPE: Can't find Element: NOPE", "Deleted 74HC02D", "Deleted 74HC00D",
                              "Deleted 2, failed 1"}));
  // The confirmation goes to stderr together with the answer given automatically.
  EXPECT_NE(r.err.find("Permanently Delete Selected Element(s)? (answered Yes)"), std::string::npos) << r.err;
  const Lines left = names("IC.PART");
  EXPECT_FALSE(contains(left, "74HC00D"));
  EXPECT_FALSE(contains(left, "74HC02D"));
  EXPECT_TRUE(contains(left, "74HC04D"));
  // Parts.abd must lose exactly those two rows and keep the rest in order.
  Lines expectedRows = before;
  std::erase(expectedRows, "74HC00D");
  std::erase(expectedRows, "74HC02D");
  EXPECT_EQ(rows("IC.PART"), expectedRows);
  // Deleting objects leaves the PART search sequence as it was.
  EXPECT_EQ(sequence("PART"),
            (Lines{"RESISTOR.PART", "CAPACITOR.PART", "DISCRETE.PART", "IC.PART", "CONNECTOR.PART", "SYSTEM.PART"}));
  expectChecked({"IC.PART"});
}

TEST_F(MaintenanceVerbsTest, DeleteAsksTheKindsQuestion) {
  struct Case {
    std::string library, name, kept, question;
  };
  // The workspace shows 50 objects a page: the last of BULK.PART is on the third.
  const Lines bulk = names("BULK.PART");
  ASSERT_GT(bulk.size(), 100u);
  // Each kind asks its own question. The library may be named in another case; expectChecked needs
  // the real file name, hence the mapping below.
  const std::vector<Case> cases = {
      {"BULK.PART", bulk.back(), bulk.front(), "Permanently Delete Selected Element(s)?"},
      {"ic.symbol", "AND2", "INV", "Permanently Delete Selected Symbol(s)?"},  // the library name without case
      {"IC.PACKAGE", "DIP-14", "SOIC-8", "Permanently Delete Selected Package(s)?"},
      {"SMD.PADSTACK", "SMDC_100", "SMDR_030X150", "Permanently Delete Selected Padstack(s)?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    const RunResult r = verb("delete", {c.library, c.name});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.lines(), (Lines{"Deleted " + c.name, "Deleted 1, failed 0"}));
    EXPECT_NE(r.err.find(c.question + " (answered Yes)"), std::string::npos) << r.err;
    EXPECT_FALSE(holds(c.library, c.name));
    EXPECT_TRUE(holds(c.library, c.kept));
    expectChecked({c.library == "ic.symbol" ? "IC.SYMBOL" : c.library});
    // Only BULK.PART's rows in Parts.abd are checked here.
    if (c.library == "BULK.PART") {
      EXPECT_FALSE(contains(rows(c.library), c.name));
    }
  }
}

TEST_F(MaintenanceVerbsTest, DeleteFromTheProjectAsksForUsedObjects) {
  // The design file is read, not written: kovlib reports what the delete did to the open design.
  const std::string design = readBytes(ws / "design.json");
  struct Case {
    Lines args;
    Lines lines;
    int exitCode;
    std::string question;  // part of the used-in-project question and its answer, or "" for none
  };
  // The design file is never written, so each case starts from the same design; that is why
  // C0603_10N_50V can be deleted again in the fourth case. A used object is refused with "answered
  // No" unless --force-used is given. The name also works without parentheses.
  const std::vector<Case> cases = {
      {{"(PROJECT LIBRARY)", "C0603_10N_50V"}, {"Deleted C0603_10N_50V", "Deleted 1, failed 0"}, 0, ""},
      {{"(PROJECT LIBRARY)", "NE555P"},
       {"Failed NE555P: kept in the project", "Deleted 0, failed 1"},
       1,
       "Selected Element Used in Project Deleting this Part will cause NetList corruption Delete anyway ? (answered "
       "No)"},
      {{"PROJECT LIBRARY", "NE555P", "--force-used"},
       {"Deleted NE555P", "Deleted 1, failed 0"},
       0,
       "Selected Element Used in Project Deleting this Part will cause NetList corruption Delete anyway ? (answered "
       "Yes)"},
      {{"(PROJECT LIBRARY)", "NOPE", "C0603_10N_50V"},
       {"Failed NOPE: Can't find Element: NOPE", "Deleted C0603_10N_50V", "Deleted 1, failed 1"},
       1,
       ""},
      {{"(PROJECT LIBRARY)", "--kind", "SYM", "NE555", "--force-used"},
       {"Deleted NE555", "Deleted 1, failed 0"},
       0,
       "Selected Symbol Used in Project Deleting this Symbol will cause NetList corruption Delete anyway ? (answered "
       "Yes)"},
      {{"(PROJECT LIBRARY)", "--kind", "PKG", "DIP-8"},
       {"Failed DIP-8: kept in the project", "Deleted 0, failed 1"},
       1,
       "Selected Package Used in Project Deleting this Package will cause NetList corruption Delete anyway ? "
       "(answered No)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const RunResult r = verb("delete", c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.lines(), c.lines);
    // An unused object must not trigger the used-in-project question at all.
    if (c.question.empty()) {
      EXPECT_EQ(r.err.find("Used in Project"), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find(c.question), std::string::npos) << r.err;
    }
  }
  EXPECT_EQ(readBytes(ws / "design.json"), design);
}

TEST_F(MaintenanceVerbsTest, RenameSavesUnderTheNewNameAndMovesTheRow) {
  const RunResult listed = run({"list", (lib / "IC.PART").string(), "--all"});
  // Returns the columns after index and name for the row with that name, or an empty list if no
  // row has it.
  const auto fieldsOf = [](const RunResult& listing, const std::string& name) {
    for (const std::string& line : listing.lines()) {
      const auto fields = splitTabs(line);
      if (fields.size() > 2 && fields[1] == name) return Lines(fields.begin() + 2, fields.end());
    }
    return Lines{};
  };
  const Lines fields = fieldsOf(listed, "74HC04D");
  ASSERT_FALSE(fields.empty());
  // 63 characters are accepted here; 64 are refused in the next test.
  const std::string longest(63, 'Q');
  RunResult r = verb("rename", {"IC.PART", "74HC04D", " 74HC04X "});  // the new name is trimmed
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.lines(), (Lines{"Renamed 74HC04D to 74HC04X", "Renamed 1, failed 0"}));
  // Renames the object a second time, from the name given by the first rename.
  r = verb("rename", {"IC.PART", "74HC04X", longest});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(holds("IC.PART", "74HC04D"));
  EXPECT_FALSE(holds("IC.PART", "74HC04X"));
  EXPECT_TRUE(holds("IC.PART", longest));
  // The object itself is unchanged.
  EXPECT_EQ(fieldsOf(run({"list", (lib / "IC.PART").string(), "--all"}), longest), fields);
  // The object's row in Parts.abd follows it to the new name.
  const Lines icRows = rows("IC.PART");
  EXPECT_TRUE(contains(icRows, longest));
  EXPECT_FALSE(contains(icRows, "74HC04D"));
  EXPECT_FALSE(contains(icRows, "74HC04X"));

  r = verb("rename", {"IC.SYMBOL", "AND2", "AND2X"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(holds("IC.SYMBOL", "AND2X"));
  EXPECT_FALSE(holds("IC.SYMBOL", "AND2"));
  expectChecked({"IC.PART", "IC.SYMBOL"});
}

TEST_F(MaintenanceVerbsTest, RenameThatCannotBeDoneChangesNothing) {
  const std::string icPath = (lib / "IC.PART").string();
  struct Case {
    std::string library, oldName, newName, line;
  };
  // Cases cover a missing object, a name already taken (also when it differs only in case), each
  // kind's own message, a 64-character name, a '#' in the name, the unchanged name, and a blank
  // name.
  const std::vector<Case> cases = {
      {"IC.PART", "NOPE", "OTHER", "Failed NOPE: Can't find Element: NOPE"},
      {"IC.PART", "74HC04D", "74HC08D",
       "Failed 74HC04D: Element: 74HC08D already exists  in library: " + icPath + " Cannot rename element"},
      // A name that differs only in case is the same object.
      {"IC.PART", "74HC04D", "74hc08d",
       "Failed 74HC04D: Element: 74hc08d already exists  in library: " + icPath + " Cannot rename element"},
      {"IC.SYMBOL", "AND2", "INV",
       "Failed AND2: Symbol: INV already exists  in library: " + (lib / "IC.SYMBOL").string() +
           " Cannot rename Symbol"},
      {"IC.PACKAGE", "DIP-14", "SOIC-8",
       "Failed DIP-14: Symbol: SOIC-8 already exists  in library: " + (lib / "IC.PACKAGE").string() +
           " Cannot rename Symbol"},
      {"SMD.PADSTACK", "SMDC_100", "SMDR_030X150",
       "Failed SMDC_100: Padstack : SMDR_030X150 already exists  in library: " + (lib / "SMD.PADSTACK").string() +
           " Cannot rename Symbol"},
      {"IC.PART", "74HC04D", std::string(64, 'Q'), "Failed 74HC04D: not renamed"},
      {"IC.PART", "74HC04D", "74HC#04", "Failed 74HC04D: not renamed"},
      {"IC.PART", "74HC04D", "74HC04D", "Failed 74HC04D: not renamed"},
      {"IC.PART", "74HC04D", "  ", "Failed 74HC04D: not renamed"},
  };
  // A snapshot of every file, so that all failed renames together can be shown to change no byte.
  const auto files = folder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library + " " + c.oldName + " -> " + c.newName);
    const RunResult r = verb("rename", {c.library, c.oldName, c.newName});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const Lines lines = r.lines();
    ASSERT_EQ(lines.size(), 2u) << r.out;
    // Only the start of the line is compared, so anything after the expected text is allowed.
    EXPECT_EQ(lines[0].substr(0, c.line.size()), c.line);
    EXPECT_EQ(lines[1], "Renamed 0, failed 1");
  }
  EXPECT_EQ(folder(), files);  // libraries and Parts.abd byte for byte
}

TEST_F(MaintenanceVerbsTest, RemoveLibraryDeletesTheFileItsRowsAndItsPlaceInTheSequence) {
  struct Case {
    std::string given, file, kind;
    bool inSequence;
  };
  // A lower-case name resolves to the file. BULK.PART is not in the PART sequence, so its case
  // shows that removal works without a sequence entry.
  const std::vector<Case> cases = {
      {"capacitor.part", "CAPACITOR.PART", "PART", true},
      {"BULK.PART", "BULK.PART", "PART", false},
      {"IC.SYMBOL", "IC.SYMBOL", "SYM", true},
      {"THT.PADSTACK", "THT.PADSTACK", "PAD", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    Lines expectedSequence = sequence(c.kind);
    // Checks that the sequence holds the library exactly when the case says so; erasing a name
    // that is absent changes nothing.
    ASSERT_EQ(contains(expectedSequence, c.file), c.inSequence);
    std::erase(expectedSequence, c.file);
    const Lines otherRows = rows("RESISTOR.PART");
    ASSERT_FALSE(otherRows.empty());
    const RunResult r = verb("rmlib", {c.given});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.lines(), (Lines{"Deleted " + c.file, "Deleted 1, failed 0"}));
    // The question names the library by its full path.
    EXPECT_NE(r.err.find("Confirm Libary Delete: Are you sure you want to remove the library file " +
                         (lib / c.file).string() + " and all it's contents (answered Yes)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(lib / c.file));
    EXPECT_EQ(sequence(c.kind), expectedSequence);
    EXPECT_TRUE(rows(c.file).empty());
    // Another library's rows must not change.
    EXPECT_EQ(rows("RESISTOR.PART"), otherRows);
  }
}

TEST_F(MaintenanceVerbsTest, RenameLibraryRenamesTheFileItsRowsAndItsSequenceEntry) {
  struct Case {
    std::string from, to, file, kind;
  };
  // The cases run in order: the second renames the first's result. Without an extension the kind's
  // extension is added ("CAPS" becomes "CAPS.PART"). An extension given in another case is kept as
  // typed once the name is trimmed.
  const std::vector<Case> cases = {
      {"CAPACITOR.PART", "CAPS", "CAPS.PART", "PART"},
      {"CAPS.PART", " caps2.part ", "caps2.part", "PART"},  // trimmed; the extension is there without case
      {"IC.SYMBOL", "LOGIC", "LOGIC.SYMBOL", "SYM"},
      {"SMD.PADSTACK", "SURFACE.PADSTACK", "SURFACE.PADSTACK", "PAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    Lines expectedSequence = sequence(c.kind);
    // The library keeps its place in the sequence under the new file name.
    std::replace(expectedSequence.begin(), expectedSequence.end(), c.from, c.file);
    const Lines fromNames = names(c.from);
    const Lines fromRows = rows(c.from);
    const RunResult r = verb("renlib", {c.from, c.to});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.lines(), (Lines{"Renamed " + c.from + " to " + c.file, "Renamed 1, failed 0"}));
    EXPECT_FALSE(fs::exists(lib / c.from));
    EXPECT_EQ(names(c.file), fromNames);
    EXPECT_EQ(sequence(c.kind), expectedSequence);
    EXPECT_EQ(rows(c.file), fromRows);
    EXPECT_TRUE(rows(c.from).empty());
    expectChecked({c.file});
  }
}

TEST_F(MaintenanceVerbsTest, RenameLibraryOntoAnExistingFileIsRefused) {
  const auto files = folder();
  const Lines parts = sequence("PART");
  // All three spellings clash with RESISTOR.PART: the extension is added, and names are compared
  // without regard to case.
  for (const char* to : {"RESISTOR", "resistor", "Resistor.Part"}) {
    SCOPED_TRACE(to);
    const RunResult r = verb("renlib", {"CAPACITOR.PART", to});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const Lines lines = r.lines();
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0].rfind("Failed CAPACITOR.PART: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("already exists"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "Renamed 0, failed 1");
  }
  // Nothing in the folder or the sequence changes after a refused rename.
  EXPECT_EQ(folder(), files);
  EXPECT_EQ(sequence("PART"), parts);
}

// A profile that cannot be written, also for root: suite.ini is a link to a
// file whose name leaves no room for the temporary a write puts beside it.
TEST_F(MaintenanceVerbsTest, AProfileThatCannotFollowIsReported) {
  // The link's target is only a file name, so it resolves inside the workspace.
  const fs::path stored = ws / std::string(250, 'p');
  fs::rename(ws / "suite.ini", stored);
  fs::create_symlink(stored.filename(), ws / "suite.ini");
  const std::string profile = readBytes(stored);
  const std::string cannotWrite = "Can't create/write to file: " + (ws / "suite.ini").string();

  // The rename is undone: the sequence the profile holds still finds the
  // library, and its rows keep its name.
  for (const char* library : {"IC.PART", "IC.SYMBOL"}) {
    SCOPED_TRACE(library);
    const auto files = folder();
    const Lines rowsBefore = rows(library);
    const RunResult r = verb("renlib", {library, "LOGIC"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    const Lines lines = r.lines();
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0].rfind("Failed " + std::string(library) + ": " + cannotWrite, 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "Renamed 0, failed 1");
    EXPECT_NE(r.err.find("kovlib: renlib: "), std::string::npos) << r.err;
    EXPECT_EQ(folder(), files);
    EXPECT_EQ(rows(library), rowsBefore);
  }

  // A deleted library stays deleted; the entry the profile keeps is reported.
  const RunResult r = verb("rmlib", {"CAPACITOR.PART"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_EQ(r.lines(), (Lines{"Deleted CAPACITOR.PART", "Failed suite.ini: " + cannotWrite, "Deleted 1, failed 1"}));
  EXPECT_FALSE(fs::exists(lib / "CAPACITOR.PART"));
  EXPECT_TRUE(rows("CAPACITOR.PART").empty());
  EXPECT_EQ(readBytes(stored), profile);
}

TEST_F(MaintenanceVerbsTest, NewLibraryTakesTheFirstFreeNameAndOptionallyItsOwn) {
  struct Case {
    std::string kind, file;
  };
  // The kind can be given by name in any case or by number. Each kind keeps its own counter, so
  // "1" and "symbol" give NewSymbol1 and then NewSymbol2.
  const std::vector<Case> cases = {
      {"element", "NewElement1.PART"},    {"1", "NewSymbol1.SYMBOL"},     {"symbol", "NewSymbol2.SYMBOL"},
      {"Package", "NewPackage1.PACKAGE"}, {"3", "NewPadstack1.PADSTACK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const RunResult r = verb("newlib", {c.kind});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.lines(), (Lines{"Created " + c.file, "Created 1, renamed 0, failed 0"}));
    ASSERT_TRUE(fs::is_regular_file(lib / c.file));
    const RunResult checked = run({"check", (lib / c.file).string()});
    // A new library checks as sound and holds 0 objects.
    EXPECT_EQ(checked.lines(), (Lines{"OK " + (lib / c.file).string() + " (0 objects)"})) << checked.err;
  }

  const Lines parts = sequence("PART");
  // The library is created under the next free provisional name and then renamed to the given one,
  // with ".PART" added. The PART sequence does not change.
  RunResult r = verb("newlib", {"element", "MINE"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.lines(), (Lines{"Created NewElement2.PART", "Renamed NewElement2.PART to MINE.PART",
                              "Created 1, renamed 1, failed 0"}));
  EXPECT_TRUE(fs::is_regular_file(lib / "MINE.PART"));
  EXPECT_FALSE(fs::exists(lib / "NewElement2.PART"));
  EXPECT_TRUE(names("MINE.PART").empty());
  EXPECT_EQ(sequence("PART"), parts);

  // The name is taken: the library keeps its provisional name.
  r = verb("newlib", {"element", "RESISTOR"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const Lines lines = r.lines();
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0], "Created NewElement2.PART");
  EXPECT_EQ(lines[1].rfind("Failed NewElement2.PART: RESISTOR.PART already exists", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "Created 1, renamed 0, failed 1");
  EXPECT_TRUE(fs::is_regular_file(lib / "NewElement2.PART"));
  expectChecked({"RESISTOR.PART", "NewElement2.PART"});
}

TEST_F(MaintenanceVerbsTest, BadRequestsChangeNothing) {
  const std::vector<Lines> cases = {
      {"delete", "--workspace", "WS", "MISSING.PART", "74HC00D"},
      {"delete", "--workspace", "WS", "../LIB/IC.PART", "74HC00D"},
      {"delete", "--workspace", "WS", "/etc/passwd", "74HC00D"},
      {"delete", "--workspace", "WS", "IC.TXT", "74HC00D"},
      {"delete", "--workspace", "WS", "SYSTEM.PART", "SYS_GND"},  // users may not change a system library
      {"delete", "--workspace", "WS", "IC.PART"},                 // no names
      {"delete", "--workspace", "WS", "(PROJECT LIBRARY)", "--kind", "XYZ", "NE555P"},
      {"delete", "--workspace", "NOWHERE", "IC.PART", "74HC00D"},
      {"rename", "--workspace", "WS", "MISSING.PART", "74HC00D", "X"},
      {"rename", "--workspace", "WS", "SYSTEM.SYMBOL", "GND", "X"},
      {"rename", "--workspace", "NOWHERE", "IC.PART", "74HC00D", "X"},
      {"rmlib", "--workspace", "WS", "MISSING.PART"},
      {"rmlib", "--workspace", "WS", "../LIB/IC.PART"},
      {"rmlib", "--workspace", "WS", "SYSTEM.PART"},
      {"rmlib", "--workspace", "NOWHERE", "IC.PART"},
      {"renlib", "--workspace", "WS", "MISSING.PART", "X"},
      {"renlib", "--workspace", "WS", "IC.PART", "../X"},
      {"renlib", "--workspace", "WS", "IC.PART", "sub/X"},
      {"renlib", "--workspace", "WS", "IC.PART", ".."},
      {"renlib", "--workspace", "WS", "IC.PART", " "},
      {"renlib", "--workspace", "WS", "SYSTEM.PART", "X"},
      {"renlib", "--workspace", "NOWHERE", "IC.PART", "X"},
      {"newlib", "--workspace", "WS", "4"},
      {"newlib", "--workspace", "WS", "library"},
      {"newlib", "--workspace", "WS", "element", "../X"},
      {"newlib", "--workspace", "NOWHERE", "element"},
  };
  // Snapshots of the folder and suite.ini; after all the refused requests neither may change, and
  // no X.PART may appear.
  const auto files = folder();
  const std::string profile = readBytes(ws / "suite.ini");
  expectRefused(cases, ws);
  EXPECT_EQ(folder(), files);
  EXPECT_EQ(readBytes(ws / "suite.ini"), profile);
  EXPECT_FALSE(fs::exists(ws / "X.PART"));
}

// A name given on the command line is the object's stored name: blanks at
// either end are part of it, and a namesake without them is another object.
TEST_F(MaintenanceVerbsTest, NamesWithBlanksAreAddressedExactly) {
  {
    // Builds a library of three names that differ only in blanks. The writer w is destroyed at the
    // closing brace, before any kovlib run.
    auto w = kov::kernel::LibraryFile::open((lib / "BLANKS.PART").string(), kov::kernel::LibType::Element,
                                            kov::kernel::LibraryFile::Mode::Write);
    ASSERT_TRUE(w);
    for (const char* name : {" R1", "R1", "R2 "}) ASSERT_TRUE(w->save(name, testElement(name, {"made", "by", "the test"})));
  }
  // The names come back sorted, so the comparisons do not depend on the library's order.
  const auto sorted = [this] {
    Lines all = names("BLANKS.PART");
    std::sort(all.begin(), all.end());
    return all;
  };
  ASSERT_EQ(sorted(), (Lines{" R1", "R1", "R2 "}));

  RunResult r = verb("delete", {"BLANKS.PART", " R1"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // The two spaces come from the name's own leading blank.
  EXPECT_EQ(r.lines(), (Lines{"Deleted  R1", "Deleted 1, failed 0"}));
  EXPECT_EQ(sorted(), (Lines{"R1", "R2 "}));

  // Without its blank the name is not the object's.
  r = verb("delete", {"BLANKS.PART", "R2"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_EQ(r.lines(), (Lines{"Failed R2: Can't find Element: R2", "Deleted 0, failed 1"}));

  // The new name is typed: it is trimmed.
  r = verb("rename", {"BLANKS.PART", "R2 ", " R3 "});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // The old name keeps its trailing blank in the message; the typed new name is trimmed.
  EXPECT_EQ(r.lines(), (Lines{"Renamed R2  to R3", "Renamed 1, failed 0"}));
  EXPECT_EQ(sorted(), (Lines{"R1", "R3"}));
  expectChecked({"BLANKS.PART"});
}

// A library name typed for renlib or newlib that would break a node key or a
// clipboard record (or is no plain file name) is refused before anything changes.
TEST_F(MaintenanceVerbsTest, LibraryNamesThatBreakKeysAreRefused) {
  struct Case {
    Lines args;
    std::string message;
  };
  // The name is trimmed before the check, so the message in the second case shows "A|B.PART"
  // without its blanks.
  const std::vector<Case> cases = {
      {{"renlib", "IC.PART", "A|B"}, "kovlib: renlib: not a library file name: A|B"},
      {{"renlib", "IC.PART", " A|B.PART "}, "kovlib: renlib: not a library file name: A|B.PART"},
      {{"renlib", "IC.SYMBOL", "LOGIC\x01"}, "kovlib: renlib: not a library file name: LOGIC\x01"},
      {{"renlib", "IC.PART", "../X"}, "kovlib: renlib: not a library file name: ../X"},
      {{"newlib", "element", "A|B"}, "kovlib: newlib: not a library file name: A|B"},
      {{"newlib", "package", "|"}, "kovlib: newlib: not a library file name: |"},
  };
  const auto files = folder();
  const std::string profile = readBytes(ws / "suite.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const RunResult r = verb(c.args[0], Lines(c.args.begin() + 1, c.args.end()));
    // A refused name gives exit 2, an empty stdout, and only the message plus a newline on stderr.
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message + "\n");
  }
  // No file in the folder may differ from the snapshot.
  EXPECT_EQ(changedFiles(files, folder()), Lines{});
  EXPECT_EQ(readBytes(ws / "suite.ini"), profile);
}

}  // namespace
}  // namespace kovlib_test

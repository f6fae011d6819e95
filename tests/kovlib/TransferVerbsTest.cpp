// kovlib copy and kovlib move: the explorer's transfer between libraries of a
// sample workspace, with the overwrite answer given on the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "KovlibTestSupport.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;

// Runs transfers against a fresh sample workspace and reads the results back as library listings
// and database rows.
class TransferVerbsTest : public KovlibTest {
 protected:
  void SetUp() override { ws = sample("ws"); }

  // The object names the explorer lists for a library of the workspace.
  std::vector<std::string> names(const std::string& library) { return listedNames(ws, library); }
  // Exact, case-sensitive match against the listed names.
  bool holds(const std::string& library, const std::string& name) {
    const auto all = names(library);
    return std::find(all.begin(), all.end(), name) != all.end();
  }
  // "Name@Library" of the database rows of these names.
  std::vector<std::string> rows(const std::vector<std::string>& of) {
    const RunResult r = run({"db", "rows", "--workspace", ws.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> out;
    for (const std::string& line : r.lines()) {
      const auto fields = splitTabs(line);
      // Lines with fewer than two tab fields are skipped.
      if (fields.size() > 1 && std::find(of.begin(), of.end(), fields[0]) != of.end())
        out.push_back(fields[0] + "@" + fields[1]);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  RunResult transfer(const std::string& verb, const std::vector<std::string>& args) {
    std::vector<std::string> all = {verb, "--workspace", ws.string()};
    all.insert(all.end(), args.begin(), args.end());
    return run(all);
  }

  fs::path ws;
};

TEST_F(TransferVerbsTest, CopySkipsExistingObjectsUnlessOverwriteAll) {
  ASSERT_TRUE(holds("IC.PART", "74HC00D"));
  ASSERT_FALSE(holds("RESISTOR.PART", "74HC00D"));
  // One unknown name fails the run with exit code 1 but does not stop the other names from being
  // copied.
  RunResult r = transfer("copy", {"IC.PART", "74HC00D", "NOPE", "--to", "RESISTOR.PART"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"Copied 74HC00D", "Failed NOPE: Can't find Element: NOPE",
                                                 "Copied 1, skipped 0, failed 1"}));
  EXPECT_TRUE(holds("RESISTOR.PART", "74HC00D"));
  EXPECT_TRUE(holds("IC.PART", "74HC00D"));
  // A copy adds a row for the target library and keeps the source row.
  EXPECT_EQ(rows({"74HC00D"}), (std::vector<std::string>{"74HC00D@IC.PART", "74HC00D@RESISTOR.PART"}));

  // Without --overwrite an object already in the target is skipped, and the exit code stays 0.
  r = transfer("copy", {"IC.PART", "74HC00D", "74HC02D", "--to", "RESISTOR.PART"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.lines(),
            (std::vector<std::string>{"Skipped 74HC00D (exists)", "Copied 74HC02D", "Copied 1, skipped 1, failed 0"}));

  r = transfer("copy", {"IC.PART", "74HC00D", "74HC02D", "--to", "RESISTOR.PART", "--overwrite", "all"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"Copied 74HC00D", "Copied 74HC02D", "Copied 2, skipped 0, failed 0"}));
}

TEST_F(TransferVerbsTest, MoveDeletesTheSourceAndMovesTheRows) {
  RunResult r = transfer("copy", {"IC.PART", "74HC04D", "--to", "RESISTOR.PART"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // 74HC04D exists in the target: "none" keeps it in both libraries.
  r = transfer("move", {"IC.PART", "74HC00D", "74HC04D", "--to", "RESISTOR.PART"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"Moved 74HC00D", "Skipped 74HC04D (exists)",
                                                 "Moved 1, copied 0, skipped 1, failed 0"}));
  // The moved object leaves the source library, and its row now names the target.
  EXPECT_FALSE(holds("IC.PART", "74HC00D"));
  EXPECT_TRUE(holds("RESISTOR.PART", "74HC00D"));
  EXPECT_TRUE(holds("IC.PART", "74HC04D"));
  EXPECT_EQ(rows({"74HC00D", "74HC04D"}),
            (std::vector<std::string>{"74HC00D@RESISTOR.PART", "74HC04D@IC.PART", "74HC04D@RESISTOR.PART"}));

  // With --overwrite all the target object is replaced and the source removed, leaving a single
  // row.
  r = transfer("move", {"IC.PART", "74HC04D", "--to", "RESISTOR.PART", "--overwrite", "all"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(holds("IC.PART", "74HC04D"));
  EXPECT_EQ(rows({"74HC04D"}), (std::vector<std::string>{"74HC04D@RESISTOR.PART"}));
}

TEST_F(TransferVerbsTest, ProjectObjectsAsSource) {
  const std::vector<std::string> project = names("(PROJECT LIBRARY)");
  ASSERT_FALSE(project.empty());
  const std::string name = project.front();
  const RunResult r = transfer("move", {"(PROJECT LIBRARY)", name, "--to", "BULK.PART"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(holds("BULK.PART", name));
  // Without a person the used-in-project question is answered No: the design keeps what it uses.
  const auto lines = r.lines();
  ASSERT_EQ(lines.size(), 2u);
  // Two lines, the object line and the summary; the object is either moved or, when the design
  // uses it, copied with a reason in parentheses.
  EXPECT_TRUE(lines[0] == "Moved " + name || lines[0].rfind("Copied " + name + " (", 0) == 0) << lines[0];
}

TEST_F(TransferVerbsTest, BadRequests) {
  const std::vector<std::vector<std::string>> cases = {
      {"copy", "--workspace", "WS", "IC.PART", "74HC00D", "--to", "IC.SYMBOL"},     // kinds differ
      {"copy", "--workspace", "WS", "IC.PART", "74HC00D", "--to", "MISSING.PART"},  // no target
      {"copy", "--workspace", "WS", "MISSING.PART", "74HC00D", "--to", "IC.PART"},  // no source
      {"copy", "--workspace", "WS", "IC.PART", "74HC00D", "--to", "../IC.PART"},    // outside the folder
      {"move", "--workspace", "WS", "IC.PART", "74HC00D", "--to", "IC.PART"},       // a move onto itself
      {"copy", "--workspace", "WS", "IC.PART", "74HC00D", "--to", "RESISTOR.PART", "--overwrite", "some"},
      {"copy", "--workspace", "WS", "IC.PART", "--to", "RESISTOR.PART"},  // no names
      {"copy", "--workspace", "NOWHERE", "IC.PART", "74HC00D", "--to", "RESISTOR.PART"},
  };
  // After all refusals the source still holds the object and the target still lacks it.
  expectRefused(cases, ws);
  EXPECT_TRUE(holds("IC.PART", "74HC00D"));
  EXPECT_FALSE(holds("RESISTOR.PART", "74HC00D"));
}

// The window offers no Cut in a system library, no Paste on one and no drop
// onto one, nor a paste into the project library: the same requests are
// refused here, with nothing changed.
TEST_F(TransferVerbsTest, SystemLibrariesAreNeitherSourceOfAMoveNorTarget) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"move", "SYSTEM.PART", "TESTPOINT-1MM", "--to", "DISCRETE.PART"},
       "kovlib: move: SYSTEM.PART is a system library"},
      {{"copy", "DISCRETE.PART", "1N4148", "--to", "SYSTEM.PART"}, "kovlib: copy: SYSTEM.PART is a system library"},
      {{"move", "DISCRETE.PART", "1N4148", "--to", "SYSTEM.PART"}, "kovlib: move: SYSTEM.PART is a system library"},
      {{"copy", "IC.SYMBOL", "AND2", "--to", "SYSTEM.SYMBOL", "--overwrite", "all"},
       "kovlib: copy: SYSTEM.SYMBOL is a system library"},
      {{"move", "SYSTEM.PADSTACK", "FID_100", "--to", "SMD.PADSTACK"},
       "kovlib: move: SYSTEM.PADSTACK is a system library"},
      {{"copy", "(PROJECT LIBRARY)", "NE555P", "--to", "SYSTEM.PART"},
       "kovlib: copy: SYSTEM.PART is a system library"},
      {{"copy", "IC.PART", "74HC00D", "--to", "(PROJECT LIBRARY)"},
       "kovlib: copy: (PROJECT LIBRARY) is not a library file of the library folder"},
  };
  // Byte snapshot of LIB before the attempts; changedFiles must find no difference after them.
  const auto files = folderBytes(ws / "LIB");
  for (const Case& c : cases) {
    // Traces verb, source and target, e.g. "move SYSTEM.PART -> DISCRETE.PART"; index 4 is the
    // target since "--to" sits at index 3.
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " -> " + c.args[4]);
    const RunResult r = transfer(c.args[0], {c.args.begin() + 1, c.args.end()});
    // Each refusal gives exit code 2, nothing on standard output and exactly one error line.
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message + "\n");
  }
  EXPECT_EQ(changedFiles(files, folderBytes(ws / "LIB")), std::vector<std::string>{});  // Parts.abd too
}

// A system library may be copied from, as its Copy is offered; with the
// in-house switch on no library is a system library.
TEST_F(TransferVerbsTest, SystemLibrariesGiveCopiesAndInHouseAlsoMoves) {
  // Copying out of a system library is allowed, and the object stays in it.
  RunResult r = transfer("copy", {"SYSTEM.PART", "TESTPOINT-1MM", "--to", "DISCRETE.PART"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"Copied TESTPOINT-1MM", "Copied 1, skipped 0, failed 0"}));
  EXPECT_TRUE(holds("SYSTEM.PART", "TESTPOINT-1MM"));

  // Turns the in-house switch on in the profile; the ASSERT makes sure the exact "Enabled=0" text
  // exists before replace uses its position, and binary mode keeps the line endings.
  std::string profile = readBytes(ws / "suite.ini");
  const std::string off = "[INHOUSE]\nEnabled=0";
  ASSERT_NE(profile.find(off), std::string::npos);
  profile.replace(profile.find(off), off.size(), "[INHOUSE]\nEnabled=1");
  std::ofstream(ws / "suite.ini", std::ios::binary | std::ios::trunc) << profile;
  // With the switch on, the same system library is a valid move source and the object leaves it.
  r = transfer("move", {"SYSTEM.PART", "FIDUCIAL-1MM", "--to", "DISCRETE.PART"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"Moved FIDUCIAL-1MM", "Moved 1, copied 0, skipped 0, failed 0"}));
  EXPECT_FALSE(holds("SYSTEM.PART", "FIDUCIAL-1MM"));
}

}  // namespace
}  // namespace kovlib_test

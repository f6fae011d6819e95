// kovlib list --workspace: the explorer's listers on a library of a workspace,
// against the plain listing of the same file, and its failures.
#include <gtest/gtest.h>

#include <fstream>

#include "KovlibTestSupport.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;

// What the workspace listing printed: its header lines and the rows.
struct WorkspaceListing {
  // The first three header lines are kept verbatim ("Library …", "Objects …", "Page …"), the
  // fourth is split into column names, and each later line is split into fields.
  std::string library;
  std::string objects;
  std::string page;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

// With fewer than four lines it records a failure and returns an empty listing, so the tests' row
// checks then fail rather than index out of range.
WorkspaceListing parse(const RunResult& r) {
  WorkspaceListing listing;
  const auto lines = r.lines();
  EXPECT_GE(lines.size(), 4u) << r.out;
  if (lines.size() < 4) return listing;
  listing.library = lines[0];
  listing.objects = lines[1];
  listing.page = lines[2];
  listing.columns = splitTabs(lines[3]);
  for (size_t i = 4; i < lines.size(); ++i) listing.rows.push_back(splitTabs(lines[i]));
  return listing;
}

TEST_F(KovlibTest, WorkspaceListPagesLikeThePlainListing) {
  const fs::path ws = sample("ws");
  const std::string bulk = (ws / "LIB/BULK.PART").string();
  // The plain listing of every object: index and name.
  RunResult plain = run({"list", bulk, "--all"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const auto plainLines = plain.lines();
  const size_t total = std::stoul(plainLines.at(0));
  ASSERT_EQ(total, 120u);

  struct Case {
    std::vector<std::string> args;
    size_t first, last;  // 1-based object numbers on the page
    std::string page;
  };
  // 120 objects at 7 a page make ceil(120/7) = 18 pages. With 120 a page there is one page, so
  // page 2 shows as "Page 1 of 1". With --all every row is shown, but the page count is still that
  // of 50 a page.
  const Case cases[] = {
      {{}, 1, 50, "Page 1 of 3"},  // the workspace's "Items in Page" is 50
      {{"--page", "2"}, 51, 100, "Page 2 of 3"},
      {{"--page", "3"}, 101, 120, "Page 3 of 3"},
      {{"--page", "9"}, 101, 120, "Page 3 of 3"},  // clamped to the page count
      {{"--page", "0"}, 1, 50, "Page 1 of 3"},
      {{"--per-page", "7", "--page", "2"}, 8, 14, "Page 2 of 18"},
      {{"--per-page", "120", "--page", "2"}, 1, 120, "Page 1 of 1"},
      {{"--all"}, 1, 120, "Page all of 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args{"list", "--workspace", ws.string(), "BULK.PART"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const WorkspaceListing listing = parse(r);
    EXPECT_EQ(listing.library, "Library BULK.PART");
    EXPECT_EQ(listing.objects, "Objects 120");
    EXPECT_EQ(listing.page, c.page);
    ASSERT_EQ(listing.rows.size(), c.last - c.first + 1);
    for (size_t i = 0; i < listing.rows.size(); ++i) {
      const size_t k = c.first + i;
      const auto plainCols = splitTabs(plainLines.at(k));
      ASSERT_GE(listing.rows[i].size(), 2u);
      // The first field is a key that ends in the object's 1-based number.
      EXPECT_EQ(listing.rows[i][0], "PART|3|" + std::to_string(k));
      // The name must match the plain listing of the same object.
      EXPECT_EQ(listing.rows[i][1], plainCols.at(1));
      // One field per column, the library path first after the name.
      ASSERT_EQ(listing.rows[i].size(), listing.columns.size());
      // The third field of a file library's row is the library file's path.
      EXPECT_EQ(listing.rows[i][2], bulk);
    }
  }
}

TEST_F(KovlibTest, WorkspaceListNamesLibrariesByFileNameKeyOrProjectKind) {
  const fs::path ws = sample("ws");
  struct Case {
    std::vector<std::string> args;
    std::string library;
    std::string keyPrefix;
  };
  // The library can be named in any case, by its file name, by a key (whose rows still use the
  // "|3|" form), or as the project library. The project library defaults to elements; --kind or a
  // key prefix picks another kind.
  const Case cases[] = {
      {{"bulk.part"}, "Library BULK.PART", "PART|3|"},
      {{"PART|2|BULK.PART"}, "Library BULK.PART", "PART|3|"},
      {{"IC.SYMBOL"}, "Library IC.SYMBOL", "SYM|3|"},
      {{"SMD.PADSTACK"}, "Library SMD.PADSTACK", "PAD|3|"},
      {{"(PROJECT LIBRARY)"}, "Library (PROJECT LIBRARY)", "PART|3|"},
      {{"(PROJECT LIBRARY)", "--kind", "PKG"}, "Library (PROJECT LIBRARY)", "PKG|3|"},
      {{"SYM|4|(PROJECT LIBRARY)"}, "Library (PROJECT LIBRARY)", "SYM|3|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args{"list", "--workspace", ws.string(), "--all"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const WorkspaceListing listing = parse(r);
    EXPECT_EQ(listing.library, c.library);
    ASSERT_FALSE(listing.rows.empty()) << r.out;
    // Under --all the object count equals the number of rows printed.
    EXPECT_EQ(listing.objects, "Objects " + std::to_string(listing.rows.size()));
    for (size_t i = 0; i < listing.rows.size(); ++i) {
      // Row keys are numbered from 1 in listing order.
      EXPECT_EQ(listing.rows[i].at(0), c.keyPrefix + std::to_string(i + 1));
    }
    // Objects of the open design come from no library file.
    if (c.library == "Library (PROJECT LIBRARY)") {
      EXPECT_EQ(listing.rows[0].at(2), "");
    }
  }
}

// A library file is listed without the design: a design.json that is missing
// or cannot be read changes nothing there. The project library is the
// design's, and a design that cannot be read is reported.
TEST_F(KovlibTest, WorkspaceListReadsTheDesignOnlyForTheProjectLibrary) {
  const fs::path ws = sample("ws");
  // Three file-library requests, one of them by key, whose output is recorded with the design
  // intact.
  const std::vector<std::vector<std::string>> fileLibraries = {
      {"BULK.PART", "--page", "2"}, {"IC.SYMBOL", "--all"}, {"PAD|2|SMD.PADSTACK"}};
  std::vector<std::string> intact;
  for (const auto& request : fileLibraries) {
    std::vector<std::string> args{"list", "--workspace", ws.string()};
    args.insert(args.end(), request.begin(), request.end());
    const RunResult r = run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GT(parse(r).rows.size(), 0u);
    intact.push_back(r.out);
  }
  const RunResult project = run({"list", "--workspace", ws.string(), "(PROJECT LIBRARY)", "--all"});
  ASSERT_EQ(project.exitCode, 0) << project.err;
  ASSERT_GT(parse(project).rows.size(), 0u);

  const std::string design = readBytes(ws / "design.json");
  struct Case {
    const char* what;
    std::string content;  // empty: no design.json
  };
  for (const Case& c :
       {Case{"missing", ""}, Case{"not JSON", "{\"sheets\": ["}, Case{"cut short", design.substr(0, 40)}}) {
    SCOPED_TRACE(c.what);
    // The old design is always removed; a new one is written only when content is given, so the
    // "missing" case leaves no design.json.
    fs::remove(ws / "design.json");
    if (!c.content.empty()) std::ofstream(ws / "design.json", std::ios::binary) << c.content;
    for (size_t i = 0; i < fileLibraries.size(); ++i) {
      std::vector<std::string> args{"list", "--workspace", ws.string()};
      args.insert(args.end(), fileLibraries[i].begin(), fileLibraries[i].end());
      const RunResult r = run(args);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      // A file library's output must be byte for byte the same as with the intact design.
      EXPECT_EQ(r.out, intact[i]);
    }
    if (c.content.empty()) continue;  // no design open: an empty project library
    // By name or by key, the project library fails with exit 1 and an empty stdout when the design
    // cannot be read.
    for (const char* key : {"(PROJECT LIBRARY)", "PART|4|(PROJECT LIBRARY)"}) {
      const RunResult r = run({"list", "--workspace", ws.string(), key});
      EXPECT_EQ(r.exitCode, 1) << key;
      EXPECT_EQ(r.out, "") << key;
      EXPECT_NE(r.err.find("cannot open the design"), std::string::npos) << r.err;
    }
  }
  // Restores the design; the project listing must then match the one taken before.
  std::ofstream(ws / "design.json", std::ios::binary) << design;
  EXPECT_EQ(run({"list", "--workspace", ws.string(), "(PROJECT LIBRARY)", "--all"}).out, project.out);
}

TEST_F(KovlibTest, WorkspaceListRefusesWhatItCannotList) {
  const fs::path ws = sample("ws");
  // A library whose header counts three objects that cannot be read: the
  // listing reports it and fails.
  std::string broken(64, 'x');
  broken.replace(12, 8, std::string("\0\0\0\0\3\0\0\0", 8));
  std::ofstream(ws / "LIB/BROKEN.PART", std::ios::binary) << broken;
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  };
  // Exit 1 covers a workspace or library that cannot be read; exit 2 covers requests that cannot
  // be resolved. The last case shows that --kind is refused without --workspace.
  const Case cases[] = {
      {{"list", "--workspace", (ws / "missing").string(), "BULK.PART"}, 1, "no suite.ini"},
      {{"list", "--workspace", ws.string(), "NOPE.PART"}, 2, "no library NOPE.PART"},
      {{"list", "--workspace", ws.string(), "BULK.TXT"}, 2, "not a library file name"},
      {{"list", "--workspace", ws.string(), "(PROJECT LIBRARY)", "--kind", "XYZ"}, 2, "unknown kind XYZ"},
      {{"list", "--workspace", ws.string(), "PART|3|1"}, 2, "not the key of a library"},
      {{"list", "--workspace", ws.string(), "BROKEN.PART"}, 1, "kovlib: "},
      {{"list", (ws / "LIB/BULK.PART").string(), "--kind", "SYM"}, 2, "--workspace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    // Only a fragment of the message is required, not the whole of stderr.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace kovlib_test

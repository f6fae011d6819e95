// What kovlib writes to stderr for the boxes and questions of the explorer's
// operations: "kovlib: <verb>: <text>", a question with its answer, the box's
// title only when it says something; a listing that fails shows only that.
#include <gtest/gtest.h>

#include <fstream>

#include "KovlibTestSupport.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST_F(KovlibTest, MessagesNameTheVerb) {
  const fs::path ws = sample("ws");
  // A library whose header cannot be read.
  std::ofstream(ws / "LIB" / "BROKEN.PART", std::ios::binary) << std::string(64, 'x');
  struct Case {
    Lines args;  // "WS" stands for the workspace
    int exitCode;
    std::string err;
    bool quiet;  // nothing on stdout
  };
  const std::vector<Case> cases = {
      {{"list", "--workspace", "WS", "BROKEN.PART"}, 1, "kovlib: list: File access error\n", true},
      {{"delete", "--workspace", "WS", "IC.PART", "74HC00D"},
       0,
       "kovlib: delete: Permanently Delete Selected Element(s)? (answered Yes)\n",
       false},
      {{"delete", "--workspace", "WS", "(PROJECT LIBRARY)", "NE555P"},
       1,
       "kovlib: delete: Selected Element Used in Project Deleting this Part will cause NetList corruption Delete "
       "anyway ? (answered No)\n",
       false},
      {{"move", "--workspace", "WS", "(PROJECT LIBRARY)", "NE555P", "--to", "BULK.PART"},
       0,
       "kovlib: move: Selected Element Used in Project Deleting this Part will cause NetList corruption Delete "
       "anyway ? (answered No)\n",
       false},
      // A box with a title of its own keeps it.
      {{"rmlib", "--workspace", "WS", "BROKEN.PART"},
       0,
       "kovlib: rmlib: Confirm Libary Delete: Are you sure you want to remove the library file " +
           (ws / "LIB" / "BROKEN.PART").string() + " and all it's contents (answered Yes)\n",
       false},
  };
  for (Case c : cases) {
    for (std::string& a : c.args)
      if (a == "WS") a = ws.string();
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const RunResult r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_EQ(r.err, c.err);
    if (c.quiet) {
      EXPECT_EQ(r.out, "");
    }
  }
}

}  // namespace
}  // namespace kovlib_test

#pragma once
// Runs the built kovhost on a script and kovlib on a workspace, and reads the
// explorer window that kovhost's "dump" prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"

namespace kovhost_test {

namespace fs = std::filesystem;

std::vector<std::string> splitLines(const std::string& text);
std::vector<std::string> splitAt(const std::string& text, const std::string& separator);
int countLines(const std::vector<std::string>& lines, const std::string& wanted);

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::vector<std::string> lines;
};

// One "dump": the list with its columns and items, and the paging bar.
struct Dump {
  std::string status;
  std::vector<std::string> tree;  // "key | text" with " *" on the selected node
  int listCount = -1;
  int style = -1;
  std::vector<std::string> columns;
  struct Item {
    std::vector<std::string> fields;  // key, text, then the sub-items held
    bool selected = false;
  };
  std::vector<Item> items;
  std::string paging;       // after "Paging "
  std::string pageBox;      // after "PageBox "
  std::string pageCaption;  // after "PageCaption "
};
std::vector<Dump> parseDumps(const std::vector<std::string>& lines);

// A sample workspace made once per test program run; scripts and kovlib run
// against it or against a private copy.
class KovhostTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  ProgramRun runScript(const std::string& name, const std::string& script, const std::vector<std::string>& extra = {},
                       const fs::path& workspace = {});
  ProgramRun runKovlib(const std::vector<std::string>& args);
  // A copy of the sample workspace for a script that changes its profile.
  fs::path copyWorkspace(const std::string& name);
  // The object names of a library of the workspace, as kovlib lists them.
  std::vector<std::string> names(const fs::path& ws, const std::string& library);
  // The names in the PartFields rows of one library.
  std::vector<std::string> rowNames(const fs::path& ws, const std::string& library);
  static bool has(const std::vector<std::string>& list, const std::string& name);

  static std::unique_ptr<kov::test::TempFolder> root_;
  static fs::path workspace_;
};

}  // namespace kovhost_test

// The one join of a library name onto the library directory: only a plain
// file name of that directory gives a path.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/LibraryPaths.h"

namespace kov::host {
namespace {

// what names the test instance. path is nullopt when the name must be refused.
struct JoinCase {
  const char* what;
  std::string dir;
  std::string name;
  std::optional<std::string> path;
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.what; }

class LibraryPathForTest : public ::testing::TestWithParam<JoinCase> {};

// The two functions must agree: a name gets a joined path exactly when it is a plain file name.
TEST_P(LibraryPathForTest, JoinsOnlyPlainFileNames) {
  const JoinCase& c = GetParam();
  EXPECT_EQ(libraryPathFor(c.dir, c.name), c.path);
  EXPECT_EQ(isPlainFileName(c.name), c.path.has_value());
}

// A trailing separator on the directory is not doubled. Dots, blanks and brackets inside a name
// are kept. Any separator of either kind, a parent step, an absolute path, "." or "..", an empty
// name, or an embedded NUL gives no path. The NUL case is built with an explicit length of 12, so
// the bytes after the NUL stay in the string. The generator uses what as the instance name, so
// each what must be a valid test name.
INSTANTIATE_TEST_SUITE_P(
    Names, LibraryPathForTest,
    ::testing::Values(JoinCase{"plain", "/w/LIB", "BULK.PART", "/w/LIB/BULK.PART"},
                      JoinCase{"dir_with_separator", "/w/LIB/", "BULK.PART", "/w/LIB/BULK.PART"},
                      JoinCase{"dots_inside_a_name", "/w/LIB", "..A..PART", "/w/LIB/..A..PART"},
                      JoinCase{"blanks_and_brackets", "/w/LIB", "my lib (2).PART", "/w/LIB/my lib (2).PART"},
                      JoinCase{"parent", "/w/LIB", "../X.PART", std::nullopt},
                      JoinCase{"parent_backslash", "/w/LIB", "..\\X.PART", std::nullopt},
                      JoinCase{"subfolder", "/w/LIB", "sub/X.PART", std::nullopt},
                      JoinCase{"trailing_slash", "/w/LIB", "X.PART/", std::nullopt},
                      JoinCase{"absolute", "/w/LIB", "/etc/X.PART", std::nullopt},
                      JoinCase{"dot", "/w/LIB", ".", std::nullopt}, JoinCase{"dot_dot", "/w/LIB", "..", std::nullopt},
                      JoinCase{"empty", "/w/LIB", "", std::nullopt},
                      JoinCase{"nul", "/w/LIB", std::string("X.PART\0/../Y", 12), std::nullopt}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kov::host

// A refresh of the sample workspace's bulk library gives back the rows kovlib
// wrote for it, marked as the bulk add marks them.
#include <gtest/gtest.h>

#include "PartsDbTestSupport.h"
#include "testsupport/SampleWorkspace.h"

namespace kov::test {
namespace {

TEST_F(PartsDbTest, RefreshOfTheSampleBulkLibraryReproducesItsRows) {
  std::string output;
  ASSERT_TRUE(WriteSampleWorkspace(dir / "ws", {}, &output)) << output;
  libDir = dir / "ws" / "LIB";
  ctx->settings.dirs.LibDir = libDir.string();
  const std::string where = "Library = 'BULK.PART'";
  std::vector<DbRow> expected = rows(where);
  ASSERT_FALSE(expected.empty());
  for (DbRow& r : expected) {
    r[14] = "1";
    r[15] = "0";
  }
  const std::vector<DbRow> others = rows("Library <> 'BULK.PART'");
  ASSERT_TRUE(parts->UpdateInSearch("BULK.PART"));
  EXPECT_EQ(rows(where), expected);
  EXPECT_EQ(rows("Library <> 'BULK.PART'"), others);
  EXPECT_TRUE(desktop.messageBoxes.empty());
}

}  // namespace
}  // namespace kov::test

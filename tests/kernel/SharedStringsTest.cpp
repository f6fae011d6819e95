// Shared strings and system tables.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "KernelTestSupport.h"

namespace kov::kernel {
namespace {

// Checks a RealKernel's shared string store and system tables. Keys match regardless of case, and
// an empty value still counts as set, while an empty key is refused. A pointer from E_GetString
// survives later writes to other keys. Table 12 starts as zero bytes, with the help mode readable
// at byte 2044. E_MemCopy copies the requested byte count or nothing.
TEST(SharedStringsTest, UnsetKeysGiveNoPointerAndKeysMatchWithoutCase) {
  RealKernel k;
  EXPECT_EQ(k.E_GetString("LIBDIR"), nullptr);
  EXPECT_GT(k.E_SetString("LibDir", "/libs"), 0);
  EXPECT_STREQ(k.E_GetString("LIBDIR"), "/libs");
  EXPECT_GT(k.E_SetString("LIBDIR", ""), 0);
  ASSERT_NE(k.E_GetString("libdir"), nullptr) << "an empty value is still set";
  EXPECT_STREQ(k.E_GetString("libdir"), "");
  EXPECT_LE(k.E_SetString("", "x"), 0);
  EXPECT_EQ(k.E_GetString(""), nullptr);
}

TEST(SharedStringsTest, PointersStayValidWhileOtherKeysChange) {
  RealKernel k;
  const std::string longValue(300, 'x');
  ASSERT_GT(k.E_SetString("KOVEXPLR", longValue), 0);
  const char* p = k.E_GetString("KOVEXPLR");
  for (int i = 0; i < 500; ++i)
    k.E_SetString("KEY" + std::to_string(i), std::string(50, static_cast<char>('a' + i % 26)));
  // The same address must come back after 500 other insertions, so growing the store may not move
  // an existing value.
  EXPECT_EQ(k.E_GetString("KOVEXPLR"), p);
  EXPECT_EQ(std::string(p), longValue);
  EXPECT_STREQ(k.E_GetString("key27"), std::string(50, 'b').c_str());
}

TEST(SystemTablesTest, HelpModeAtOffset2044OfTable12) {
  RealKernel k;
  const auto* table = static_cast<const unsigned char*>(k.E_SysTable(12));
  ASSERT_NE(table, nullptr);
  int32_t mode = -1;
  EXPECT_EQ(k.E_MemCopy(&mode, table + 2044, 4), 4);
  EXPECT_EQ(mode, 0);
  // All 2048 bytes are zero before any help mode is set, the mode field included.
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(table[i], 0) << i;
  k.setHelpMode(3);
  EXPECT_EQ(k.E_MemCopy(&mode, static_cast<const unsigned char*>(k.E_SysTable(12)) + 2044, 4), 4);
  EXPECT_EQ(mode, 3);
  // Only index 12 is served among these; its neighbours, 0, 1 and its negation all give null.
  for (int32_t t : {0, 1, 11, 13, -12}) EXPECT_EQ(k.E_SysTable(t), nullptr) << t;
}

TEST(SystemTablesTest, MemCopyCopiesBytesOrNothing) {
  RealKernel k;
  std::array<char, 6> dest{'-', '-', '-', '-', '-', '-'};
  const char src[] = "abcdef";
  EXPECT_EQ(k.E_MemCopy(dest.data(), src, 3), 3);
  EXPECT_EQ(std::string(dest.data(), 6), "abc---");
  // A null pointer on either side, or a zero or negative count, copies nothing and returns 0, so
  // dest keeps "abc---".
  EXPECT_EQ(k.E_MemCopy(nullptr, src, 3), 0);
  EXPECT_EQ(k.E_MemCopy(dest.data(), nullptr, 3), 0);
  EXPECT_EQ(k.E_MemCopy(dest.data(), src, 0), 0);
  EXPECT_EQ(k.E_MemCopy(dest.data(), src, -4), 0);
  EXPECT_EQ(std::string(dest.data(), 6), "abc---");
}

}  // namespace
}  // namespace kov::kernel

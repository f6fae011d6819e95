// Library kinds, node keys, object tags and the naming rule.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/LibraryKinds.h"
#include "catalogue/NameRules.h"

namespace kov::catalogue {
namespace {

// Kind indices 0 to kKindCount-1 follow the row order element, symbol, package, padstack, but the
// bits do not follow it: package is 2 and symbol 4, so a kind's bit cannot be derived from its
// index. Each pattern is "*" plus the extension, e.g. "*.SYMBOL", and kindIndexOfTag must turn
// every tag back into its row index.
TEST(LibraryKindsTest, KindTableHoldsTagsExtensionsIconsAndBits) {
  struct Row {
    const char* tag;
    const char* extension;
    const char* folder;
    const char* openFolder;
    const char* icon;
    int32_t bit;
  };
  const Row rows[] = {{"PART", ".PART", "FOLDERPART", "FOLDERPARTOPEN", "PART", 1},
                      {"SYM", ".SYMBOL", "FOLDERSYM", "FOLDERSYMOPEN", "SYM", 4},
                      {"PKG", ".PACKAGE", "FOLDERPKG", "FOLDERPKGOPEN", "PKG", 2},
                      {"PAD", ".PADSTACK", "FOLDERPAD", "FOLDERPADOPEN", "PAD", 8}};
  for (int kind = 0; kind < kKindCount; ++kind) {
    const Row& row = rows[kind];
    SCOPED_TRACE(row.tag);
    EXPECT_EQ(Kind(kind).tag, row.tag);
    EXPECT_EQ(Kind(kind).extension, row.extension);
    EXPECT_EQ(Kind(kind).pattern, std::string("*") + row.extension);
    EXPECT_EQ(Kind(kind).folderIcon, row.folder);
    EXPECT_EQ(Kind(kind).openFolderIcon, row.openFolder);
    EXPECT_EQ(Kind(kind).objectIcon, row.icon);
    EXPECT_EQ(Kind(kind).kindBit, row.bit);
    EXPECT_EQ(kindIndexOfTag(row.tag), kind);
  }
  EXPECT_EQ(Kind(kElementKind).folderCaption, "Elements");
  EXPECT_EQ(Kind(kSymbolKind).folderCaption, "Symbols");
}

// Only the last extension counts, compared without case. "A.B.Symbol" is a symbol library, while
// "X.PART.BAK" ends in ".BAK" and gives -1. A name without a dot, a shortened extension like
// ".SYM" and the empty name also give -1.
TEST(LibraryKindsTest, FileKindComesFromTheLastExtensionWithoutCase) {
  const std::pair<const char*, int> cases[] = {{"RES.PART", kElementKind},
                                               {"res.part", kElementKind},
                                               {"A.B.Symbol", kSymbolKind},
                                               {"X.PACKAGE", kPackageKind},
                                               {"X.padstack", kPadstackKind},
                                               {"X.PART.BAK", -1},
                                               {"PART", -1},
                                               {"X.SYM", -1},
                                               {"", -1}};
  for (const auto& [name, kind] : cases) EXPECT_EQ(kindIndexOfFileName(name), kind) << name;
  // Tag lookup trims blanks and ignores case. "FOLD", the tag the tree gives a kind folder node,
  // names no kind.
  EXPECT_EQ(kindIndexOfTag(" pkg "), kPackageKind);
  EXPECT_EQ(kindIndexOfTag("FOLD"), -1);
}

// Keys are "TAG|level|rest": level 1 is the kind folder, 2 a library file, 3 an object numbered
// from 1, and 4 the project library.
TEST(LibraryKindsTest, KeysAreBuiltAndSplitAtTheBar) {
  EXPECT_EQ(kindFolderKey(kSymbolKind), "SYM|1");
  EXPECT_EQ(libraryKey(kElementKind, "RES.PART"), "PART|2|RES.PART");
  EXPECT_EQ(objectKey(kPadstackKind, 51), "PAD|3|51");
  EXPECT_EQ(projectLibraryKey(kPackageKind), "PKG|4|(PROJECT LIBRARY)");

  struct Case {
    const char* key;
    int fields;
    const char* tag;
    int level;
    const char* rest;
  };
  // Parse trims and upper-cases the tag and splits only at the first two bars, so the rest may
  // keep bars of its own. The level is 0 when the key has a single field or a level that is not a
  // number.
  const Case cases[] = {{"PART|1", 2, "PART", 1, ""},
                        {" sym |2|My Lib.SYMBOL", 3, "SYM", 2, "My Lib.SYMBOL"},
                        {"PKG|3|120", 3, "PKG", 3, "120"},
                        {"PART|4|(PROJECT LIBRARY)", 3, "PART", 4, "(PROJECT LIBRARY)"},
                        {"PART|2|odd|name.PART", 3, "PART", 2, "odd|name.PART"},
                        {"ROOT", 1, "ROOT", 0, ""},
                        {"PART|x|y", 3, "PART", 0, "y"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const NodeKey key = NodeKey::Parse(c.key);
    EXPECT_EQ(key.fieldCount, c.fields);
    EXPECT_EQ(key.kindTag, c.tag);
    EXPECT_EQ(key.level, c.level);
    EXPECT_EQ(key.rest, c.rest);
  }
}

// A tag is 128 plus the kind bit, plus 16 for a project object or 32 for a system one. An element
// gives 128+1 = 129, 145 or 161, and a padstack gives 136, 152 or 168.
TEST(LibraryKindsTest, ObjectTagsAddProjectAndSystemBitsTo128) {
  const int32_t expected[kKindCount][3] = {{129, 145, 161}, {132, 148, 164}, {130, 146, 162}, {136, 152, 168}};
  for (int kind = 0; kind < kKindCount; ++kind) {
    EXPECT_EQ(objectTag(kind, false, false), expected[kind][0]) << kind;
    EXPECT_EQ(objectTag(kind, true, false), expected[kind][1]) << kind;
    EXPECT_EQ(objectTag(kind, false, true), expected[kind][2]) << kind;
  }
}

// Names up to 63 characters are valid, and so is the empty name. A 64th character, a dot, comma,
// bar, "#", tab or any byte outside ASCII such as "Ä" makes the name invalid.
TEST(NameRulesTest, ValidNamesAreShortAndUseLettersDigitsBlanksAndSixMarks) {
  const std::pair<std::string, bool> cases[] = {{"", true},
                                                {"R 10K_1/2-A@5%", true},
                                                {"lower case ok", true},
                                                {" _/-@%", true},
                                                {std::string(63, 'A'), true},
                                                {std::string(64, 'A'), false},
                                                {"R#1", false},
                                                {"RES.1", false},
                                                {"A,B", false},
                                                {"A|B", false},
                                                {"Ä", false},
                                                {"TAB\tX", false}};
  for (const auto& [name, valid] : cases) EXPECT_EQ(IsValidName(name), valid) << "'" << name << "'";
}

// Names brought in from other tools: refused characters become "_", a
// character of several bytes one "_", and the result is always valid.
TEST(NameRulesTest, ValidNamesAreMadeFromAnyText) {
  // Each refused character, however many bytes it has, becomes one "_". An empty text gives "_",
  // and the result is cut to 63 characters, so 62 "x" plus a two-byte character plus "yz" ends at
  // the "_" of that character.
  const std::pair<std::string, std::string> cases[] = {
      {"R_0603_1608Metric", "R_0603_1608Metric"},
      {"LED_D5.0mm", "LED_D5_0mm"},
      {"C(10n)+5%", "C_10n__5%"},
      {"10\xC2\xB5"
       "F",
       "10_F"},                           // one "_" for the micro sign
      {"\xE2\x86\x92 arrow", "_ arrow"},  // and for a three-byte character
      {"", "_"},
      {std::string(70, 'x'), std::string(63, 'x')},
      {std::string(62, 'x') + "\xC2\xB5yz", std::string(62, 'x') + "_"},
  };
  // Checking IsValidName on each result holds ValidNameFrom to its rule in every case.
  for (const auto& [text, name] : cases) {
    EXPECT_EQ(ValidNameFrom(text), name) << text;
    EXPECT_TRUE(IsValidName(ValidNameFrom(text))) << text;
  }
}

// take first makes the name valid, then compares it without case to the names already taken and
// appends "-2", "-3" and so on. "R?1" becomes "R_1", clashes with both "R_1" and "r_1-2", and gets
// "-3". "R_1-2" clashes with "r_1-2" and gains a "-2" of its own.
TEST(NameRulesTest, UniqueNamesNumberClashesWithoutCase) {
  UniqueNames names;
  EXPECT_EQ(names.take("R.1"), "R_1");
  EXPECT_EQ(names.take("r_1"), "r_1-2");  // the same name without case
  EXPECT_EQ(names.take("R?1"), "R_1-3");
  EXPECT_EQ(names.take("R_1-2"), "R_1-2-2");
  EXPECT_TRUE(names.taken("R_1-3"));
  EXPECT_FALSE(names.taken("R_1-4"));
  // A long name keeps 63 characters with its number.
  const std::string longName(63, 'L');
  EXPECT_EQ(names.take(longName), longName);
  // The suffix fits by cutting the base: 61 "L" plus "-2" is 63 characters.
  const std::string second = names.take(longName);
  EXPECT_EQ(second, std::string(61, 'L') + "-2");
  EXPECT_TRUE(IsValidName(second));
}

// The accepted folder names are the kind captions in the plural plus "parts", matched without case
// but otherwise exactly, so a trailing blank or the singular fails.
TEST(NameRulesTest, KindFolderNamesInAnyCase) {
  for (const char* name : {"parts", "Packages", "SYMBOLS", "padstacks", "Elements"}) {
    EXPECT_TRUE(IsKindFolderName(name)) << name;
  }
  for (const char* name : {"part", "RES.PART", "", "elements "}) EXPECT_FALSE(IsKindFolderName(name)) << name;
}

// formatCount puts a blank where a minus sign would go, so " 12" and "-3" line up. leadingNumber
// reads the number at the start after blanks and stops at the first other character: "2abc" gives
// 2, "1,5" gives 1, and a text with no number gives 0.
TEST(NameRulesTest, CountsKeepTheirSignPositionAndTypedNumbersReadTheirLeadingNumber) {
  EXPECT_EQ(formatCount(12), " 12");
  EXPECT_EQ(formatCount(0), " 0");
  EXPECT_EQ(formatCount(-3), "-3");
  const std::pair<const char*, double> numbers[] = {{"2", 2}, {" 3 ", 3}, {"2abc", 2},  {"abc", 0},
                                                    {"", 0},  {"-1", -1}, {"2.6", 2.6}, {"1,5", 1}};
  for (const auto& [text, value] : numbers) EXPECT_DOUBLE_EQ(leadingNumber(text), value) << text;
}

}  // namespace
}  // namespace kov::catalogue

/*
 * Tests PrivateProfile, a reader and writer of sectioned key=value profile files. A PrivateProfile
 * sees the file as it is at each call, yet parses again only after a change, as the process-wide
 * parseCount shows; snapshot() keeps one parse that later changes do not reach. A write replaces
 * the file with a new one and keeps untouched lines, their layout and their line ends byte for
 * byte. The fixture writes each case's content to one profile path in a fresh temporary folder,
 * and parameterised tables drive the read, write, reject and verbatim cases.
 */
#include "support/PrivateProfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"

namespace kov::support {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

constexpr const char* kBom = "\xEF\xBB\xBF";

class PrivateProfileTest : public testing::Test {
 protected:
  // Every profile in these tests uses this one path, so each profileWith call overwrites what an
  // earlier one wrote.
  fs::path iniPath() const { return folder_ / "Tavro2K.ini"; }
  PrivateProfile profileWith(std::string_view content) {
    TempFolder::writeFile(iniPath(), content);
    return PrivateProfile(iniPath());
  }
  // Names of all entries directly in the temporary folder; the write tests count them to show that
  // no temporary file is left behind.
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path())) names.push_back(entry.path().filename());
    return names;
  }

  TempFolder folder_;
};

// ---- reading ---------------------------------------------------------------

struct ReadCase {
  // Also becomes the gtest parameter name through the instantiation's naming lambda, so it must be
  // unique and contain only letters, digits and underscores.
  const char* name;
  std::string content;
  const char* section;
  const char* key;
  std::optional<std::string> expected;  // std::nullopt: the key counts as missing
  // Lets gtest print a failing parameter as just its name, not its raw bytes.
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class PrivateProfileReadTest : public PrivateProfileTest, public testing::WithParamInterface<ReadCase> {};

// The one-key find, read with a default, and find on a parsed snapshot must all agree; read falls
// back to "<default>" exactly when find gives std::nullopt.
TEST_P(PrivateProfileReadTest, FindsValueOrGivesDefault) {
  const ReadCase& c = GetParam();
  PrivateProfile profile = profileWith(c.content);
  EXPECT_EQ(profile.find(c.section, c.key), c.expected);
  EXPECT_EQ(profile.read(c.section, c.key, "<default>"), c.expected.value_or("<default>"));
  // The bulk reader must agree with the one-key reader.
  EXPECT_EQ(profile.snapshot().find(c.section, c.key), c.expected);
}

// Rules these rows pin down: sections and keys match without case. Blanks and tabs around the key
// and the value are trimmed, but inner ones are kept. After trimming, one matching pair of double
// or single quotes around the whole value is dropped, so ""x"" reads as "x", while a lone or
// mismatched quote stays. The value runs from the first = to the line end. The first of equal keys
// wins, and so does the first copy of a repeated section, unmerged. LF, CRLF and lone CR all end a
// line, and a leading UTF-8 BOM is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateProfileReadTest,
    testing::Values(ReadCase{"SectionAndKeyWithoutCase", "[DevLibs]\nLibDir=abc\n", "DEVLIBS", "libdir", "abc"},
                    ReadCase{"MissingKey", "[S]\nk=v\n", "S", "other", std::nullopt},
                    ReadCase{"MissingSection", "[S]\nk=v\n", "T", "k", std::nullopt},
                    ReadCase{"KeyOfAnotherSection", "[S]\nk=v\n[T]\nj=w\n", "S", "j", std::nullopt},
                    ReadCase{"BlanksAroundKeyAndValue", "[S]\n  key \t=   inner  blanks kept \t\n", "S", "key",
                             "inner  blanks kept"},
                    ReadCase{"BlanksAroundSectionName", "  [  S  ]  \nk=v\n", "s", "k", "v"},
                    ReadCase{"EmptyValueIsPresent", "[S]\nk=\n", "S", "k", ""},
                    ReadCase{"DoubleQuotesDropped", "[S]\nk=\"  quoted  \"\n", "S", "k", "  quoted  "},
                    ReadCase{"SingleQuotesDropped", "[S]\nk= 'x y' \n", "S", "k", "x y"},
                    ReadCase{"OnlyOnePairDropped", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
                    ReadCase{"MismatchedQuotesKept", "[S]\nk=\"x'\n", "S", "k", "\"x'"},
                    ReadCase{"LoneQuoteKept", "[S]\nk=\"\n", "S", "k", "\""},
                    ReadCase{"InnerQuotesKept", "[S]\nk=a\"b\"\n", "S", "k", "a\"b\""},
                    ReadCase{"ValueWithEqualsSign", "[S]\nk=a=b\n", "S", "k", "a=b"},
                    ReadCase{"KeyWithInnerBlank", "[S]\nmy key = v\n", "S", "MY KEY", "v"},
                    ReadCase{"FirstDuplicateWins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
                    ReadCase{"FirstOfRepeatedSectionsWins", "[S]\na=1\n[T]\n[s]\na=2\n", "S", "a", "1"},
                    ReadCase{"RepeatedSectionNotMerged", "[S]\na=1\n[T]\n[s]\nb=2\n", "S", "b", std::nullopt},
                    ReadCase{"KeyBeforeAnySectionIgnored", "k=v\n[S]\n", "S", "k", std::nullopt},
                    ReadCase{"CommentIsNoKey", "[S]\n;k=v\n# k=w\n", "S", "k", std::nullopt},
                    ReadCase{"CrLfLineEnds", "[S]\r\nk=v\r\n", "S", "k", "v"},
                    ReadCase{"LoneCrLineEnds", "[S]\rj=1\rk=v\r", "S", "k", "v"},
                    ReadCase{"LoneCrBeforeCrLf", "[S]\r\nk=v\r\r\nj=1\n", "S", "k", "v"},
                    ReadCase{"Utf8BomBeforeFirstSection", std::string(kBom) + "[S]\nk=v\n", "S", "k", "v"},
                    ReadCase{"LastLineWithoutLineEnd", "[S]\nk=v", "S", "k", "v"},
                    ReadCase{"Utf8Value", "[S]\nk=Bibliothek \xC3\x84 \xE6\x97\xA5\n", "S", "k",
                             "Bibliothek \xC3\x84 \xE6\x97\xA5"},
                    ReadCase{"LineWithoutEqualsIsNoKey", "[S]\nk\n", "S", "k", std::nullopt}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A missing file and a directory behave alike: reads give the default, the snapshot reports
// nothing loaded and key lists come back empty.
TEST_F(PrivateProfileTest, MissingFileOrDirectoryGivesDefaults) {
  PrivateProfile missing(folder_ / "absent.ini");
  EXPECT_EQ(missing.read("S", "k", "dflt"), "dflt");
  EXPECT_FALSE(missing.snapshot().loaded());
  EXPECT_TRUE(missing.keys("S").empty());

  PrivateProfile directory(folder_.path());
  EXPECT_EQ(directory.read("S", "k", "dflt"), "dflt");
  EXPECT_FALSE(directory.snapshot().loaded());
}

// The profile rereads the file on each call while a snapshot keeps what it parsed, so after the
// change only the earlier snapshot still gives old.
TEST_F(PrivateProfileTest, EveryReadSeesTheFileAsItIsNow) {
  PrivateProfile profile = profileWith("[S]\nk=old\n");
  PrivateProfile::Snapshot before = profile.snapshot();
  TempFolder::writeFile(iniPath(), "[S]\nk=new\n");  // another module changes the file
  EXPECT_EQ(profile.read("S", "k", ""), "new");
  EXPECT_EQ(before.read("S", "k", ""), "old");
  EXPECT_EQ(profile.snapshot().read("S", "k", ""), "new");
}

// In the first [Explorer Part Options], keys come in file order: b, a, c. ;c=3 is a comment, B=4
// repeats b by case and is not listed again, and d sits in the second copy of the section, which
// keys ignores. sections lists each name once, spelled as it first appears.
TEST_F(PrivateProfileTest, KeysAndSectionsInFileOrder) {
  PrivateProfile profile =
      profileWith("[Explorer Part Options]\nb=1\na=2\n;c=3\nB=4\n\nc=5\n[T]\nz=1\n[explorer part options]\nd=6\n");
  std::vector<std::string> expectedKeys{"b", "a", "c"};
  EXPECT_EQ(profile.keys("EXPLORER PART OPTIONS"), expectedKeys);
  EXPECT_EQ(profile.snapshot().keys("Explorer Part Options"), expectedKeys);
  EXPECT_EQ(profile.sections(), (std::vector<std::string>{"Explorer Part Options", "T"}));
  EXPECT_TRUE(profile.keys("absent").empty());
  EXPECT_TRUE(profile.snapshot().hasSection("t"));
  EXPECT_FALSE(profile.snapshot().hasSection("u"));
}

// The loop treats an empty value as the end of the list, so it reads 1 and 2, misses 3 and stops.
// 4 is still in the file, and find reaches it directly. A key stored with an empty value would end
// the loop the same way.
TEST_F(PrivateProfileTest, NumberedListStopsAtFirstMissingKey) {
  PrivateProfile profile = profileWith("[DEVLIBS]\n1=/lib/a.PART\n2=/lib/b.PART\n4=/lib/d.PART\n");
  PrivateProfile::Snapshot snap = profile.snapshot();
  std::vector<std::string> list;
  for (int n = 1;; ++n) {
    std::string value = snap.read("DEVLIBS", std::to_string(n), "");
    if (value.empty()) break;
    list.push_back(value);
  }
  EXPECT_EQ(list, (std::vector<std::string>{"/lib/a.PART", "/lib/b.PART"}));
  EXPECT_EQ(profile.find("devlibs", "3"), std::nullopt);
  EXPECT_EQ(profile.find("devlibs", "4"), "/lib/d.PART");
}

// ---- reading once ----------------------------------------------------------

// One command reads some twenty keys, each through a fresh reader; the file is
// parsed once for all of them while it stays unchanged.
TEST_F(PrivateProfileTest, UnchangedFileIsParsedOnceForManyReads) {
  // Each of the 25 rounds makes five lookups, one of them through a fresh PrivateProfile on the
  // same path. The count rising by exactly one means the first lookup parses and the other 124
  // reuse that parse, so the parse is shared across instances on the same path.
  PrivateProfile profile = profileWith("[Tavro2K]\nLibDir=/lib\n[DEVLIBS]\n1=a.PART\n2=b.PART\n[INHOUSE]\nEnabled=1\n");
  // parseCount counts for the whole process, so only its rise across the loop is measured.
  const std::size_t before = PrivateProfile::parseCount();
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(profile.read("tavro2k", "LIBDIR", ""), "/lib");
    EXPECT_EQ(PrivateProfile(iniPath()).find("DEVLIBS", "3"), std::nullopt);
    EXPECT_EQ(profile.snapshot().read("DevLibs", "2", ""), "b.PART");
    EXPECT_EQ(profile.keys("DEVLIBS").size(), 2u);
    EXPECT_EQ(profile.sections().size(), 3u);
  }
  EXPECT_EQ(PrivateProfile::parseCount() - before, 1u);
}

// The stat fields of path.
struct stat statOf(const fs::path& path) {
  // Zeroed so the returned fields are defined even when stat fails and the expectation has
  // recorded it.
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// Sets the modification time of path back to that of old.
void setModified(const fs::path& path, const struct stat& old) {
  // utimensat takes the access time first, then the modification time, and with flag 0 it follows
  // symbolic links; both are set back to old's values.
  const struct timespec times[2] = {old.st_atim, old.st_mtim};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// One way another program can change the profile between two reads, paired with the value of k in
// [S] that must follow.
struct OtherWriter {
  const char* name;
  // Changes the file at path (which holds "[S]\nk=old\n") as another program would.
  void (*change)(const fs::path& path);
  std::optional<std::string> expected;  // k of [S] afterwards
};

// Another suite module changes the profile between two reads, in place or by
// renaming a new file over it; even when size and modification time stay
// as they were, the next read sees the change.
TEST_F(PrivateProfileTest, ChangeByAnotherWriterIsSeenByTheNextRead) {
  // new, NEW and Old have the length of old, so the size stays put. The OldTime writers also
  // restore the modification time, and the renaming one gives the path a new inode.
  // ThroughAnotherReader spells s and K in other case, which still name the same key, and after
  // Removed find gives nothing.
  const std::vector<OtherWriter> writers{
      {"LongerInPlace", [](const fs::path& p) { TempFolder::writeFile(p, "[S]\nk=longer\n"); }, "longer"},
      {"SameSizeInPlace", [](const fs::path& p) { TempFolder::writeFile(p, "[S]\nk=new\n"); }, "new"},
      {"SameSizeInPlaceOldTime",
       [](const fs::path& p) {
         const struct stat old = statOf(p);
         TempFolder::writeFile(p, "[S]\nk=NEW\n");
         // Comes after the write, since the write itself stamps a new modification time.
         setModified(p, old);
       },
       "NEW"},
      {"SameSizeRenamedOverOldTime",
       [](const fs::path& p) {
         const struct stat old = statOf(p);
         // The new file sits beside the profile, so the rename stays within one folder and
         // replaces the profile in one step.
         const fs::path next = p.string() + ".new";
         TempFolder::writeFile(next, "[S]\nk=Old\n");
         setModified(next, old);
         fs::rename(next, p);
       },
       "Old"},
      {"ThroughAnotherReader", [](const fs::path& p) { ASSERT_TRUE(PrivateProfile(p).write("s", "K", "other")); },
       "other"},
      {"Removed", [](const fs::path& p) { fs::remove(p); }, std::nullopt},
  };
  for (const OtherWriter& writer : writers) {
    SCOPED_TRACE(writer.name);
    // Each writer starts from the same content, which also brings the file back after the Removed
    // writer.
    PrivateProfile profile = profileWith("[S]\nk=old\n");
    // This read parses the original content, so the finds below check that the change is noticed
    // after a parse already exists.
    ASSERT_EQ(profile.find("S", "k"), "old");
    const PrivateProfile::Snapshot before = profile.snapshot();
    writer.change(iniPath());
    EXPECT_EQ(profile.find("S", "k"), writer.expected);
    EXPECT_EQ(profile.snapshot().find("s", "K"), writer.expected);
    EXPECT_EQ(before.find("S", "k"), "old");  // a snapshot stays as it was taken
    // Parsed once more at most, however often it is read afterwards.
    const std::size_t parsed = PrivateProfile::parseCount();
    // parsed is taken after the two reads above have picked up the change, so these ten finds must
    // reuse that parse.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(profile.find("S", "k"), writer.expected);
    EXPECT_EQ(PrivateProfile::parseCount(), parsed);
  }
}

// A large section keeps the reader's rules: keys without case, the first of
// equal keys wins, quotes dropped, keys in file order, a repeated section not
// merged.
TEST_F(PrivateProfileTest, LargeSectionKeepsTheReadingRules) {
  // Every seventh key is repeated below as KEY<i>=late, after all the first spellings. The sampled
  // i are 0, 1000 and so on to 19000; of these, 0, 7000 and 14000 are multiples of seven, so they
  // check that the first value v<i> still beats late.
  constexpr int kKeys = 20000;
  std::string content = "[Bulk]\n";
  for (int i = 0; i < kKeys; ++i) content += "Key" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"\n";
  for (int i = 0; i < kKeys; i += 7) content += "KEY" + std::to_string(i) + "=late\n";
  // The repeated [BULK] copy holds extra, which lookups in Bulk must not see.
  content += "[Other]\nx=1\n[BULK]\nextra=2\n";
  PrivateProfile profile = profileWith(content);
  const PrivateProfile::Snapshot snap = profile.snapshot();
  for (int i = 0; i < kKeys; i += 1000) {
    EXPECT_EQ(snap.find("bulk", "key" + std::to_string(i)), "v" + std::to_string(i)) << i;
    EXPECT_EQ(profile.read("BULK", "kEy" + std::to_string(i), ""), "v" + std::to_string(i)) << i;
  }
  EXPECT_EQ(snap.find("Bulk", "extra"), std::nullopt);
  const std::vector<std::string> keys = snap.keys("bulk");
  // Exactly 20000: neither the KEY duplicates nor extra from the second copy are listed.
  ASSERT_EQ(keys.size(), static_cast<std::size_t>(kKeys));
  EXPECT_EQ(keys.front(), "Key0");
  EXPECT_EQ(keys.back(), "Key" + std::to_string(kKeys - 1));
  // Sections keep the spelling of their first appearance, and BULK is not listed a second time.
  EXPECT_EQ(snap.sections(), (std::vector<std::string>{"Bulk", "Other"}));
}

// ---- writing ---------------------------------------------------------------

struct WriteCase {
  const char* name;
  std::optional<std::string> before;  // std::nullopt: no file yet
  const char* section;
  const char* key;
  std::optional<std::string> value;  // std::nullopt: remove the key
  // The exact bytes the file must hold after the write.
  std::string after;
  friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class PrivateProfileWriteTest : public PrivateProfileTest, public testing::WithParamInterface<WriteCase> {};

// After the write, find must return the written value, or std::nullopt after a removal.
TEST_P(PrivateProfileWriteTest, RewritesOnlyWhatChanges) {
  const WriteCase& c = GetParam();
  if (c.before) TempFolder::writeFile(iniPath(), *c.before);
  PrivateProfile profile(iniPath());
  std::optional<std::string_view> value;
  // The view points into the test parameter's string, which outlives this test body.
  if (c.value) value = *c.value;
  ASSERT_TRUE(profile.write(c.section, c.key, value));
  EXPECT_EQ(TempFolder::readFile(iniPath()), c.after);
  EXPECT_EQ(profile.find(c.section, c.key), c.value);
}

// A profile with a comment line, blank lines, a padded key line, backslashes in a value and CRLF
// ends throughout.
const std::string kCommentedCrLf =
    "; suite profile\r\n\r\n[Tavro2K]\r\nJobDir = C:\\KOV\\JOB\r\n  LibDir =  /old/lib\r\n"
    "SysDir=/sys\r\n\r\n[INHOUSE]\r\nEnabled=0\r\n";

// Replacing a value keeps everything before it, so "  LibDir =  " stays. A new key goes after the
// section's last key line, ahead of blank or comment lines. A new section is appended after one
// blank line, not doubled when the file already ends blank. New lines copy the file's line end, or
// LF when it has none. Removal drops every equal key, in that section only. Values with outer
// blanks or quotes are written in double quotes, and a value that already reads as equal leaves
// its line alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateProfileWriteTest,
    testing::Values(
        WriteCase{"ReplaceKeepsOtherLinesAndLayout", kCommentedCrLf, "TAVRO2K", "libdir", "/new/lib",
                  "; suite profile\r\n\r\n[Tavro2K]\r\nJobDir = C:\\KOV\\JOB\r\n  LibDir =  /new/lib\r\n"
                  "SysDir=/sys\r\n\r\n[INHOUSE]\r\nEnabled=0\r\n"},
        WriteCase{"NewKeyEndOfItsSectionCrLf", kCommentedCrLf, "Tavro2K", "ZELcml", "/zel",
                  "; suite profile\r\n\r\n[Tavro2K]\r\nJobDir = C:\\KOV\\JOB\r\n  LibDir =  /old/lib\r\n"
                  "SysDir=/sys\r\nZELcml=/zel\r\n\r\n[INHOUSE]\r\nEnabled=0\r\n"},
        WriteCase{"NewSectionAtFileEndCrLf", kCommentedCrLf, "DEVLIBS", "1", "/lib/a.PART",
                  kCommentedCrLf + "\r\n[DEVLIBS]\r\n1=/lib/a.PART\r\n"},
        WriteCase{"RemoveKeepsOtherLines", kCommentedCrLf, "tavro2k", "JOBDIR", std::nullopt,
                  "; suite profile\r\n\r\n[Tavro2K]\r\n  LibDir =  /old/lib\r\n"
                  "SysDir=/sys\r\n\r\n[INHOUSE]\r\nEnabled=0\r\n"},
        WriteCase{"ReplaceFirstDuplicate", "[S]\nk=1\nK=2\n", "S", "k", "9", "[S]\nk=9\nK=2\n"},
        WriteCase{"RemoveEveryDuplicateOfTheSection", "[S]\nk=1\nK=2\nj=3\n", "S", "k", std::nullopt, "[S]\nj=3\n"},
        WriteCase{"RemoveOnlyFromThatSection", "[A]\nx=1\n[B]\nx=2\n", "A", "x", std::nullopt, "[A]\n[B]\nx=2\n"},
        WriteCase{"RemoveMissingKeyChangesNothing", "[A]\nx=1\n", "A", "y", std::nullopt, "[A]\nx=1\n"},
        WriteCase{"RemoveFromMissingSectionChangesNothing", "[A]\nx=1\n", "B", "x", std::nullopt, "[A]\nx=1\n"},
        WriteCase{"NewKeyBeforeBlankAndComment", "[A]\nx=1\n\n; about B\n[B]\ny=2\n", "A", "z", "3",
                  "[A]\nx=1\nz=3\n\n; about B\n[B]\ny=2\n"},
        WriteCase{"NewKeyInEmptySectionWithoutLineEnd", "[A]", "a", "z", "3", "[A]\nz=3\n"},
        WriteCase{"NewKeyInFirstOfRepeatedSections", "[A]\nx=1\n[B]\n[A]\ny=2\n", "A", "y", "3",
                  "[A]\nx=1\ny=3\n[B]\n[A]\ny=2\n"},
        WriteCase{"NewSectionAfterLastLineWithoutLineEnd", "[A]\nx=1", "New", "k", "v", "[A]\nx=1\n\n[New]\nk=v\n"},
        WriteCase{"NewSectionAfterTrailingBlankLine", "[A]\nx=1\n\n", "New", "k", "v", "[A]\nx=1\n\n[New]\nk=v\n"},
        WriteCase{"NewFile", std::nullopt, "KOVEXPLR", "LOCK_TB", "1", "[KOVEXPLR]\nLOCK_TB=1\n"},
        WriteCase{"BomKept", std::string(kBom) + "[A]\nx=1\n", "A", "x", "2", std::string(kBom) + "[A]\nx=2\n"},
        WriteCase{"SpellingOfFileKept", "[Tavro2K]\nLibDir=a\n", "TAVRO2K", "LIBDIR", "b", "[Tavro2K]\nLibDir=b\n"},
        WriteCase{"EmptyValue", "[A]\nx=1\n", "A", "x", "", "[A]\nx=\n"},
        WriteCase{"PaddedValueQuoted", "[A]\n", "A", "x", " padded ", "[A]\nx=\" padded \"\n"},
        WriteCase{"QuotedValueQuotedAgain", "[A]\n", "A", "x", "'q'", "[A]\nx=\"'q'\"\n"},
        WriteCase{"SameValueLeavesLineAlone", "[A]\nx =  1   \n", "A", "x", "1", "[A]\nx =  1   \n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// Each value goes to its own numbered key of [Values] and must read back byte for byte, both live
// and from a snapshot. The values cover outer blanks, quotes of both kinds, an = sign, text that
// looks like a comment or a section header, backslashes and UTF-8.
TEST_F(PrivateProfileTest, WrittenValuesReadBackUnchanged) {
  const std::vector<std::string> values{
      "",    "plain",        " lead",           "trail ",         "\"quoted\"",          "'single'", "\"", "'a\"",
      "a=b", "; not a note", "[not a section]", "C:\\KOV\\LIB\\", "\xC3\x84\xE6\x97\xA5"};
  // No file exists yet, so the first write creates it.
  PrivateProfile profile(iniPath());
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_TRUE(profile.write("Values", std::to_string(i), values[i])) << i;
  }
  PrivateProfile::Snapshot snap = profile.snapshot();
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(profile.find("values", std::to_string(i)), values[i]) << i;
    EXPECT_EQ(snap.find("values", std::to_string(i)), values[i]) << i;
  }
}

struct RejectedWrite {
  const char* name;
  const char* section;
  const char* key;
  const char* value;
  friend void PrintTo(const RejectedWrite& c, std::ostream* os) { *os << c.name; }
};

class PrivateProfileRejectTest : public PrivateProfileTest, public testing::WithParamInterface<RejectedWrite> {};

// A rejected write returns false and leaves the file's bytes as they were.
TEST_P(PrivateProfileRejectTest, NamesAndValuesThatCannotBeStoredFailWithoutChange) {
  const RejectedWrite& c = GetParam();
  const std::string before = "[A]\nx=1\n";
  PrivateProfile profile = profileWith(before);
  EXPECT_FALSE(profile.write(c.section, c.key, c.value));
  EXPECT_EQ(TempFolder::readFile(iniPath()), before);
}

// None of these could be read back as given. Under the read rules, a key x=y would read as key x
// with the value y=v. A blank around a key would be trimmed, a leading ; makes the line a comment,
// and a line break splits the line.
INSTANTIATE_TEST_SUITE_P(Cases, PrivateProfileRejectTest,
                         testing::Values(RejectedWrite{"EmptySection", "", "x", "v"},
                                         RejectedWrite{"EmptyKey", "A", "", "v"},
                                         RejectedWrite{"KeyWithEquals", "A", "x=y", "v"},
                                         RejectedWrite{"KeyWithBlankAround", "A", " x", "v"},
                                         RejectedWrite{"KeyLooksLikeComment", "A", ";x", "v"},
                                         RejectedWrite{"SectionWithLineBreak", "A\nB", "x", "v"},
                                         RejectedWrite{"ValueWithLineBreak", "A", "x", "one\r\ntwo"}),
                         [](const testing::TestParamInfo<RejectedWrite>& info) {
                           return std::string(info.param.name);
                         });

// Four paths that cannot hold a file: a directory, a child of a plain file, a file in a folder
// that does not exist, and an empty path.
TEST_F(PrivateProfileTest, WriteFailsWhereNoFileCanBeWritten) {
  fs::create_directory(folder_ / "folder.ini");
  TempFolder::writeFile(folder_ / "plain", "x");
  const std::vector<fs::path> unwritable{folder_ / "folder.ini", folder_ / "plain" / "child.ini",
                                         folder_ / "missing" / "p.ini", fs::path()};
  for (const fs::path& path : unwritable) {
    PrivateProfile profile(path);
    EXPECT_FALSE(profile.write("A", "x", "1")) << path;
  }
  // A profile path naming a folder cannot have keys removed either.
  EXPECT_FALSE(PrivateProfile(folder_ / "folder.ini").removeKey("A", "x"));
  // Failure changes nothing in the folder: the directory stays, the missing folder is not created,
  // and folder.ini and plain remain the only two entries.
  EXPECT_TRUE(fs::is_directory(folder_ / "folder.ini"));
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
  // No temporary file is left behind by the failed attempts.
  EXPECT_EQ(folderEntries().size(), 2u);
}

TEST_F(PrivateProfileTest, WriteFailsInReadOnlyFolder) {
  // The superuser passes permission checks, so a read-only folder would not stop the write.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  PrivateProfile profile = profileWith("[A]\nx=1\n");
  // Only the folder loses write permission and the file keeps its own, so this checks a rewrite
  // that must make a new entry in the folder.
  fs::permissions(folder_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(profile.write("A", "x", "2"));
  EXPECT_FALSE(profile.removeKey("A", "x"));
  // Restored before reading back, and so the temporary folder can later be emptied and removed.
  fs::permissions(folder_.path(), fs::perms::owner_all);
  EXPECT_EQ(TempFolder::readFile(iniPath()), "[A]\nx=1\n");
}

TEST_F(PrivateProfileTest, RewriteReplacesFileAndKeepsItsMode) {
  PrivateProfile profile = profileWith("[A]\nx=1\n");
  ::chmod(iniPath().c_str(), 0640);
  struct stat before {};
  ASSERT_EQ(::stat(iniPath().c_str(), &before), 0);
  ASSERT_TRUE(profile.write("A", "x", "2"));
  struct stat after {};
  ASSERT_EQ(::stat(iniPath().c_str(), &after), 0);
  // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
  // sticky bits.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  // A new file took the old one's place (write to a temporary, then rename).
  EXPECT_NE(after.st_ino, before.st_ino);
  ASSERT_TRUE(profile.write("B", "y", "3"));
  ASSERT_EQ(::stat(iniPath().c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  // The second write appended a new section after one blank line, and the mode held again.
  EXPECT_EQ(TempFolder::readFile(iniPath()), "[A]\nx=2\n\n[B]\ny=3\n");
  // Only the profile remains, so neither write left its temporary file.
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"Tavro2K.ini"});
}

// Writing through the link must leave the link in place and change the file it points to.
TEST_F(PrivateProfileTest, WriteThroughSymbolicLinkUpdatesItsTarget) {
  fs::create_directory(folder_ / "real");
  TempFolder::writeFile(folder_ / "real" / "p.ini", "[A]\nx=1\n");
  fs::create_symlink(folder_ / "real" / "p.ini", folder_ / "link.ini");
  PrivateProfile profile(folder_ / "link.ini");
  ASSERT_TRUE(profile.write("A", "x", "2"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.ini"));
  EXPECT_EQ(TempFolder::readFile(folder_ / "real" / "p.ini"), "[A]\nx=2\n");
}

// Removing from a file that does not exist reports success and does not create the file.
TEST_F(PrivateProfileTest, RemoveKeyOnMissingFileCreatesNothing) {
  PrivateProfile profile(folder_ / "absent.ini");
  EXPECT_TRUE(profile.removeKey("A", "x"));
  EXPECT_TRUE(profile.removeSection("A"));
  EXPECT_FALSE(fs::exists(folder_ / "absent.ini"));
}

// Removing A takes both [A] and [a], each with its lines up to the next section header. So the
// blank after x=1 goes, and the blank after y=2, which belongs to [B], stays. Writing A again
// appends [A] without another blank because the file already ends with one, so repeated remove and
// write cycles give the same bytes.
TEST_F(PrivateProfileTest, RemoveSectionTakesEveryCopyWithItsLines) {
  PrivateProfile profile = profileWith("; head\n[A]\nx=1\n\n[B]\ny=2\n\n[a]\nz=3\n");
  ASSERT_TRUE(profile.removeSection("A"));
  EXPECT_EQ(TempFolder::readFile(iniPath()), "; head\n[B]\ny=2\n\n");
  EXPECT_EQ(profile.find("A", "z"), std::nullopt);
  ASSERT_TRUE(profile.removeSection("absent"));
  EXPECT_EQ(TempFolder::readFile(iniPath()), "; head\n[B]\ny=2\n\n");
  // Writing the section again does not pile up blank lines.
  ASSERT_TRUE(profile.write("A", "x", "1"));
  ASSERT_TRUE(profile.removeSection("A"));
  ASSERT_TRUE(profile.write("A", "x", "1"));
  EXPECT_EQ(TempFolder::readFile(iniPath()), "; head\n[B]\ny=2\n\n[A]\nx=1\n");
  PrivateProfile directory(folder_.path());
  // A directory path cannot be rewritten, so removeSection reports failure there.
  EXPECT_FALSE(directory.removeSection("A"));
}

// Removing the old keys before writing the shorter list leaves no 3=c behind. The emptied
// [DEVLIBS] header stays, so the new keys go back under it, ahead of [SCHLIBS].
TEST_F(PrivateProfileTest, ShorterListLeavesNoSurplusKeys) {
  PrivateProfile profile = profileWith("[DEVLIBS]\n1=a\n2=b\n3=c\n[SCHLIBS]\n1=s\n");
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(profile.removeKey("DEVLIBS", std::to_string(i)));
  ASSERT_TRUE(profile.write("DEVLIBS", "1", "c"));
  ASSERT_TRUE(profile.write("DEVLIBS", "2", "a"));
  EXPECT_EQ(TempFolder::readFile(iniPath()), "[DEVLIBS]\n1=c\n2=a\n[SCHLIBS]\n1=s\n");
}

// ---- verbatim values --------------------------------------------------------

struct VerbatimCase {
  const char* name;
  std::optional<std::string> before;  // std::nullopt: no file yet
  std::string after;                  // after writing "Number" of [S] as " 12"
  friend void PrintTo(const VerbatimCase& c, std::ostream* os) { *os << c.name; }
};

class PrivateProfileVerbatimTest : public PrivateProfileTest, public testing::WithParamInterface<VerbatimCase> {};

// The option tables' count is written "Number= 12" as the suite's modules do:
// not quoted, whatever blanks the line had behind "=".
TEST_P(PrivateProfileVerbatimTest, TextStandsRightAfterTheEqualsSign) {
  const VerbatimCase& c = GetParam();
  if (c.before) TempFolder::writeFile(iniPath(), *c.before);
  PrivateProfile profile(iniPath());
  // The text goes right after = without quotes, even though its leading blank would make write
  // quote it; s and NUMBER match [S] and Number without case.
  ASSERT_TRUE(profile.writeVerbatim("s", "NUMBER", " 12"));
  EXPECT_EQ(TempFolder::readFile(iniPath()), c.after);
  // Reading trims the blank, so the verbatim " 12" reads as 12.
  EXPECT_EQ(profile.find("S", "Number"), "12");
  // A value that would end the line is refused without a change.
  EXPECT_FALSE(profile.writeVerbatim("S", "Number", " 1\r2"));
  EXPECT_EQ(TempFolder::readFile(iniPath()), c.after);
}

// A new file takes the spelling given. An existing line keeps its own key spelling and the blanks
// before =, while everything after = is replaced, a quoted form or trailing blanks included. Each
// line keeps its CRLF or lone CR end.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateProfileVerbatimTest,
    testing::Values(VerbatimCase{"NewFile", std::nullopt, "[s]\nNUMBER= 12\n"},
                    VerbatimCase{"NewKeyAtSectionEnd", "[S]\n1=a\n\n[T]\n", "[S]\n1=a\nNUMBER= 12\n\n[T]\n"},
                    VerbatimCase{"QuotedFormReplaced", "[S]\nNumber=\" 12\"\n1=a\n", "[S]\nNumber= 12\n1=a\n"},
                    VerbatimCase{"BlanksBehindEqualsReplaced", "[S]\nNumber =   5  \n", "[S]\nNumber = 12\n"},
                    VerbatimCase{"SameTextLeavesLineAlone", "[S]\nNumber= 12\n", "[S]\nNumber= 12\n"},
                    VerbatimCase{"LineEndKept", "[S]\r\nNumber=5\r\n1=a\r", "[S]\r\nNumber= 12\r\n1=a\r"}),
    [](const testing::TestParamInfo<VerbatimCase>& info) { return std::string(info.param.name); });

// ---- line ends -------------------------------------------------------------

// Every key the profile holds, as "section/key" -> value, through the snapshot.
std::map<std::string, std::string> allKeys(const PrivateProfile& profile) {
  std::map<std::string, std::string> keys;
  // One snapshot serves every read, so all values come from the same parse; names are spelled as
  // sections and keys report them.
  const PrivateProfile::Snapshot snap = profile.snapshot();
  for (const std::string& section : snap.sections()) {
    for (const std::string& key : snap.keys(section)) keys[section + "/" + key] = snap.read(section, key, "");
  }
  return keys;
}

// Files from old editors end their lines with a lone CR. A write that did not
// take it for a line end reported success but could not be read back, or
// changed another key.
TEST_F(PrivateProfileTest, LoneCrEndsALineForReaderAndWriter) {
  // The file holds only a section header ended by a lone CR, and the new key line must follow with
  // the same lone CR.
  PrivateProfile onlySection = profileWith("[Tavro2K]\r");
  ASSERT_TRUE(onlySection.write("Tavro2K", "LibDir", "/lib"));
  EXPECT_EQ(onlySection.find("Tavro2K", "LibDir"), "/lib");
  EXPECT_EQ(TempFolder::readFile(iniPath()), "[Tavro2K]\rLibDir=/lib\r");

  // Here only the last line ends with a lone CR, after a CRLF line; adding section B must leave k
  // readable and make z readable.
  PrivateProfile lastLineCr = profileWith("[A]\r\nk=1\r");
  ASSERT_TRUE(lastLineCr.write("B", "z", "2"));
  EXPECT_EQ(allKeys(lastLineCr), (std::map<std::string, std::string>{{"A/k", "1"}, {"B/z", "2"}}));
}

struct LineEndMix {
  const char* name;
  std::vector<std::string> ends;  // line ends in turn, the last line's aside
};

// One write to apply to each built file; section and key also form the section/key name checked in
// the map.
struct KeyChange {
  const char* name;
  const char* section;
  const char* key;
  std::optional<std::string> value;  // std::nullopt: remove
};

// A write in a file of any mix of line ends reads back, leaves every other key
// as it was and keeps the other lines byte for byte, in order.
TEST_F(PrivateProfileTest, WritesInAnyMixOfLineEndsKeepTheOtherKeysAndLines) {
  // Seven lines: a comment, two sections and a blank line between them.
  const std::vector<std::string> lines{"; suite profile", "[A]", "a=1", "k=2", "", "[B]", "b=3"};
  const std::map<std::string, std::string> keysBefore{{"A/a", "1"}, {"A/k", "2"}, {"B/b", "3"}};
  // Five mixes, four last-line ends and five changes give 100 profiles, each written fresh from
  // the same lines.
  const std::vector<LineEndMix> mixes{
      {"LF", {"\n"}}, {"CRLF", {"\r\n"}}, {"CR", {"\r"}}, {"CRThenLF", {"\r", "\n"}}, {"CRLFThenCR", {"\r\n", "\r"}}};
  const std::vector<std::pair<const char*, std::string>> lastEnds{
      {"LF", "\n"}, {"CRLF", "\r\n"}, {"CR", "\r"}, {"None", ""}};
  const std::vector<KeyChange> changes{{"Replace", "A", "k", "9"},
                                       {"NewKeyInFirstSection", "A", "n", "7"},
                                       {"NewKeyInLastSection", "B", "n", "7"},
                                       {"NewSection", "C", "c", "5"},
                                       {"Remove", "A", "a", std::nullopt}};
  for (const LineEndMix& mix : mixes) {
    for (const auto& [lastName, lastEnd] : lastEnds) {
      std::vector<std::string> ends;
      std::string content;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // Ends cycle by line index. For example, CRLFThenCR with last end None gives CRLF, CR,
        // CRLF, CR, CRLF, CR, and then nothing for the seventh line.
        ends.push_back(i + 1 == lines.size() ? lastEnd : mix.ends[i % mix.ends.size()]);
        content += lines[i] + ends.back();
      }
      for (const KeyChange& change : changes) {
        SCOPED_TRACE(std::string(mix.name) + " lines, last " + lastName + ", " + change.name);
        PrivateProfile profile = profileWith(content);
        // Asserted first, since the reader must parse every mix correctly before the write can be
        // judged.
        ASSERT_EQ(allKeys(profile), keysBefore);
        std::optional<std::string_view> value;
        if (change.value) value = *change.value;
        ASSERT_TRUE(profile.write(change.section, change.key, value));

        // The expected keys are the old ones, with only the changed key set or erased.
        std::map<std::string, std::string> expected = keysBefore;
        const std::string name = std::string(change.section) + "/" + change.key;
        if (change.value) {
          expected[name] = *change.value;
        } else {
          expected.erase(name);
        }
        EXPECT_EQ(allKeys(profile), expected);
        EXPECT_EQ(profile.find(change.section, change.key), change.value);

        // The lines the write did not touch, with their ends, in their order.
        const std::string after = TempFolder::readFile(iniPath());
        // Lines starting with the changed key and = may be rewritten or gone. Empty lines are
        // skipped because their bytes are only a line end that could match anywhere. Every other
        // line, with its own end, must turn up after the previous match, which checks the order
        // too.
        const std::string changed = std::string(change.key) + "=";
        std::size_t at = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
          if (lines[i].empty() || lines[i].rfind(changed, 0) == 0) continue;
          const std::string kept = lines[i] + ends[i];
          const std::size_t found = after.find(kept, at);
          ASSERT_NE(found, std::string::npos)
              << testing::PrintToString(kept) << " in " << testing::PrintToString(after);
          at = found + kept.size();
        }
      }
    }
  }
}

}  // namespace
}  // namespace kov::support

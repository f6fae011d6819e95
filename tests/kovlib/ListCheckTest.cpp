// kovlib list and check on the libraries of a sample workspace.
#include <gtest/gtest.h>

#include <fstream>

#include "KovlibTestSupport.h"
#include "kernel/LibraryFile.h"
#include "kernel/store/LibHeader.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;

const char* const kSep = "\xC2\x80";

// Opens the file read-only as the given kind and returns its entries. If the open or the listing
// fails, it records a non-fatal failure tagged with the path and returns an empty vector, so the
// caller's size assertion fails instead of the test crashing.
std::vector<kov::kernel::LibEntryInfo> listing(const fs::path& file, kov::kernel::LibType type) {
  auto lib = kov::kernel::LibraryFile::open(file.string(), type, kov::kernel::LibraryFile::Mode::Read);
  EXPECT_TRUE(lib) << file;
  if (!lib) return {};
  auto l = lib->list();
  EXPECT_TRUE(l) << file;
  return l ? *l : std::vector<kov::kernel::LibEntryInfo>{};
}

// Rebuilds a description from tab columns: cols[from] onward joined with kSep, with no separator
// before the first. For example, {"1","R1","a","b"} from 2 gives "a" kSep "b", and a `from` at or
// past the end gives "".
std::string joined(const std::vector<std::string>& cols, size_t from) {
  std::string s;
  for (size_t i = from; i < cols.size(); ++i) s += (i > from ? kSep : "") + cols[i];
  return s;
}

// Every object line: index, name, then the description split as the explorer splits it.
void expectObjectLines(const std::vector<std::string>& lines, const std::vector<kov::kernel::LibEntryInfo>& objects,
                       bool element, size_t firstIndex) {
  // Line i shows object number firstIndex + i, counted from 1, so it is checked against
  // objects[index - 1].
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto cols = splitTabs(lines[i]);
    const size_t index = firstIndex + i;
    // An ASSERT here returns from this helper only, so the calling test goes on to its next case.
    ASSERT_GE(cols.size(), 3u) << lines[i];
    EXPECT_EQ(cols[0], std::to_string(index));
    // Keeps objects[index - 1] inside the vector when the output has more lines than the library
    // has objects.
    ASSERT_LE(index, objects.size());
    const kov::kernel::LibEntryInfo& o = objects[index - 1];
    EXPECT_EQ(cols[1], o.name);
    // An element's first description column, its package, joins the rest with a plain space; only
    // the ten fields after it use kSep.
    if (element) {
      ASSERT_EQ(cols.size(), 13u) << lines[i];  // index, name, package, ten fields
      EXPECT_EQ(cols[2] + " " + joined(cols, 3), o.description);
    } else {
      // For any other kind, every column after the name is rejoined with kSep.
      EXPECT_EQ(joined(cols, 2), o.description);
    }
  }
}

TEST_F(KovlibTest, ListPagesThroughTheBulkLibrary) {
  const fs::path bulk = sample("ws") / "LIB/BULK.PART";
  const auto objects = listing(bulk, kov::kernel::LibType::Element);
  // The page ranges below are worked out for exactly 120 objects.
  ASSERT_EQ(objects.size(), 120u);
  struct Case {
    std::vector<std::string> args;
    size_t first, last;
  };
  // Each case holds the extra arguments and the 1-based objects the page should show. The default
  // of 50 a page gives 3 pages: page 9 clamps to 3 (101..120) and page 0 to 1. A per-page of 0
  // lists everything, and 7 a page on page 2 gives 8..14.
  const Case cases[] = {
      {{}, 1, 50},
      {{"--page", "2"}, 51, 100},
      {{"--page", "3"}, 101, 120},
      {{"--page", "3", "--per-page", "50"}, 101, 120},
      {{"--page", "9"}, 101, 120},  // clamped to the last page
      {{"--page", "0"}, 1, 50},
      {{"--all"}, 1, 120},
      {{"--per-page", "0", "--page", "4"}, 1, 120},
      {{"--per-page", "7", "--page", "2"}, 8, 14},
      {{"--per-page", "500"}, 1, 120},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"list", bulk.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Labels every failure inside the loop with the arguments of the case.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    RunResult r = run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = r.lines();
    ASSERT_FALSE(lines.empty());
    // The first line is the library's total, whatever page is shown.
    EXPECT_EQ(lines[0], "120");
    // With the count line removed, lines[0] is the first object of the page, which is what
    // expectObjectLines expects.
    lines.erase(lines.begin());
    EXPECT_EQ(lines.size(), c.last - c.first + 1);
    expectObjectLines(lines, objects, true, c.first);
  }
}

// Pages at the edges of a library and of an empty one: the count line always,
// then exactly the objects of the (clamped) page.
TEST_F(KovlibTest, ListPagesAtTheEdges) {
  const fs::path bulk = sample("ws") / "LIB/BULK.PART";
  // A workspace sample built with zero elements, so its BULK.PART holds no objects.
  const fs::path empty = sample("empty", {"--elements", "0"}) / "LIB/BULK.PART";
  const auto objects = listing(bulk, kov::kernel::LibType::Element);
  ASSERT_EQ(objects.size(), 120u);
  struct Case {
    fs::path file;
    std::vector<std::string> args;
    size_t first, last;  // last < first: no object lines
  };
  // With 40 a page, page 4 is past the end and falls back to page 3. With 119 a page, page 2 holds
  // only object 120. With 121 a page there is a single page, so page 2 clamps to 1. A negative
  // page acts like page 1, and the largest 64-bit page clamps to the last.
  const Case cases[] = {
      {bulk, {"--per-page", "40", "--page", "1"}, 1, 40},
      {bulk, {"--per-page", "40", "--page", "3"}, 81, 120},  // a full last page
      {bulk, {"--per-page", "40", "--page", "4"}, 81, 120},  // past the end
      {bulk, {"--per-page", "1", "--page", "120"}, 120, 120},
      {bulk, {"--per-page", "1", "--page", "121"}, 120, 120},
      {bulk, {"--per-page", "119", "--page", "2"}, 120, 120},
      {bulk, {"--per-page", "121", "--page", "2"}, 1, 120},
      {bulk, {"--page", "-3"}, 1, 50},
      {bulk, {"--page", "9223372036854775807"}, 101, 120},
      {empty, {}, 1, 0},
      {empty, {"--page", "5"}, 1, 0},
      {empty, {"--per-page", "7", "--page", "2"}, 1, 0},
      {empty, {"--all"}, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"list", c.file.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(args));
    RunResult r = run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = r.lines();
    ASSERT_FALSE(lines.empty());
    // The empty library still prints its count line, "0".
    EXPECT_EQ(lines[0], c.file == empty ? "0" : "120");
    lines.erase(lines.begin());
    // Written as last + 1 - first so the empty cases (first 1, last 0) give 0 rather than wrapping
    // the unsigned subtraction.
    EXPECT_EQ(lines.size(), c.last + 1 - c.first);
    // For the empty file there are no lines, so the bulk objects passed here are never indexed.
    expectObjectLines(lines, objects, true, c.first);
  }
}

// For each kind, lists the file as named and again through a copy whose extension is lower case.
// Both runs must give one row per object with exactly 2 + fields columns.
TEST_F(KovlibTest, ListShowsEveryKindWithItsDescriptionFields) {
  const fs::path lib = sample("ws") / "LIB";
  struct Case {
    const char* file;
    kov::kernel::LibType type;
    size_t fields;  // description columns after index and name
  };
  for (const Case& c :
       {Case{"IC.PART", kov::kernel::LibType::Element, 11}, Case{"IC.SYMBOL", kov::kernel::LibType::Symbol, 4},
        Case{"IC.PACKAGE", kov::kernel::LibType::Symbol, 3}, Case{"SMD.PADSTACK", kov::kernel::LibType::Symbol, 3}}) {
    SCOPED_TRACE(c.file);
    // The library's own listing, used as the reference for names and descriptions.
    const auto objects = listing(lib / c.file, c.type);
    ASSERT_FALSE(objects.empty());
    // The extension decides the kind, in any letter case.
    fs::path lower = lib / ("lower_" + std::string(c.file));
    // Only the extension is lowered; "lower_IC.PART" becomes "lower_IC.part" and the stem keeps
    // its case.
    std::string ext = lower.extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    lower.replace_extension(ext);
    fs::copy_file(lib / c.file, lower);
    for (const fs::path& file : {lib / c.file, lower}) {
      RunResult r = run({"list", file.string(), "--all"});
      ASSERT_EQ(r.exitCode, 0) << r.err;
      auto lines = r.lines();
      ASSERT_FALSE(lines.empty());
      // The header count is the number of objects listed.
      EXPECT_EQ(lines[0], std::to_string(lines.size() - 1));
      // The run lists every object the library itself reports, not just a count that agrees with
      // itself.
      EXPECT_EQ(lines.size() - 1, objects.size());
      lines.erase(lines.begin());
      // Each row has exactly index, name and the kind's description columns; IC.PART's 11 are the
      // package plus ten fields.
      for (const std::string& l : lines) EXPECT_EQ(splitTabs(l).size(), 2 + c.fields) << l;
      expectObjectLines(lines, objects, c.type == kov::kernel::LibType::Element, 1);
    }
  }
}

// Keeps the first two thirds of the bytes, using integer arithmetic (3000 bytes become 2000) and
// overwriting any earlier copy at `to`.
void truncateCopy(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::resize_file(to, fs::file_size(to) * 2 / 3);
}

// A copy whose header counts `count` objects: both header copies re-encoded
// with that count (and intact checksums), so the count in effect disagrees with
// the objects the library holds.
void copyWithHeaderCount(const fs::path& from, const fs::path& to, uint32_t count) {
  namespace libfmt = kov::kernel::libfmt;
  std::string bytes = readBytes(from);
  // The file must be longer than two headers before either header is decoded in place.
  ASSERT_GT(bytes.size(), 2 * libfmt::kHeaderSize);
  // Both header copies are rewritten with the new count, so neither one still holds the true
  // count.
  for (const uint64_t at : {libfmt::kHeaderA, libfmt::kHeaderB}) {
    auto* copy = reinterpret_cast<unsigned char*>(bytes.data() + at);
    std::optional<kov::kernel::LibHeader> header = kov::kernel::LibHeader::decode(copy);
    // A header that does not decode stops the helper before anything is written to `to`.
    ASSERT_TRUE(header.has_value());
    header->count = count;
    header->encode(copy);
  }
  // Writes the whole patched buffer, replacing any file at `to`.
  std::ofstream(to, std::ios::binary) << bytes;
}

TEST_F(KovlibTest, ListRefusesFilesItCannotTrust) {
  const fs::path lib = sample("ws") / "LIB";
  const auto bulk = listing(lib / "BULK.PART", kov::kernel::LibType::Element);
  ASSERT_EQ(bulk.size(), 120u);
  // The explorer reads the count by itself: a page by another count is refused
  // even where the page itself could be read.
  copyWithHeaderCount(lib / "BULK.PART", tmp_ / "MORE.PART", 121);
  // The counts are one above, one below and the largest 32-bit value, against 120 real objects.
  copyWithHeaderCount(lib / "BULK.PART", tmp_ / "FEWER.PART", 119);
  copyWithHeaderCount(lib / "BULK.PART", tmp_ / "HUGE.PART", 0xFFFFFFFFu);
  truncateCopy(lib / "IC.PART", tmp_ / "CUT.PART");
  // The bytes of a symbol library under an element extension, and below an element library under
  // an extension that names no kind.
  fs::copy_file(lib / "IC.SYMBOL", tmp_ / "SYMBOLS.PART");
  fs::copy_file(lib / "IC.PART", tmp_ / "IC.TXT");
  { std::ofstream(tmp_ / "TINY.PART") << "KOV"; }
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  // Exit 1 is for files that are missing, cut short, of the wrong kind or miscounted. Exit 2 is
  // for requests that are malformed: no path, --all together with --per-page, a negative per-page,
  // or an unknown verb.
  const Case cases[] = {
      {{"list", (tmp_ / "MISSING.PART").string()}, 1},
      {{"list", (tmp_ / "CUT.PART").string()}, 1},
      {{"list", (tmp_ / "TINY.PART").string()}, 1},
      {{"list", (tmp_ / "SYMBOLS.PART").string()}, 1},  // a symbol library under an element name
      {{"list", (tmp_ / "IC.TXT").string()}, 1},
      {{"list", (tmp_ / "MORE.PART").string()}, 1},
      {{"list", (tmp_ / "FEWER.PART").string(), "--page", "1"}, 1},
      {{"list", (tmp_ / "HUGE.PART").string(), "--page", "3"}, 1},
      {{"list"}, 2},
      {{"list", (lib / "IC.PART").string(), "--all", "--per-page", "5"}, 2},
      {{"list", (lib / "IC.PART").string(), "--per-page", "-1"}, 2},
      {{"frobnicate"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    RunResult r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    // A refusal prints nothing to stdout, only an error message to stderr.
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.err.empty());
  }
}

TEST_F(KovlibTest, CheckReportsEveryFileAndFailsOnAnyFault) {
  const fs::path lib = sample("ws") / "LIB";
  std::vector<std::string> all{"check"};
  // Leaves out files with the exact extension ".abd", since the comparison is case-sensitive, and
  // checks every other file in the folder.
  for (const auto& entry : fs::directory_iterator(lib))
    if (entry.path().extension() != ".abd") all.push_back(entry.path().string());
  // At least twelve libraries, plus the "check" verb.
  ASSERT_GE(all.size(), 13u);
  RunResult ok = run(all);
  EXPECT_EQ(ok.exitCode, 0) << ok.out;
  const auto lines = ok.lines();
  // One report line per file, in argument order.
  ASSERT_EQ(lines.size(), all.size() - 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& file = all[i + 1];
    // Listing one object a page is enough to get the count line, which is lines()[0].
    RunResult list = run({"list", file, "--per-page", "1"});
    ASSERT_EQ(list.exitCode, 0) << file;
    // Each report has the form "OK <path> (<count> objects)", and the count matches what list
    // prints.
    EXPECT_EQ(lines[i], "OK " + file + " (" + list.lines().at(0) + " objects)");
  }

  const fs::path cut = tmp_ / "CUT.PACKAGE";
  truncateCopy(lib / "IC.PACKAGE", cut);
  const std::string good = (lib / "IC.PACKAGE").string();
  // The damaged file comes first, so the good one shows that check goes on after a fault; any
  // fault makes the exit code 1.
  RunResult mixed = run({"check", cut.string(), good});
  EXPECT_EQ(mixed.exitCode, 1);
  const auto mixedLines = mixed.lines();
  ASSERT_EQ(mixedLines.size(), 2u);
  // rfind(prefix, 0) == 0 tests that the line starts with the prefix; the next check requires a
  // reason after it.
  EXPECT_EQ(mixedLines[0].rfind("FAULT " + cut.string() + ": ", 0), 0u) << mixedLines[0];
  EXPECT_GT(mixedLines[0].size(), ("FAULT " + cut.string() + ": ").size());
  EXPECT_EQ(mixedLines[1].rfind("OK " + good + " (", 0), 0u) << mixedLines[1];
}

}  // namespace
}  // namespace kovlib_test

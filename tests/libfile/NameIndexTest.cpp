// The name index of a library file: listings and ranges read through it stay
// in the order of a full sort, through saves, renames and deletes after it,
// rewrites, files written without it and a damaged index.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "LibTestUtil.h"
#include "kernel/store/Crc32.h"
#include "kernel/store/Endian.h"
#include "kernel/store/LibName.h"

namespace kov::kernel {
namespace {

using Mode = LibraryFile::Mode;

uint64_t load64(const std::string& b, uint64_t at) { return le::load64(b.data() + at); }
void store64(std::string& b, uint64_t at, uint64_t v) { le::store64(b.data() + at, v); }

// The header fields of the index, from copy A.
struct IndexFields {
  uint64_t logEnd, orderAt, tailStart, capacity;
};
IndexFields fieldsOf(const std::string& path) {
  std::string b = readBytes(path);
  return {load64(b, 32), load64(b, 76), load64(b, 84), load64(b, 24)};
}

// Names whose order tests the prefixes (ties over the first 16 bytes), the
// case-blind order with ties by bytes, and bytes above 0x7F.
std::vector<std::string> trickyNames() {
  const std::string longStem = "VERY_LONG_SHARED_PREFIX_";  // longer than the 16 sorted bytes
  std::vector<std::string> n = {"a_1",
                                "A_2",
                                "a_10",
                                "B",
                                "b0",
                                "Z",
                                "_under",
                                "0lead",
                                "~tilde",
                                "\xC3\xA4umlaut",
                                "\xC3\x84UMLAUT2",
                                "\x7F"
                                "del",
                                "mid\xFFhigh",
                                longStem + "x",
                                longStem + "X2",
                                longStem + "y",
                                longStem,
                                longStem + "a_1",
                                longStem + "A_2",
                                "ABCDEFGH",
                                "abcdefgh1",
                                "ABCDEFGHIJKLMNOP",
                                "abcdefghijklmnopq",
                                "ABCDEFGHIJKLMNOP_"};
  for (int i = 0; i < 400; ++i) n.push_back("R" + std::to_string(i * 7919 % 1000));
  return n;
}

class NameIndexTest : public TempDirTest {
 protected:
  // The model: folded name -> spelling and version.
  struct Obj {
    std::string name;
    uint32_t version;
  };
  std::map<std::string, Obj> model_;
  std::string path_ = file("I.PART");
  UnsyncedWrites unsynced_;

  void save(LibraryFile& lib, const std::string& name, uint32_t version) {
    ASSERT_TRUE(lib.save(name, elementFor(name, version))) << lib.lastError();
    model_[LibName::folded(name)] = {name, version};
  }
  void remove(LibraryFile& lib, const std::string& name) {
    ASSERT_TRUE(lib.remove(name)) << lib.lastError();
    model_.erase(LibName::folded(name));
  }
  // All objects of the model in one rewrite of the file.
  void rewriteAll(LibraryFile& lib) {
    std::vector<LibObject> all;
    for (const auto& [f, o] : model_) all.push_back(elementFor(o.name, o.version));
    ASSERT_GE(all.size(), 64u);
    ASSERT_TRUE(lib.saveMany(all)) << lib.lastError();
  }

  std::vector<std::string> sortedModel() const {
    std::vector<std::string> names;
    for (const auto& [f, o] : model_) names.push_back(o.name);
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return LibName::compare(a, b) < 0; });
    return names;
  }

  // list() and ranges of every size and edge equal the full sort of the model.
  void expectOrder(const std::string& what, bool checks = true) {
    SCOPED_TRACE(what);
    const std::vector<std::string> want = sortedModel();
    auto lib = LibraryFile::open(path_, LibType::Element, Mode::Read);
    ASSERT_TRUE(lib);
    auto all = lib->list();
    ASSERT_TRUE(all) << lib->lastError();
    std::vector<std::string> names;
    for (const auto& e : *all) names.push_back(e.name);
    ASSERT_EQ(names, want);
    for (const auto& e : *all) {
      const Obj& o = model_.at(LibName::folded(e.name));
      EXPECT_EQ(e.description, elementFor(o.name, o.version).description) << e.name;
    }
    const uint64_t total = want.size();
    for (uint64_t page : {uint64_t(1), uint64_t(3), uint64_t(7), uint64_t(64), total + 1}) {
      std::vector<std::string> paged;
      for (uint64_t first = 0; first < total + page; first += page) {
        uint32_t seq = 0;
        auto r = lib->listRange(first, page, &seq);
        ASSERT_TRUE(r) << lib->lastError();
        EXPECT_EQ(seq, uint32_t(readU32At(path_, 12)));
        EXPECT_EQ(r->size(), first >= total ? 0 : std::min(page, total - first)) << first << "+" << page;
        for (const auto& e : *r) paged.push_back(e.name);
      }
      EXPECT_EQ(paged, want) << "pages of " << page;
    }
    struct Edge {
      uint64_t first, n;
    };
    for (Edge e : {Edge{0, 0}, Edge{total, 1}, Edge{total + 5, 3}, Edge{UINT64_MAX - 1, 2}, Edge{0, UINT64_MAX},
                   Edge{total ? total - 1 : 0, 10}}) {
      auto r = lib->listRange(e.first, e.n);
      ASSERT_TRUE(r);
      std::vector<std::string> got;
      for (const auto& x : *r) got.push_back(x.name);
      std::vector<std::string> slice;
      for (uint64_t i = e.first; i < total && i - e.first < e.n; ++i) slice.push_back(want[i]);
      EXPECT_EQ(got, slice) << e.first << "+" << e.n;
    }
    if (checks) {
      EXPECT_EQ(LibraryFile::check(path_), "");
    }
    if (fieldsOf(path_).orderAt != 0 && checks) expectOrderWithoutTable(want);
  }

  // A copy of the file with its hash table wiped still lists through the
  // index: ranges read the index, the tail and record heads, not the table.
  void expectOrderWithoutTable(const std::vector<std::string>& want) {
    std::string b = readBytes(path_);
    const uint64_t logStart = 256 + load64(b, 24) * 16;
    std::fill(b.begin() + 256, b.begin() + long(logStart), '\0');
    const std::string copy = file("WIPED.PART");
    writeBytes(copy, b);
    auto lib = LibraryFile::open(copy, LibType::Element, Mode::Read);
    ASSERT_TRUE(lib);
    std::vector<std::string> got;
    for (uint64_t first = 0; first < want.size(); first += 5) {
      auto r = lib->listRange(first, 5);
      ASSERT_TRUE(r) << "the index was not used: " << lib->lastError();
      for (const auto& e : *r) got.push_back(e.name);
    }
    EXPECT_EQ(got, want) << "through the index alone";
  }
};

TEST_F(NameIndexTest, EmptyLibraryListsNothing) {
  ASSERT_TRUE(LibraryFile::open(path_, LibType::Element, Mode::Write));
  IndexFields f = fieldsOf(path_);
  EXPECT_NE(f.orderAt, 0u) << "a new library has its (empty) index";
  EXPECT_EQ(f.tailStart, f.logEnd);
  expectOrder("new");
}

TEST_F(NameIndexTest, OrderFollowsAFullSortThroughRewritesAndTailChanges) {
  auto lib = LibraryFile::open(path_, LibType::Element, Mode::Write);
  ASSERT_TRUE(lib);
  std::vector<std::string> names = trickyNames();
  std::mt19937 rng(5);
  std::shuffle(names.begin(), names.end(), rng);
  for (const auto& n : names) save(*lib, n, 1);
  expectOrder("saved one by one");
  rewriteAll(*lib);
  IndexFields f = fieldsOf(path_);
  EXPECT_EQ(f.tailStart, f.logEnd) << "a rewrite leaves no tail";
  expectOrder("rewritten");

  // In the tail: new names, overwrites, renames (a new name and the old one
  // deleted; a new spelling of the same name), deletes, a delete then a save.
  save(*lib, "a_0", 2);
  save(*lib, "VERY_LONG_SHARED_PREFIX_x1", 2);
  save(*lib, "B", 3);
  save(*lib, "R0", 3);
  save(*lib, "R993", 2);              // a name before and after which index entries die
  save(*lib, "abcdefghijklmnop", 4);  // new spelling of "ABCDEFGHIJKLMNOP"
  save(*lib, "\xC3\xA4UMLAUT", 4);
  remove(*lib, "A_2");
  remove(*lib, "very_long_shared_prefix_");
  remove(*lib, "Z");
  save(*lib, "Z", 5);
  save(*lib, "A_RENAMED", 5);
  remove(*lib, "a_10");
  remove(*lib, "R919");
  save(*lib, "zzz_last", 5);
  remove(*lib, "zzz_last");  // a tail object deleted in the tail
  f = fieldsOf(path_);
  EXPECT_LT(f.tailStart, f.logEnd);
  EXPECT_EQ(f.orderAt, fieldsOf(path_).orderAt);
  expectOrder("changed in the tail");

  // Every object deleted: the index lists nothing through the tail.
  for (const auto& n : sortedModel()) remove(*lib, n);
  expectOrder("all deleted");
  save(*lib, "again", 1);
  expectOrder("one saved again");
}

TEST_F(NameIndexTest, ReadersFollowEachCommitAndRewrite) {
  auto lib = LibraryFile::open(path_, LibType::Element, Mode::Write);
  ASSERT_TRUE(lib);
  for (int i = 0; i < 100; ++i) save(*lib, "N" + std::to_string(i), 1);
  rewriteAll(*lib);
  auto reader = LibraryFile::open(path_, LibType::Element, Mode::Read);
  ASSERT_TRUE(reader);
  uint32_t seq0 = 0, seq1 = 0, seq2 = 0;
  auto first = reader->listRange(0, 5, &seq0);
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)[0].name, "N0");
  save(*lib, "A", 1);  // in the tail, before every index entry
  auto second = reader->listRange(0, 5, &seq1);
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)[0].name, "A");
  EXPECT_EQ((*second)[1].name, "N0");
  EXPECT_NE(seq0, seq1);
  rewriteAll(*lib);  // a new file under the name
  auto third = reader->listRange(1, 1, &seq2);
  ASSERT_TRUE(third);
  EXPECT_EQ((*third)[0].name, "N0");
  EXPECT_NE(seq1, seq2);
}

// A file written before the index (zeros where its fields are) lists the same
// and gains the index at its next rewrite.
TEST_F(NameIndexTest, FileWithoutIndexListsAlikeAndGetsOneAtItsNextRewrite) {
  {
    auto lib = LibraryFile::open(path_, LibType::Element, Mode::Write);
    ASSERT_TRUE(lib);
    std::vector<std::string> names = trickyNames();
    for (const auto& n : names) save(*lib, n, 1);
    rewriteAll(*lib);
    save(*lib, "after", 1);
  }
  std::string b = readBytes(path_);
  for (uint64_t at : {uint64_t(0), uint64_t(96)}) {
    store64(b, at + 76, 0);
    store64(b, at + 84, 0);
    uint32_t crc = Crc32::compute(b.data() + at, 92);
    for (int i = 0; i < 4; ++i) b[at + 92 + uint64_t(i)] = char(crc >> (8 * i));
  }
  writeBytes(path_, b);
  ASSERT_EQ(fieldsOf(path_).orderAt, 0u);
  expectOrder("without index");

  auto lib = LibraryFile::open(path_, LibType::Element, Mode::Write);
  ASSERT_TRUE(lib);
  remove(*lib, "B");
  save(*lib, "B2", 1);
  // Without an index, a long tail is no reason to rewrite.
  for (int i = 0; i < 150; ++i) save(*lib, "BIG" + std::to_string(i % 3), uint32_t(i + 10));
  EXPECT_EQ(fieldsOf(path_).orderAt, 0u);
  expectOrder("changed without index");
  rewriteAll(*lib);
  IndexFields f = fieldsOf(path_);
  EXPECT_NE(f.orderAt, 0u);
  EXPECT_EQ(f.tailStart, f.logEnd);
  expectOrder("rewritten with index");
}

// The tail never grows past its bound: saves beyond it rewrite the file, also
// when neither growth nor dead space asks for it.
TEST_F(NameIndexTest, ALongTailIsRewritten) {
  auto lib = LibraryFile::open(path_, LibType::Element, Mode::Write);
  ASSERT_TRUE(lib);
  for (int i = 0; i < 300; ++i) save(*lib, "BASE" + std::to_string(i), 1);
  rewriteAll(*lib);
  const uint64_t bound = 256 << 10;
  int tailRewrites = 0;
  IndexFields before = fieldsOf(path_);
  for (int i = 0; i < 400; ++i) {
    std::string n = "T" + std::to_string(i);
    Element e = elementFor(n, 1);
    e.description += std::string(2000, 'd');
    ASSERT_TRUE(lib->save(n, e));
    model_[LibName::folded(n)] = {n, 0};
    IndexFields f = fieldsOf(path_);
    EXPECT_LE(f.logEnd - f.tailStart, bound + 4096) << i;
    if (f.orderAt != before.orderAt && f.capacity == before.capacity) ++tailRewrites;
    before = f;
  }
  EXPECT_GT(tailRewrites, 0);
  // The descriptions differ from elementFor's: compare names only.
  auto reader = LibraryFile::open(path_, LibType::Element, Mode::Read);
  auto all = reader->list();
  ASSERT_TRUE(all);
  std::vector<std::string> names;
  for (const auto& e : *all) names.push_back(e.name);
  EXPECT_EQ(names, sortedModel());
  EXPECT_EQ(LibraryFile::check(path_), "");
}

// A damaged index is not trusted: listings come from the table, check says so,
// and the next rewrite renews the index.
TEST_F(NameIndexTest, DamagedIndexListsThroughTheTableAndFailsTheCheck) {
  {
    auto lib = LibraryFile::open(path_, LibType::Element, Mode::Write);
    ASSERT_TRUE(lib);
    for (const auto& n : trickyNames()) save(*lib, n, 1);
    rewriteAll(*lib);
    save(*lib, "tail1", 1);
    remove(*lib, "B");
  }
  const std::string good = readBytes(path_);
  const IndexFields f = fieldsOf(path_);
  struct Case {
    const char* name;
    uint64_t at;  // byte flipped
  };
  const uint64_t firstBlockCrc = f.orderAt + 32 + 256 * 16;  // two blocks: 424 entries
  for (Case c : {Case{"head", f.orderAt + 17}, Case{"entry offset", f.orderAt + 32 + 16 * 9 + 1},
                 Case{"entry prefix", f.orderAt + 32 + 16 * 3 + 12}, Case{"block checksum", firstBlockCrc + 2},
                 Case{"last block", f.tailStart - 7}}) {
    SCOPED_TRACE(c.name);
    std::string b = good;
    b[c.at] ^= 0x08;
    writeBytes(path_, b);
    auto reader = LibraryFile::open(path_, LibType::Element, Mode::Read);
    ASSERT_TRUE(reader);
    auto all = reader->list();
    ASSERT_TRUE(all) << reader->lastError();
    std::vector<std::string> names;
    for (const auto& e : *all) names.push_back(e.name);
    EXPECT_EQ(names, sortedModel());
    auto page = reader->listRange(2, 3);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->size(), 3u);
    EXPECT_EQ((*page)[0].name, sortedModel()[2]);
    std::string problems = LibraryFile::check(path_);
    EXPECT_NE(problems.find("name index"), std::string::npos) << problems;
  }
  auto lib = LibraryFile::open(path_, LibType::Element, Mode::Write);
  ASSERT_TRUE(lib);
  rewriteAll(*lib);
  expectOrder("renewed");
}

// An index entry that passes its checksum but points at another object's
// record (the file edited, the block checksum fixed): ranges notice the
// record does not fit the entry and take the order from the table.
TEST_F(NameIndexTest, IndexThatDisagreesWithTheRecordsIsNotUsed) {
  {
    auto lib = LibraryFile::open(path_, LibType::Element, Mode::Write);
    ASSERT_TRUE(lib);
    for (int i = 0; i < 80; ++i) save(*lib, "M" + std::to_string(100 + i), 1);
    rewriteAll(*lib);
  }
  std::string b = readBytes(path_);
  const IndexFields f = fieldsOf(path_);
  const uint64_t e0 = f.orderAt + 32, e1 = e0 + 16;
  const uint64_t o0 = load64(b, e0), o1 = load64(b, e1);
  store64(b, e0, o1);
  store64(b, e1, o0);
  uint32_t crc = Crc32::compute(b.data() + e0, 80 * 16);
  for (int i = 0; i < 4; ++i) b[e0 + 80 * 16 + uint64_t(i)] = char(crc >> (8 * i));
  writeBytes(path_, b);
  std::string problems = LibraryFile::check(path_);
  EXPECT_NE(problems.find("name index"), std::string::npos) << problems;
  expectOrder("entries pointing at each other's records", false);
}

}  // namespace
}  // namespace kov::kernel

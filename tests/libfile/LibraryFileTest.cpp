// Library files: storing, finding, listing and deleting objects, the count at
// offset 16, growth and compaction, replay of an interrupted commit, writers'
// exclusion and readers following a writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "LibTestUtil.h"

namespace kov::kernel {
namespace {

using Mode = LibraryFile::Mode;

class LibraryFileTest : public TempDirTest {
 protected:
  std::unique_ptr<LibraryFile> openW(const std::string& path, LibType t = LibType::Element) {
    std::string err;
    auto lib = LibraryFile::open(path, t, Mode::Write, &err);
    EXPECT_TRUE(lib) << err;
    return lib;
  }
  std::unique_ptr<LibraryFile> openR(const std::string& path, LibType t = LibType::Element) {
    std::string err;
    auto lib = LibraryFile::open(path, t, Mode::Read, &err);
    EXPECT_TRUE(lib) << err;
    return lib;
  }
  static uint64_t fileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
  }
  static std::vector<std::string> names(const std::vector<LibEntryInfo>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
  }
};

TEST_F(LibraryFileTest, EveryKindRoundTripsThroughSaveAndLoad) {
  std::string elib = file("E.PART"), slib = file("S.SYMBOL");
  std::vector<LibObject> elements = {elementFor("R1", 1), elementFor("C22", 7)};
  std::vector<LibObject> symbols = {symbolFor("RES", 2), packageFor("SO8", 3), padstackFor("PAD60", 4)};
  {
    auto e = openW(elib, LibType::Element);
    auto s = openW(slib, LibType::Symbol);
    for (const auto& o : elements) ASSERT_TRUE(e->save(nameOf(o), o)) << e->lastError();
    for (const auto& o : symbols) ASSERT_TRUE(s->save(nameOf(o), o)) << s->lastError();
    // The writer reads its own saves.
    for (const auto& o : symbols) EXPECT_EQ(s->load(nameOf(o)), o);
  }
  auto e = openR(elib, LibType::Element);
  auto s = openR(slib, LibType::Symbol);
  for (const auto& o : elements) EXPECT_EQ(e->load(nameOf(o)), o) << nameOf(o);
  for (const auto& o : symbols) EXPECT_EQ(s->load(nameOf(o)), o) << nameOf(o);
  auto entries = s->list();
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].name, "PAD60");
  EXPECT_EQ((*entries)[0].kind, ObjectKind::Padstack);
  EXPECT_EQ((*entries)[0].description, descriptionOf(symbols[2]));
  EXPECT_EQ((*entries)[1].kind, ObjectKind::Symbol);
  EXPECT_EQ((*entries)[2].kind, ObjectKind::Package);
  EXPECT_EQ(LibraryFile::check(elib), "");
  EXPECT_EQ(LibraryFile::check(slib), "");
}

TEST_F(LibraryFileTest, NamesMatchWithoutCaseAndKeepTheLastSpelling) {
  auto lib = openW(file("A.PART"));
  ASSERT_TRUE(lib->save("Res-10k", elementFor("Res-10k", 1)));
  EXPECT_TRUE(lib->contains("RES-10K"));
  EXPECT_TRUE(lib->contains("res-10k"));
  EXPECT_FALSE(lib->contains("res-10"));
  auto got = lib->load("rES-10K");
  ASSERT_TRUE(got);
  EXPECT_EQ(nameOf(*got), "Res-10k");

  // Overwriting under another spelling keeps one object with the new content and spelling.
  ASSERT_TRUE(lib->save("RES-10K", elementFor("Res-10k", 2)));
  EXPECT_EQ(lib->count(), 1u);
  auto entries = lib->list();
  ASSERT_TRUE(entries);
  EXPECT_EQ(names(*entries), std::vector<std::string>{"RES-10K"});
  Element want = elementFor("Res-10k", 2);
  want.name = "RES-10K";
  EXPECT_EQ(lib->load("res-10k"), LibObject(want));
}

TEST_F(LibraryFileTest, CountAtOffset16FollowsEveryOperation) {
  std::string path = file("C.PART");
  struct Step {
    char op;  // s: save, d: delete
    std::string name;
    bool ok;
    uint32_t count;
  };
  const std::vector<Step> steps = {{'s', "A", true, 1}, {'s', "B", true, 2},  {'s', "a", true, 2},
                                   {'d', "b", true, 1}, {'d', "B", false, 1}, {'s', "C", true, 2},
                                   {'d', "A", true, 1}, {'d', "c", true, 0},  {'s', "D", true, 1}};
  {
    auto lib = openW(path);
    EXPECT_EQ(readU32At(path, 16), 0u);
    for (const auto& st : steps) {
      bool ok = st.op == 's' ? lib->save(st.name, elementFor(st.name, 1)) : lib->remove(st.name);
      EXPECT_EQ(ok, st.ok) << st.op << st.name;
      EXPECT_EQ(readU32At(path, 16), st.count) << st.op << st.name;
      EXPECT_EQ(lib->count(), st.count);
    }
  }
  EXPECT_EQ(readU32At(path, 16), 1u);
  EXPECT_EQ(openR(path)->count(), 1u);
  EXPECT_EQ(LibraryFile::check(path), "");
}

TEST_F(LibraryFileTest, DeletedObjectsAreGone) {
  std::string path = file("D.PART");
  {
    auto lib = openW(path);
    for (const char* n : {"X1", "X2", "X3"}) ASSERT_TRUE(lib->save(n, elementFor(n, 1)));
    ASSERT_TRUE(lib->remove("x2"));
    EXPECT_FALSE(lib->contains("X2"));
    EXPECT_FALSE(lib->load("X2"));
    EXPECT_FALSE(lib->remove("X2"));
    EXPECT_FALSE(lib->lastError().empty());
  }
  auto lib = openR(path);
  EXPECT_FALSE(lib->contains("X2"));
  auto entries = lib->list();
  ASSERT_TRUE(entries);
  EXPECT_EQ(names(*entries), (std::vector<std::string>{"X1", "X3"}));
  EXPECT_EQ(lib->load("X3"), LibObject(elementFor("X3", 1)));
}

TEST_F(LibraryFileTest, ListIsSortedWithoutCaseTiesByStoredName) {
  std::string path = file("L.PART");
  const std::vector<std::string> input = {"b2", "B1", "zeta", "Zed", "_x", "10", "a", "9", "AB", "aa"};
  {
    auto lib = openW(path);
    for (const auto& n : input) ASSERT_TRUE(lib->save(n, elementFor(n, 1)));
  }
  auto entries = openR(path)->list();
  ASSERT_TRUE(entries);
  // "a" and "A" cannot both exist; "aa" and "AB" show the case-free order.
  EXPECT_EQ(names(*entries), (std::vector<std::string>{"10", "9", "a", "aa", "AB", "B1", "b2", "Zed", "zeta", "_x"}));
  for (const auto& e : *entries) EXPECT_EQ(e.description, descriptionFor(e.name, 1));
}

TEST_F(LibraryFileTest, LibraryTypeAndObjectKindMustMatch) {
  std::string elib = file("E.PART"), slib = file("S.SYMBOL");
  {
    auto e = openW(elib, LibType::Element);
    auto s = openW(slib, LibType::Symbol);
    EXPECT_FALSE(e->save("S", symbolFor("S", 1)));
    EXPECT_FALSE(s->save("E", elementFor("E", 1)));
    EXPECT_EQ(e->count(), 0u);
    EXPECT_EQ(s->count(), 0u);
  }
  for (Mode mode : {Mode::Read, Mode::Write}) {
    std::string err;
    EXPECT_FALSE(LibraryFile::open(elib, LibType::Symbol, mode, &err));
    EXPECT_NE(err.find("element library"), std::string::npos) << err;
    EXPECT_FALSE(LibraryFile::open(slib, LibType::Element, mode, &err));
    EXPECT_NE(err.find("symbol library"), std::string::npos) << err;
  }
}

TEST_F(LibraryFileTest, ReadModeNeitherCreatesNorWrites) {
  std::string path = file("N.PART");
  std::string err;
  EXPECT_FALSE(LibraryFile::open(path, LibType::Element, Mode::Read, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  openW(path);  // creates an empty library
  auto lib = openR(path);
  EXPECT_EQ(lib->count(), 0u);
  EXPECT_FALSE(lib->save("X", elementFor("X", 1)));
  EXPECT_FALSE(lib->remove("X"));
  EXPECT_EQ(LibraryFile::check(path), "");
  // Only the library itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(LibraryFileTest, InvalidNamesAreRefused) {
  auto lib = openW(file("I.PART"));
  EXPECT_FALSE(lib->save("", elementFor("", 1)));
  EXPECT_FALSE(lib->save(std::string(70000, 'N'), elementFor("N", 1)));
  EXPECT_TRUE(lib->save(std::string(65535, 'N'), elementFor("N", 1)));
  EXPECT_EQ(lib->count(), 1u);
}

// Thousands of saves, overwrites with large objects and deletes: the table grows,
// dead records get compacted away, and every object keeps its last version.
TEST_F(LibraryFileTest, GrowthAndCompactionKeepEveryObject) {
  UnsyncedWrites unsynced;
  std::string path = file("G.PART");
  std::map<std::string, uint32_t> want;  // name -> version
  auto bulky = [](const std::string& name, uint32_t v) {
    Element e = elementFor(name, v);
    if (v > 1) e.description += std::string(2500, char('a' + v % 26));
    return e;
  };
  bool shrank = false;
  {
    auto lib = openW(path);
    for (int i = 0; i < 2000; ++i) {
      std::string n = "E" + std::to_string(i);
      ASSERT_TRUE(lib->save(n, bulky(n, 1))) << lib->lastError();
      want[n] = 1;
    }
    EXPECT_GE(readU32At(path, 24), 2000u * 10 / 6);  // table capacity grew from 64
    // Overwrites with large versions pile up dead records until compaction.
    for (uint32_t v = 2; v <= 7; ++v) {
      for (int i = 0; i < 400; ++i) {
        std::string n = "E" + std::to_string(i * 5);
        uint64_t before = fileSize(path);
        ASSERT_TRUE(lib->save(n, bulky(n, v))) << lib->lastError();
        shrank = shrank || fileSize(path) < before;
        want[n] = v;
      }
    }
    for (int i = 0; i < 2000; i += 6) {
      std::string n = "E" + std::to_string(i);
      ASSERT_TRUE(lib->remove(n));
      want.erase(n);
    }
    EXPECT_EQ(lib->count(), want.size());
    EXPECT_EQ(lib->load("E5"), LibObject(bulky("E5", 7)));
  }
  EXPECT_TRUE(shrank) << "no compaction happened";
  EXPECT_EQ(readU32At(path, 16), want.size());
  EXPECT_EQ(LibraryFile::check(path), "");
  auto lib = openR(path);
  auto entries = lib->list();
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), want.size());
  for (const auto& e : *entries) {
    ASSERT_TRUE(want.count(e.name)) << e.name;
    EXPECT_EQ(lib->load(e.name), LibObject(bulky(e.name, want[e.name]))) << e.name;
  }
  // No temporary files are left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

// A writer looks a name up before it deletes it (open to read, then delete);
// the lookup must not outlive the commits and table rewrites that follow it.
TEST_F(LibraryFileTest, LookupsBeforeWritesStayRightAcrossCommitsAndGrowth) {
  UnsyncedWrites unsynced;
  std::string path = file("L.PART");
  std::set<std::string> want;
  {
    auto lib = openW(path);
    for (int i = 0; i < 300; ++i) {
      const std::string n = "N" + std::to_string(i);
      ASSERT_FALSE(lib->contains(n));
      ASSERT_TRUE(lib->save(n, elementFor(n, 1))) << lib->lastError();
      ASSERT_TRUE(lib->contains(n));
      want.insert(n);
      if (i % 3 == 0) {
        const std::string m = "N" + std::to_string(i / 2);
        ASSERT_TRUE(lib->contains(m));
        ASSERT_TRUE(lib->remove(m)) << lib->lastError();
        ASSERT_FALSE(lib->contains(m));
        want.erase(m);
      }
    }
    EXPECT_EQ(lib->count(), want.size());
  }
  EXPECT_GE(readU32At(path, 24), 256u) << "the table grew";
  EXPECT_EQ(LibraryFile::check(path), "");
  auto entries = openR(path)->list();
  ASSERT_TRUE(entries);
  std::set<std::string> listed;
  for (const auto& e : *entries) listed.insert(e.name);
  EXPECT_EQ(listed, want);
}

TEST_F(LibraryFileTest, SaveManyWritesLargeBatchesAtOnceAndSmallOnesOneByOne) {
  UnsyncedWrites unsynced;
  std::string path = file("M.PART");
  std::vector<LibObject> batch;
  for (int i = 0; i < 500; ++i) batch.push_back(elementFor("B" + std::to_string(i), 1));
  batch.push_back(elementFor("b7", 9));  // later one of the same name wins
  {
    auto lib = openW(path);
    ASSERT_TRUE(lib->save("OLD", elementFor("OLD", 1)));
    ASSERT_TRUE(lib->saveMany(batch)) << lib->lastError();
    EXPECT_EQ(lib->count(), 501u);
    EXPECT_EQ(readU32At(path, 16), 501u);
    ASSERT_TRUE(lib->saveMany({elementFor("OLD", 2), elementFor("NEW", 1)}));
    EXPECT_EQ(readU32At(path, 16), 502u);
    // An unstorable object fails the whole call before anything is written.
    EXPECT_FALSE(lib->saveMany({elementFor("X", 1), symbolFor("Y", 1)}));
    EXPECT_FALSE(lib->contains("X"));
  }
  EXPECT_EQ(LibraryFile::check(path), "");
  auto lib = openR(path);
  EXPECT_EQ(lib->count(), 502u);
  EXPECT_EQ(lib->load("B7"), LibObject(elementFor("b7", 9)));
  EXPECT_EQ(lib->load("B499"), LibObject(elementFor("B499", 1)));
  EXPECT_EQ(lib->load("old"), LibObject(elementFor("OLD", 2)));
}

TEST_F(LibraryFileTest, ReopenAfterWritesSeesEverything) {
  UnsyncedWrites unsynced;
  std::string path = file("R.SYMBOL");
  for (int round = 0; round < 5; ++round) {
    auto lib = openW(path, LibType::Symbol);
    for (int i = 0; i < 20; ++i) {
      std::string n = "S" + std::to_string(i);
      ASSERT_TRUE(lib->save(n, symbolFor(n, uint32_t(round))));
    }
    ASSERT_TRUE(lib->remove("S" + std::to_string(round)));
  }
  auto lib = openR(path, LibType::Symbol);
  EXPECT_EQ(lib->count(), 19u);
  EXPECT_EQ(lib->load("S19"), LibObject(symbolFor("S19", 4)));
  EXPECT_FALSE(lib->contains("S4"));
  EXPECT_EQ(LibraryFile::check(path), "");
}

// A crash between the header commit and the slot write: the header's intent
// replays the slot change.
TEST_F(LibraryFileTest, LastCommitsSlotChangeIsReplayed) {
  std::string path = file("P.PART");
  {
    auto lib = openW(path);
    ASSERT_TRUE(lib->save("A", elementFor("A", 1)));
    ASSERT_TRUE(lib->save("B", elementFor("B", 1)));
  }
  std::string bytes = readBytes(path);
  uint64_t slot = readU32At(path, 56);  // intent slot (u64, small)
  ASSERT_LT(slot, 64u);
  uint64_t slotAt = 256 + slot * 16;
  ASSERT_NE(bytes.substr(slotAt, 8), std::string(8, '\0'));
  bytes.replace(slotAt, 16, std::string(16, '\0'));  // as if the slot write never happened
  writeBytes(path, bytes);
  {
    auto lib = openR(path);
    EXPECT_EQ(lib->load("B"), LibObject(elementFor("B", 1)));
    auto entries = lib->list();
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 2u);
    EXPECT_EQ(LibraryFile::check(path), "");
    EXPECT_EQ(readBytes(path).substr(slotAt, 8), std::string(8, '\0'));  // readers do not write
  }
  openW(path);
  EXPECT_NE(readBytes(path).substr(slotAt, 8), std::string(8, '\0'));  // a writer repairs the table
  EXPECT_EQ(LibraryFile::check(path), "");
}

// A commit stopped between the two header copies: one copy is a commit ahead
// and in effect. Copy A is written first, so the count at offset 16 (which the
// explorer reads by itself) already holds; files left by writers that wrote
// copy B first read the same, and check reports their stale count at 16 until
// a writer repairs it.
TEST_F(LibraryFileTest, InterruptedCommitBetweenTheCopies) {
  struct Case {
    const char* what;
    uint64_t staleCopy;  // the copy that still holds the state before the second save
    bool checkPasses;
  };
  const Case cases[] = {
      {"stopped after copy A", 96, true},
      {"left by copy-B-first writers", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = file(std::string("H") + std::to_string(c.staleCopy) + ".PART");
    std::string before;
    {
      auto lib = openW(path);
      ASSERT_TRUE(lib->save("A", elementFor("A", 1)));
      before = readBytes(path);
      ASSERT_TRUE(lib->save("B", elementFor("B", 1)));
    }
    std::string bytes = readBytes(path);
    bytes.replace(c.staleCopy, 96, before.substr(c.staleCopy, 96));
    writeBytes(path, bytes);
    EXPECT_EQ(readU32At(path, 16), c.checkPasses ? 2u : 1u);
    {
      auto lib = openR(path);
      EXPECT_EQ(lib->count(), 2u);
      EXPECT_EQ(lib->load("B"), LibObject(elementFor("B", 1)));
      auto entries = lib->list();
      ASSERT_TRUE(entries);
      EXPECT_EQ(entries->size(), 2u);
      std::string problems = LibraryFile::check(path);
      if (c.checkPasses)
        EXPECT_EQ(problems, "");
      else
        EXPECT_NE(problems.find("count at offset 16 is 1"), std::string::npos) << problems;
    }
    openW(path);
    EXPECT_EQ(readU32At(path, 16), 2u);
    EXPECT_EQ(readBytes(path).substr(0, 96), readBytes(path).substr(96, 96));
    EXPECT_EQ(LibraryFile::check(path), "");
  }
}

TEST_F(LibraryFileTest, BytesAfterTheLogEndAreIgnoredAndOverwritten) {
  std::string path = file("T.PART");
  {
    auto lib = openW(path);
    ASSERT_TRUE(lib->save("A", elementFor("A", 1)));
  }
  uint64_t end = fileSize(path);
  writeBytes(path, readBytes(path) + std::string(5000, '\xAB'));  // a record cut short by a crash
  EXPECT_EQ(LibraryFile::check(path), "");
  {
    auto lib = openW(path);
    ASSERT_TRUE(lib->save("B", elementFor("B", 1)));
  }
  EXPECT_EQ(readBytes(path).substr(end, 4), "KREC");
  EXPECT_EQ(LibraryFile::check(path), "");
  EXPECT_EQ(openR(path)->load("B"), LibObject(elementFor("B", 1)));
}

TEST_F(LibraryFileTest, ReaderFollowsAWriterOnTheSameFile) {
  UnsyncedWrites unsynced;
  std::string path = file("F.PART");
  auto writer = openW(path);
  ASSERT_TRUE(writer->save("A", elementFor("A", 1)));
  auto reader = openR(path);
  ASSERT_TRUE(writer->save("B", elementFor("B", 1)));
  ASSERT_TRUE(writer->save("A", elementFor("A", 2)));
  EXPECT_EQ(reader->count(), 2u);
  EXPECT_EQ(reader->load("A"), LibObject(elementFor("A", 2)));
  auto entries = reader->list();
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), 2u);
  ASSERT_TRUE(writer->remove("A"));
  EXPECT_FALSE(reader->contains("A"));
  // Growth puts a new file under the name; the reader moves on to it.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(writer->save("G" + std::to_string(i), elementFor("G", 1)));
  EXPECT_GE(readU32At(path, 24), 128u);
  entries = reader->list();
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), 101u);
  EXPECT_EQ(reader->count(), 101u);
  EXPECT_TRUE(reader->contains("g99"));
}

// Two writers never interleave: the second one waits for the first, and one
// that waited on a file replaced by a rewrite moves on to the new file.
TEST_F(LibraryFileTest, WritersExcludeEachOtherAcrossRewrites) {
  UnsyncedWrites unsynced;
  std::string path = file("W.PART");
  openW(path);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    auto lib = LibraryFile::open(path, LibType::Element, Mode::Write);
    bool ok = lib && lib->save("X", elementFor("X", 1));
    ok = ok && write(ready[1], "r", 1) == 1;
    usleep(200 * 1000);
    std::vector<LibObject> batch;
    for (int i = 0; i < 300; ++i) batch.push_back(elementFor("C" + std::to_string(i), 1));
    batch.push_back(elementFor("X", 2));
    ok = ok && lib->saveMany(batch);  // a rewrite: the library gets a new file
    lib.reset();
    _exit(ok ? 0 : 1);
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  {
    auto lib = openW(path);  // waits for the child
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->load("X"), LibObject(elementFor("X", 2)));
    EXPECT_EQ(lib->count(), 301u);
    ASSERT_TRUE(lib->save("PARENT", elementFor("PARENT", 1)));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto lib = openR(path);
  EXPECT_EQ(lib->count(), 302u);
  EXPECT_TRUE(lib->contains("PARENT"));
  EXPECT_EQ(LibraryFile::check(path), "");
}

}  // namespace
}  // namespace kov::kernel

// Damaged and foreign files: every case is refused with a failure result (or,
// where the format allows, recovered), never a crash, hang or huge allocation.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "LibTestUtil.h"
#include "kernel/store/Crc32.h"

namespace kov::kernel {
namespace {

using Mode = LibraryFile::Mode;

uint64_t get64(const std::string& b, uint64_t at) {
  uint64_t v = 0;
  // Reads eight bytes as little-endian: the loop starts at the highest byte, so byte at+7 ends up
  // most significant. For example 01 00 00 00 00 00 00 00 gives 1. The bytes at..at+7 must lie
  // within b.
  for (int i = 7; i >= 0; --i) v = (v << 8) | uint8_t(b[at + uint64_t(i)]);
  return v;
}
// Reads eight bytes through get64 and keeps the low 32 bits, which are the four bytes at at..at+3;
// at+8 must still lie within b.
uint32_t get32(const std::string& b, uint64_t at) { return uint32_t(get64(b, at)); }
void put32(std::string& b, uint64_t at, uint32_t v) {
  // Writes little-endian, so 0x01020304 becomes the bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) b[at + uint64_t(i)] = char(v >> (8 * i));
}
void put64(std::string& b, uint64_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + uint64_t(i)] = char(v >> (8 * i));
}
// Rewrites both header copies' checksums after an edit, so that only the
// deeper checks can notice it.
void resealHeaders(std::string& b) {
  // Each header copy is 96 bytes long, at offsets 0 and 96, and its CRC-32 over the first 92 bytes
  // sits at +92.
  for (uint64_t at : {uint64_t(0), uint64_t(96)}) put32(b, at + 92, Crc32::compute(b.data() + at, 92));
}
void editBothCopies(std::string& b, uint64_t field, uint64_t value, int width) {
  // A width of 4 writes four bytes; any other width writes eight.
  for (uint64_t at : {uint64_t(0), uint64_t(96)})
    width == 4 ? put32(b, at + field, uint32_t(value)) : put64(b, at + field, value);
  // Because both checksums are recomputed, the header still passes its own check and only
  // consistency checks can catch the edited value.
  resealHeaders(b);
}

// Slot index and record offset of a live object that is not the last commit's slot.
struct LiveSlot {
  // slot is the index in the table; offset is the slot's first 64-bit value, the record's position
  // in the log.
  uint64_t slot, offset;
};
LiveSlot someLiveSlot(const std::string& b) {
  // Capacity is at 24 and the 16-byte slots start at 256, so the log begins right after them. For
  // example, a capacity of 64 gives 256 + 64 * 16 = 1280. The intent slot index is at 56.
  uint64_t cap = get64(b, 24), logStart = 256 + cap * 16, intent = get64(b, 56);
  for (uint64_t i = 0; i < cap; ++i) {
    uint64_t v = get64(b, 256 + i * 16);
    // Only a slot that points into the log counts as live, so empty (zero) slots are skipped. The
    // intent slot is skipped because a reader replays it from the header, which could undo the
    // damage.
    if (v >= logStart && i != intent) return {i, v};
  }
  ADD_FAILURE() << "no live slot";
  // After the non-fatal failure, the damage lands at slot 0 or offset 0.
  return {0, 0};
}

struct DamageCase {
  // Also used as the test name, so it may hold only letters, digits and underscores.
  const char* name;
  // Edits the whole file image in place.
  std::function<void(std::string&)> damage;
  bool opens;    // open() succeeds in read mode
  bool lists;    // list() succeeds
  bool checks;   // check() passes
  bool allLoad;  // every object still loads with its content
  bool repairs;  // a write open makes check() pass again
};

const std::vector<DamageCase>& cases() {
  // Built once. The truncation cases cut inside copy B, inside the slot table, or leave the log
  // end stored at offset 32 past the file. The header edits put a count at 16, a capacity at 24, a
  // log end at 32 or a type at 8 that the file contradicts.
  static const std::vector<DamageCase> all = {
      {"EmptyFile", [](std::string& b) { b.clear(); }, false, false, false, false, false},
      {"TruncatedHeader", [](std::string& b) { b.resize(100); }, false, false, false, false, false},
      {"TruncatedInTable", [](std::string& b) { b.resize(700); }, false, false, false, false, false},
      {"TruncatedLog", [](std::string& b) { b.resize(b.size() - 50); }, false, false, false, false, false},
      {"WrongMagic",
       [](std::string& b) {
         b.replace(0, 8, "NOTALIB!");
         // Both magics are replaced without resealing, so neither copy can pass.
         b.replace(96, 8, "NOTALIB!");
       },
       false, false, false, false, false},
      {"ForeignTextFile", [](std::string& b) { b = std::string(3000, 'x'); }, false, false, false, false, false},
      // Copy A damaged alone: copy B holds the same commit and takes over.
      {"FlippedByteInHeaderA", [](std::string& b) { b[41] ^= 0x10; }, true, true, false, true, true},
      {"CountEditedInHeaderA", [](std::string& b) { put32(b, 16, get32(b, 16) + 1); }, true, true, false, true, true},
      {"FlippedByteInHeaderB", [](std::string& b) { b[96 + 30] ^= 0x01; }, true, true, false, true, true},
      {"BothHeadersDamaged",
       [](std::string& b) {
         b[41] ^= 0x10;
         // The same byte is flipped in both copies, so neither checksum matches and no copy can
         // take over.
         b[96 + 41] ^= 0x10;
       },
       false, false, false, false, false},
      {"CountThatDoesNotMatchTheTable", [](std::string& b) { editBothCopies(b, 16, get32(b, 16) + 3, 4); }, true, false,
       false, false, false},
      {"HugeCapacity", [](std::string& b) { editBothCopies(b, 24, uint64_t(1) << 27, 8); }, false, false, false, false,
       false},
      {"CapacityNotAPowerOfTwo", [](std::string& b) { editBothCopies(b, 24, 100, 8); }, false, false, false, false,
       false},
      {"LogEndPastTheFile", [](std::string& b) { editBothCopies(b, 32, b.size() + 1, 8); }, false, false, false, false,
       false},
      {"UnknownLibraryType", [](std::string& b) { editBothCopies(b, 8, 7, 4); }, false, false, false, false, false},
      // A listing reads the name index and the log, not the table: a broken
      // slot shows when its object is loaded and in the check.
      {"SlotPointsPastTheEnd", [](std::string& b) { put64(b, 256 + someLiveSlot(b).slot * 16, uint64_t(1) << 40); },
       true, true, false, false, false},
      {"SlotPointsIntoTheTable", [](std::string& b) { put64(b, 256 + someLiveSlot(b).slot * 16, 300); }, true, true,
       false, false, false},
      {"RecordChecksumFails", [](std::string& b) { b[someLiveSlot(b).offset + 40] ^= 0x20; }, true, true, false, false,
       false},
      {"RecordLengthLies", [](std::string& b) { put32(b, someLiveSlot(b).offset + 4, 1u << 30); }, true, false, false,
       false, false},
      {"NameLengthLies", [](std::string& b) { b[someLiveSlot(b).offset + 13] ^= 0x04; }, true, false, false, false,
       false},
      {"GarbageOverRecords",
       [](std::string& b) {
         // A fixed seed keeps every run's garbage the same.
         std::mt19937 rng(7);
         uint64_t at = someLiveSlot(b).offset;
         // Overwrites up to 200 bytes from the live record's start, stopping at the file end; this
         // can run into the records that follow.
         for (uint64_t i = at; i < b.size() && i < at + 200; ++i) b[i] = char(rng());
       },
       true, false, false, false, false},
      {"DuplicateName",
       [](std::string& b) {
         // A second slot naming the same record, with the count raised to match.
         LiveSlot s = someLiveSlot(b);
         uint64_t cap = get64(b, 24);
         for (uint64_t i = 0; i < cap; ++i)
           if (get64(b, 256 + i * 16) == 0) {
             // The first empty slot gets a copy of the live slot's 16 bytes, so two slots name one
             // record. If no slot is empty, nothing is copied, but the count below is raised
             // anyway.
             b.replace(256 + i * 16, 16, b.substr(256 + s.slot * 16, 16));
             break;
           }
         // Raising the count lets the table pass the count comparison, so the duplicate itself is
         // what check must find.
         editBothCopies(b, 16, get32(b, 16) + 1, 4);
       },
       true, true, false, true, false},
  };
  return all;
}

class DamagedLibraryTest : public TempDirTest, public ::testing::WithParamInterface<DamageCase> {
 protected:
  // 20 objects, one overwritten, one deleted: dead space, a tombstone or freed slot.
  void buildReference(const std::string& path) {
    // A write open creates the file.
    auto lib = LibraryFile::open(path, LibType::Element, Mode::Write);
    ASSERT_TRUE(lib);
    for (int i = 0; i < 20; ++i) {
      std::string n = "OBJ" + std::to_string(i);
      ASSERT_TRUE(lib->save(n, elementFor(n, n == "OBJ3" ? 2 : 1)));
    }
    // OBJ3 was saved at version 2 above, so this overwrite leaves a dead record in the log. OBJ5's
    // removal below frees its slot.
    ASSERT_TRUE(lib->save("OBJ3", elementFor("OBJ3", 3)));
    ASSERT_TRUE(lib->remove("OBJ5"));
    for (int i = 0; i < 20; ++i) {
      if (i == 5) continue;
      std::string n = "OBJ" + std::to_string(i);
      // 19 objects are expected, with OBJ3 at version 3.
      expected_[n] = elementFor(n, n == "OBJ3" ? 3 : 1);
    }
  }
  std::map<std::string, LibObject> expected_;
  // Sync stays off for the fixture's whole life.
  UnsyncedWrites unsynced_;
};

TEST_P(DamagedLibraryTest, IsRefusedOrRecoveredNeverCrashes) {
  const DamageCase& c = GetParam();
  std::string path = file("D.PART");
  buildReference(path);
  // The file checks clean before it is damaged, so any later failure comes from the damage.
  ASSERT_EQ(LibraryFile::check(path), "");
  std::string bytes = readBytes(path);
  c.damage(bytes);
  writeBytes(path, bytes);

  std::string err;
  auto lib = LibraryFile::open(path, LibType::Element, Mode::Read, &err);
  EXPECT_EQ(bool(lib), c.opens) << err;
  if (!c.opens) {
    // A refused open must say why.
    EXPECT_FALSE(err.empty());
  }
  if (lib) {
    auto entries = lib->list();
    EXPECT_EQ(entries.has_value(), c.lists) << lib->lastError();
    if (!entries) {
      EXPECT_FALSE(lib->lastError().empty());
    }
    int loaded = 0;
    for (const auto& [name, obj] : expected_) {
      auto got = lib->load(name);
      // The result is ignored; the lookup only has to survive the damaged file.
      lib->contains(name);
      if (got) {
        // An object may fail to load, but one that loads must be exact.
        EXPECT_EQ(*got, obj) << name;  // what loads is never wrong
        ++loaded;
      }
    }
    if (c.allLoad) {
      EXPECT_EQ(loaded, int(expected_.size()));
    }
    if (entries && c.repairs) {
      // The listing is compared only for cases where copy B takes over, which list every object.
      EXPECT_EQ(entries->size(), expected_.size());
    }
  }
  std::string problems = LibraryFile::check(path);
  EXPECT_EQ(problems.empty(), c.checks) << problems;

  auto writer = LibraryFile::open(path, LibType::Element, Mode::Write, &err);
  EXPECT_EQ(bool(writer), c.opens) << err;
  if (!writer) {
    // A refused write open must not touch the file: no repair, no truncation.
    EXPECT_EQ(readBytes(path), bytes) << "a refused open changed the file";
  }
  // The writer is closed before the file is checked and read again.
  writer.reset();
  if (c.repairs) {
    EXPECT_EQ(LibraryFile::check(path), "");
    // The repaired count at offset 16 must equal the 19 expected objects.
    EXPECT_EQ(readU32At(path, 16), expected_.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedLibraryTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

class ForeignFileTest : public TempDirTest {};

TEST_F(ForeignFileTest, RandomFilesOfManySizesAreRefused) {
  std::mt19937 rng(2024);
  // The sizes sit around one header copy (96), two copies (192) and the table start (256), plus
  // larger files.
  for (size_t size : {size_t(1), size_t(95), size_t(96), size_t(192), size_t(255), size_t(256), size_t(257),
                      size_t(1024), size_t(4096), size_t(65536), size_t(1) << 20}) {
    std::string bytes(size, '\0');
    // The fixed seed of 2024 makes every run write the same bytes.
    for (char& c : bytes) c = char(rng());
    std::string path = file("R" + std::to_string(size));
    writeBytes(path, bytes);
    // Both modes must refuse; a write open must neither repair nor rewrite.
    for (Mode mode : {Mode::Read, Mode::Write}) EXPECT_FALSE(LibraryFile::open(path, LibType::Element, mode)) << size;
    EXPECT_NE(LibraryFile::check(path), "") << size;
    // Refused opens and check leave the bytes unchanged.
    EXPECT_EQ(readBytes(path), bytes);
  }
}

TEST_F(ForeignFileTest, AFolderIsNotALibrary) {
  // The test folder itself is passed as a library path.
  EXPECT_FALSE(LibraryFile::open(dir_.path().string(), LibType::Element, Mode::Read));
  EXPECT_FALSE(LibraryFile::open(dir_.path().string(), LibType::Element, Mode::Write));
  EXPECT_NE(LibraryFile::check(dir_.path().string()), "");
}

// Valid headers over a random table and log, and random byte flips anywhere in
// a real library: whatever check() accepts must also list and load.
TEST_F(ForeignFileTest, RandomDamageNeverCrashesAndCheckAgreesWithReading) {
  UnsyncedWrites unsynced;
  std::string path = file("F.SYMBOL");
  {
    auto lib = LibraryFile::open(path, LibType::Symbol, Mode::Write);
    ASSERT_TRUE(lib);
    for (int i = 0; i < 40; ++i) {
      std::string n = "S" + std::to_string(i);
      // Kinds rotate by i % 3, so the file holds symbols, packages and padstacks.
      ASSERT_TRUE(lib->save(n, i % 3 == 0   ? LibObject(symbolFor(n, 1))
                               : i % 3 == 1 ? LibObject(packageFor(n, 1))
                                            : LibObject(padstackFor(n, 1))));
    }
    ASSERT_TRUE(lib->remove("S7"));
  }
  const std::string good = readBytes(path);
  std::mt19937 rng(99);
  int refused = 0, passed = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    // 30 of the 300 rounds keep the first 256 bytes, both header copies, and randomize the rest.
    if (round % 10 == 0) {
      for (size_t i = 256; i < bytes.size(); ++i) bytes[i] = char(rng());  // headers intact, rest random
    } else if (round % 10 == 5) {
      // One bit is flipped in each copy, so each copy's checksum sees a change.
      bytes[rng() % 96] ^= 0x40;  // both header copies
      bytes[96 + rng() % 96] ^= 0x40;
    } else {
      // The loop bound calls rng() again on every pass, so the number of flips is random but at
      // least one. Each xor mask is nonzero, though two flips can land on the same byte and
      // cancel.
      for (uint32_t k = 0; k < 1 + rng() % 8; ++k) bytes[rng() % bytes.size()] ^= char(1 + rng() % 255);
    }
    writeBytes(path, bytes);
    auto lib = LibraryFile::open(path, LibType::Symbol, Mode::Read);
    // Check runs whether or not the open succeeded.
    std::string problems = LibraryFile::check(path);
    if (!lib) {
      // An open that is refused must also fail check.
      EXPECT_NE(problems, "");
      ++refused;
      continue;
    }
    auto entries = lib->list();
    // Load results are ignored; the loads only have to return.
    for (int i = 0; i < 40; ++i) lib->load("S" + std::to_string(i));
    if (problems.empty()) {
      ++passed;
      ASSERT_TRUE(entries) << "round " << round;
      // Anything check accepts must list, and every listed name must load.
      for (const auto& e : *entries) EXPECT_TRUE(lib->load(e.name)) << "round " << round << " " << e.name;
    }
    auto writer = LibraryFile::open(path, LibType::Symbol, Mode::Write);
    // The write open may also repair the file before the next round rewrites it.
    if (writer) writer->save("NEW", symbolFor("NEW", 1));  // succeeds or fails, never crashes
  }
  EXPECT_GT(refused, 0);
  // Together these show the damage was seen: some files refused, not all passing.
  EXPECT_LT(passed, 300);
}

}  // namespace
}  // namespace kov::kernel

#pragma once
// One library file: the kernel's storage of library objects.
//
// Format (little-endian):
//   0   header A (96 bytes), the commit point; 96 header B, a copy written after A
//       A header: 0 magic "KOVLIB\r\n", 8 u32 type (1 element, 2 symbol library),
//       12 u32 commit sequence, 16 u32 live object count, 20 u32 format version (1),
//       24 u64 table capacity, 32 u64 log end, 40 u64 dead bytes, 48 u64 deleted
//       slots, 56 u64 intent slot (all ones: none), 64 u64 intent value, 72 u32
//       intent hash, 76 u64 name index offset, 84 u64 tail start (both 0: no
//       index), 92 u32 CRC-32 of bytes 0..91.
//   256 hash table: capacity slots of 16 bytes {u64 record offset, u32 name hash, u32 0}
//       offset 0 = empty, 1 = deleted; the hash is FNV-1a of the upper-cased name,
//       linear probing from hash & (capacity - 1).
//   ... record log: records appended, each {u32 magic "KREC", u32 length, u32 crc
//       of the rest, u8 kind, u16 name length, u32 description length, u32 body
//       length, name, description, body}; superseded records are dead space.
//       A rewrite lays the records out in name order and appends the name index
//       {u32 "KORD", u32 0, u64 length, u64 count, u32 256, u32 CRC} and blocks of
//       up to 256 entries {u64 record offset, u64 LibName::sortPrefix} closed by a
//       CRC each (dead space to the table). Later records are the tail; a delete
//       in an indexed file appends a marker (kind 0xFF, name only, dead space).
//       A tail longer than max(256 KiB, live bytes / 64) makes the next save or
//       delete rewrite the file.
// A save appends the record, commits the header (A, then B) carrying the slot
// change as its intent, then writes the slot; opening replays the last intent.
// The copy with the higher sequence is in effect, so the count at offset 16 is
// the one in effect at every instant (B ahead of A only in files of writers
// that wrote B first; a writer's open repairs them).
// Growth and compaction rewrite the file to a temporary and rename it over.
// An element library holds elements; a symbol library symbols, packages and padstacks.
// Writers queue for an exclusive lock (a gate, then a flock): a waiting writer
// is next after the one holding the library, and gives up after 10 s in all,
// over every file it finds under the name meanwhile. Readers take no lock,
// follow a writer's commits and rewrites, read with pread (a file cut short by
// another program fails the read) and refuse anything but a regular file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/Objects.h"

namespace kov::kernel {

enum class LibType : uint32_t { Element = 1, Symbol = 2 };

struct LibEntryInfo {
  std::string name;
  std::string description;
  ObjectKind kind = ObjectKind::Element;
};

class LibraryFile {
 public:
  enum class Mode { Read, Write };  // Write creates the file when it is missing

  // Opens a library of the given type; nullptr (with a reason in *error) when the
  // file is missing (read mode), of the other type, foreign or damaged.
  static std::unique_ptr<LibraryFile> open(const std::string& path, LibType type, Mode mode,
                                           std::string* error = nullptr);
  ~LibraryFile();
  LibraryFile(const LibraryFile&) = delete;
  LibraryFile& operator=(const LibraryFile&) = delete;

  const std::string& path() const;
  LibType type() const;
  uint32_t count() const;  // live objects

  // A reader kept open between uses, taken up again: it follows its name to
  // the library there now. False when the name no longer leads to a library
  // of its type (the reader is then of no further use).
  bool reuse();

  // Names are matched without regard to case; the stored spelling is kept.
  bool contains(std::string_view name) const;
  // Reads and verifies the whole record; nullopt when missing or damaged.
  // `present` (when given) tells the two apart: the name is in the library.
  std::optional<LibObject> load(std::string_view name, bool* present = nullptr) const;
  // Stores obj under `name` (replacing an object of that name). Write mode only.
  bool save(std::string_view name, const LibObject& obj);
  bool remove(std::string_view name);
  // Stores many objects, each under its own name (a later one wins over an
  // earlier one of the same name). A batch that is large next to the library is
  // written as one rewrite of the file (all or nothing); a small one is a
  // sequence of save() calls. Write mode only.
  bool saveMany(const std::vector<LibObject>& objects);

  // Why the last call on this object failed (empty when it did not).
  const std::string& lastError() const;

  // Names and descriptions of all live objects, sorted by name without case;
  // reads only the record heads. nullopt when the file is damaged.
  std::optional<std::vector<LibEntryInfo>> list() const;
  // Positions first..first+n-1 of that order (fewer at the end, none past
  // it), read through the file's name index: the index entries of the range
  // and their record heads (and, once per commit, the records after the index). A file without an index (or whose
  // index does not match the table) has its order built in memory, once per
  // commit of the file. *sequence (when given) gets the commit sequence the
  // range belongs to. nullopt when the file is damaged.
  std::optional<std::vector<LibEntryInfo>> listRange(uint64_t first, uint64_t n, uint32_t* sequence = nullptr) const;

  // Process-wide, on by default: commits wait for the disk (fdatasync), so a
  // power cut leaves each object old or new. Off, a killed process still does;
  // a power cut may not. For tests and throwaway libraries.
  static void setSyncWrites(bool on);
  static bool syncWrites();

  // Deletes or renames a whole library file, holding the writers' lock so that
  // no writer of this or another process is cut off: refused (false, with the
  // reason) while a writer holds the library or waits for it. The rename never
  // replaces a file that exists under the new name (errno EEXIST then).
  static bool removeFile(const std::string& path, std::string* error = nullptr);
  static bool renameFile(const std::string& from, const std::string& to, std::string* error = nullptr);

  // Full verification: header, count, every record readable, the name index.
  // Empty on success, otherwise a message saying what is wrong.
  static std::string check(const std::string& path);

  struct Impl;

 private:
  explicit LibraryFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Object codec used by the library records (and usable for deep copies).
std::string encodeObjectBody(const LibObject& obj);
std::optional<LibObject> decodeObject(ObjectKind kind, std::string_view name, std::string_view description,
                                      std::string_view body);

}  // namespace kov::kernel

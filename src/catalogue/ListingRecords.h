#pragma once
// The listing arrays: the objects of the library listed last, one array per
// kind, index 0 an empty placeholder and the objects at 1..n (the level-3 key
// index). Records start with two integers whose OR is the object's status (2
// for an object of the open design, 6 when the design also uses it), followed
// by string fields in a fixed order.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kov::catalogue {

struct ElementRecord {
  int32_t Flags1 = 0;
  int32_t Flags2 = 0;
  std::string Library;  // 1: full path of the library file; empty for project elements
  std::string Name;     // 2
  std::string FullName;
  std::string Symbol;       // 4: "," separates a group of symbols
  std::string FirstSymbol;  // 5: project elements only
  std::string Package;
  std::string PackageType;
  std::string Manufacturer;
  std::string Technology;
  std::string Type;
  std::string ExtIndexCode;
  std::string MMSimCode;
  std::string ZelSimRef;
  std::string ZelElementCode;
  std::string Field15;  // not set
  std::string Field16;  // not set

  static constexpr int kStringCount = 16;
  // String field n (1..16) in record order.
  std::string& field(int n);
  const std::string& field(int n) const;
  int32_t Status() const { return Flags1 | Flags2; }
};

struct SymbolRecord {
  int32_t Flags1 = 0;
  int32_t Flags2 = 0;
  std::string Library;
  std::string Name;
  std::string Description1;
  std::string Description2;
  std::string Description3;
  std::string Description4;
  std::string Spare1;
  std::string Spare2;

  static constexpr int kStringCount = 8;
  std::string& field(int n);
  const std::string& field(int n) const;
  int32_t Status() const { return Flags1 | Flags2; }
};

struct PackageRecord {
  int32_t Flags1 = 0;
  int32_t Flags2 = 0;
  std::string Library;
  std::string Name;
  std::string Description1;
  std::string Description2;
  std::string Description3;

  static constexpr int kStringCount = 5;
  std::string& field(int n);
  const std::string& field(int n) const;
  int32_t Status() const { return Flags1 | Flags2; }
};

struct PadstackRecord {
  int32_t Flags1 = 0;
  int32_t Flags2 = 0;
  std::string Library;
  std::string Name;
  std::string Spare1;
  std::string Spare2;
  std::string Description2;  // description field 1 is not kept
  std::string Description3;

  static constexpr int kStringCount = 6;
  std::string& field(int n);
  const std::string& field(int n) const;
  int32_t Status() const { return Flags1 | Flags2; }
};

// Status values of project objects.
inline constexpr int32_t kStatusProject = 2;
inline constexpr int32_t kStatusUsedBit = 4;

// Splits text at the character with code 128 into at least `atLeast` parts
// (missing ones empty).
std::vector<std::string> splitDescription(std::string_view text, std::size_t atLeast);

// Records built from a name and a description as the kernel delivers them.
// Element: the package word up to the first blank, then ten fields.
ElementRecord elementFromDescription(std::string name, std::string library, std::string_view description);
SymbolRecord symbolFromDescription(std::string name, std::string library, std::string_view description);
PackageRecord packageFromDescription(std::string name, std::string library, std::string_view description);
PadstackRecord padstackFromDescription(std::string name, std::string library, std::string_view description);
// The description fields of an existing record (the other fields stay).
void fillElementFields(ElementRecord& record, std::string_view description);
void fillSymbolFields(SymbolRecord& record, std::string_view description);
void fillPackageFields(PackageRecord& record, std::string_view description);
void fillPadstackFields(PadstackRecord& record, std::string_view description);

// One listing: the objects of one kind of the library listed last, at
// 1..count() (the level-3 key index), index 0 an empty placeholder. Chosen
// once by kind (ListingArrays::listing), so that the listers and the paging
// work on it without asking for the kind again.
class Listing {
 public:
  virtual ~Listing() = default;

  // Number of objects (the upper bound).
  virtual int32_t count() const = 0;
  // Name, library (full path, empty for the project) and status (OR of both
  // integers) of entry `index`; "" or 0 when out of range.
  virtual const std::string& nameAt(int32_t index) const = 0;
  virtual const std::string& libraryAt(int32_t index) const = 0;
  virtual int32_t statusAt(int32_t index) const = 0;
  // Text of column entry `entry` (1-based, as in the kind's column table) for
  // entry `index`; "" for entries without a field.
  virtual std::string columnText(int32_t index, int entry) const = 0;
  // Sets the Name of entry `index`; false when out of range.
  virtual bool setNameAt(int32_t index, std::string name) = 0;
  // Whether an entry has exactly this name (the placeholder included, so ""
  // is always listed); symbols whose name starts with "#Bullet" count as listed.
  virtual bool isListed(std::string_view name) const = 0;
  // Back to the placeholder alone.
  virtual void reset() = 0;
  // Reads entries first..last of a listing read page by page now, in one
  // read; false when the library cannot be read or is no longer at the
  // commit the listing was taken at (nothing is kept then).
  virtual bool prefetch(int32_t first, int32_t last) = 0;
  // Number of column entries that show a field: 12, 5, 4, 3.
  virtual int columnFieldCount() const = 0;
};

// How a listing read page by page gets its records: entries first..first+n-1
// (1-based) of the library, as of the commit the listing was taken at.
enum class RangeRead { Read, Changed, Failed };
template <class Record>
using RecordReader = std::function<RangeRead(int32_t first, int32_t n, std::vector<Record>& out)>;

// The listing of one record type: records held whole (the project listings
// and tests push them), or read from a library a range at a time when first
// needed, only a bounded number of them kept.
template <class Record>
class RecordListing final : public Listing {
 public:
  RecordListing() { reset(); }

  int32_t count() const override;
  const std::string& nameAt(int32_t index) const override { return at(index).Name; }
  const std::string& libraryAt(int32_t index) const override { return at(index).Library; }
  int32_t statusAt(int32_t index) const override { return at(index).Status(); }
  std::string columnText(int32_t index, int entry) const override;
  bool setNameAt(int32_t index, std::string name) override;
  bool isListed(std::string_view name) const override;
  void reset() override;
  bool prefetch(int32_t first, int32_t last) override;
  int columnFieldCount() const override;

  // Entry `index`: the placeholder for 0 and out of range, and for an entry
  // that cannot be read. A reference stays good while fewer than
  // kKeptRecords other entries are read.
  const Record& at(int32_t index) const;
  const Record& operator[](std::size_t index) const { return at(static_cast<int32_t>(index)); }
  // Entries held whole, the placeholder included.
  std::size_t size() const { return static_cast<std::size_t>(count()) + 1; }
  void push_back(Record record);

  // `count` entries read through `reader` when needed.
  void readLazily(int32_t count, RecordReader<Record> reader);
  bool lazy() const { return static_cast<bool>(reader_); }
  // Whether a read found the library changed since the listing was taken.
  bool stale() const { return stale_; }

  static constexpr int32_t kBlock = 64;          // entries per read when a single entry is asked for
  static constexpr int32_t kKeptRecords = 4096;  // entries kept of a listing read lazily

 private:
  struct Block {
    int32_t first = 0;
    std::vector<Record> records;
  };
  const Block* blockOf(int32_t index) const;
  bool readBlock(int32_t first, int32_t last, bool keepChanged) const;

  std::vector<Record> held_;  // whole records; [0] the placeholder
  int32_t lazyCount_ = 0;
  RecordReader<Record> reader_;
  mutable std::map<int32_t, Block> blocks_;  // by first entry
  mutable std::deque<int32_t> blockOrder_;   // oldest first
  mutable int32_t keptRecords_ = 0;
  mutable bool stale_ = false;
  std::map<int32_t, std::string> renamed_;  // names set by setNameAt on a lazy listing
};

class ListingArrays {
 public:
  ListingArrays() = default;

  RecordListing<ElementRecord> ElementList;
  RecordListing<SymbolRecord> SymbolList;
  RecordListing<PackageRecord> PackageList;
  RecordListing<PadstackRecord> PadstackList;

  // The listing of a kind (0..3); out_of_range for another.
  Listing& listing(int kind);
  const Listing& listing(int kind) const;
  // The listing of a kind; nullptr for another.
  Listing* find(int kind);
  const Listing* find(int kind) const;
  void ResetAll();
};

}  // namespace kov::catalogue

#pragma once
// The listing arrays: the objects of the library listed last, one array per
// kind, index 0 an empty placeholder and the objects at 1..n (the level-3 key
// index). Records start with two integers whose OR is the object's status (2
// for an object of the open design, 6 when the design also uses it), followed
// by string fields in a fixed order.
#include <cstdint>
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

class ListingArrays {
 public:
  ListingArrays();

  std::vector<ElementRecord> ElementList;
  std::vector<SymbolRecord> SymbolList;
  std::vector<PackageRecord> PackageList;
  std::vector<PadstackRecord> PadstackList;

  // Back to the placeholder alone (kind 0..3).
  void Reset(int kind);
  void ResetAll();
  // Number of objects (the upper bound); 0 for another kind.
  int32_t UpperBound(int kind) const;
  // Name of entry `index` of the kind's array; "" when out of range.
  const std::string& NameAt(int kind, int32_t index) const;
  // Library of entry `index` (full path, empty for the project); "" when out of range.
  const std::string& LibraryAt(int kind, int32_t index) const;
  // Status (OR of both integers) of entry `index`; 0 when out of range.
  int32_t StatusAt(int kind, int32_t index) const;
  // Sets the Name of entry `index`; false when out of range.
  bool SetNameAt(int kind, int32_t index, std::string name);

  // Whether the kind's array holds an entry with exactly this name (the
  // placeholder included, so "" is always listed); symbols whose name starts
  // with "#Bullet" count as listed. False for a kind above 3.
  bool IsListed(std::string_view name, int kind) const;

  // Text of column entry `entry` (1-based, as in the kind's column table) for
  // object `index` of the kind; "" for entries without a field.
  std::string ColumnText(int kind, int32_t index, int entry) const;
};

// Number of column entries that show a field, by kind: 12, 5, 4, 3.
int columnFieldCount(int kind);

}  // namespace kov::catalogue

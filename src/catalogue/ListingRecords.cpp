/*
 * Holds the object records of each kind and the listings the catalogue pages through. Each record
 * type maps 1-based field numbers and column entries to its string members through tables of
 * member pointers, and the fill functions split a kernel description at the U+0080 separator into
 * those members. A RecordListing either holds its records in held_, with a placeholder at index 0,
 * or, once readLazily gives it a reader, reads aligned blocks of entries on demand. A lazy listing
 * keeps a bounded number of entries and lays names set through setNameAt over what it reads.
 * ListingArrays holds one listing per kind and selects it by kind index.
 */
#include "catalogue/ListingRecords.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <type_traits>

#include "catalogue/LibraryKinds.h"
#include "host/Conversions.h"

namespace kov::catalogue {

namespace {

// U+0080 as the kernel's UTF-8 text holds it.
constexpr std::string_view kFieldSeparator = "\xC2\x80";

// n is 1-based; a number outside 1..N throws std::out_of_range instead of returning a placeholder.
template <class Record, std::size_t N>
std::string& fieldOf(Record& record, const std::array<std::string Record::*, N>& fields, int n) {
  if (n < 1 || static_cast<std::size_t>(n) > N) throw std::out_of_range("record field");
  return record.*fields[static_cast<std::size_t>(n - 1)];
}

// The position in this table is the field number: field(1) is Library and field(16) is Field16.
constexpr std::array<std::string ElementRecord::*, 16> kElementFields = {
    &ElementRecord::Library,     &ElementRecord::Name,           &ElementRecord::FullName,
    &ElementRecord::Symbol,      &ElementRecord::FirstSymbol,    &ElementRecord::Package,
    &ElementRecord::PackageType, &ElementRecord::Manufacturer,   &ElementRecord::Technology,
    &ElementRecord::Type,        &ElementRecord::ExtIndexCode,   &ElementRecord::MMSimCode,
    &ElementRecord::ZelSimRef,   &ElementRecord::ZelElementCode, &ElementRecord::Field15,
    &ElementRecord::Field16};
constexpr std::array<std::string SymbolRecord::*, 8> kSymbolFields = {
    &SymbolRecord::Library,      &SymbolRecord::Name,         &SymbolRecord::Description1, &SymbolRecord::Description2,
    &SymbolRecord::Description3, &SymbolRecord::Description4, &SymbolRecord::Spare1,       &SymbolRecord::Spare2};
constexpr std::array<std::string PackageRecord::*, 5> kPackageFields = {
    &PackageRecord::Library, &PackageRecord::Name, &PackageRecord::Description1, &PackageRecord::Description2,
    &PackageRecord::Description3};
constexpr std::array<std::string PadstackRecord::*, 6> kPadstackFields = {
    &PadstackRecord::Library, &PadstackRecord::Name,         &PadstackRecord::Spare1,
    &PadstackRecord::Spare2,  &PadstackRecord::Description2, &PadstackRecord::Description3};

// Record fields shown by column entries 1..n, by kind.
constexpr std::array<std::string ElementRecord::*, 12> kElementColumns = {
    &ElementRecord::Library,    &ElementRecord::FullName,    &ElementRecord::Symbol,
    &ElementRecord::Package,    &ElementRecord::PackageType, &ElementRecord::Manufacturer,
    &ElementRecord::Technology, &ElementRecord::Type,        &ElementRecord::ExtIndexCode,
    &ElementRecord::MMSimCode,  &ElementRecord::ZelSimRef,   &ElementRecord::ZelElementCode};
// Name is in no column table because the list shows it as its first column; for every kind, entry
// 1 is Library.
constexpr std::array<std::string SymbolRecord::*, 5> kSymbolColumns = {
    &SymbolRecord::Library, &SymbolRecord::Description1, &SymbolRecord::Description2, &SymbolRecord::Description3,
    &SymbolRecord::Description4};
constexpr std::array<std::string PackageRecord::*, 4> kPackageColumns = {
    &PackageRecord::Library, &PackageRecord::Description1, &PackageRecord::Description2, &PackageRecord::Description3};
constexpr std::array<std::string PadstackRecord::*, 3> kPadstackColumns = {
    &PadstackRecord::Library, &PadstackRecord::Description2, &PadstackRecord::Description3};

}  // namespace

std::string& ElementRecord::field(int n) { return fieldOf(*this, kElementFields, n); }
// The const overloads reuse the mutable template through const_cast; they only read the member
// returned.
const std::string& ElementRecord::field(int n) const {
  return fieldOf(const_cast<ElementRecord&>(*this), kElementFields, n);
}
std::string& SymbolRecord::field(int n) { return fieldOf(*this, kSymbolFields, n); }
const std::string& SymbolRecord::field(int n) const {
  return fieldOf(const_cast<SymbolRecord&>(*this), kSymbolFields, n);
}
std::string& PackageRecord::field(int n) { return fieldOf(*this, kPackageFields, n); }
const std::string& PackageRecord::field(int n) const {
  return fieldOf(const_cast<PackageRecord&>(*this), kPackageFields, n);
}
std::string& PadstackRecord::field(int n) { return fieldOf(*this, kPadstackFields, n); }
const std::string& PadstackRecord::field(int n) const {
  return fieldOf(const_cast<PadstackRecord&>(*this), kPadstackFields, n);
}

// Unlike assignFields, this keeps every part and pads with empty strings. Text a, separator, b
// with atLeast 4 gives {a, b, empty, empty}. Empty text gives one empty part before padding, and a
// trailing separator gives a trailing empty part.
std::vector<std::string> splitDescription(std::string_view text, std::size_t atLeast) {
  std::vector<std::string> parts;
  while (true) {
    const auto at = text.find(kFieldSeparator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + kFieldSeparator.size());
  }
  if (parts.size() < atLeast) parts.resize(atLeast);
  return parts;
}

namespace {

// Assigns the first fields of text (split at the separator) to the targets in
// order; targets without a field become empty. Nothing is allocated on the way.
template <std::size_t N>
void assignFields(std::string_view text, const std::array<std::string*, N>& targets) {
  // Text beyond the Nth field is ignored. With three targets, text holding one separator gives the
  // first two targets its two parts and clears the third.
  std::size_t i = 0;
  bool more = true;
  while (more && i < N) {
    const auto at = text.find(kFieldSeparator);
    // A null target consumes a field without storing it.
    if (targets[i] != nullptr) targets[i]->assign(text.substr(0, at));
    ++i;
    if (at == std::string_view::npos) {
      more = false;
    } else {
      text.remove_prefix(at + kFieldSeparator.size());
    }
  }
  for (; i < N; ++i) {
    if (targets[i] != nullptr) targets[i]->clear();
  }
}

}  // namespace

// The package is the text up to the first blank, and the ten fields are split from what follows.
// Without a blank, the trimmed description becomes the package and the fields are split from the
// whole description.
void fillElementFields(ElementRecord& record, std::string_view description) {
  std::string_view fieldText = description;
  const auto blank = description.find(' ');
  if (blank != std::string_view::npos) {
    record.Package.assign(description.substr(0, blank));
    fieldText = description.substr(blank + 1);
  } else {
    record.Package = host::trimBlanks(description);
  }
  // The field order in the description differs from the record's field numbers: FullName comes
  // first and Symbol last.
  assignFields<10>(
      fieldText, {&record.FullName, &record.ExtIndexCode, &record.ZelSimRef, &record.Manufacturer, &record.Type,
                  &record.Technology, &record.PackageType, &record.MMSimCode, &record.ZelElementCode, &record.Symbol});
}

void fillSymbolFields(SymbolRecord& record, std::string_view description) {
  assignFields<4>(description,
                  {&record.Description1, &record.Description2, &record.Description3, &record.Description4});
}

void fillPackageFields(PackageRecord& record, std::string_view description) {
  assignFields<3>(description, {&record.Description1, &record.Description2, &record.Description3});
}

void fillPadstackFields(PadstackRecord& record, std::string_view description) {
  // The padstack description's first field has no record member and is skipped.
  assignFields<3>(description, {nullptr, &record.Description2, &record.Description3});
}

// Name and Library are moved in before the description fills the rest; FirstSymbol, Field15 and
// Field16 are not filled and keep their defaults.
ElementRecord elementFromDescription(std::string name, std::string library, std::string_view description) {
  ElementRecord record;
  record.Name = std::move(name);
  record.Library = std::move(library);
  fillElementFields(record, description);
  return record;
}

SymbolRecord symbolFromDescription(std::string name, std::string library, std::string_view description) {
  SymbolRecord record;
  record.Name = std::move(name);
  record.Library = std::move(library);
  fillSymbolFields(record, description);
  return record;
}

PackageRecord packageFromDescription(std::string name, std::string library, std::string_view description) {
  PackageRecord record;
  record.Name = std::move(name);
  record.Library = std::move(library);
  fillPackageFields(record, description);
  return record;
}

PadstackRecord padstackFromDescription(std::string name, std::string library, std::string_view description) {
  PadstackRecord record;
  record.Name = std::move(name);
  record.Library = std::move(library);
  fillPadstackFields(record, description);
  return record;
}

// --- listings -----------------------------------------------------------------

namespace {

// Picks each record type's column table at compile time, so columnText and columnFieldCount need
// no switch on kind.
template <class Record>
struct Columns;
template <>
struct Columns<ElementRecord> {
  static constexpr const auto& fields = kElementColumns;
};
template <>
struct Columns<SymbolRecord> {
  static constexpr const auto& fields = kSymbolColumns;
};
template <>
struct Columns<PackageRecord> {
  static constexpr const auto& fields = kPackageColumns;
};
template <>
struct Columns<PadstackRecord> {
  static constexpr const auto& fields = kPadstackColumns;
};

// The #Bullet rule applies only to symbol records; for every other type it is false.
template <class Record>
bool bulletListed(std::string_view name) {
  return std::is_same_v<Record, SymbolRecord> && name.substr(0, 7) == "#Bullet";
}

}  // namespace

// A lazy listing reports the count it was given; a held listing leaves out the placeholder at
// index 0.
template <class Record>
int32_t RecordListing<Record>::count() const {
  return reader_ ? lazyCount_ : static_cast<int32_t>(held_.size() - 1);
}

template <class Record>
const Record& RecordListing<Record>::at(int32_t index) const {
  // Out-of-range indices and failed reads return the placeholder record instead of throwing.
  if (index < 1 || index > count()) return held_[0];
  if (!reader_) return held_[static_cast<std::size_t>(index)];
  const Block* block = blockOf(index);
  if (block == nullptr) {
    // Reads the aligned run of entries around it, as a scrolling view asks
    // for its neighbours next.
    const int32_t first = (index - 1) / kBlock * kBlock + 1;
    if (!readBlock(first, std::min(count(), first + kBlock - 1), true)) return held_[0];
    block = blockOf(index);
    if (block == nullptr) return held_[0];
  }
  return block->records[static_cast<std::size_t>(index - block->first)];
}

template <class Record>
const typename RecordListing<Record>::Block* RecordListing<Record>::blockOf(int32_t index) const {
  // blocks_ is keyed by each block's first index. upper_bound followed by one step back finds the
  // block starting at or before index, which holds index only if index lies below its end.
  auto it = blocks_.upper_bound(index);
  if (it == blocks_.begin()) return nullptr;
  --it;
  const Block& block = it->second;
  if (index >= block.first + static_cast<int32_t>(block.records.size())) return nullptr;
  return &block;
}

// Called from const members, so the cache members it changes must be mutable.
template <class Record>
bool RecordListing<Record>::readBlock(int32_t first, int32_t last, bool keepChanged) const {
  std::vector<Record> records;
  const RangeRead read = reader_(first, last - first + 1, records);
  // Failed always refuses. Changed refuses only when keepChanged is false, as prefetch passes it,
  // so ListLibrary can retry.
  if (read == RangeRead::Failed || (read == RangeRead::Changed && !keepChanged)) return false;
  // The library changed since the listing was taken: the entries read are
  // the library as it is now; the next listing reads it again.
  if (read == RangeRead::Changed) stale_ = true;
  // A short Changed read is padded with empty records, so the block always covers first..last.
  records.resize(static_cast<std::size_t>(last - first + 1));
  // Names set through setNameAt override the names just read.
  for (auto& [index, name] : renamed_) {
    if (index >= first && index <= last) records[static_cast<std::size_t>(index - first)].Name = name;
  }
  // Overlapping blocks go; the oldest go while too many entries are kept.
  for (auto it = blocks_.begin(); it != blocks_.end();) {
    const Block& b = it->second;
    // A new block replaces every kept block it overlaps, so each index is held by at most one
    // block.
    if (b.first <= last && b.first + static_cast<int32_t>(b.records.size()) > first) {
      keptRecords_ -= static_cast<int32_t>(b.records.size());
      std::erase(blockOrder_, it->first);
      it = blocks_.erase(it);
    } else {
      ++it;
    }
  }
  // Eviction goes in order of reading, not of last use. The new block is always kept, even if it
  // alone exceeds kKeptRecords.
  while (!blockOrder_.empty() && keptRecords_ + static_cast<int32_t>(records.size()) > kKeptRecords) {
    auto it = blocks_.find(blockOrder_.front());
    keptRecords_ -= static_cast<int32_t>(it->second.records.size());
    blocks_.erase(it);
    blockOrder_.pop_front();
  }
  keptRecords_ += static_cast<int32_t>(records.size());
  blockOrder_.push_back(first);
  blocks_.emplace(first, Block{first, std::move(records)});
  return true;
}

template <class Record>
bool RecordListing<Record>::prefetch(int32_t first, int32_t last) {
  // The range is clamped to 1..count(); a held listing or an empty range needs no read.
  first = std::max(first, 1);
  last = std::min(last, count());
  if (!reader_ || first > last) return true;
  // Entries already kept are not read again.
  bool kept = true;
  // Walks block by block. A gap anywhere reads the whole range again as one block, which replaces
  // the blocks it overlaps.
  for (int32_t i = first; i <= last && kept;) {
    const Block* block = blockOf(i);
    if (block == nullptr)
      kept = false;
    else
      i = block->first + static_cast<int32_t>(block->records.size());
  }
  return kept || readBlock(first, last, false);
}

template <class Record>
std::string RecordListing<Record>::columnText(int32_t index, int entry) const {
  const auto& fields = Columns<Record>::fields;
  // entry is a 1-based column table position. A bad entry or index gives an empty string; index 0
  // passes the check and reads the placeholder.
  if (index < 0 || index > count() || entry < 1 || static_cast<std::size_t>(entry) > fields.size()) return {};
  return at(index).*fields[static_cast<std::size_t>(entry - 1)];
}

template <class Record>
int RecordListing<Record>::columnFieldCount() const {
  return static_cast<int>(Columns<Record>::fields.size());
}

// For a lazy listing the name goes into the kept block, if there is one, and into renamed_, so it
// survives the block being evicted and read again.
template <class Record>
bool RecordListing<Record>::setNameAt(int32_t index, std::string name) {
  if (index < 1 || index > count()) return false;
  if (!reader_) {
    held_[static_cast<std::size_t>(index)].Name = std::move(name);
    return true;
  }
  if (const Block* block = blockOf(index))
    const_cast<Record&>(block->records[static_cast<std::size_t>(index - block->first)]).Name = name;
  renamed_[index] = std::move(name);
  return true;
}

template <class Record>
bool RecordListing<Record>::isListed(std::string_view name) const {
  // Empty names, and for symbols names starting with #Bullet, count as listed without a search.
  // Otherwise the search is linear, and on a lazy listing it reads every block in turn.
  if (bulletListed<Record>(name) || name.empty()) return true;
  for (int32_t i = 1; i <= count(); ++i) {
    if (at(i).Name == name) return true;
  }
  return false;
}

template <class Record>
void RecordListing<Record>::reset() {
  // held_ always keeps the placeholder at index 0, which is why count() subtracts one.
  held_.assign(1, Record{});
  lazyCount_ = 0;
  reader_ = nullptr;
  blocks_.clear();
  blockOrder_.clear();
  keptRecords_ = 0;
  stale_ = false;
  renamed_.clear();
}

template <class Record>
void RecordListing<Record>::push_back(Record record) {
  // Adding a held record to a lazy listing first drops the reader and every kept block.
  if (reader_) reset();
  held_.push_back(std::move(record));
}

template <class Record>
void RecordListing<Record>::readLazily(int32_t count, RecordReader<Record> reader) {
  // A count of 0 or less, or an empty reader, leaves a reset held listing with count 0.
  reset();
  if (count <= 0 || !reader) return;
  lazyCount_ = count;
  reader_ = std::move(reader);
}

// Explicit instantiations for the four record types, because the member templates are defined only
// in this file.
template class RecordListing<ElementRecord>;
template class RecordListing<SymbolRecord>;
template class RecordListing<PackageRecord>;
template class RecordListing<PadstackRecord>;

// An unknown kind gives null; listing() turns that into std::out_of_range.
Listing* ListingArrays::find(int kind) {
  switch (kind) {
    case kElementKind: return &ElementList;
    case kSymbolKind: return &SymbolList;
    case kPackageKind: return &PackageList;
    case kPadstackKind: return &PadstackList;
    default: return nullptr;
  }
}

// The const overloads share the non-const lookup through const_cast and change nothing.
const Listing* ListingArrays::find(int kind) const { return const_cast<ListingArrays*>(this)->find(kind); }

Listing& ListingArrays::listing(int kind) {
  Listing* l = find(kind);
  if (l == nullptr) throw std::out_of_range("listing kind");
  return *l;
}

const Listing& ListingArrays::listing(int kind) const { return const_cast<ListingArrays*>(this)->listing(kind); }

// Each kind's listing goes back to holding only its placeholder.
void ListingArrays::ResetAll() {
  for (int kind = 0; kind < kKindCount; ++kind) listing(kind).reset();
}

}  // namespace kov::catalogue

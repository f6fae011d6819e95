#include "catalogue/ListingRecords.h"

#include <array>
#include <stdexcept>

#include "catalogue/LibraryKinds.h"
#include "host/Conversions.h"

namespace kov::catalogue {

namespace {

// U+0080 as the kernel's UTF-8 text holds it.
constexpr std::string_view kFieldSeparator = "\xC2\x80";

const std::string kEmpty;

template <class Record, std::size_t N>
std::string& fieldOf(Record& record, const std::array<std::string Record::*, N>& fields, int n) {
  if (n < 1 || static_cast<std::size_t>(n) > N) throw std::out_of_range("record field");
  return record.*fields[static_cast<std::size_t>(n - 1)];
}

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
constexpr std::array<std::string SymbolRecord::*, 5> kSymbolColumns = {
    &SymbolRecord::Library, &SymbolRecord::Description1, &SymbolRecord::Description2, &SymbolRecord::Description3,
    &SymbolRecord::Description4};
constexpr std::array<std::string PackageRecord::*, 4> kPackageColumns = {
    &PackageRecord::Library, &PackageRecord::Description1, &PackageRecord::Description2, &PackageRecord::Description3};
constexpr std::array<std::string PadstackRecord::*, 3> kPadstackColumns = {
    &PadstackRecord::Library, &PadstackRecord::Description2, &PadstackRecord::Description3};

template <class Record, std::size_t N>
std::string columnOf(const std::vector<Record>& list, const std::array<std::string Record::*, N>& columns,
                     int32_t index, int entry) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return {};
  if (entry < 1 || static_cast<std::size_t>(entry) > N) return {};
  return list[static_cast<std::size_t>(index)].*columns[static_cast<std::size_t>(entry - 1)];
}

template <class Record>
bool holdsName(const std::vector<Record>& list, std::string_view name) {
  for (const Record& record : list) {
    if (record.Name == name) return true;
  }
  return false;
}

template <class Record>
const Record* entryAt(const std::vector<Record>& list, int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

}  // namespace

std::string& ElementRecord::field(int n) { return fieldOf(*this, kElementFields, n); }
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
  std::size_t i = 0;
  bool more = true;
  while (more && i < N) {
    const auto at = text.find(kFieldSeparator);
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

void fillElementFields(ElementRecord& record, std::string_view description) {
  std::string_view fieldText = description;
  const auto blank = description.find(' ');
  if (blank != std::string_view::npos) {
    record.Package.assign(description.substr(0, blank));
    fieldText = description.substr(blank + 1);
  } else {
    record.Package = host::trimBlanks(description);
  }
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
  assignFields<3>(description, {nullptr, &record.Description2, &record.Description3});
}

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

ListingArrays::ListingArrays() { ResetAll(); }

void ListingArrays::Reset(int kind) {
  switch (kind) {
    case kElementKind: ElementList.assign(1, ElementRecord{}); break;
    case kSymbolKind: SymbolList.assign(1, SymbolRecord{}); break;
    case kPackageKind: PackageList.assign(1, PackageRecord{}); break;
    case kPadstackKind: PadstackList.assign(1, PadstackRecord{}); break;
    default: break;
  }
}

void ListingArrays::ResetAll() {
  for (int kind = 0; kind < kKindCount; ++kind) Reset(kind);
}

int32_t ListingArrays::UpperBound(int kind) const {
  auto bound = [](std::size_t size) { return size == 0 ? 0 : static_cast<int32_t>(size - 1); };
  switch (kind) {
    case kElementKind: return bound(ElementList.size());
    case kSymbolKind: return bound(SymbolList.size());
    case kPackageKind: return bound(PackageList.size());
    case kPadstackKind: return bound(PadstackList.size());
    default: return 0;
  }
}

const std::string& ListingArrays::NameAt(int kind, int32_t index) const {
  switch (kind) {
    case kElementKind:
      if (auto* r = entryAt(ElementList, index)) return r->Name;
      break;
    case kSymbolKind:
      if (auto* r = entryAt(SymbolList, index)) return r->Name;
      break;
    case kPackageKind:
      if (auto* r = entryAt(PackageList, index)) return r->Name;
      break;
    case kPadstackKind:
      if (auto* r = entryAt(PadstackList, index)) return r->Name;
      break;
    default: break;
  }
  return kEmpty;
}

const std::string& ListingArrays::LibraryAt(int kind, int32_t index) const {
  switch (kind) {
    case kElementKind:
      if (auto* r = entryAt(ElementList, index)) return r->Library;
      break;
    case kSymbolKind:
      if (auto* r = entryAt(SymbolList, index)) return r->Library;
      break;
    case kPackageKind:
      if (auto* r = entryAt(PackageList, index)) return r->Library;
      break;
    case kPadstackKind:
      if (auto* r = entryAt(PadstackList, index)) return r->Library;
      break;
    default: break;
  }
  return kEmpty;
}

int32_t ListingArrays::StatusAt(int kind, int32_t index) const {
  switch (kind) {
    case kElementKind:
      if (auto* r = entryAt(ElementList, index)) return r->Status();
      break;
    case kSymbolKind:
      if (auto* r = entryAt(SymbolList, index)) return r->Status();
      break;
    case kPackageKind:
      if (auto* r = entryAt(PackageList, index)) return r->Status();
      break;
    case kPadstackKind:
      if (auto* r = entryAt(PadstackList, index)) return r->Status();
      break;
    default: break;
  }
  return 0;
}

bool ListingArrays::SetNameAt(int kind, int32_t index, std::string name) {
  if (index < 1) return false;
  auto set = [&](auto& list) {
    if (static_cast<std::size_t>(index) >= list.size()) return false;
    list[static_cast<std::size_t>(index)].Name = std::move(name);
    return true;
  };
  switch (kind) {
    case kElementKind: return set(ElementList);
    case kSymbolKind: return set(SymbolList);
    case kPackageKind: return set(PackageList);
    case kPadstackKind: return set(PadstackList);
    default: return false;
  }
}

bool ListingArrays::IsListed(std::string_view name, int kind) const {
  switch (kind) {
    case kElementKind: return holdsName(ElementList, name);
    case kSymbolKind: return name.substr(0, 7) == "#Bullet" || holdsName(SymbolList, name);
    case kPackageKind: return holdsName(PackageList, name);
    case kPadstackKind: return holdsName(PadstackList, name);
    default: return false;
  }
}

std::string ListingArrays::ColumnText(int kind, int32_t index, int entry) const {
  switch (kind) {
    case kElementKind: return columnOf(ElementList, kElementColumns, index, entry);
    case kSymbolKind: return columnOf(SymbolList, kSymbolColumns, index, entry);
    case kPackageKind: return columnOf(PackageList, kPackageColumns, index, entry);
    case kPadstackKind: return columnOf(PadstackList, kPadstackColumns, index, entry);
    default: return {};
  }
}

int columnFieldCount(int kind) {
  switch (kind) {
    case kElementKind: return static_cast<int>(kElementColumns.size());
    case kSymbolKind: return static_cast<int>(kSymbolColumns.size());
    case kPackageKind: return static_cast<int>(kPackageColumns.size());
    case kPadstackKind: return static_cast<int>(kPadstackColumns.size());
    default: return 0;
  }
}

}  // namespace kov::catalogue

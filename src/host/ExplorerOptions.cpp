#include "host/ExplorerOptions.h"

#include <algorithm>
#include <string>

#include "controls/TextNoCase.h"
#include "host/Conversions.h"
#include "support/FieldParser.h"
#include "support/ProfileAccess.h"

namespace kov::host {

namespace {

// A suite profile's tables hold a dozen entries: no table grows beyond this,
// and a "Number" may ask for only so many entries more than its section has.
constexpr int32_t kMaxTableEntries = 1000;
constexpr int32_t kMissingEntriesAllowed = 16;

constexpr std::string_view kColumnEntryDefault = "Undefined,1";
constexpr std::string_view kDisplayModeDefault = "Display Mode,0";
constexpr std::string_view kItemsInPageDefault = "Items in Page,50";

bool isGeneral(int tableIndex) { return tableIndex == static_cast<int>(OptionTableId::General); }

// caption := field 1, value := field 2 as a rounded number ("" and 0 when missing).
OptionEntry parseEntry(std::string_view text) {
  OptionEntry entry;
  const std::size_t comma = text.find(',');
  entry.caption = std::string(text.substr(0, comma));
  if (comma != std::string_view::npos) {
    std::string_view rest = text.substr(comma + 1);
    rest = rest.substr(0, rest.find(','));
    entry.value = nearestInt32(support::CommandFieldValue(rest));
  }
  return entry;
}

// The number of a key "1", "2", ... (decimal, no sign, no leading zero); 0 for any other key.
int32_t entryKeyNumber(std::string_view key) {
  if (key.empty() || key.size() > 9 || key.front() == '0') return 0;
  int32_t number = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

// How many entries a table holds. "Number" as the suite wrote it, missing
// entries filled with the defaults; but a "Number" that reaches more than
// kMissingEntriesAllowed beyond the last entry key the section has is damaged
// (2147483647 would freeze every listing): then the table holds the entries up
// to that last key (at least the default count). Keys above kMaxTableEntries
// are never read.
int32_t tableSize(const support::PrivateProfile::Snapshot& profile, std::string_view section, int32_t defaultCount) {
  const int32_t number = std::max(stringToInt32(profile.read(section, "Number", std::to_string(defaultCount))), 0);
  int32_t present = defaultCount;
  for (const std::string& key : profile.keys(section)) {
    const int32_t n = entryKeyNumber(key);
    if (n <= kMaxTableEntries) present = std::max(present, n);
  }
  if (number - present > kMissingEntriesAllowed) return std::min(present, kMaxTableEntries);
  return std::min(number, kMaxTableEntries);
}

OptionTable loadTable(const support::PrivateProfile::Snapshot& profile, int tableIndex) {
  const std::string_view section = kOptionSections[static_cast<std::size_t>(tableIndex)];
  const bool general = isGeneral(tableIndex);
  const int32_t n = tableSize(profile, section, general ? 2 : 1);
  OptionTable table;
  table.reserve(static_cast<std::size_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    std::string_view fallback = kColumnEntryDefault;
    if (general) fallback = i == 1 ? kDisplayModeDefault : kItemsInPageDefault;
    table.push_back(parseEntry(profile.read(section, std::to_string(i), fallback)));
  }
  return table;
}

// Every write rewrites the profile file: a key that already reads as the
// text to write is left alone, so that saving costs the entries that changed.
void saveTable(support::ProfileAccess& profile, const support::PrivateProfile::Snapshot& before, int tableIndex,
               const OptionTable& table) {
  const std::string_view section = kOptionSections[static_cast<std::size_t>(tableIndex)];
  auto write = [&](const std::string& key, const std::string& text) {
    // Write failures are the profile access object's to report.
    if (before.find(section, key) != text) profile.write(section, key, text);
  };
  // The count after one blank, unquoted ("Number= 12"), as the suite's other
  // modules write and read it; it reads back as the bare count.
  const std::string number = std::to_string(table.size());
  if (before.find(section, "Number") != number) profile.writeVerbatim(section, "Number", " " + number);
  for (std::size_t i = 0; i < table.size(); ++i) {
    write(std::to_string(i + 1), table[i].caption + "," + std::to_string(table[i].value));
  }
}

}  // namespace

ExplorerOptions ExplorerOptions::Defaults() {
  ExplorerOptions options;
  for (OptionTable& table : options.columns) table = {OptionEntry{"Undefined", 1}};
  options.general = {OptionEntry{std::string(kDisplayModeCaption), kDisplayModePages},
                     OptionEntry{std::string(kItemsInPageCaption), kDefaultItemsPerPage}};
  return options;
}

OptionTable& ExplorerOptions::table(OptionTableId id) {
  if (id == OptionTableId::General) return general;
  return columns[static_cast<std::size_t>(id)];
}

const OptionTable& ExplorerOptions::table(OptionTableId id) const {
  if (id == OptionTableId::General) return general;
  return columns[static_cast<std::size_t>(id)];
}

int32_t ExplorerOptions::itemsPerPage() const { return general.size() >= 2 ? general[1].value : kDefaultItemsPerPage; }

int32_t ExplorerOptions::displayMode() const { return general.empty() ? kDisplayModePages : general[0].value; }

bool ExplorerOptions::showAll() const { return displayMode() == kDisplayModeAll; }

bool ExplorerOptions::footprintBranches() const {
  for (std::size_t i = 2; i < general.size(); ++i) {
    if (controls::equalsNoCase(general[i].caption, kFootprintBranchesCaption)) return general[i].value != 0;
  }
  return false;
}

bool ExplorerOptions::columnVisible(int kind, int entry) const {
  if (kind < 0 || kind >= kColumnTableCount || entry < 1) return false;
  const OptionTable& table = columns[static_cast<std::size_t>(kind)];
  if (static_cast<std::size_t>(entry) > table.size()) return false;
  return table[static_cast<std::size_t>(entry - 1)].value != 0;
}

void LoadExplorerOptions(const support::ProfileAccess& profile, ExplorerOptions& options) {
  const support::PrivateProfile::Snapshot snapshot = profile.snapshot();
  for (int i = 0; i < kOptionTableCount; ++i) options.table(static_cast<OptionTableId>(i)) = loadTable(snapshot, i);
}

void SaveExplorerOptions(support::ProfileAccess& profile, const ExplorerOptions& options) {
  const support::PrivateProfile::Snapshot before = profile.snapshot();
  for (int i = 0; i < kOptionTableCount; ++i) {
    saveTable(profile, before, i, options.table(static_cast<OptionTableId>(i)));
  }
}

}  // namespace kov::host

#include "host/ExplorerOptions.h"

#include <algorithm>
#include <string>

#include "host/Conversions.h"
#include "support/FieldParser.h"
#include "support/ProfileAccess.h"

namespace kov::host {

namespace {

// A "Number" beyond this is a damaged profile, not a table to allocate.
constexpr int32_t kMaxTableEntries = 65535;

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

OptionTable loadTable(const support::PrivateProfile::Snapshot& profile, int tableIndex) {
  const std::string_view section = kOptionSections[static_cast<std::size_t>(tableIndex)];
  const bool general = isGeneral(tableIndex);
  const int32_t n =
      std::clamp(stringToInt32(profile.read(section, "Number", general ? "2" : "1")), 0, kMaxTableEntries);
  OptionTable table;
  table.reserve(static_cast<std::size_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    std::string_view fallback = kColumnEntryDefault;
    if (general) fallback = i == 1 ? kDisplayModeDefault : kItemsInPageDefault;
    table.push_back(parseEntry(profile.read(section, std::to_string(i), fallback)));
  }
  return table;
}

void saveTable(support::ProfileAccess& profile, int tableIndex, const OptionTable& table) {
  const std::string_view section = kOptionSections[static_cast<std::size_t>(tableIndex)];
  // Write failures are the profile access object's to report.
  profile.write(section, "Number", " " + std::to_string(table.size()));
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string text = table[i].caption + "," + std::to_string(table[i].value);
    profile.write(section, std::to_string(i + 1), text);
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
  for (int i = 0; i < kOptionTableCount; ++i) saveTable(profile, i, options.table(static_cast<OptionTableId>(i)));
}

}  // namespace kov::host

/*
 * Keeps column widths in a map keyed by kind, listing and slot, and moves the user's widths to and
 * from the per-user store. set records a width, and a width the user gave outranks one the view
 * chose. Read replaces the whole map from the store's keys and marks each entry as user-given and
 * already stored. Save writes only user widths that are not stored yet. settingKey and Read share
 * one key shape, so a saved width reads back to the same Column.
 */
#include "catalogue/ColumnWidths.h"

#include <cmath>

#include "controls/ListModel.h"
#include "controls/TextNoCase.h"
#include "host/Conversions.h"
#include "support/PrivateProfile.h"
#include "support/UserSettings.h"

namespace kov::catalogue {

namespace {

constexpr std::string_view kKeyPrefix = "ColWidth_";
constexpr std::string_view kFilesSlot = "FILES";
// Column tables hold at most this many entries.
constexpr int kLargestSlot = 1000;

// A slot written by settingKey: decimal without sign or leading zero; -1 otherwise.
int slotNumber(std::string_view text) {
  // Rejects empty text, more than four digits and a leading zero, so "03" gives -1 while "0" gives
  // 0. Text such as "1001" passes this test but fails the limit below.
  if (text.empty() || text.size() > 4 || (text.size() > 1 && text.front() == '0')) return -1;
  int slot = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    slot = slot * 10 + (c - '0');
  }
  return slot <= kLargestSlot ? slot : -1;
}

}  // namespace

double ColumnWidths::width(const Column& column) const {
  auto it = widths_.find(column);
  return it == widths_.end() ? controls::kAutoColumnWidth : it->second.twips;
}

void ColumnWidths::set(const Column& column, double width, bool byUser) {
  // The negated test also drops NaN, which compares false with everything.
  if (!(width >= 1)) return;
  Width& held = widths_[column];
  // A width the view chose does not replace the user's.
  if (!byUser && held.byUser) return;
  // Any change clears stored, so Save writes the width again; setting the same user width twice
  // leaves stored as it was.
  if (held.twips != width || held.byUser != byUser) held.stored = false;
  held.twips = width;
  held.byUser = byUser;
}

std::string ColumnWidths::settingKey(const Column& column) {
  std::string key(kKeyPrefix);
  key += isKindIndex(column.kind) ? Kind(column.kind).tag : std::string_view("?");
  key += '_';
  // Files columns ignore the slot: every Files column of a kind maps to the one key ending in
  // FILES.
  key += column.listing == Listing::Files ? std::string(kFilesSlot) : std::to_string(column.slot);
  return key;
}

void ColumnWidths::Read(const support::UserSettings& store) {
  widths_.clear();
  // The store parsed once: a key per column of every kind.
  const support::PrivateProfile::Snapshot snapshot = support::PrivateProfile(store.filePath()).snapshot();
  const std::string_view section = support::UserSettings::kSection;
  for (const std::string& key : snapshot.keys(section)) {
    const std::string_view name(key);
    if (name.size() <= kKeyPrefix.size() || !controls::equalsNoCase(name.substr(0, kKeyPrefix.size()), kKeyPrefix))
      continue;
    const std::string_view rest = name.substr(kKeyPrefix.size());
    const std::size_t bar = rest.find('_');
    if (bar == std::string_view::npos) continue;
    Column column;
    column.kind = kindIndexOfTag(rest.substr(0, bar));
    if (column.kind < 0) continue;
    const std::string_view slot = rest.substr(bar + 1);
    if (controls::equalsNoCase(slot, kFilesSlot)) {
      column.listing = Listing::Files;
    } else {
      column.slot = slotNumber(slot);
      if (column.slot < 0) continue;
    }
    const double twips = host::stringToInt32(snapshot.read(section, key, ""));
    // A stored value that parses below 1 is skipped, just as set would skip it.
    if (twips < 1) continue;
    widths_[column] = Width{twips, true, true};
  }
}

void ColumnWidths::Save(support::UserSettings& store) {
  for (auto& [column, held] : widths_) {
    if (!held.byUser || held.stored) continue;
    // stored takes the save's result, so a width that failed to save is tried again at the next
    // Save. A width of 1499.6 is written as 1500.
    held.stored = store.save(settingKey(column), std::to_string(std::llround(held.twips)));
  }
}

}  // namespace kov::catalogue

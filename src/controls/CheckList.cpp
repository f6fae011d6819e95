/*
 * Keeps check-list entries and the current entry, and tells the view of each change through
 * notify: Content for entries and checks, Selection for the current entry. The user* methods apply
 * the change first and then raise the form's event.
 */
#include "controls/CheckList.h"

#include <utility>

namespace kov::controls {

int CheckList::add(std::string text, bool checked) {
  entries_.push_back(CheckListEntry{std::move(text), checked});
  notify(ControlChange::Content);
  return count() - 1;
}

void CheckList::setEntries(std::vector<CheckListEntry> entries) {
  entries_ = std::move(entries);
  // The current entry is reset because the old index may now name a different entry.
  listIndex_ = -1;
  notify(ControlChange::Content);
}

void CheckList::remove(int index) {
  if (!valid(index)) return;
  entries_.erase(entries_.begin() + index);
  // Only an index past the end is pulled back. With three entries and current 2, removing any
  // entry leaves current 1, and no Selection notice is sent.
  if (listIndex_ >= count()) listIndex_ = count() - 1;
  notify(ControlChange::Content);
}

void CheckList::clear() {
  entries_.clear();
  listIndex_ = -1;
  notify(ControlChange::Content);
}

std::string CheckList::text(int index) const {
  return valid(index) ? entries_[static_cast<std::size_t>(index)].text : std::string();
}

bool CheckList::checked(int index) const { return valid(index) && entries_[static_cast<std::size_t>(index)].checked; }

void CheckList::setText(int index, std::string text) {
  if (!valid(index)) return;
  entries_[static_cast<std::size_t>(index)].text = std::move(text);
  notify(ControlChange::Content);
}

void CheckList::setChecked(int index, bool checked) {
  if (!valid(index) || entries_[static_cast<std::size_t>(index)].checked == checked) return;
  entries_[static_cast<std::size_t>(index)].checked = checked;
  notify(ControlChange::Content);
}

void CheckList::setAllChecked(bool checked) {
  for (auto& entry : entries_) entry.checked = checked;
  // Notifies even when nothing changed.
  notify(ControlChange::Content);
}

void CheckList::swapEntries(int a, int b) {
  if (!valid(a) || !valid(b) || a == b) return;
  // The current index stays put, so it now names the swapped-in entry.
  std::swap(entries_[static_cast<std::size_t>(a)], entries_[static_cast<std::size_t>(b)]);
  notify(ControlChange::Content);
}

void CheckList::setListIndex(int index) {
  if (!valid(index)) index = -1;
  if (index == listIndex_) return;
  listIndex_ = index;
  notify(ControlChange::Selection);
}

void CheckList::userClickEntry(int index) {
  if (!valid(index)) return;
  setListIndex(index);
  // Raised even when the entry was already current.
  if (onClick) onClick();
}

void CheckList::userToggleCheck(int index) {
  if (!valid(index)) return;
  setChecked(index, !checked(index));
  if (onItemCheck) onItemCheck(index);
}

}  // namespace kov::controls

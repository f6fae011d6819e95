/*
 * Keeps a combo box's entries together with its edit text and the selected entry's index, and
 * raises click and change events for user actions.
 */
#include "controls/ComboBox.h"

#include <algorithm>

namespace kov::controls {

int ComboBox::add(std::string text) {
  entries_.push_back(std::move(text));
  notify(ControlChange::Content);
  return count() - 1;
}

void ComboBox::clear() {
  entries_.clear();
  listIndex_ = -1;
  text_.clear();
  notify(ControlChange::Content);
}

std::string ComboBox::entry(int index) const {
  return index >= 0 && index < count() ? entries_[static_cast<std::size_t>(index)] : std::string();
}

void ComboBox::setListIndex(int index) {
  if (index < 0 || index >= count()) index = -1;
  // An out-of-range index clears the index but keeps the typed text.
  const std::string text = index >= 0 ? entries_[static_cast<std::size_t>(index)] : text_;
  if (index == listIndex_ && text == text_) return;
  listIndex_ = index;
  text_ = text;
  notify(ControlChange::Selection);
}

void ComboBox::setText(std::string text) {
  // Picks the first entry that is equal with case; any other text leaves the index at -1.
  auto it = std::find(entries_.begin(), entries_.end(), text);
  const int index = it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
  if (index == listIndex_ && text == text_) return;
  listIndex_ = index;
  text_ = std::move(text);
  notify(ControlChange::Selection);
}

void ComboBox::userSelect(int index) {
  if (index < 0 || index >= count()) return;
  setListIndex(index);
  // Raised even when that entry was already selected.
  if (onClick) onClick();
}

void ComboBox::userEdit(std::string text) {
  // Unchanged text raises no onChange.
  if (text == text_) return;
  setText(std::move(text));
  if (onChange) onChange();
}

}  // namespace kov::controls

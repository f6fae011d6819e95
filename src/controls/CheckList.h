#pragma once
// The model of a list box whose entries carry check boxes: entries with text
// and check state, the current entry, and the check and click events.
#include <functional>
#include <string>
#include <vector>

#include "controls/Control.h"

namespace kov::controls {

struct CheckListEntry {
  std::string text;
  bool checked = false;
};

class CheckList : public Control {
 public:
  explicit CheckList(std::string name, int index = -1) : Control(std::move(name), index) {}

  // Appends an entry; returns its index.
  int add(std::string text, bool checked = false);
  // Replaces every entry at once: the view is told once, however many.
  void setEntries(std::vector<CheckListEntry> entries);
  void remove(int index);
  void clear();
  int count() const { return static_cast<int>(entries_.size()); }
  const std::vector<CheckListEntry>& entries() const { return entries_; }
  // "" and false for an index out of range.
  std::string text(int index) const;
  bool checked(int index) const;
  void setText(int index, std::string text);
  void setChecked(int index, bool checked);
  void setAllChecked(bool checked);
  // Exchanges text and check state of two entries.
  void swapEntries(int a, int b);

  // The current entry, -1 for none.
  int listIndex() const { return listIndex_; }
  void setListIndex(int index);

  std::function<void()> onClick;
  std::function<void(int index)> onItemCheck;

  // The user made an entry current: raises onClick.
  void userClickEntry(int index);
  // The user toggled an entry's check box: raises onItemCheck.
  void userToggleCheck(int index);

 private:
  bool valid(int index) const { return index >= 0 && index < count(); }
  std::vector<CheckListEntry> entries_;
  int listIndex_ = -1;
};

}  // namespace kov::controls

#pragma once
// The combo box's model: entries, the chosen entry and the text shown.
#include <functional>
#include <string>
#include <vector>

#include "controls/Control.h"

namespace kov::controls {

class ComboBox : public Control {
 public:
  explicit ComboBox(std::string name, int index = -1) : Control(std::move(name), index) {}

  // Appends an entry; returns its index.
  int add(std::string text);
  void clear();
  int count() const { return static_cast<int>(entries_.size()); }
  const std::vector<std::string>& entries() const { return entries_; }
  // "" for an index out of range.
  std::string entry(int index) const;

  // The chosen entry, -1 for none. Choosing an entry shows its text.
  int listIndex() const { return listIndex_; }
  void setListIndex(int index);
  const std::string& text() const { return text_; }
  // Shows a text; the chosen entry becomes the first entry with exactly
  // that text, or none.
  void setText(std::string text);

  std::function<void()> onClick;
  std::function<void()> onChange;

  // The user chose an entry: raises onClick.
  void userSelect(int index);
  // The user typed a text: raises onChange.
  void userEdit(std::string text);

 private:
  std::vector<std::string> entries_;
  int listIndex_ = -1;
  std::string text_;
};

}  // namespace kov::controls

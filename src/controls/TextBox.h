#pragma once
// The text box's model: its text and selection, change and key-press events.
#include <cstddef>
#include <functional>
#include <string>

#include "controls/Control.h"

namespace kov::controls {

class TextBox : public Control {
 public:
  explicit TextBox(std::string name, int index = -1) : Control(std::move(name), index) {}

  const std::string& text() const { return text_; }
  // Sets the text without raising onChange; the caret goes to the end.
  void setText(std::string text);

  // Selection in bytes of the text.
  std::size_t selStart() const { return selStart_; }
  std::size_t selLength() const { return selLength_; }
  void setSelection(std::size_t start, std::size_t length);
  void selectAll() { setSelection(0, text_.size()); }
  std::string selectedText() const { return text_.substr(selStart_, selLength_); }

  // Events the owning form sets (key down and up are the Control's).
  std::function<void()> onChange;
  // The character typed; a handler may replace it or set 0 to swallow it.
  std::function<void(int& ascii)> onKeyPress;

  // The user changed the text.
  void userEdit(std::string text);
  // Returns the character after the handler (0 when swallowed).
  int userKeyPress(int ascii);

 private:
  std::string text_;
  std::size_t selStart_ = 0;
  std::size_t selLength_ = 0;
};

}  // namespace kov::controls

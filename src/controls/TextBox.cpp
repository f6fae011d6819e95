/*
 * Stores the text and a byte selection kept inside it; the user entry points wrap the silent
 * setters and then raise the form's events.
 */
#include "controls/TextBox.h"

#include <algorithm>

namespace kov::controls {

void TextBox::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  selStart_ = text_.size();
  selLength_ = 0;
  notify(ControlChange::Content);
}

void TextBox::setSelection(std::size_t start, std::size_t length) {
  start = std::min(start, text_.size());
  // Clamping keeps the selection in range: for a text of 5 bytes, setSelection(3, 10) gives start
  // 3 and length 2.
  length = std::min(length, text_.size() - start);
  if (start == selStart_ && length == selLength_) return;
  selStart_ = start;
  selLength_ = length;
  notify(ControlChange::Selection);
}

void TextBox::userEdit(std::string text) {
  if (text == text_) return;
  setText(std::move(text));
  if (onChange) onChange();
}

int TextBox::userKeyPress(int ascii) {
  if (onKeyPress) onKeyPress(ascii);
  return ascii;
}

}  // namespace kov::controls

/*
 * Adds to Control the form's window state, topmost flag, focused control and list of controls. As
 * in Control, setters notify only on a real change, and user entry points raise the form's
 * handlers.
 */
#include "controls/Form.h"

#include <algorithm>

namespace kov::controls {

// Hidden during construction, before any observer can be set, so no view hears of it.
Form::Form(std::string name) : Control(std::move(name)) { setVisible(false); }

Form::~Form() = default;

void Form::setWindowState(WindowState state) {
  if (state == windowState_) return;
  windowState_ = state;
  notify(ControlChange::WindowState);
}

void Form::setTopmost(bool topmost) {
  if (topmost == topmost_) return;
  topmost_ = topmost;
  notify(ControlChange::Topmost);
}

void Form::addControl(Control& control) {
  // A control added twice stays listed once, at its first position.
  if (std::find(controls_.begin(), controls_.end(), &control) == controls_.end()) controls_.push_back(&control);
}

Control* Form::control(std::string_view name, int index) const {
  // Linear search for the first control whose name and index both match.
  auto it = std::find_if(controls_.begin(), controls_.end(),
                         [&](const Control* c) { return c->name() == name && c->index() == index; });
  return it == controls_.end() ? nullptr : *it;
}

void Form::setFocus(Control* control) {
  if (control == focused_) return;
  focused_ = control;
  notify(ControlChange::Focus);
}

void Form::userActivate() {
  if (onActivate) onActivate();
}

void Form::userFocus(Control& control) { setFocus(&control); }

void Form::userResize(double width, double height) {
  // The form keeps its left and top. onResize runs even when the size did not change.
  move(left(), top(), width, height);
  if (onResize) onResize();
}

void Form::userChangeWindowState(WindowState state) {
  setWindowState(state);
  if (onResize) onResize();
}

bool Form::userRequestClose() {
  bool cancel = false;
  // The handler sets cancel to refuse the close; with no handler the close is allowed.
  if (onQueryUnload) onQueryUnload(cancel);
  return !cancel;
}

}  // namespace kov::controls

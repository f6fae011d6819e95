#pragma once
// The base of every form: caption, tag (message identifier of the caption),
// placement in twips, window state, topmost, the focused control and the list
// of the form's controls, so that localisation can walk every control.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/Control.h"

namespace kov::controls {

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

class Form : public Control {
 public:
  // A form starts hidden.
  explicit Form(std::string name);
  ~Form() override;

  bool hasCaption() const override { return true; }

  WindowState windowState() const { return windowState_; }
  void setWindowState(WindowState state);
  bool topmost() const { return topmost_; }
  void setTopmost(bool topmost);

  // The form's controls in the order they were added; the form does not own
  // them (they are members of the derived form).
  void addControl(Control& control);
  const std::vector<Control*>& controls() const { return controls_; }
  // The control with that name and index (-1 for one not in an array).
  Control* control(std::string_view name, int index = -1) const;

  Control* focusedControl() const { return focused_; }
  bool hasFocus(const Control& control) const { return focused_ == &control; }
  // Gives a control the focus (nullptr: none); the view follows.
  void setFocus(Control* control);

  std::function<void()> onActivate;
  std::function<void()> onResize;
  // A request to close: the handler may refuse it.
  std::function<void(bool& cancel)> onQueryUnload;

  void userActivate();
  // The user moved focus to a control.
  void userFocus(Control& control);
  void userResize(double width, double height);
  void userChangeWindowState(WindowState state);
  // Returns whether the close is allowed.
  bool userRequestClose();

 private:
  WindowState windowState_ = WindowState::Normal;
  bool topmost_ = false;
  std::vector<Control*> controls_;
  Control* focused_ = nullptr;
};

}  // namespace kov::controls

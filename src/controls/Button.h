#pragma once
// The command button's model: caption, default and cancel roles, click.
#include <functional>
#include <string>

#include "controls/Control.h"

namespace kov::controls {

class Button : public Control {
 public:
  explicit Button(std::string name, int index = -1) : Control(std::move(name), index) {}

  bool hasCaption() const override { return true; }

  // The default button answers Enter, the cancel button Esc.
  bool isDefault() const { return default_; }
  void setDefault(bool isDefault) { default_ = isDefault; }
  bool isCancel() const { return cancel_; }
  void setCancel(bool isCancel) { cancel_ = isCancel; }

  std::function<void()> onClick;

  // A click on an enabled, visible button raises onClick; returns whether it did.
  bool userClick();

 private:
  bool default_ = false;
  bool cancel_ = false;
};

}  // namespace kov::controls

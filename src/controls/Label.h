#pragma once
// The label's model: a caption that localisation may replace.
#include <string>

#include "controls/Control.h"

namespace kov::controls {

class Label : public Control {
 public:
  explicit Label(std::string name, int index = -1) : Control(std::move(name), index) {}
  bool hasCaption() const override { return true; }
};

}  // namespace kov::controls

#include "controls/Button.h"

namespace kov::ui {

bool Button::userClick() {
  if (!enabled() || !visible()) return false;
  if (onClick) onClick();
  return true;
}

}  // namespace kov::ui

/*
 * A click counts only on an enabled, visible button, with or without a handler.
 */
#include "controls/Button.h"

namespace kov::controls {

bool Button::userClick() {
  if (!enabled() || !visible()) return false;
  if (onClick) onClick();
  return true;
}

}  // namespace kov::controls

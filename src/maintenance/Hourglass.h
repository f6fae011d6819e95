#pragma once
// The hourglass on the screen and the list for a long operation; what was
// shown before comes back on every way out.
#include "controls/Control.h"
#include "host/Desktop.h"

namespace kov::maintenance {

class Hourglass {
 public:
  Hourglass(host::Desktop& desktop, controls::Control& list)
      : desktop_(desktop), list_(list), screen_(desktop.screenPointer()), listPointer_(list.mousePointer()) {
    desktop_.setScreenPointer(controls::MousePointer::Hourglass);
    list_.setMousePointer(controls::MousePointer::Hourglass);
  }
  ~Hourglass() {
    list_.setMousePointer(listPointer_);
    desktop_.setScreenPointer(screen_);
  }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  host::Desktop& desktop_;
  controls::Control& list_;
  controls::MousePointer screen_;
  controls::MousePointer listPointer_;
};

}  // namespace kov::maintenance

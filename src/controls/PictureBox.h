#pragma once
// The picture box's model: a drawing surface of the form with its size, its
// mouse pointer and the paint and resize events. What it shows is drawn by
// the form's paint handler into the surface the view provides.
#include <functional>
#include <string>

#include "controls/Control.h"

namespace kov::controls {

class PictureBox : public Control {
 public:
  explicit PictureBox(std::string name, int index = -1) : Control(std::move(name), index) {}

  // Asks the view to repaint; the view then calls userPaint.
  void requestRepaint() { notify(ControlChange::Content); }

  std::function<void()> onPaint;
  std::function<void()> onResize;

  void userPaint();
  // The view resized the box (twips).
  void userResize(double width, double height);
};

}  // namespace kov::controls

#include "controls/PictureBox.h"

namespace kov::ui {

void PictureBox::userPaint() {
  if (onPaint) onPaint();
}

void PictureBox::userResize(double width, double height) {
  move(left(), top(), width, height);
  if (onResize) onResize();
}

}  // namespace kov::ui

/*
 * Passes the view's paint and resize calls to the form's handlers, moving before onResize.
 */
#include "controls/PictureBox.h"

namespace kov::controls {

void PictureBox::userPaint() {
  if (onPaint) onPaint();
}

void PictureBox::userResize(double width, double height) {
  move(left(), top(), width, height);
  if (onResize) onResize();
}

}  // namespace kov::controls

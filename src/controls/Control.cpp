/*
 * Holds the state every control shares. Each setter stores the new value and tells the observer
 * which kind of property changed. Each user entry point passes the event to the handler the form
 * set, and does nothing when no handler is set.
 */
#include "controls/Control.h"

namespace kov::controls {

Control::Control(std::string name, int index) : name_(std::move(name)), index_(index) {}

Control::~Control() = default;

void Control::setCaption(std::string caption) {
  // An equal value is ignored, so setting a property to what it already holds sends no notice. The
  // other setters below keep the same rule.
  if (caption == caption_) return;
  caption_ = std::move(caption);
  notify(ControlChange::Caption);
}

void Control::setFont(ControlFont font) {
  if (font == font_) return;
  font_ = std::move(font);
  notify(ControlChange::Font);
}

void Control::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  notify(ControlChange::Enabled);
}

void Control::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  notify(ControlChange::Visible);
}

void Control::setMousePointer(MousePointer pointer) {
  if (pointer == mousePointer_) return;
  mousePointer_ = pointer;
  notify(ControlChange::MousePointer);
}

void Control::move(double left, double top, double width, double height) {
  // One Geometry notice covers all four values. setLeft, setTop, setWidth and setHeight all go
  // through here, so changing one edge sends one notice, and re-sending the current placement
  // sends none.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  notify(ControlChange::Geometry);
}

void Control::userMouseDown(const MouseEvent& event) {
  if (onMouseDown) onMouseDown(event);
}

void Control::userMouseUp(const MouseEvent& event) {
  if (onMouseUp) onMouseUp(event);
}

void Control::userMouseMove(const MouseEvent& event) {
  if (onMouseMove) onMouseMove(event);
}

int Control::userKeyDown(int keyCode, int shift) {
  // The handler gets the event by reference and may change keyCode. With no handler the key comes
  // back as it was passed in.
  KeyEvent event{keyCode, shift};
  if (onKeyDown) onKeyDown(event);
  return event.keyCode;
}

int Control::userKeyUp(int keyCode, int shift) {
  KeyEvent event{keyCode, shift};
  if (onKeyUp) onKeyUp(event);
  return event.keyCode;
}

void Control::userDragDrop(Control& source, double x, double y) {
  if (onDragDrop) onDragDrop(source, x, y);
}

void Control::notify(ControlChange change) const {
  // Without an observer a change goes unheard; nothing is queued for a later observer.
  if (observer_ != nullptr) observer_->controlChanged(*this, change);
}

}  // namespace kov::controls

/*
 * Converts between Qt key, modifier and mouse-button values and the integer codes and masks the
 * form models use, in both directions. Letters, digits and function keys map by range, and the
 * remaining keys through one table that serves both directions.
 */
#include "ui/KeyMapping.h"

#include <iterator>

#include "controls/Control.h"

namespace kov::ui {

namespace {

struct KeyPair {
  int qt;
  int form;
};

// Return and Enter both map to 13, so the reverse lookup of 13 gives the first entry, Key_Return.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},  {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},  {Qt::Key_Alt, 18},      {Qt::Key_Pause, 19},  {Qt::Key_Escape, 27}, {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},    {Qt::Key_Home, 36},   {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},       {Qt::Key_Right, 39},    {Qt::Key_Down, 40},   {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46},
};

}  // namespace

int formKeyCode(int qtKey) {
  // Example: Key_C is Key_A + 2, giving 67. Digits map to 48 through 57, and F1 to F24 map to 112
  // through 135.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 65 + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 48 + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  for (const KeyPair& pair : kKeys) {
    if (pair.qt == qtKey) return pair.form;
  }
  // Keys without a mapping give 0; handleKey() does not send those to the form.
  return 0;
}

int qtKeyFor(int code) {
  if (code >= 65 && code <= 90) return Qt::Key_A + (code - 65);
  if (code >= 48 && code <= 57) return Qt::Key_0 + (code - 48);
  if (code >= 112 && code <= 135) return Qt::Key_F1 + (code - 112);
  for (const KeyPair& pair : kKeys) {
    if (pair.form == code) return pair.qt;
  }
  // A code without a mapping gives Key_unknown.
  return Qt::Key_unknown;
}

int formShiftState(Qt::KeyboardModifiers modifiers) {
  // Each modifier sets its own bit, so the masks combine: Shift with Ctrl gives kShiftMask |
  // kCtrlMask.
  int shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= controls::kShiftMask;
  if (modifiers & Qt::ControlModifier) shift |= controls::kCtrlMask;
  if (modifiers & Qt::AltModifier) shift |= controls::kAltMask;
  return shift;
}

Qt::KeyboardModifiers qtModifiersFor(int shiftState) {
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  if (shiftState & controls::kShiftMask) modifiers |= Qt::ShiftModifier;
  if (shiftState & controls::kCtrlMask) modifiers |= Qt::ControlModifier;
  if (shiftState & controls::kAltMask) modifiers |= Qt::AltModifier;
  return modifiers;
}

int formButton(Qt::MouseButton button) {
  // A single button maps to one constant; buttons other than left, right and middle give 0.
  switch (button) {
    case Qt::LeftButton: return controls::kLeftButton;
    case Qt::RightButton: return controls::kRightButton;
    case Qt::MiddleButton: return controls::kMiddleButton;
    default: return 0;
  }
}

int formButtons(Qt::MouseButtons buttons) {
  // Several pressed buttons combine into one mask, and other buttons are dropped.
  int result = 0;
  if (buttons & Qt::LeftButton) result |= controls::kLeftButton;
  if (buttons & Qt::RightButton) result |= controls::kRightButton;
  if (buttons & Qt::MiddleButton) result |= controls::kMiddleButton;
  return result;
}

}  // namespace kov::ui

#pragma once
// Qt keys and modifiers as the key codes and shift bits the forms test
// (the platform's virtual-key numbers: A = 65, F1 = 112, Delete = 46 ...).
#include <Qt>

namespace kov::ui {

// 0 for a key the forms have no code for.
int formKeyCode(int qtKey);
// The Qt key for a form key code (Qt::Key_unknown when none).
int qtKeyFor(int formKeyCode);
// Shift 1, Ctrl 2, Alt 4.
int formShiftState(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers qtModifiersFor(int shiftState);
// Left 1, right 2, middle 4.
int formButton(Qt::MouseButton button);
int formButtons(Qt::MouseButtons buttons);

}  // namespace kov::ui

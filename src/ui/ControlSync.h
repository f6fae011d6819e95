#pragma once
// What every control shares, applied to its widget: enabled, visible, font,
// mouse pointer and (for views that place controls themselves) the placement.
#include <QFont>

#include "controls/Control.h"
#include "ui/Twips.h"

class QWidget;
class QMouseEvent;

namespace kov::ui {

// The model's font as a Qt font; fields left empty keep the base font's.
QFont fontFor(const controls::ControlFont& font, const QFont& base);
Qt::CursorShape cursorFor(controls::MousePointer pointer);

// Applies one change of the control's common state. With a placement scale the
// widget is also moved to the control's place (twips of the form); a control
// of no size is left where it is.
void applyControlChange(QWidget& widget, const controls::Control& control, controls::ControlChange change,
                        const TwipsScale* placement);
// Applies the whole common state (at binding time).
void applyControlState(QWidget& widget, const controls::Control& control, const TwipsScale* placement);

// Brings a window to the front where the platform has a window stack.
void raiseWindow(QWidget& window, bool activate = false);

// A mouse event as the models see it: button, shift state, twips in the widget.
controls::MouseEvent mouseEventFor(const QMouseEvent& event, const TwipsScale& scale);

}  // namespace kov::ui

/*
 * Helpers that push a control model's state onto a QWidget and turn Qt mouse events into the
 * model's mouse events, converting between twips and pixels with a TwipsScale. applyControlChange
 * handles one kind of change, and applyControlState replays the kinds that concern a widget in a
 * fixed order. raiseWindow brings a window forward where the platform keeps a window stack.
 */
#include "ui/ControlSync.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

#include "ui/KeyMapping.h"

namespace kov::ui {

// An empty name keeps the base family and a size of zero or less keeps the base size; bold is
// always set from the model.
QFont fontFor(const controls::ControlFont& font, const QFont& base) {
  QFont result = base;
  if (!font.name.empty()) result.setFamily(QString::fromStdString(font.name));
  if (font.size > 0) result.setPointSizeF(font.size);
  result.setBold(font.bold);
  return result;
}

// Only the hourglass has its own shape; every other pointer shows the arrow.
Qt::CursorShape cursorFor(controls::MousePointer pointer) {
  switch (pointer) {
    case controls::MousePointer::Hourglass: return Qt::WaitCursor;
    case controls::MousePointer::Arrow:
    case controls::MousePointer::Default:
    default: return Qt::ArrowCursor;
  }
}

// A null placement leaves geometry to the caller, and a zero or negative width or height is
// ignored, so a control sized 0 keeps its widget's size.
void applyControlChange(QWidget& widget, const controls::Control& control, controls::ControlChange change,
                        const TwipsScale* placement) {
  switch (change) {
    case controls::ControlChange::Enabled: widget.setEnabled(control.enabled()); break;
    case controls::ControlChange::Visible:
      // A child follows its model; top-level windows are shown by their views.
      if (!widget.isWindow()) widget.setVisible(control.visible());
      break;
    case controls::ControlChange::Font:
      // Applied only with a font name, so a size or bold change without a name does not reach the
      // widget.
      if (!control.font().name.empty()) widget.setFont(fontFor(control.font(), widget.font()));
      break;
    case controls::ControlChange::MousePointer:
      // Default removes the widget's own cursor so it inherits its parent's.
      if (control.mousePointer() == controls::MousePointer::Default)
        widget.unsetCursor();
      else
        widget.setCursor(cursorFor(control.mousePointer()));
      break;
    case controls::ControlChange::Geometry:
      if (placement != nullptr && control.width() > 0 && control.height() > 0) {
        widget.setGeometry(placement->toPixelsX(control.left()), placement->toPixelsY(control.top()),
                           placement->toPixelsX(control.width()), placement->toPixelsY(control.height()));
      }
      break;
    default: break;
  }
}

// Visibility comes last, so a widget is shown only after its font, state and geometry are set.
void applyControlState(QWidget& widget, const controls::Control& control, const TwipsScale* placement) {
  for (controls::ControlChange change :
       {controls::ControlChange::Font, controls::ControlChange::Enabled, controls::ControlChange::MousePointer,
        controls::ControlChange::Geometry, controls::ControlChange::Visible}) {
    applyControlChange(widget, control, change, placement);
  }
}

void raiseWindow(QWidget& window, bool activate) {
  // Headless platforms keep no window stack (and say so on every call).
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
    if (activate) window.activateWindow();
    return;
  }
  window.raise();
  if (activate) window.activateWindow();
}

controls::MouseEvent mouseEventFor(const QMouseEvent& event, const TwipsScale& scale) {
  controls::MouseEvent result;
  // Press and release name one button; a move carries the buttons held.
  result.button = event.type() == QEvent::MouseMove ? formButtons(event.buttons()) : formButton(event.button());
  result.shift = formShiftState(event.modifiers());
  const QPoint pos = event.position().toPoint();
  // Pixels are converted per axis to the form's twips.
  result.x = scale.toTwipsX(pos.x());
  result.y = scale.toTwipsY(pos.y());
  return result;
}

}  // namespace kov::ui

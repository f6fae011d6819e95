#include "ui/ControlSync.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

#include "ui/KeyMapping.h"

namespace kov::qtui {

QFont fontFor(const ui::ControlFont& font, const QFont& base) {
  QFont result = base;
  if (!font.name.empty()) result.setFamily(QString::fromStdString(font.name));
  if (font.size > 0) result.setPointSizeF(font.size);
  result.setBold(font.bold);
  return result;
}

Qt::CursorShape cursorFor(ui::MousePointer pointer) {
  switch (pointer) {
    case ui::MousePointer::Hourglass: return Qt::WaitCursor;
    case ui::MousePointer::Arrow:
    case ui::MousePointer::Default:
    default: return Qt::ArrowCursor;
  }
}

void applyControlChange(QWidget& widget, const ui::Control& control, ui::ControlChange change,
                        const TwipsScale* placement) {
  switch (change) {
    case ui::ControlChange::Enabled:
      widget.setEnabled(control.enabled());
      break;
    case ui::ControlChange::Visible:
      // A child follows its model; top-level windows are shown by their views.
      if (!widget.isWindow()) widget.setVisible(control.visible());
      break;
    case ui::ControlChange::Font:
      if (!control.font().name.empty()) widget.setFont(fontFor(control.font(), widget.font()));
      break;
    case ui::ControlChange::MousePointer:
      if (control.mousePointer() == ui::MousePointer::Default) widget.unsetCursor();
      else widget.setCursor(cursorFor(control.mousePointer()));
      break;
    case ui::ControlChange::Geometry:
      if (placement != nullptr && control.width() > 0 && control.height() > 0) {
        widget.setGeometry(placement->toPixelsX(control.left()), placement->toPixelsY(control.top()),
                           placement->toPixelsX(control.width()), placement->toPixelsY(control.height()));
      }
      break;
    default:
      break;
  }
}

void applyControlState(QWidget& widget, const ui::Control& control, const TwipsScale* placement) {
  for (ui::ControlChange change : {ui::ControlChange::Font, ui::ControlChange::Enabled, ui::ControlChange::MousePointer,
                                   ui::ControlChange::Geometry, ui::ControlChange::Visible}) {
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

ui::MouseEvent mouseEventFor(const QMouseEvent& event, const TwipsScale& scale) {
  ui::MouseEvent result;
  // Press and release name one button; a move carries the buttons held.
  result.button = event.type() == QEvent::MouseMove ? formButtons(event.buttons()) : formButton(event.button());
  result.shift = formShiftState(event.modifiers());
  const QPoint pos = event.position().toPoint();
  result.x = scale.toTwipsX(pos.x());
  result.y = scale.toTwipsY(pos.y());
  return result;
}

}  // namespace kov::qtui

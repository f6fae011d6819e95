#pragma once
// Drag data between the form models and Qt: plain text is text/plain, every
// other format number gets a MIME type of its own.
#include <QString>

#include <functional>

#include "controls/DragData.h"

class QMimeData;
class QDragMoveEvent;
class QDropEvent;

namespace kov::ui {

QString mimeTypeForFormat(int format);
// 0 for a MIME type that carries no format number.
int formatForMimeType(const QString& mimeType);

// The caller owns the result.
QMimeData* toMimeData(const controls::DragData& data);
controls::DragData fromMimeData(const QMimeData& mime);

// Qt drop actions and the models' drop effects.
int dropEffectFor(Qt::DropAction action);
Qt::DropAction dropActionFor(int effect);
Qt::DropActions dropActionsFor(int effects);

struct TwipsScale;

// A drag over a control (or, with `drop`, the drop on it) in the model's
// terms; `answer` gives the model's drop effect, which the event takes. A
// refused enter is still accepted: Qt sends no moves to a control that
// refused the enter, and a later node may well take the drop.
bool answerDrag(QDragMoveEvent& event, const TwipsScale& scale, bool drop,
                const std::function<int(controls::DragEvent&)>& answer);

// A drop is answered like a last drag move with the drop flag set: `handleDrag`
// (the binder's drag-over handling) decides, and the drop takes its result.
// Returns true (the event is consumed).
bool forwardDrop(QDropEvent& drop, const std::function<bool(QDragMoveEvent&, bool drop)>& handleDrag);
// The drag left the control: the model hears a drag over with state 1 (leave).
template <class Model>
bool forwardDragLeave(Model& model) {
  const controls::DragData none;
  controls::DragEvent leave;
  leave.data = &none;
  leave.state = 1;
  model.userOLEDragOver(leave);
  return true;
}

}  // namespace kov::ui

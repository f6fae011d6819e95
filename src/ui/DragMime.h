#pragma once
// Drag data between the form models and Qt: plain text is text/plain, every
// other format number gets a MIME type of its own.
#include <QString>

#include "controls/DragData.h"

class QMimeData;

namespace kov::qtui {

QString mimeTypeForFormat(int format);
// 0 for a MIME type that carries no format number.
int formatForMimeType(const QString& mimeType);

// The caller owns the result.
QMimeData* toMimeData(const ui::DragData& data);
ui::DragData fromMimeData(const QMimeData& mime);

// Qt drop actions and the models' drop effects.
int dropEffectFor(Qt::DropAction action);
Qt::DropAction dropActionFor(int effect);
Qt::DropActions dropActionsFor(int effects);

}  // namespace kov::qtui
